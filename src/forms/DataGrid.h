#pragma once

#include "Report.h"

#include <QPair>
#include <QStringList>
#include <QWidget>

class QLabel;
class QSortFilterProxyModel;
class QTableView;
class RecordSet;
class RecordTableModel;

// A grid over a record set: the table view (named like the system's grid views, "view",
// "viewPferde"), sorting by column, the shared odd-row style, and the footer with the row
// count. The view's current row and the set's current row follow each other; a row the set
// cannot leave (an edit that does not save) keeps the view where it was.
class DataGrid : public QWidget {
    Q_OBJECT
public:
    explicit DataGrid(RecordSet* set, const QString& viewName = QStringLiteral("view"),
                      QWidget* parent = nullptr);

    QTableView* view() const { return m_view; }
    RecordTableModel* model() const { return m_model; }
    QSortFilterProxyModel* proxy() const { return m_proxy; }
    RecordSet* recordSet() const { return m_set; }
    QString viewName() const;

    void setColumns(const QStringList& fieldNames);
    // The visible fields in the order the user arranged them.
    QStringList visibleFields() const;
    // The sorted column's field and whether it runs descending; empty when unsorted.
    QList<QPair<QString, bool>> sortedFields() const;
    void sortBy(const QString& fieldName, bool descending = false);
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
    // Columns (order, widths, visibility) and sorting under the settings key (view's own key).
    void storeLayout(const QString& key) const;
    bool restoreLayout(const QString& key);

    // Every grid of a window or dialog whose layout is kept, under key + "/" + the view's name;
    // restoring also applies the administration's table options.
    static void StoreLayouts(const QWidget* owner, const QString& key);
    static void RestoreLayouts(const QWidget* owner, const QString& key);

signals:
    void cellDoubleClicked(int sourceRow, const QString& fieldName);

private:
    void followView(const QModelIndex& current);
    void followSet(int row);
    void updateFooter();

    RecordSet* m_set;
    RecordTableModel* m_model;
    QSortFilterProxyModel* m_proxy;
    QTableView* m_view;
    QLabel* m_footer;
    bool m_layoutStored = true;
    bool m_syncing = false;
};
