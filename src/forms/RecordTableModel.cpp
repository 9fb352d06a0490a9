/*
 * Presents a record set's rows to Qt views and writes cell edits back to it. The set's signals
 * drive the model: inserts, removals and re-reads with new columns open a Qt change bracket on the
 * announcement and close it on the signal that follows, so the two must come in pairs. A re-read
 * with unchanged columns adjusts the row count at once and reports the new values afterwards.
 * Reads and writes both go through m_fieldOfColumn, which maps a view column to a field position
 * in the set.
 */
#include "forms/RecordTableModel.h"

#include "forms/RecordSet.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <utility>

// The set is held by plain pointer and not owned, so it must live as long as views query the
// model.
RecordTableModel::RecordTableModel(RecordSet* set, QObject* parent) : QAbstractTableModel(parent), m_set(set)
{
    rebuildColumns();
    m_rows = set->rowCount(); // a set may be open before its grid is made
    // A re-read keeps the model's columns when they stay the same, so the grid keeps the
    // user's column layout: the rows the set will have more or fewer are inserted or removed
    // while the old rows are still there, and the rows' new values follow as a change of data.
    // New columns reset the model.
    connect(set, &RecordSet::aboutToReset, this, [this](const QList<Field>& fields, int rows) {
        // Field positions are compared: with A and B requested, a result that now brings B before
        // A turns 0, 1 into 1, 0 and resets the model.
        if (columnsOf(fields) != m_fieldOfColumn) {
            m_changingRows = true;
            beginResetModel();
            // Tells the reset handler to close this bracket; m_changingRows also stays true until
            // then.
            m_resetting = true;
            return;
        }
        const QScopedValueRollback<bool> changing(m_changingRows, true);
        // With 5 rows known and 8 to come, rows 5 to 7 are inserted at the end; from 8 to 5 the
        // same three are removed. Which records really came or went doesn't matter here, as every
        // cell is reported changed after the re-read.
        if (rows > m_rows) {
            beginInsertRows({}, m_rows, rows - 1);
            m_rows = rows;
            endInsertRows();
        }
        else if (rows < m_rows) {
            beginRemoveRows({}, rows, m_rows - 1);
            m_rows = rows;
            endRemoveRows();
        }
    });
    connect(set, &RecordSet::reset, this, [this] {
        // Reads and clears the flag in one step, so the next re-read starts afresh.
        if (std::exchange(m_resetting, false)) {
            rebuildColumns();
            m_rows = m_set->rowCount();
            endResetModel();
            m_changingRows = false;
            return;
        }
        // Without rows or columns there is no last cell to name in the range.
        if (m_rows > 0 && !m_fieldOfColumn.isEmpty())
            emit dataChanged(index(0, 0), index(m_rows - 1, columnCount() - 1));
        emit rowsReread();
    });
    connect(set, &RecordSet::rowChanged, this, [this](int row) {
        if (row >= 0 && !m_fieldOfColumn.isEmpty())
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    connect(set, &RecordSet::rowAboutToBeInserted, this, [this](int row) {
        m_changingRows = true;
        beginInsertRows({}, row, row);
    });
    connect(set, &RecordSet::rowInserted, this, [this] {
        // The count grows only now, between Qt's begin and end calls, so views asking during the
        // announcement still get the old number.
        ++m_rows;
        endInsertRows();
        m_changingRows = false;
    });
    connect(set, &RecordSet::rowAboutToBeRemoved, this, [this](int row) {
        m_changingRows = true;
        beginRemoveRows({}, row, row);
    });
    connect(set, &RecordSet::rowRemoved, this, [this] {
        --m_rows;
        endRemoveRows();
        m_changingRows = false;
    });
}

void RecordTableModel::setColumns(const QStringList& fieldNames)
{
    beginResetModel();
    m_requested = fieldNames;
    rebuildColumns();
    m_rows = m_set->rowCount();
    endResetModel();
}

void RecordTableModel::rebuildColumns()
{
    m_fieldOfColumn = columnsOf(m_set->fields());
}

// Takes the fields as an argument because aboutToReset has to test the coming fields before the
// set's own are used.
QList<int> RecordTableModel::columnsOf(const QList<Field>& fields) const
{
    QList<int> columns;
    if (!m_requested.isEmpty()) {
        for (const QString& name : m_requested) {
            const auto found = std::find_if(fields.begin(), fields.end(), [&name](const Field& f) {
                return f.name().compare(name, Qt::CaseInsensitive) == 0;
            });
            // A requested name without a field keeps its column as a placeholder, so column
            // numbers always match positions in m_requested.
            columns << (found == fields.end()
                            ? -1
                            : static_cast<int>(found - fields.begin())); // -1 until the set is open
        }
        return columns;
    }
    // If the first of three fields is hidden, the result is 1, 2: view column 0 shows field 1.
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (fields[i].visible())
            columns << static_cast<int>(i);
    }
    return columns;
}

QString RecordTableModel::fieldName(int column) const
{
    if (column < 0 || column >= m_fieldOfColumn.size())
        return {};
    // Answers from the request, as the mapped position may be -1 here; in the unrequested case
    // below it never is.
    if (!m_requested.isEmpty())
        return m_requested[column];
    return m_set->fields()[m_fieldOfColumn[column]].name();
}

int RecordTableModel::columnOf(const QString& fieldName) const
{
    for (int c = 0; c < columnCount(); ++c) {
        if (this->fieldName(c).compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

int RecordTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table has no children. The count is the one announced to the views, not the set's,
    // which may differ in the middle of a change.
    return parent.isValid() ? 0 : m_rows;
}

int RecordTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_fieldOfColumn.size());
}

QVariant RecordTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() >= m_fieldOfColumn.size())
        return {};
    const int f = m_fieldOfColumn[index.column()];
    if (f < 0)
        return {};
    const Field& field = m_set->fields()[f];
    const QVariant v = m_set->valueAt(index.row(), f);
    switch (role) {
    case Qt::DisplayRole:
        return field.displayText(v);
    case Qt::EditRole:
        return v;
    case Qt::TextAlignmentRole:
        return field.isNumeric() ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case Qt::CheckStateRole:
        // A null value gets no check box at all, and flags() makes such a cell uncheckable to
        // match.
        if (!field.isCheckBox() || v.isNull())
            return {};
        // Blanks around the stored value are ignored: "J " counts as checked when the field's on
        // value is "J".
        return int(v.toString().trimmed() == field.checkOn() ? Qt::Checked : Qt::Unchecked);
    default:
        return {};
    }
}

bool RecordTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if ((role != Qt::EditRole && role != Qt::CheckStateRole) || !index.isValid())
        return false;
    const int f = m_fieldOfColumn.value(index.column(), -1);
    if (f < 0)
        return false;
    // A copy, not a reference: moving the set runs handlers, and the field must stay usable
    // whatever they do to the set's list.
    const Field field = m_set->fields()[f];
    if (role == Qt::CheckStateRole && !field.isCheckBox())
        return false;
    // Only the two exceptions below become a refusal; others pass to the caller.
    try {
        m_set->moveTo(index.row());
        // The move may end on another row; writing then would change the wrong record.
        if (m_set->recNo() != index.row())
            return false;
        // Anything but Qt::Checked, a partial check included, stores the off value. Text for a
        // non-text field, such as "12" for a number, goes in through setText.
        if (role == Qt::CheckStateRole)
            m_set->setValue(field.name(), value.toInt() == Qt::Checked ? field.checkOn() : field.checkOff());
        else if (value.typeId() == QMetaType::QString && field.type() != QMetaType::QString)
            m_set->setText(field.name(), value.toString());
        else
            m_set->setValue(field.name(), value);
        return true;
    }
    catch (const FieldError& e) {
        emit editRefused(QString::fromUtf8(e.what()));
    }
    catch (const AbortOperation&) {
        // The set's error handler has told the user already (a locked row, for instance).
        emit editRefused({});
    }
    return false;
}

QVariant RecordTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    const int f = m_fieldOfColumn.value(section, -1);
    if (role == FieldNameRole)
        return fieldName(section);
    // A column whose field is missing is headed by its requested name.
    if (role == Qt::DisplayRole)
        return f >= 0 ? m_set->fields()[f].displayLabel() : fieldName(section);
    return {};
}

Qt::ItemFlags RecordTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags fl = QAbstractTableModel::flags(index);
    const int f = m_fieldOfColumn.value(index.column(), -1);
    if (f < 0 || m_set->fields()[f].readOnly())
        return fl;
    const Field& field = m_set->fields()[f];
    // A check box field is toggled, never opened in a text editor.
    if (!field.isCheckBox())
        fl |= Qt::ItemIsEditable;
    else if (!m_set->valueAt(index.row(), f).isNull())
        fl |= Qt::ItemIsUserCheckable;
    return fl;
}
