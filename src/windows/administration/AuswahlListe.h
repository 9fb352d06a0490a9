#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

// The rows of a drop-down grid (the horses or the lungers of the tournament) as texts, one
// column carrying each row's id (Qt::UserRole). The three pages of the participants window show
// the same list, so they share one; it is read once, not once per page.
class AuswahlListe : public QAbstractTableModel {
    Q_OBJECT
public:
    AuswahlListe(QStringList koepfe, int idSpalte, QObject* parent = nullptr);

    // Replaces every row: the texts of each row and its id.
    void setzen(QList<QStringList> zeilen, QList<qint64> ids);
    // One row more at the end (a record shown before the whole list is read).
    void anhaengen(QStringList zeile, qint64 id);
    bool enthaelt(qint64 id) const { return m_ids.contains(id); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList m_koepfe;
    int m_idSpalte;
    QList<QStringList> m_zeilen;
    QList<qint64> m_ids;
};
