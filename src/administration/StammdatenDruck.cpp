/*
 * Turns the sort order of a grid into the select statement of a print query. The caller hands over
 * a table name, a column list and the sorted fields; DruckSql looks each field up in that list and
 * joins the hits, in the order given, into the order by clause. A column missing from the list
 * therefore drops out of the print order without an error.
 */
#include "administration/StammdatenDruck.h"

namespace StammdatenDruck {

// Entries must be in upper case: DruckSql upper-cases the incoming field before the lookup, so an
// entry with a small letter would not be found.
const QStringList PferdeSpalten = {
    QStringLiteral("ID"),
    QStringLiteral("KOPFNUMMER"),
    QStringLiteral("NAME"),
    QStringLiteral("VEREIN"),
    QStringLiteral("BESITZER"),
    QStringLiteral("AGE"),
    QStringLiteral("GESCHL"),
    QStringLiteral("FARBE"),
    QStringLiteral("ERSATZ"),
    QStringLiteral("FN_NUMMER"),
    QStringLiteral("FEI_NR"),
    QStringLiteral("CHIP_NR1"),
    QStringLiteral("CHIP_NR2"),
    QStringLiteral("LANDESVERBAND"),
    QStringLiteral("BETRIEBSNAME"),
    QStringLiteral("BETRIEBSNR"),
    QStringLiteral("BETRIEBSSTRASSE"),
    QStringLiteral("BETRIEBSHAUSNR"),
    QStringLiteral("BETRIEBSPLZ"),
    QStringLiteral("BETRIEBSORT"),
    QStringLiteral("HALTERNAME"),
    QStringLiteral("HALTERVORNAME"),
    QStringLiteral("HALTERSTRASSE"),
    QStringLiteral("HALTERHAUSNR"),
    QStringLiteral("HALTERPLZ"),
    QStringLiteral("HALTERORT"),
    QStringLiteral("HALTERTELEFON"),
    QStringLiteral("HALTERMOBIL"),
    QStringLiteral("HALTEREMAIL"),
    QStringLiteral("HALTERPERSONENNR"),
    QStringLiteral("NENNERPERSONENNR"),
    QStringLiteral("NENNERNAME"),
    QStringLiteral("NENNERVORNAME"),
};

const QStringList LongenfuehrerSpalten = {QStringLiteral("ID"), QStringLiteral("FN_NUMMER"),
                                          QStringLiteral("NAME"), QStringLiteral("VEREIN"),
                                          QStringLiteral("ERSATZ")};

QString DruckSql(const QString& table, const QStringList& knownColumns,
                 const QList<QPair<QString, bool>>& sortedFields)
{
    QStringList order;
    for (const auto& [field, descending] : sortedFields) {
        // The column's own spelling from the list, never the text that came in.
        const qsizetype at = knownColumns.indexOf(field.toUpper());
        if (at < 0)
            continue;
        order << knownColumns[at] + (descending ? QStringLiteral(" DESC") : QString());
    }
    // An empty order would leave a dangling "order by". Unquoted SQL names ignore case, so the
    // upper-case table here and the lower-case one below are the same.
    if (order.isEmpty())
        return QStringLiteral("select * from ") + table.toUpper();
    return QStringLiteral("select * from ") + table.toLower() + QStringLiteral(" order by ") +
           order.join(QStringLiteral(", "));
}

} // namespace StammdatenDruck
