/*
 * Reads the judge rows of an entry with one select and turns each into a map from column name to
 * value. The row's own cells P001 to P140 are then joined into one text, which goes into the same
 * map.
 */
#include "windows/scoring/DbWertnotenDruck.h"

#include "forms/QuerySource.h"

namespace {
const QString SqlPrint = QStringLiteral(
    "SELECT NR.*, H.SRICHTERNAMEFEI AS RICHTERNAME, H.SRICHTERNAME AS RICHTERNAMECH"
    " FROM NOTENRICHTER NR JOIN HOLERICHTER(:PRUEFUNG_ID, 1) H ON NR.RICHTER = H.IRICHTER"
    " WHERE NR.DATEN_ID = :ID AND NR.PRUEFUNG_ID = :PRUEFUNG_ID AND NR.RICHTER <= :RICHTERANZAHL"
    " ORDER BY NR.RICHTER");
}

QString ProtokollText(const QVariantMap& row)
{
    // Cell 7 is looked up as P007. A missing or null cell gives two blanks and a longer text is
    // cut to two characters, so the length is fixed: 140 * 2 + 139 separators = 419.
    QStringList cells;
    for (int i = 1; i <= 140; ++i)
        cells << row.value(QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')))
                     .toString()
                     .leftJustified(2, QLatin1Char(' '), true);
    return cells.join(QLatin1Char(' '));
}

QList<QVariantMap> WertnotenDruckLesen(QuerySource& transaction, qint64 datenId, int pruefungId,
                                       int richterAnzahl)
{
    const QueryResult result =
        transaction.select(SqlPrint, {{QStringLiteral("ID"), datenId},
                                      {QStringLiteral("PRUEFUNG_ID"), pruefungId},
                                      {QStringLiteral("RICHTERANZAHL"), richterAnzahl}});
    QList<QVariantMap> rows;
    for (const QVariantList& values : result.rows) {
        QVariantMap row;
        for (int c = 0; c < result.columns.size() && c < values.size(); ++c)
            row.insert(result.columns[c].name, values[c]);
        // Comes after the column loop because ProtokollText looks the cells up in the filled map.
        row.insert(QStringLiteral("RECORDS"), ProtokollText(row));
        rows << row;
    }
    return rows;
}
