/*
 * Supplies the fee lists with their queries and adds up what participants owe and have paid.
 * SummenJeVerein gives each club one Summen and feeds it row by row; the open amount comes from
 * NochZuZahlen throughout.
 */
#include "administration/NenngeldListen.h"

namespace NenngeldListen {

// Without COALESCE a comparison with NULL is not true, and someone who owes 25 and has no payment
// recorded would be missing from the list.
const QString SqlNochZuZahlen =
    QStringLiteral("select D.*, D.ID RowID from DATEN D where COALESCE(D.ZUZAHLEN, 0) <> COALESCE(D.GEZAHLT, "
                   "0) order by D.VEREIN");
const QString SqlAlleNenngelder = QStringLiteral("select D.*, D.ID RowID from DATEN D order by D.VEREIN");
const QString SqlKassenposten = QStringLiteral(
    "select k.Bezeichnung, n.ZuZahlen, n.Daten_ID from Kasse k join Nenngeld n on n.Kassen_ID = k.ID "
    "where n.Zuzahlen > 0 and n.Daten_ID = :ID order by n.Daten_ID, k.Bezeichnung");
const QString SqlAlleKassenposten = QStringLiteral(
    "select k.Bezeichnung, n.ZuZahlen, n.Daten_ID from Kasse k join Nenngeld n on n.Kassen_ID = k.ID "
    "where n.Zuzahlen > 0 order by n.Daten_ID, k.Bezeichnung");
// The inner join leaves out items without fee rows. Unlike the queries above, rows with amount 0
// take part, so their quantity counts.
const QString SqlAbrechnungsposten =
    QStringLiteral("select k.ID, k.Bezeichnung, k.Betrag as Einzelbetrag, sum(n.Anzahl) as Anzahl, "
                   "sum(n.ZuZahlen) as Gesamtbetrag from Kasse k join Nenngeld n on n.Kassen_ID = k.ID "
                   "group by k.ID, k.Bezeichnung, k.Betrag order by k.Bezeichnung");

Money NochZuZahlen(const QVariant& zuZahlen, const QVariant& gezahlt)
{
    // Negative when overpaid: 30 due and 50 paid give -20.
    return Money::fromVariant(zuZahlen) - Money::fromVariant(gezahlt);
}

QString ArtText(const QVariant& artId)
{
    switch (artId.toInt()) {
    case 1:
        return QStringLiteral("Gruppe");
    case 2:
        return QStringLiteral("Einzel");
    case 3:
        return QStringLiteral("Doppel");
    default:
        return {};
    }
}

void Summen::add(const QVariant& zu, const QVariant& bezahlt)
{
    zuZahlen += Money::fromVariant(zu);
    gezahlt += Money::fromVariant(bezahlt);
    noch += NochZuZahlen(zu, bezahlt);
    ++anzahl;
}

QList<VereinsSummen> SummenJeVerein(const QList<Teilnehmerbetrag>& rows)
{
    QList<VereinsSummen> result;
    for (const Teilnehmerbetrag& r : rows) {
        // Clubs are matched by exact name over the whole result, so rows of one club need not be
        // adjacent.
        auto it = std::find_if(result.begin(), result.end(),
                               [&](const VereinsSummen& v) { return v.verein == r.verein; });
        if (it == result.end())
            it = result.insert(result.end(), VereinsSummen{r.verein, {}});
        it->summen.add(r.zuZahlen, r.gezahlt);
    }
    return result;
}

} // namespace NenngeldListen
