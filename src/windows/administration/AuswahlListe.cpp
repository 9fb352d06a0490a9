/*
 * Offers rows of text to Qt views as a flat, read-only table, with one numeric id per row.
 * m_zeilen and m_ids run in parallel by row index, so both change together between the begin and
 * end calls that tell the views.
 */
#include "windows/administration/AuswahlListe.h"

AuswahlListe::AuswahlListe(QStringList koepfe, int idSpalte, QObject* parent)
    : QAbstractTableModel(parent), m_koepfe(std::move(koepfe)), m_idSpalte(idSpalte)
{
}

// Both lists should have the same length; a row without an id reports 0.
void AuswahlListe::setzen(QList<QStringList> zeilen, QList<qint64> ids)
{
    beginResetModel();
    m_zeilen = std::move(zeilen);
    m_ids = std::move(ids);
    endResetModel();
}

void AuswahlListe::anhaengen(QStringList zeile, qint64 id)
{
    // The new row's index is the old size, taken before the append.
    const int row = static_cast<int>(m_zeilen.size());
    beginInsertRows({}, row, row);
    m_zeilen << std::move(zeile);
    m_ids << id;
    endInsertRows();
}

int AuswahlListe::rowCount(const QModelIndex& parent) const
{
    // Rows have no children, so a valid parent gets 0.
    return parent.isValid() ? 0 : static_cast<int>(m_zeilen.size());
}

int AuswahlListe::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_koepfe.size());
}

QVariant AuswahlListe::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_zeilen.size() || index.column() >= m_koepfe.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_zeilen[index.row()].value(index.column());
    // The id is given only for the column m_idSpalte.
    if (role == Qt::UserRole && index.column() == m_idSpalte)
        return m_ids.value(index.row());
    return {};
}

QVariant AuswahlListe::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_koepfe.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}
