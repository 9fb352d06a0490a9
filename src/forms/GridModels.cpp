/*
 * Orders, filters, summarises and groups the rows of a grid. GridValueLess is the common order:
 * the filter proxy sorts by it, Min and Max pick by it, and grouping uses it to sort rows and to
 * decide which belong together. GroupedRowsModel lays its source out as one flat list of header,
 * data, detail and footer rows, which rebuild() makes anew from the source. The lookup lists
 * beside it hold positions in one another, so they are replaced together, inside a model reset.
 * Reads such as data(), flags() and the index mapping then only look up the finished list.
 */
#include "forms/GridModels.h"

#include <QBrush>
#include <QCollator>
#include <QColor>
#include <QFont>
#include <QRegularExpression>

#include <algorithm>
#include <numeric>

QString GridRowCountText(int rows)
{
    return QString::number(rows) + (rows == 1 ? QStringLiteral(" Eintrag") : QStringLiteral(" Einträge"));
}

const QCollator& GridTextOrder()
{
    // Built on the first call and kept, so that sorting does not set up a collator for each
    // comparison.
    static const QCollator collator = [] {
        QCollator c(QLocale(QLocale::German, QLocale::Germany));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

bool GridValueLess(const QVariant& a, const QVariant& b)
{
    // Two NULLs are not less than each other, so they count as equal and fall into one group.
    if (a.isNull() || b.isNull())
        return a.isNull() && !b.isNull();
    // Texts are taken out before QVariant::compare, which would compare them with regard to case
    // and put "Z" before "a".
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
        return GridTextOrder().compare(a.toString(), b.toString()) < 0;
    // Values that have no order between them are compared by their texts instead.
    const QPartialOrdering o = QVariant::compare(a, b);
    if (o == QPartialOrdering::Unordered)
        return GridTextOrder().compare(a.toString(), b.toString()) < 0;
    return o == QPartialOrdering::Less;
}

bool GridFilterMatches(const QString& filter, const QString& text)
{
    if (!filter.contains(QLatin1Char('*')) && !filter.contains(QLatin1Char('?')))
        return filter.compare(text, Qt::CaseInsensitive) == 0;
    // Every other character stands for itself ("/" and "[" included).
    QString pattern;
    // The filter is translated character by character: "1.*" becomes "1\..*", which matches "1.5"
    // but not "15".
    for (const QChar c : filter) {
        if (c == QLatin1Char('*'))
            pattern += QStringLiteral(".*");
        else if (c == QLatin1Char('?'))
            pattern += QLatin1Char('.');
        else
            pattern += QRegularExpression::escape(QString(c));
    }
    // Anchoring makes the pattern cover the whole text, so "a*" does not match "ba". The dot
    // option lets a wildcard run across line breaks in a cell.
    const QRegularExpression re(QRegularExpression::anchoredPattern(pattern),
                                QRegularExpression::CaseInsensitiveOption |
                                    QRegularExpression::DotMatchesEverythingOption);
    return re.match(text).hasMatch();
}

GridFilterProxy::GridFilterProxy(int fieldNameRole, QObject* parent)
    : QSortFilterProxyModel(parent), m_fieldNameRole(fieldNameRole)
{
}

void GridFilterProxy::setFilter(const QString& fieldName, const QString& value)
{
    // The removal happens inside this condition: an empty value returns early only if there was no
    // filter to remove, any other value only if it is already set. Past this point the filters
    // have changed, or are about to, and the rows must be filtered again.
    if (value.isEmpty() ? !m_filters.remove(fieldName) : m_filters.value(fieldName) == value)
        return;
    if (!value.isEmpty())
        m_filters.insert(fieldName, value);
    invalidateFilter();
}

void GridFilterProxy::clearFilters()
{
    if (m_filters.isEmpty())
        return;
    m_filters.clear();
    invalidateFilter();
}

bool GridFilterProxy::lessThan(const QModelIndex& a, const QModelIndex& b) const
{
    // The edit role gives the raw values, so numbers and dates are not ordered by their displayed
    // form.
    const QVariant va = a.data(Qt::EditRole);
    const QVariant vb = b.data(Qt::EditRole);
    if (m_tieColumns.isEmpty() || a.column() != m_tieBreakFor)
        return GridValueLess(va, vb);
    // Asking in both directions finds equality, since GridValueLess only tells "less". Only rows
    // equal here go on to the tie columns.
    if (GridValueLess(va, vb))
        return true;
    if (GridValueLess(vb, va))
        return false;
    // Equal in the sorted column: the next columns decide, ascending whichever way the sorted
    // column runs (a descending sort asks with the rows swapped).
    const bool swapped = sortOrder() == Qt::DescendingOrder;
    // Example for a descending sort: to place the row with tie value 1 before the one with 2, the
    // sort asks whether 2 is less than 1. The second test below then finds 1 < 2 and returns
    // swapped, which is true, so 1 comes first.
    for (int c : m_tieColumns) {
        const QVariant ta = a.sibling(a.row(), c).data(Qt::EditRole);
        const QVariant tb = b.sibling(b.row(), c).data(Qt::EditRole);
        if (GridValueLess(ta, tb))
            return !swapped;
        if (GridValueLess(tb, ta))
            return swapped;
    }
    // Rows equal in the tie columns as well are less in neither direction, as a sort requires of
    // equal elements.
    return false;
}

// An empty list switches the tie-break off, because lessThan then compares the sorted column
// alone.
void GridFilterProxy::setTieBreak(int column, QList<int> tieColumns)
{
    m_tieBreakFor = column;
    m_tieColumns = std::move(tieColumns);
    // Rows sorted by that column now are sorted again; a sort by it later uses the ties anyway.
    if (sortColumn() == column)
        invalidate();
}

bool GridFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    // The row that must stay visible is let through before a filter is looked at. The function
    // gets the source's row number, not the proxy's.
    if (m_filters.isEmpty() || (m_alwaysShown && m_alwaysShown(sourceRow)))
        return true;
    const QAbstractItemModel* src = sourceModel();
    // A filter on a field the grid does not show narrows nothing.
    for (int c = 0; c < src->columnCount(sourceParent); ++c) {
        // The filters are found through the columns' header field names, so moving a column in the
        // source does not detach its filter.
        const auto it = m_filters.constFind(src->headerData(c, Qt::Horizontal, m_fieldNameRole).toString());
        if (it == m_filters.constEnd())
            continue;
        // Filters compare the displayed text, unlike lessThan, which reads the raw value. The
        // first filter that fails rejects the row, so the filters combine with "and".
        if (!GridFilterMatches(*it, src->index(sourceRow, c, sourceParent).data(Qt::DisplayRole).toString()))
            return false;
    }
    return true;
}

// fromName compares against these same texts, so a changed text no longer recognises a name stored
// before.
QString GridSummary::name(Kind kind)
{
    switch (kind) {
    case Kind::Count:
        return QStringLiteral("Anzahl");
    case Kind::Sum:
        return QStringLiteral("Summe");
    case Kind::Min:
        return QStringLiteral("Min");
    case Kind::Max:
        return QStringLiteral("Max");
    case Kind::Average:
        return QStringLiteral("Mittel");
    case Kind::None:
        break;
    }
    return {};
}

GridSummary::Kind GridSummary::fromName(const QString& name)
{
    // Searching through name() keeps the texts in one place. A new kind has to be added to this
    // list as well, or its name reads back as None, as an unknown name does.
    for (Kind k : {Kind::Count, Kind::Sum, Kind::Min, Kind::Max, Kind::Average}) {
        if (GridSummary::name(k) == name)
            return k;
    }
    return Kind::None;
}

QVariant GridSummary::compute(Kind kind, const QVariantList& values)
{
    // NULLs are dropped first for every kind. Example: 2, NULL, "x", 4 leaves three values, so
    // Count is 3; only 2 and 4 are numeric, so Sum is 6 and Average is 6 / 2 = 3.
    QVariantList present;
    std::copy_if(values.begin(), values.end(), std::back_inserter(present),
                 [](const QVariant& v) { return v.isValid() && !v.isNull(); });
    switch (kind) {
    case Kind::Count:
        return static_cast<int>(present.size());
    case Kind::Min:
    case Kind::Max: {
        // Without values the searches below would return the end iterator, which must not be
        // dereferenced.
        if (present.isEmpty())
            return {};
        return kind == Kind::Min ? *std::min_element(present.begin(), present.end(), GridValueLess)
                                 : *std::max_element(present.begin(), present.end(), GridValueLess);
    }
    case Kind::Sum:
    case Kind::Average: {
        QList<double> numbers;
        for (const QVariant& v : present) {
            // Whatever converts to a number counts, a text such as "12" included; the rest is
            // skipped rather than taken as 0.
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (ok)
                numbers << d;
        }
        // An empty result keeps "nothing to add up" apart from a sum of 0, and avoids dividing by
        // zero for the average.
        if (numbers.isEmpty())
            return {};
        const double sum = std::accumulate(numbers.begin(), numbers.end(), 0.0);
        return kind == Kind::Sum ? sum : sum / static_cast<double>(numbers.size());
    }
    case Kind::None:
        break;
    }
    return {};
}

GroupedRowsModel::GroupedRowsModel(int fieldNameRole, QObject* parent)
    : QAbstractProxyModel(parent), m_fieldNameRole(fieldNameRole)
{
}

void GroupedRowsModel::setSourceModel(QAbstractItemModel* source)
{
    beginResetModel();
    // The former source's signals must be cut off, or its changes would go on resetting this
    // model.
    for (const auto& c : m_connections)
        disconnect(c);
    m_connections.clear();
    QAbstractProxyModel::setSourceModel(source);
    if (source) {
        // Each announcing signal of the source opens a reset and its counterpart rebuilds and
        // closes it. The signals must be connected in such pairs, as beginResetModel and
        // endResetModel have to match.
        auto begin = [this] { beginResetModel(); };
        auto end = [this] {
            rebuild();
            endResetModel();
        };
        m_connections << connect(source, &QAbstractItemModel::modelAboutToBeReset, this, begin)
                      << connect(source, &QAbstractItemModel::modelReset, this, end)
                      << connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, begin)
                      << connect(source, &QAbstractItemModel::layoutChanged, this, end)
                      << connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this, begin)
                      << connect(source, &QAbstractItemModel::rowsInserted, this, end)
                      << connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this, begin)
                      << connect(source, &QAbstractItemModel::rowsRemoved, this, end)
                      << connect(source, &QAbstractItemModel::columnsAboutToBeInserted, this, begin)
                      << connect(source, &QAbstractItemModel::columnsInserted, this, end)
                      << connect(source, &QAbstractItemModel::columnsAboutToBeRemoved, this, begin)
                      << connect(source, &QAbstractItemModel::columnsRemoved, this, end)
                      << connect(source, &QAbstractItemModel::headerDataChanged, this,
                                 &QAbstractItemModel::headerDataChanged)
                      << connect(source, &QAbstractItemModel::dataChanged, this,
                                 [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                                     const QList<int> columns = groupColumns();
                                     for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
                                         // The fresh key is compared with the one stored by
                                         // rebuild(). The comparison is exact, so a mere change of
                                         // case regroups too, and the header's caption follows. A
                                         // row beyond the stored keys also leads to a regroup.
                                         if (r >= m_keys.size() || keyOf(r, columns) != m_keys[r]) {
                                             regroup();
                                             // The reset makes the views read everything again, so
                                             // no single changes need reporting.
                                             return;
                                         }
                                     }
                                     // Reported row by row, since neighbouring source rows can lie
                                     // in different groups: source rows 0 and 1 may stand at rows
                                     // 1 and 5 here.
                                     for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
                                         const int row = m_rowOfSource.value(r, -1);
                                         if (row >= 0)
                                             emit dataChanged(index(row, topLeft.column()),
                                                              index(row, bottomRight.column()));
                                     }
                                 });
    }
    // Also runs without a source, where it only empties the lists.
    rebuild();
    endResetModel();
}

void GroupedRowsModel::setGroupFields(const QStringList& fieldNames)
{
    // Setting the same fields again avoids a reset, which would cost the views their selection.
    if (fieldNames == m_groupFields)
        return;
    m_groupFields = fieldNames;
    regroup();
}

void GroupedRowsModel::regroup()
{
    // Changing the groups can shift any row, so the whole model is reset. The lists may only be
    // replaced between these two calls.
    beginResetModel();
    rebuild();
    endResetModel();
}

QList<int> GroupedRowsModel::groupColumns() const
{
    QList<int> columns;
    const QAbstractItemModel* src = sourceModel();
    if (!src)
        return columns;
    // The outer loop runs over the group fields, so their order sets the levels, not the order of
    // the columns. With columns A, B and the fields B, X, A the result is 1, 0: the unknown X adds
    // no level.
    for (const QString& name : m_groupFields) {
        for (int c = 0; c < src->columnCount(); ++c) {
            if (src->headerData(c, Qt::Horizontal, m_fieldNameRole).toString() == name) {
                columns << c;
                break;
            }
        }
    }
    return columns;
}

// Entry i of the key is the raw value for group level i.
QVariantList GroupedRowsModel::keyOf(int sourceRow, const QList<int>& columns) const
{
    QVariantList key;
    for (int c : columns)
        key << sourceModel()->index(sourceRow, c).data(Qt::EditRole);
    return key;
}

void GroupedRowsModel::setGroupFooter(FooterValue footer)
{
    m_footer = std::move(footer);
    // Footer rows exist only while a function is set, so setting or removing it changes the number
    // of rows.
    regroup();
}

void GroupedRowsModel::setDetails(Details details, DetailKey key)
{
    m_details = std::move(details);
    m_detailKey = std::move(key);
    // Keys made by the former key function need not mean anything to the new one, so no row stays
    // open.
    m_opened.clear();
    regroup();
}

bool GroupedRowsModel::rowHasDetails(int sourceRow) const
{
    // The provider runs on each call, and headerData calls this when a view reads the row heads,
    // so it should answer quickly.
    return m_details && sourceRow >= 0 && !m_details(sourceRow).isEmpty();
}

bool GroupedRowsModel::toggleDetails(int row)
{
    if (row < 0 || row >= m_rows.size() || m_rows[row].kind != Kind::Data || !m_detailKey ||
        !rowHasDetails(m_rows[row].sourceRow))
        return false;
    // The key is fetched before regrouping, which replaces m_rows. Since the key and not the row
    // number is remembered, a row stays open when it moves; rows that share a key open and close
    // together.
    const QString key = m_detailKey(m_rows[row].sourceRow);
    // A key that could not be removed was not open, so it is added.
    if (!m_opened.remove(key))
        m_opened.insert(key);
    regroup();
    return true;
}

bool GroupedRowsModel::detailsOpen(int row) const
{
    return row >= 0 && row < m_rows.size() && m_rows[row].kind == Kind::Data && m_detailKey &&
           m_opened.contains(m_detailKey(m_rows[row].sourceRow));
}

void GroupedRowsModel::rebuild()
{
    // The lists are emptied before the test for a source, so that no row outlives a source that
    // was taken away.
    m_rows.clear();
    m_rowOfSource.clear();
    m_keys.clear();
    m_footerRows.clear();
    m_detailValues.clear();
    const QAbstractItemModel* src = sourceModel();
    if (!src)
        return;
    const int count = src->rowCount();
    const QList<int> columns = groupColumns();
    // The keys are read once here, so the sort and the group tests need not ask the source again,
    // and dataChanged can later compare against them.
    for (int r = 0; r < count; ++r)
        m_keys << keyOf(r, columns);
    QList<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    // Compares level by level, the outer one first. The sort must be stable: rows with equal keys
    // have to keep the source's order.
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        const QVariantList& ka = m_keys[a];
        const QVariantList& kb = m_keys[b];
        for (qsizetype i = 0; i < ka.size(); ++i) {
            if (GridValueLess(ka[i], kb[i]))
                return true;
            if (GridValueLess(kb[i], ka[i]))
                return false;
        }
        return false;
    });
    // Tells whether two rows share a group on this level, which requires the outer levels to agree
    // too. For the keys (1, x) and (2, x) it is false on level 1 as well, so a new outer group
    // also starts a new inner one.
    auto sameUpTo = [this](int a, int b, qsizetype level) {
        for (qsizetype i = 0; i <= level; ++i) {
            if (GridValueLess(m_keys[a][i], m_keys[b][i]) || GridValueLess(m_keys[b][i], m_keys[a][i]))
                return false;
        }
        return true;
    };
    m_rowOfSource.fill(-1, count);
    // For each level, the position in order at which its current group began; the footer cuts out
    // its rows from there.
    QList<qsizetype> groupStart(columns.size(), 0);
    // Each pass adds the headers of groups starting at this row, the row itself, its open details,
    // and the footers of groups ending with it. Without group columns, only rows and details
    // remain.
    for (qsizetype i = 0; i < order.size(); ++i) {
        const int r = order[i];
        for (qsizetype level = 0; level < columns.size(); ++level) {
            if (i > 0 && sameUpTo(order[i - 1], r, level))
                continue;
            groupStart[level] = i;
            // Looks ahead to the end of the group, because the header shows the row count before
            // the rows are added.
            qsizetype end = i + 1;
            while (end < order.size() && sameUpTo(order[end], r, level))
                ++end;
            const QModelIndex cell = src->index(r, columns[level]);
            // The caption is indented by four spaces per level, for example "    Ort: Bonn (1
            // Eintrag)" on level 1. The source row -1 is what marks a row as having no counterpart
            // in the source.
            m_rows << Row{-1, static_cast<int>(level),
                          QString(static_cast<int>(level) * 4, QLatin1Char(' ')) +
                              src->headerData(columns[level], Qt::Horizontal).toString() +
                              QStringLiteral(": ") + cell.data(Qt::DisplayRole).toString() +
                              QStringLiteral(" (") + GridRowCountText(static_cast<int>(end - i)) +
                              QLatin1Char(')'),
                          Kind::Header};
        }
        // The list's size before appending is the row's coming position, so this must stand before
        // the next line.
        m_rowOfSource[r] = static_cast<int>(m_rows.size());
        m_rows << Row{r, -1, {}};
        if (m_details && m_detailKey && m_opened.contains(m_detailKey(r))) {
            for (const QMap<int, QVariant>& values : m_details(r)) {
                // The index is again the size before appending; the values themselves follow on
                // the next line.
                m_rows << Row{-1, detailLevel, {}, Kind::Detail, static_cast<int>(m_detailValues.size())};
                m_detailValues << values;
            }
        }
        if (!m_footer)
            continue;
        // The groups that end here, innermost first.
        for (qsizetype level = columns.size() - 1; level >= 0; --level) {
            // If the next row continues this group, it continues the outer ones as well, so the
            // search can stop. After the last row all levels end.
            if (i + 1 < order.size() && sameUpTo(order[i + 1], r, level))
                break;
            // The footer lies one level deeper than its header, so groupEnd() on that header
            // includes it, while an inner group stops before the footer of the outer one.
            m_rows << Row{
                -1, static_cast<int>(level) + 1, {}, Kind::Footer, static_cast<int>(m_footerRows.size())};
            // The group's source rows in shown order: one that began at position 2 and ends at 4
            // takes 4 + 1 - 2 = 3 entries.
            m_footerRows << order.mid(groupStart[level], i + 1 - groupStart[level]);
        }
    }
}

bool GroupedRowsModel::isGroupRow(int row) const
{
    return row >= 0 && row < m_rows.size() && m_rows[row].kind == Kind::Header;
}

bool GroupedRowsModel::isFooterRow(int row) const
{
    return row >= 0 && row < m_rows.size() && m_rows[row].kind == Kind::Footer;
}

bool GroupedRowsModel::isDetailRow(int row) const
{
    return row >= 0 && row < m_rows.size() && m_rows[row].kind == Kind::Detail;
}

int GroupedRowsModel::groupEnd(int row) const
{
    if (!isGroupRow(row))
        return row + 1;
    int end = row + 1;
    // Data rows have level -1 and are recognised by their source row; detail rows pass through
    // their very high level. Example: after header 0, header 1 and a data row come footers with
    // levels 2 and 1. From header 1 the loop takes the data row and footer 2, then stops, as 1 is
    // not greater than 1.
    while (end < m_rows.size() && (m_rows[end].sourceRow >= 0 || m_rows[end].level > m_rows[row].level))
        ++end;
    return end;
}

QModelIndex GroupedRowsModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= m_rows.size() || column < 0 || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex GroupedRowsModel::parent(const QModelIndex&) const
{
    return {};
}

int GroupedRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

bool GroupedRowsModel::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
}

// The columns are the source's own, so the mappings pass column numbers through unchanged.
int GroupedRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !sourceModel() ? 0 : sourceModel()->columnCount();
}

QModelIndex GroupedRowsModel::mapToSource(const QModelIndex& proxyIndex) const
{
    // Header, footer and detail rows give an invalid index, so callers have to expect one.
    if (!proxyIndex.isValid() || proxyIndex.row() >= m_rows.size() || m_rows[proxyIndex.row()].sourceRow < 0)
        return {};
    return sourceModel()->index(m_rows[proxyIndex.row()].sourceRow, proxyIndex.column());
}

QModelIndex GroupedRowsModel::mapFromSource(const QModelIndex& sourceIndex) const
{
    if (!sourceIndex.isValid())
        return {};
    // A source row not in the list yields -1 and thus an invalid index.
    const int row = m_rowOfSource.value(sourceIndex.row(), -1);
    return row < 0 ? QModelIndex() : index(row, sourceIndex.column());
}

QVariant GroupedRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // The row number is used without a range check, so the index must come from the current list
    // and not from before a reset.
    const Row& row = m_rows[index.row()];
    // Answered ahead of the switch, so that the role never reaches the source for data rows.
    if (role == GroupLevelRole)
        return row.kind == Kind::Header ? row.level : -1;
    switch (row.kind) {
    case Kind::Data:
        return QAbstractProxyModel::data(index, role);
    case Kind::Header:
        if (role == Qt::FontRole) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        // The caption appears in column 0 only; the header's other cells stay empty.
        if (index.column() == 0 && (role == Qt::DisplayRole || role == Qt::EditRole))
            return row.caption;
        return {};
    case Kind::Footer:
        if (role == Qt::FontRole) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        if (role == Qt::BackgroundRole)
            return QBrush(QColor(0xe8, 0xe8, 0xe8));
        // Source row 0 exists whenever a footer does, as a group has at least one row. The same
        // holds for detail rows below.
        if (role == Qt::TextAlignmentRole)
            return sourceModel()->index(0, index.column()).data(role); // as the column's values
        // Computed on each read from the stored source rows. m_footer is set here, because footer
        // rows are only made while it is.
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return m_footer(index.column(), m_footerRows[row.extra]);
        return {};
    case Kind::Detail:
        if (role == Qt::FontRole) {
            QFont italic;
            italic.setItalic(true);
            return italic;
        }
        if (role == Qt::TextAlignmentRole)
            return sourceModel()->index(0, index.column()).data(role);
        // A column missing from the detail row's map gives an empty value and so a blank cell.
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return m_detailValues[row.extra].value(index.column());
        return {};
    }
    return {};
}

Qt::ItemFlags GroupedRowsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    switch (m_rows[index.row()].kind) {
    case Kind::Data:
        return QAbstractProxyModel::flags(index);
    // Group headers can be selected, while footer and detail rows are only enabled.
    case Kind::Header:
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    case Kind::Footer:
    case Kind::Detail:
        break;
    }
    return Qt::ItemIsEnabled;
}

QVariant GroupedRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!sourceModel())
        return {};
    // Rows without details get an empty head instead of a row number.
    if (orientation == Qt::Vertical) {
        // The plus sign of a row that has detail rows, the minus sign once they are shown.
        if (role != Qt::DisplayRole || !m_details || section < 0 || section >= m_rows.size() ||
            m_rows[section].kind != Kind::Data || !rowHasDetails(m_rows[section].sourceRow))
            return {};
        return detailsOpen(section) ? QStringLiteral("-") : QStringLiteral("+");
    }
    // Asked of the source directly: the base class finds the column by mapping row 0, which is a
    // header row once the rows are grouped and maps to nothing.
    return sourceModel()->headerData(section, orientation, role);
}

void GroupedRowsModel::sort(int column, Qt::SortOrder order)
{
    // The source does the sorting. When it reports the changed layout, rebuild() runs and its
    // stable sort carries the new order into the groups.
    if (sourceModel())
        sourceModel()->sort(column, order);
}
