/*
 * Reads the judges' marks of one entry for printing, one map per judge row in order of judge
 * number. Each map holds the columns by name plus RECORDS, the text line ProtokollText makes from
 * that same map.
 */
#include "DbWertnotenDruck.h"

#include "Statement.h"

namespace {
const QString SqlPrint = QStringLiteral(
    "SELECT NR.*, H.SRICHTERNAMEFEI AS RICHTERNAME, H.SRICHTERNAME AS RICHTERNAMECH"
    " FROM NOTENRICHTER NR JOIN HOLERICHTER(:PRUEFUNG_ID, 1) H ON NR.RICHTER = H.IRICHTER"
    " WHERE NR.DATEN_ID = :ID AND NR.PRUEFUNG_ID = :PRUEFUNG_ID AND NR.RICHTER <= :RICHTERANZAHL"
    " ORDER BY NR.RICHTER");
}

// Joins P001 to P140 into a line of fixed width. Each cell is padded or cut to two characters, so
// "7" becomes "7 " and a missing value two blanks; later cells keep their place and the line
// always has 140 * 2 + 139 = 419 characters.
QString ProtokollText(const QVariantMap& row)
{
    QStringList cells;
    for (int i = 1; i <= 140; ++i)
        cells << row.value(QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')))
                     .toString()
                     .leftJustified(2, QLatin1Char(' '), true);
    return cells.join(QLatin1Char(' '));
}

QList<QVariantMap> WertnotenDruckLesen(Transaction& transaction, qint64 datenId, int pruefungId,
                                       int richterAnzahl)
{
    Statement q(transaction, SqlPrint);
    q.param(QStringLiteral("ID")) = datenId;
    q.param(QStringLiteral("PRUEFUNG_ID")) = pruefungId;
    q.param(QStringLiteral("RICHTERANZAHL")) = richterAnzahl;
    q.execute();
    QList<QVariantMap> rows;
    while (q.next()) {
        QVariantMap row;
        for (int c = 0; c < q.columnCount(); ++c)
            row.insert(q.columnName(c), q.field(c).toVariant());
        row.insert(QStringLiteral("RECORDS"), ProtokollText(row));
        rows << row;
    }
    return rows;
}
