/*
 * Holds a query's rows in memory and writes changes back one row at a time through a QuerySource.
 * open() reads the rows and stands on the first; edit() or insert() starts a change, setValue()
 * alters only memory, and post() sends the statement or cancel() takes the change back.
 * m_columnOfField leads from a field to its place in a row, with -1 where it has none. Reading
 * rows anew raises m_generation, so that code holding a row position can tell it is stale. A set
 * with a master takes parameters from the master's row and reads again when that changes.
 */
#include "forms/RecordSet.h"

#include <QScopedValueRollback>
#include <QSet>

#include <algorithm>
#include <utility>

namespace {
// Nulls go before values. Types that QVariant cannot order, such as a number against a text, are
// compared as text in the user's locale; two texts are decided before that by character code, so
// "Z" comes before "a".
int compareVariants(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    const QPartialOrdering o = QVariant::compare(a, b);
    if (o == QPartialOrdering::Less)
        return -1;
    if (o == QPartialOrdering::Greater)
        return 1;
    if (o == QPartialOrdering::Equivalent)
        return 0;
    return QString::localeAwareCompare(a.toString(), b.toString());
}

// Looser than ==, for searching: the number 5 matches the text "5". Null matches only null, so a
// search for an empty text passes over it.
bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return compareVariants(a, b) == 0 || a.toString() == b.toString();
}
} // namespace

RecordSet::RecordSet(QuerySource* source, QObject* parent) : QObject(parent), m_source(source) {}

RecordSet::~RecordSet() = default;

// "Nr; Jahr" gives NR and JAHR. Upper case matters: keyCondition() builds :OLD_NR from the name,
// and rowParams() files its values under upper-case names.
void RecordSet::setKeyFields(const QString& keyFields)
{
    m_keyFields.clear();
    for (const QString& k : keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        m_keyFields << k.trimmed().toUpper();
}

void RecordSet::setIndexFieldNames(const QString& fields)
{
    m_indexFields.clear();
    for (const QString& f : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        m_indexFields << f.trimmed();
    // Sorting moves rows, while m_old belongs to whatever stands at m_current, so a set being
    // edited only notes the names and sorts at its next read.
    if (isOpen() && !isEditing()) {
        emit aboutToReset(m_fields, rowCount());
        sortRows();
        emit reset();
    }
}

// The owner's list if one is set, otherwise each field backed by a result column. Fields get their
// columns when rows are read, so before the first open() the default list is empty.
QStringList RecordSet::updateColumns() const
{
    if (!m_updateColumns.isEmpty())
        return m_updateColumns;
    QStringList cols;
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        if (m_columnOfField[i] >= 0)
            cols << m_fields[i].name();
    }
    return cols;
}

// The owner's statement goes first; without it table T with columns ID and NAME gives INSERT INTO
// T (ID, NAME) VALUES (:ID, :NAME). With no table either, the text is empty and post() changes
// only the held row.
QString RecordSet::sqlInsert() const
{
    if (!m_sqlInsert.isEmpty() || m_table.isEmpty())
        return m_sqlInsert;
    const QStringList cols = updateColumns();
    QStringList params;
    for (const QString& c : cols)
        params << QLatin1Char(':') + c;
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(m_table, cols.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
}

namespace {
// One "NR = :OLD_NR" for each key, joined by AND; an empty prefix gives "NR = :NR".
QString keyCondition(const QStringList& keys, const QString& prefix)
{
    QStringList parts;
    for (const QString& k : keys)
        parts << QStringLiteral("%1 = :%2%1").arg(k, prefix);
    return parts.join(QStringLiteral(" AND "));
}
} // namespace

// The condition uses the OLD_ values, so the key itself can be changed: going from 5 to 7 sets ID
// to 7 where ID is 5. Without key fields nothing is built, as no single row could be named.
QString RecordSet::sqlUpdate() const
{
    if (!m_sqlUpdate.isEmpty() || m_table.isEmpty() || m_keyFields.isEmpty())
        return m_sqlUpdate;
    QStringList sets;
    for (const QString& c : updateColumns())
        sets << QStringLiteral("%1 = :%1").arg(c);
    return QStringLiteral("UPDATE %1 SET %2 WHERE %3")
        .arg(m_table, sets.join(QStringLiteral(", ")), keyCondition(m_keyFields, QStringLiteral("OLD_")));
}

QString RecordSet::sqlDelete() const
{
    if (!m_sqlDelete.isEmpty() || m_table.isEmpty() || m_keyFields.isEmpty())
        return m_sqlDelete;
    return QStringLiteral("DELETE FROM %1 WHERE %2")
        .arg(m_table, keyCondition(m_keyFields, QStringLiteral("OLD_")));
}

// Firebird's WITH LOCK keeps others from changing the row until this transaction ends. Only the
// key is selected, because edit() wants the lock and not the values.
QString RecordSet::sqlLock() const
{
    if (!m_sqlLock.isEmpty() || m_table.isEmpty() || m_keyFields.isEmpty())
        return m_sqlLock;
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3 FOR UPDATE WITH LOCK")
        .arg(m_keyFields.join(QStringLiteral(", ")), m_table,
             keyCondition(m_keyFields, QStringLiteral("OLD_")));
}

// Asks by the plain key, not OLD_: it runs after the row was written, when the database already
// knows it by its new key.
QString RecordSet::sqlRefresh() const
{
    if (!m_sqlRefresh.isEmpty() || m_table.isEmpty() || m_keyFields.isEmpty())
        return m_sqlRefresh;
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3")
        .arg(updateColumns().join(QStringLiteral(", ")), m_table, keyCondition(m_keyFields, QString()));
}

// GEN_ID works outside the transaction, so a number drawn for a row that is later cancelled is not
// handed out again. The owner's key query replaces the statement, but a generator name must be set
// all the same.
qint64 RecordSet::nextGeneratorValue()
{
    if (!m_source || m_generator.isEmpty())
        throw std::logic_error("record set without a key generator");
    // The generator's name is the owner's constant, never user input; GEN_ID takes no parameter.
    const QueryResult r = m_source->select(
        m_keyQuery.isEmpty() ? QStringLiteral("SELECT GEN_ID(%1, 1) FROM RDB$DATABASE").arg(m_generator)
                             : m_keyQuery,
        {});
    if (r.rows.isEmpty() || r.rows.first().isEmpty())
        throw std::runtime_error("generator gave no value");
    return r.rows.first().first().toLongLong();
}

// Returns the field of that name or makes one; the type given counts only for a new one. The
// reference is good only until the list of fields next changes, by another definition or a read.
Field& RecordSet::fieldDef(const QString& name, QMetaType::Type type)
{
    const int i = fieldIndex(name);
    if (i >= 0)
        return m_fields[i];
    m_fields.append(Field(name, type));
    m_fieldIndex.clear();
    m_columnOfField.append(-1);
    return m_fields.last();
}

Field& RecordSet::addCalculatedField(const QString& name, QMetaType::Type type, Field::Calc calc)
{
    Field& f = fieldDef(name, type);
    f.setCalc(std::move(calc));
    return f;
}

// The index is built on first use. Code that changes m_fields must clear it, or names would lead
// to the wrong fields.
int RecordSet::fieldIndex(const QString& name) const
{
    if (m_fieldIndex.isEmpty() && !m_fields.isEmpty()) {
        for (qsizetype i = m_fields.size() - 1; i >= 0; --i)
            m_fieldIndex.insert(m_fields[i].name().toUpper(),
                                static_cast<int>(i)); // the first of a name wins
    }
    return m_fieldIndex.value(name.toUpper(), -1);
}

const Field& RecordSet::field(const QString& name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw std::out_of_range(("no field " + name).toStdString());
    return m_fields[i];
}

void RecordSet::requireOpen() const
{
    if (!isOpen())
        throw std::logic_error("record set is not open");
}

// Signals only a real change, and handlers already see the new state.
void RecordSet::setState(State s)
{
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged();
}

// Rebuilds fields and rows from a result and leaves m_current and the reset signal to the caller.
// Result columns come first, in their order, then the calculated fields; a defined field that is
// neither drops out.
void RecordSet::fillFromResult(QueryResult result)
{
    // Keep the owner's field definitions; columns of the result are the physical fields.
    QList<Field> fields;
    QList<int> columns;
    for (qsizetype c = 0; c < result.columns.size(); ++c) {
        const QueryColumn& col = result.columns[c];
        const int existing = fieldIndex(col.name);
        const bool typeKnown = col.type != QMetaType::UnknownType;
        Field f(col.name, typeKnown ? col.type : QMetaType::QString);
        if (existing >= 0 && !m_fields[existing].isCalculated()) {
            // The owner's definitions stay; the database decides the type when it tells one.
            f = m_fields[existing];
            if (typeKnown)
                f.setType(col.type);
        }
        // Either side can make a field required, but the database's length only fills in where the
        // owner set none.
        f.setRequired(f.required() || col.required);
        if (f.size() == 0)
            f.setSize(col.length);
        fields.append(f);
        columns.append(static_cast<int>(c));
    }
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].isCalculated()) {
            fields.append(m_fields[i]);
            columns.append(-1);
        }
    }
    // Listeners hear the new fields and row count while the old ones are still in place.
    emit aboutToReset(fields, static_cast<int>(result.rows.size()));
    m_fields = fields;
    m_fieldIndex.clear();
    m_columnOfField = columns;
    m_columnCount = static_cast<int>(result.columns.size());
    // Taken over, not copied: a shared row would be copied value by value on its first change.
    m_rows = std::move(result.rows);
    ++m_generation;
    // Short rows are filled up with nulls, so that the sort can index by column without a check.
    for (Row& r : m_rows) {
        if (r.size() != m_columnCount)
            r.resize(m_columnCount);
    }
    sortRows();
}

// Index fields that are unknown or calculated are skipped. The sort is stable and keeps the
// statement's own order among equal rows.
void RecordSet::sortRows()
{
    if (m_indexFields.isEmpty())
        return;
    QList<int> cols;
    for (const QString& f : m_indexFields) {
        const int i = fieldIndex(f);
        if (i >= 0 && m_columnOfField[i] >= 0)
            cols << m_columnOfField[i];
    }
    std::stable_sort(m_rows.begin(), m_rows.end(), [&cols](const Row& a, const Row& b) {
        for (int c : cols) {
            const int cmp = compareVariants(a[c], b[c]);
            if (cmp != 0)
                return cmp < 0;
        }
        return false;
    });
}

// The master's values must be in m_params before the statement runs. The state turns to Browse
// only once the rows are in, so a failed select leaves the set closed.
void RecordSet::open()
{
    if (isOpen())
        return;
    if (!m_source)
        throw std::logic_error("record set without a source");
    if (events.beforeOpen)
        events.beforeOpen();
    followMaster();
    // A part asked for is read instead, this once.
    const PartReader part = std::exchange(m_partReader, PartReader());
    m_partial = false;
    if (!part)
        fillFromResult(m_source->select(m_sql, m_params));
    else {
        // The reader reports the size of the full list here: 50 rows read of 2000 make the set
        // partial, and the first step that needs all of them fetches the list.
        int whole = 0;
        fillFromResult(part(*m_source, m_params, whole));
        m_wholeRows = whole;
        m_partial = whole > rowCount();
    }
    m_current = m_rows.isEmpty() ? -1 : 0;
    setState(State::Browse);
    emit reset();
    announceCurrentAfterReset();
    if (events.afterOpen)
        events.afterOpen();
}

// Saves nothing itself: a row being edited goes with the others unless beforeClose posts it. The
// field definitions stay for the next open().
void RecordSet::close()
{
    if (!isOpen())
        return;
    if (events.beforeClose)
        events.beforeClose();
    emit aboutToReset(m_fields, 0);
    m_rows.clear();
    ++m_generation;
    m_old.clear();
    m_current = -1;
    m_partial = false;
    setState(State::Inactive);
    emit reset();
    announceCurrentAfterReset();
    if (events.afterClose)
        events.afterClose();
}

// Reads again with the same parameters and returns to the same row by its key. If that row is
// gone, the old position is cut to the new length: 9 becomes 6 when seven rows are left.
void RecordSet::refresh()
{
    requireOpen();
    if (isEditing())
        throw std::logic_error("refresh while a row is edited");
    if (events.beforeRefresh)
        events.beforeRefresh();
    const QString key = rowKey();
    const int oldIndex = m_current;
    fillFromResult(m_source->select(m_sql, m_params));
    m_partial = false;
    // A valid position must be in place before reset goes out, as its handlers may read the
    // current row.
    m_current = m_rows.isEmpty() ? -1 : std::clamp(oldIndex, 0, rowCount() - 1);
    emit reset();
    if (const int found = findRowKey(key); found >= 0)
        m_current = found;
    announceCurrentAfterReset();
    if (events.afterRefresh)
        events.afterRefresh();
}

void RecordSet::completeRows()
{
    // An edit started on the whole list (edit and insert complete it first).
    if (!m_partial || isEditing())
        return;
    takeWholeRows(m_source->select(m_sql, m_params));
}

// Takes a whole list that was read elsewhere. It is refused when an edit has begun or when the
// generation shows that the part it belongs to has been replaced since.
bool RecordSet::completeRowsWith(QueryResult whole, quint64 partGeneration)
{
    if (!m_partial || isEditing() || partGeneration != m_generation)
        return false;
    takeWholeRows(std::move(whole));
    return true;
}

void RecordSet::takeWholeRows(QueryResult whole)
{
    // Cleared first: a handler of the signals below may step through the rows and would otherwise
    // start completing them again.
    m_partial = false;
    const QString key = rowKey();
    fillFromResult(std::move(whole));
    const int found = findRowKey(key);
    m_current = found >= 0 ? found : (m_rows.isEmpty() ? -1 : 0);
    // While this is up, a set that follows this one can tell that the row has stayed and skip its
    // own read.
    const QScopedValueRollback<bool> completing(m_completing, true);
    emit reset();
    announceCurrentAfterReset();
}

// Renews some columns of the held rows without a full read. The result must start with the first
// key field and name only held rows; with allRows it must name each of them exactly once, and its
// order is taken too. A result that does not fit gives false before any value is changed. The
// given params win over the set's own of the same name.
bool RecordSet::refreshColumns(const QString& sql, const QVariantMap& params, bool allRows)
{
    requireOpen();
    completeRows();
    if (isEditing() || m_keyFields.isEmpty() || !m_source)
        return false;
    const int keyField = fieldIndex(m_keyFields.first());
    const int keyColumn = keyField >= 0 ? m_columnOfField[keyField] : -1;
    if (keyColumn < 0)
        return false;
    QVariantMap all = m_params;
    for (auto it = params.begin(); it != params.end(); ++it)
        all.insert(it.key(), it.value());
    const QueryResult r = m_source->select(sql, all);
    // Where each column of the result goes in a held row; the first names the row.
    QList<int> target;
    for (const QueryColumn& c : r.columns) {
        const int f = fieldIndex(c.name);
        target << (f >= 0 ? m_columnOfField[f] : -1);
    }
    if (target.isEmpty() || target.first() != keyColumn)
        return false;
    // Leads from key text to held position: with keys 1, 2, 3 held and a result in the order 3, 1,
    // 2, named below becomes 2, 0, 1.
    QHash<QString, int> held;
    held.reserve(m_rows.size());
    for (int i = 0; i < rowCount(); ++i)
        held.insert(m_rows[i][keyColumn].toString(), i);
    QList<int> named; // held row of each result row
    named.reserve(r.rows.size());
    for (const QVariantList& fresh : r.rows) {
        const int at = held.value(fresh.value(0).toString(), -1);
        if (at < 0)
            return false;
        named << at;
    }
    // Equal size and no repeats together mean that each held row is named once; otherwise the
    // reordering below would lose or double rows.
    if (allRows &&
        (named.size() != m_rows.size() || QSet<int>(named.begin(), named.end()).size() != named.size()))
        return false;

    QList<int> changed;
    for (qsizetype i = 0; i < r.rows.size(); ++i) {
        Row& row = m_rows[named[i]];
        bool differs = false;
        for (qsizetype c = 1; c < target.size(); ++c) {
            // Columns without a place in the row are passed over, and equal values do not count,
            // so listeners hear only of rows that differ.
            if (target[c] < 0 || row[target[c]] == r.rows[i].value(c))
                continue;
            row[target[c]] = r.rows[i].value(c);
            differs = true;
        }
        if (differs)
            changed << named[i];
    }
    QList<Row> ordered;
    if (allRows) {
        ordered.reserve(m_rows.size());
        for (int at : named)
            ordered << m_rows[at];
        // From here ordered holds the old sequence and m_rows the new one, both with the fresh
        // values.
        std::swap(ordered, m_rows);
        sortRows(); // the owner's order, where it keeps one, goes before the statement's
    }
    bool orderChanged = false;
    for (qsizetype i = 0; allRows && i < m_rows.size() && !orderChanged; ++i)
        orderChanged = m_rows[i][keyColumn] != ordered[i][keyColumn];
    if (!orderChanged) {
        if (allRows)
            std::swap(ordered, m_rows); // same order: the held rows, values taken, stay
        for (int at : changed)
            emit rowChanged(at);
        return true;
    }
    // The current row is followed to its new place: on key 1 at position 0, the set ends at
    // position 1 after the order 3, 1, 2.
    const QString key = m_current >= 0 ? ordered[m_current][keyColumn].toString() : QString();
    ++m_generation;
    m_current = -1;
    for (int i = 0; i < rowCount() && !key.isNull(); ++i) {
        if (m_rows[i][keyColumn].toString() == key)
            m_current = i;
    }
    if (m_current < 0 && !m_rows.isEmpty())
        m_current = 0;
    // The rows keep their number and fields: only their order is new, which the reset's values tell.
    emit aboutToReset(m_fields, rowCount());
    emit reset();
    announceCurrentAfterReset();
    return true;
}

// Leaves the current row in a fixed order: beforeScroll, then saving or dropping an edit, then the
// move and afterScroll. A failed post throws, so the set stays on its row.
void RecordSet::moveTo(int row)
{
    requireOpen();
    if (m_rows.isEmpty())
        return;
    row = std::clamp(row, 0, rowCount() - 1);
    if (row == m_current)
        return;
    // Lending the target to m_calcRow lets rowKey() read it without moving there. The key is taken
    // now because a handler may replace the rows, after which the number means nothing.
    m_calcRow = &m_rows[row];
    const QString targetKey = rowKey();
    m_calcRow = nullptr;
    const quint64 generation = m_generation;
    if (events.beforeScroll)
        events.beforeScroll();
    // Leaving a row that is being edited saves it, as the user expects of a grid.
    if (m_state == State::Insert && m_dropUntouchedInsert && m_insertUntouched) {
        // Removing the untouched new row pulls later rows up by one: with the new row at 2, target
        // 5 becomes 4.
        const int dropped = m_current;
        cancel();
        if (row > dropped)
            --row;
    }
    else if (isEditing())
        post();
    if (generation != m_generation) {
        // A handler read the rows again: the target is found by its key.
        row = findRowKey(targetKey);
        if (row < 0 || row == m_current)
            return;
    }
    m_current = row;
    emit currentChanged(m_current);
    if (events.afterScroll)
        events.afterScroll();
}

// The end of a partly read list is not the real end, so the rest is fetched before looking for a
// next row.
void RecordSet::next()
{
    completeRows();
    if (m_current + 1 < rowCount())
        moveTo(m_current + 1);
}

void RecordSet::prior()
{
    completeRows();
    if (m_current > 0)
        moveTo(m_current - 1);
}

// Takes the first match from the top. Calculated fields can be searched too, since valueAt() works
// them out for each row.
bool RecordSet::locate(const QString& fieldName, const QVariant& value)
{
    requireOpen();
    completeRows();
    const int f = fieldIndex(fieldName);
    if (f < 0)
        return false;
    for (int i = 0; i < rowCount(); ++i) {
        if (sameValue(valueAt(i, f), value)) {
            moveTo(i);
            return true;
        }
    }
    return false;
}

// Text that finds a row again after a re-read: the RowID field if there is one, otherwise the key
// values joined by dots, such as "12.2024". It is empty when there is no row.
QString RecordSet::rowKey() const
{
    if (m_current < 0 && !m_calcRow)
        return {};
    if (hasField(QStringLiteral("RowID")))
        return value(QStringLiteral("RowID")).toString();
    QStringList parts;
    for (const QString& k : m_keyFields)
        parts << value(k).toString();
    return parts.join(QLatin1Char('.'));
}

// Tries each row through m_calcRow, so nothing moves and no signal goes out. In a set without key
// fields the keys are all empty, and without this check the first row would match.
int RecordSet::findRowKey(const QString& key) const
{
    if (key.isEmpty())
        return -1;
    for (int i = 0; i < rowCount(); ++i) {
        m_calcRow = &m_rows[i];
        const bool match = rowKey() == key;
        m_calcRow = nullptr;
        if (match)
            return i;
    }
    return -1;
}

bool RecordSet::locateRowKey(const QString& key)
{
    requireOpen();
    completeRows();
    const int row = findRowKey(key);
    if (row < 0)
        return false;
    moveTo(row);
    return true;
}

// Rows and fields out of range give a null value, so m_current may be passed even when it is -1.
QVariant RecordSet::valueAt(int row, int fieldIndex) const
{
    if (row < 0 || row >= rowCount() || fieldIndex < 0 || fieldIndex >= m_fields.size())
        return {};
    const int col = m_columnOfField[fieldIndex];
    if (col >= 0)
        return m_rows[row].value(col);
    // A calculation reads other fields through value(), which looks at m_calcRow. The former
    // pointer is put back even on an exception: calculated fields may use one another, and a
    // leftover pointer would redirect later reads.
    const Row* saved = m_calcRow;
    m_calcRow = &m_rows[row];
    QVariant v;
    try {
        v = m_fields[fieldIndex].calc()(*this);
    }
    catch (...) {
        m_calcRow = saved;
        throw;
    }
    m_calcRow = saved;
    return v;
}

// During a calculation or key search this reads the row in m_calcRow, not the current one. Unlike
// valueAt(), it throws for an unknown field.
QVariant RecordSet::value(const QString& name) const
{
    const int f = fieldIndex(name);
    if (f < 0)
        throw std::out_of_range(("no field " + name).toStdString());
    if (m_calcRow) {
        const int col = m_columnOfField[f];
        if (col >= 0)
            return m_calcRow->value(col);
        return m_fields[f].calc()(*this);
    }
    return valueAt(m_current, f);
}

QString RecordSet::displayText(const QString& name) const
{
    return field(name).displayText(value(name));
}

void RecordSet::setValue(const QString& name, const QVariant& value)
{
    requireOpen();
    const int f = fieldIndex(name);
    if (f < 0)
        throw std::out_of_range(("no field " + name).toStdString());
    const Field& fld = m_fields[f];
    if (fld.isCalculated())
        throw FieldError(("Das Feld '" + fld.displayLabel() + "' kann nicht geändert werden.").toStdString());
    // Checked before the edit starts, so a refused value leaves a browsing set as it is and takes
    // no lock.
    const QVariant v = fld.checked(value);
    if (!isEditing()) {
        if (!m_autoEdit)
            throw std::logic_error("record set is not in edit mode");
        edit();
    }
    // From now on, moving away posts the new row instead of dropping it.
    m_insertUntouched = false;
    // A copy: the handler may post and refresh the set, which can rebuild its fields.
    const Field::Change change = fld.onChange();
    m_rows[m_current][m_columnOfField[f]] = v;
    emit rowChanged(m_current);
    if (change)
        change(v);
}

void RecordSet::setText(const QString& name, const QString& text)
{
    setValue(name, field(name).fromText(text));
}

// Runs a database step and lets onError decide about a failure: Retry runs it again, as often as
// asked, Abort becomes AbortOperation, and Fail passes the error on, as happens without a handler.
// Callers change the set's state only after this returns, so a failure leaves it as it was.
template <class F> void RecordSet::guarded(Operation op, F&& f)
{
    for (;;) {
        try {
            f();
            return;
        }
        catch (const DatabaseError& e) {
            const ErrorAction a = events.onError ? events.onError(e, op) : ErrorAction::Fail;
            if (a == ErrorAction::Retry)
                continue;
            if (a == ErrorAction::Abort)
                throw AbortOperation();
            throw;
        }
    }
}

// Gives each column under its upper-case name and, with an old row, also under OLD_: a key changed
// from 5 to 7 gives ID = 7 and OLD_ID = 5. An empty old row, as for an insert, adds no OLD_
// entries.
QVariantMap RecordSet::rowParams(const Row& row, const Row& old) const
{
    QVariantMap p;
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        const int col = m_columnOfField[i];
        if (col < 0)
            continue;
        const QString name = m_fields[i].name().toUpper();
        p.insert(name, row.value(col));
        if (!old.isEmpty())
            p.insert(QStringLiteral("OLD_") + name, old.value(col));
    }
    return p;
}

RecordSet::Row RecordSet::newRow() const
{
    return Row(m_columnCount);
}

void RecordSet::edit()
{
    requireOpen();
    if (isEditing())
        return;
    // Must come before the state changes: completeRows() does nothing during an edit and would
    // leave the set partial.
    completeRows();
    if (m_rows.isEmpty()) {
        insert();
        return;
    }
    if (events.beforeEdit)
        events.beforeEdit();
    // A lock that fails does so before anything is typed, and the set keeps browsing. The row
    // serves as both new and old, because the condition asks for OLD_ values.
    if (m_lockMode == LockMode::Immediate && m_source && !sqlLock().isEmpty()) {
        const QVariantMap p = rowParams(m_rows[m_current], m_rows[m_current]);
        guarded(Operation::Edit, [&] { m_source->select(sqlLock(), p); });
    }
    // Kept for cancel() and for the OLD_ parameters of post().
    m_old = m_rows[m_current];
    setState(State::Edit);
    if (events.afterEdit)
        events.afterEdit();
}

// Puts an empty row in front of the current one and stands on it, after posting an open edit.
// Listeners are told before and after the row goes in, as Qt's item models require.
void RecordSet::insert()
{
    requireOpen();
    if (isEditing())
        post();
    completeRows();
    if (events.beforeInsert)
        events.beforeInsert();
    const int at = m_current < 0 ? 0 : m_current;
    emit rowAboutToBeInserted(at);
    m_rows.insert(at, newRow());
    m_old.clear();
    m_current = at;
    setState(State::Insert);
    emit rowInserted(at);
    emit currentChanged(m_current);
    // The key is drawn now and not at post(), so that afterInsert can already use it.
    if (!m_generator.isEmpty() && !m_keyFields.isEmpty() && m_source) {
        const int f = fieldIndex(m_keyFields.first());
        if (f >= 0 && m_columnOfField[f] >= 0)
            m_rows[m_current][m_columnOfField[f]] = nextGeneratorValue();
    }
    if (events.afterInsert)
        events.afterInsert();
    // Set last: defaults that afterInsert fills in through setValue() would otherwise count as
    // input.
    m_insertUntouched = true;
}

void RecordSet::append()
{
    requireOpen();
    if (isEditing())
        post();
    if (!m_rows.isEmpty())
        m_current = rowCount(); // insert() puts the row at the end
    insert();
}

// Reads the row back after a post to pick up what the database itself changed, such as values set
// by triggers. A row that is not found leaves the held values.
void RecordSet::refreshRowFromDatabase()
{
    const QString sql = sqlRefresh();
    if (sql.isEmpty() || !m_source)
        return;
    const QueryResult r = m_source->select(sql, rowParams(m_rows[m_current], {}));
    if (r.rows.isEmpty())
        return;
    const QVariantList& fresh = r.rows.first();
    for (qsizetype c = 0; c < r.columns.size() && c < fresh.size(); ++c) {
        const int f = fieldIndex(r.columns[c].name);
        if (f >= 0 && m_columnOfField[f] >= 0)
            m_rows[m_current][m_columnOfField[f]] = fresh[c];
    }
}

// For editors that may hold input not yet in the record: store hands it over and returns false to
// stop the post. The entry lapses when its owner is destroyed.
void RecordSet::addPendingInput(QObject* owner, std::function<bool()> store)
{
    m_pendingInputs.append({QPointer<QObject>(owner), std::move(store)});
}

// A refusal throws, so post() ends before its statement runs and the row stays in edit. The loop
// checks each owner again, since one store may destroy another editor.
void RecordSet::storePendingInputs()
{
    m_pendingInputs.removeIf([](const auto& input) { return input.first.isNull(); });
    // A copy: storing may add or drop editors.
    const auto inputs = m_pendingInputs;
    for (const auto& [owner, store] : inputs) {
        if (owner && !store())
            throw AbortOperation();
    }
}

// beforePost runs after pending input is stored, so it sees the final values and may still change
// them or throw. Until the statement has succeeded the row remains open for correction or
// cancel().
void RecordSet::post()
{
    requireOpen();
    if (!isEditing())
        return;
    storePendingInputs();
    if (events.beforePost)
        events.beforePost();
    const bool inserting = m_state == State::Insert;
    guarded(Operation::Post, [&] {
        // Parameters are read inside the loop: an error handler may change the row (a new key).
        const QVariantMap p = rowParams(m_rows[m_current], inserting ? Row() : m_old);
        const QString sql = inserting ? sqlInsert() : sqlUpdate();
        if (m_source && !sql.isEmpty())
            m_source->perform(sql, p);
    });
    if (m_refreshAfterPost)
        refreshRowFromDatabase();
    m_old.clear();
    setState(State::Browse);
    emit rowChanged(m_current);
    if (events.afterPost)
        events.afterPost();
}

// Takes a new row out again, or puts back the copy made by edit(). Nothing goes to the database; a
// row lock taken by edit() lasts until the transaction ends.
void RecordSet::cancel()
{
    requireOpen();
    if (!isEditing())
        return;
    if (events.beforeCancel)
        events.beforeCancel();
    if (m_state == State::Insert) {
        const int at = m_current;
        emit rowAboutToBeRemoved(at);
        m_rows.removeAt(at);
        // When a new last row goes, the position steps back: 3 becomes 2 with three rows left.
        m_current = m_rows.isEmpty() ? -1 : std::min(at, rowCount() - 1);
        setState(State::Browse);
        emit rowRemoved(at);
        emit currentChanged(m_current);
    }
    else {
        m_rows[m_current] = m_old;
        setState(State::Browse);
        emit rowChanged(m_current);
    }
    m_old.clear();
    if (events.afterCancel)
        events.afterCancel();
}

void RecordSet::deleteRow()
{
    requireOpen();
    // A new row is not in the database yet, so taking it back is enough.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    completeRows();
    if (m_rows.isEmpty())
        return;
    if (events.beforeDelete)
        events.beforeDelete();
    // During an edit the database still knows the row by its old key, so the copy from edit()
    // names it.
    const Row& original = m_state == State::Edit ? m_old : m_rows[m_current];
    const QVariantMap p = rowParams(original, original);
    guarded(Operation::Delete, [&] {
        if (m_source && !sqlDelete().isEmpty())
            m_source->perform(sqlDelete(), p);
    });
    // The row leaves memory only once the delete has gone through.
    const int at = m_current;
    emit rowAboutToBeRemoved(at);
    m_rows.removeAt(at);
    m_old.clear();
    m_current = m_rows.isEmpty() ? -1 : std::min(at, rowCount() - 1);
    setState(State::Browse);
    emit rowRemoved(at);
    emit currentChanged(m_current);
    if (events.afterDelete)
        events.afterDelete();
}

// Makes this set follow the master's row. Connections to an earlier master are cut first, or its
// moves would go on causing reads. Nothing is read here: that waits for open() or the master's
// next signal.
void RecordSet::setMaster(RecordSet* master, const QMap<QString, QString>& paramToMasterField)
{
    for (const auto& c : m_masterConnections)
        disconnect(c);
    m_masterConnections.clear();
    m_master = master;
    m_masterParams = paramToMasterField;
    m_reopenForMaster = nullptr;
    m_followMissed = false;
    if (!master)
        return;
    // Skips a closed or edited set, so a move of the master throws away no input. Owners with open
    // or close handlers get a full close and open, so that these run.
    m_reopenForMaster = [this] {
        if (!isOpen() || isEditing())
            return;
        if (events.beforeClose || events.afterClose || events.beforeOpen || events.afterOpen) {
            close();
            open();
            return;
        }
        // Read again in place: the grids and fields bound to the set change once, from the old
        // rows to the new, not through an empty set.
        followMaster();
        fillFromResult(m_source->select(m_sql, m_params));
        m_old.clear();
        m_current = m_rows.isEmpty() ? -1 : 0;
        emit reset();
        announceCurrentAfterReset();
    };
    auto reopen = [this] {
        if (m_followHeld)
            m_followMissed = true;
        else
            m_reopenForMaster();
    };
    // A re-read of the master announces its reset and then its row: the reset has read this set
    // again already, so the row only counts when it gives other parameters.
    m_masterConnections << connect(master, &RecordSet::currentChanged, this, [this, reopen] {
        const RecordSet* followed = m_master.data();
        if (followed != nullptr && followed->m_currentFollowsReset && isOpen() && !isEditing() &&
            followsMasterRow())
            return;
        reopen();
    });
    m_masterConnections << connect(master, &RecordSet::reset, this, [this, reopen] {
        // The master read the rest of its rows and stayed on its row: so do these.
        const RecordSet* followed = m_master.data();
        if (followed != nullptr && followed->m_completing && isOpen() && !isEditing() && followsMasterRow())
            return;
        reopen();
    });
}

// Lets a run of master moves cost one read: ten moves while held give a single read on release,
// and no moves give none.
void RecordSet::holdFollowing(bool held)
{
    m_followHeld = held;
    if (held || !m_followMissed)
        return;
    m_followMissed = false;
    if (m_reopenForMaster)
        m_reopenForMaster();
}

// Compares the parameters in use with those followMaster() would set. Both must treat a master
// without a row alike, as null, or the sets would read again needlessly.
bool RecordSet::followsMasterRow() const
{
    const RecordSet* master = m_master.data();
    if (!master)
        return false;
    const bool onRow = master->isOpen() && master->recNo() >= 0;
    for (auto it = m_masterParams.begin(); it != m_masterParams.end(); ++it) {
        if (m_params.value(it.key()) != (onRow ? master->value(it.value()) : QVariant()))
            return false;
    }
    return true;
}

// The flag is up only while the signal is delivered, which lets a following set tell this from a
// real move and avoid a second read.
void RecordSet::announceCurrentAfterReset()
{
    const QScopedValueRollback<bool> afterReset(m_currentFollowsReset, true);
    emit currentChanged(m_current);
}

// Without a master row the parameters become null. As SQL's = is never true for null, a statement
// comparing that way finds no rows instead of those of the last master row.
void RecordSet::followMaster()
{
    const RecordSet* master = m_master.data();
    if (!master)
        return;
    const bool onRow = master->isOpen() && master->recNo() >= 0;
    for (auto it = m_masterParams.begin(); it != m_masterParams.end(); ++it)
        m_params.insert(it.key(), onRow ? master->value(it.value()) : QVariant());
}
