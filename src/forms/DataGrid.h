#pragma once

#include "forms/GridModels.h"
#include "forms/Report.h"

#include <QPair>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QMenu;
class QTableView;
class RecordSet;
class RecordTableModel;

// A grid over a record set: the table view (named like the system's grid views, "view",
// "viewPferde"), sorting by column, column filters, grouping by fields (group header rows in
// the table), the shared odd-row style, and the footer with the row count and the column
// summaries. The view's current row and the set's current row follow each other; a row the set
// cannot leave (an edit that does not save) keeps the view where it was.
class DataGrid : public QWidget {
    Q_OBJECT
public:
    explicit DataGrid(RecordSet* set, const QString& viewName = QStringLiteral("view"),
                      QWidget* parent = nullptr);

    QTableView* view() const { return m_view; }
    RecordTableModel* model() const { return m_model; }
    // The sorted and filtered rows; the view shows them, or their groups when grouped.
    GridFilterProxy* proxy() const { return m_proxy; }
    GroupedRowsModel* groups() const { return m_groups; }
    RecordSet* recordSet() const { return m_set; }
    QString viewName() const;

    void setColumns(const QStringList& fieldNames);
    // The visible fields in the order the user arranged them.
    QStringList visibleFields() const;
    // The sorted column's field and whether it runs descending; empty when unsorted.
    QList<QPair<QString, bool>> sortedFields() const;
    void sortBy(const QString& fieldName, bool descending = false);
    // Sorted by the first field, rows equal there by the next fields in turn; the order holds
    // when the rows are read again.
    void sortBy(const QStringList& fieldNames);
    // A field's filter value (see GridFilterMatches); an empty value removes it. The rows
    // shown, the footer's count and its summaries follow.
    void setFilter(const QString& fieldName, const QString& value);
    void clearFilters();
    QMap<QString, QString> filters() const;

    // Groups the rows by these fields, outermost first; none: a flat table.
    void setGroupFields(const QStringList& fieldNames);
    QStringList groupFields() const;
    // Folds a group row's rows away, or shows them again (a double click on it does this).
    // Regrouping shows every group open.
    void toggleGroup(int viewRow);
    // The set's row of a row of the view; -1 for a group, footer or detail row.
    int sourceRowOf(int viewRow) const;

    // A footer row after every group: its cell of a field from the set's rows of the group (an
    // empty value leaves the cell empty), such as the group's sums.
    using GroupFooter = std::function<QVariant(const QString& fieldName, const QList<int>& setRows)>;
    void setGroupFooter(GroupFooter footer);
    // Rows under a row that the user opens with "+" or a click on the row's header and closes with
    // "-": each a map of field name to value. A grid with details keeps its group rows model even
    // without groups.
    using RowDetails = std::function<QList<QMap<QString, QVariant>>(int setRow)>;
    void setRowDetails(RowDetails details);
    // Opens or closes a view row's detail rows; false when it has none.
    bool toggleDetails(int viewRow);

    // The footer's summary of a field; Kind::None removes it. Shown in the order added.
    void setSummary(const QString& fieldName, GridSummary::Kind kind);
    QList<QPair<QString, GridSummary::Kind>> summaries() const { return m_summaries; }
    GridSummary::Kind summaryKind(const QString& fieldName) const;
    // The summary's text as the footer shows it, empty without a value.
    QString summaryText(const QString& fieldName) const;

    // The user's choices for the current cell's column: filter by its value, group by it,
    // its footer summary; and lifting filters and grouping. The footer's menu shows them.
    void addLayoutActions(QMenu* menu);

    // Every field of the set (what a report may print), the rows in the order the grid shows.
    ReportData reportData() const;

    // The footer: the row count and " Eintrag" or " Einträge".
    void setFooterVisible(bool visible);
    QString footerText() const;
    static QString RowCountText(int rows);

    // Whether the base windows keep this grid's layout in the settings (views created at run
    // time opt out, as the system's views with tag 1 did).
    void setLayoutStored(bool stored) { m_layoutStored = stored; }
    bool layoutStored() const { return m_layoutStored; }
    // Columns (order, widths, visibility), sorting, grouping, filters and summaries under the settings key
    // (view's own key).
    void storeLayout(const QString& key) const;
    bool restoreLayout(const QString& key);

    // Every grid of a window or dialog whose layout is kept, under key + "/" + the view's name;
    // restoring also applies the administration's table options.
    static void StoreLayouts(const QWidget* owner, const QString& key);
    static void RestoreLayouts(const QWidget* owner, const QString& key);

signals:
    void cellDoubleClicked(int sourceRow, const QString& fieldName);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chooseModel();
    int setRowOfProxy(int proxyRow) const;
    int columnOf(const QString& fieldName) const;
    void followView(const QModelIndex& current);
    void followSet(int row);
    void updateFooter();
    void showGroupRows();
    void connectSelection();
    QModelIndex toSource(const QModelIndex& viewIndex) const;
    QModelIndex toView(const QModelIndex& modelIndex) const;

    RecordSet* m_set;
    RecordTableModel* m_model;
    GridFilterProxy* m_proxy;
    GroupedRowsModel* m_groups;
    QList<QPair<QString, GridSummary::Kind>> m_summaries;
    QMetaObject::Connection m_regrouped;
    QTableView* m_view;
    QLabel* m_footer;
    bool m_layoutStored = true;
    bool m_syncing = false;
};
