#pragma once

#include <QAbstractProxyModel>
#include <QCollator>
#include <QMap>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QStringList>

#include <functional>

// "1 Eintrag", "5 Einträge".
QString GridRowCountText(int rows);

// Texts in German order, case aside ("Öztürk" with the O, "Schäfer" before "Schneider"), as the
// office reads a list: the grids' order and the participants export's.
const QCollator& GridTextOrder();

// Orders raw values: NULL first, numbers as numbers, texts in German order with case aside.
bool GridValueLess(const QVariant& a, const QVariant& b);

// A column filter's value against a cell's text: without wildcards the texts are equal (case
// aside); with "*" (any run) or "?" (one character) the whole text matches the pattern.
bool GridFilterMatches(const QString& filter, const QString& text);

// The grid's sorting by raw values and its column filters, keyed by field name (the source's
// header FieldNameRole), all filters at once. A row the grid must keep showing (the one being
// inserted) passes every filter.
class GridFilterProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit GridFilterProxy(int fieldNameRole, QObject* parent = nullptr);

    void setFilter(const QString& fieldName, const QString& value); // empty value: none
    void clearFilters();
    const QMap<QString, QString>& filters() const { return m_filters; }
    void setAlwaysShown(std::function<bool(int sourceRow)> shown) { m_alwaysShown = std::move(shown); }
    // While the rows are sorted by the source column `column`, rows equal there are ordered by
    // these source columns in turn (ascending). Kept when the rows are read again; a sort by
    // another column (a click on a head) leaves them out.
    void setTieBreak(int column, QList<int> tieColumns);

protected:
    bool lessThan(const QModelIndex& a, const QModelIndex& b) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    int m_fieldNameRole;
    QMap<QString, QString> m_filters;
    std::function<bool(int)> m_alwaysShown;
    int m_tieBreakFor = -1;
    QList<int> m_tieColumns;
};

// A footer summary of one column.
struct GridSummary {
    enum class Kind { None, Count, Sum, Min, Max, Average };
    // The stored and shown names: "Anzahl", "Summe", "Min", "Max", "Mittel".
    static QString name(Kind kind);
    static Kind fromName(const QString& name);
    // Count: the non-NULL values; Sum and Average over the numeric ones (NULL when none);
    // Min and Max by GridValueLess over the non-NULL values.
    static QVariant compute(Kind kind, const QVariantList& values);
};

// Group rows over a flat model: the source's rows ordered by the group fields (stably, so
// the source's sorting holds inside a group), a header row before each group on each level
// ("<caption>: <value> (<n> Einträge)", in column 0, level in GroupLevelRole) and the rows
// themselves. Header rows map to no source row. Every structural change of the source
// regroups; a change of values regroups only when a group value changed.
//
// Two kinds of rows more, when their owner asks for them: a footer row after each group (its
// cells from a function of the group's source rows, such as the group's sums), and detail rows
// under a row the user has opened (the row's header shows "+" or "-"). Neither maps to a source
// row either.
class GroupedRowsModel : public QAbstractProxyModel {
    Q_OBJECT
public:
    static constexpr int GroupLevelRole = Qt::UserRole + 40; // -1 on data rows
    // A cell of a group's footer row: column of the source, the group's source rows.
    using FooterValue = std::function<QVariant(int column, const QList<int>& sourceRows)>;
    // The detail rows of a source row, each a map of source column to value; and the key by
    // which an opened row is found again after the rows were read anew.
    using Details = std::function<QList<QMap<int, QVariant>>(int sourceRow)>;
    using DetailKey = std::function<QString(int sourceRow)>;

    GroupedRowsModel(int fieldNameRole, QObject* parent = nullptr);

    void setSourceModel(QAbstractItemModel* source) override;
    void setGroupFields(const QStringList& fieldNames);
    const QStringList& groupFields() const { return m_groupFields; }
    void setGroupFooter(FooterValue footer);
    void setDetails(Details details, DetailKey key);
    bool hasDetailProvider() const { return static_cast<bool>(m_details); }
    bool isGroupRow(int row) const;
    bool isFooterRow(int row) const;
    bool isDetailRow(int row) const;
    // Opens or closes the detail rows of a data row; false when the row has none.
    bool toggleDetails(int row);
    bool detailsOpen(int row) const;
    // The row after the last row of a group row's group (its rows, details, subgroups and footer).
    int groupEnd(int row) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    // The rows are a flat list: the proxy's own answer would ask the source about the row a
    // header or footer row stands for, which has none.
    bool hasChildren(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    enum class Kind { Data, Header, Footer, Detail };
    // Detail rows lie inside every group, footers inside their own group only.
    static constexpr int detailLevel = 1 << 20;
    struct Row {
        int sourceRow = -1;
        int level = -1;
        QString caption;
        Kind kind = Kind::Data;
        int extra = -1; // footer: index into m_footerRows; detail: index into m_detailValues
    };
    void rebuild();
    void regroup();
    QList<int> groupColumns() const;
    QVariantList keyOf(int sourceRow, const QList<int>& columns) const;
    bool rowHasDetails(int sourceRow) const;

    int m_fieldNameRole;
    QStringList m_groupFields;
    QList<Row> m_rows;
    QList<int> m_rowOfSource;
    QList<QVariantList> m_keys; // per source row
    QList<QMetaObject::Connection> m_connections;
    FooterValue m_footer;
    QList<QList<int>> m_footerRows;
    Details m_details;
    DetailKey m_detailKey;
    QSet<QString> m_opened;
    QList<QMap<int, QVariant>> m_detailValues;
};
