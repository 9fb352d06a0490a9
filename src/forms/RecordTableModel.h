#pragma once

#include <QAbstractTableModel>
#include <QStringList>

class Field;
class RecordSet;

// A table model over a record set for grids and data-aware editors: one column per visible
// field (or the fields named), the display text for showing, the value for editing. Writing
// a cell moves the set to that row and starts its edit, with the row lock that brings.
class RecordTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The header's field name, for grid layouts and exports keyed by field.
    static constexpr int FieldNameRole = Qt::UserRole + 1;

    explicit RecordTableModel(RecordSet* set, QObject* parent = nullptr);

    RecordSet* recordSet() const { return m_set; }
    // The fields shown, in this order; empty: every visible field.
    void setColumns(const QStringList& fieldNames);
    QString fieldName(int column) const;
    int columnOf(const QString& fieldName) const;
    // True while the set's rows change: from the model's announcement of inserted, removed or
    // re-read rows until they are in place. A view's current row that moves meanwhile (its row
    // went away) is no choice of the user's, and the set must not be moved by it.
    bool changingRows() const { return m_changingRows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // A value the user typed was refused (a field error, a database error already shown).
    void editRefused(const QString& message);
    // The set read its rows again (the rows may now stand in another order).
    void rowsReread();

private:
    void rebuildColumns();
    // The fields shown, by their index in fields.
    QList<int> columnsOf(const QList<Field>& fields) const;

    RecordSet* m_set;
    QStringList m_requested;
    QList<int> m_fieldOfColumn;
    int m_rows = 0;           // the rows the views know of
    bool m_resetting = false; // between the set's aboutToReset and reset, with new columns
    bool m_changingRows = false;
};
