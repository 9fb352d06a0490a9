/*
 * Builds the SQL texts, the title and factor strings and the visibility flags from which the
 * judging sheets are filled. SqlEintraege lists the entries of one kind; the two ids of such an
 * entry are the parameters of SqlDruck, which yields one row per judge. Sichtbarkeit then turns
 * values of a judge's row into flags for the template that VorlageDatei finds. No state is kept
 * between calls, and DurchgangRelevant alone runs a query itself, through the source it is given.
 */
#include "administration/Vordruck.h"

#include "forms/ReportTemplate.h"

#include <QLocale>

namespace Vordruck {

const QString msgGedrucktGesperrt =
    QStringLiteral("Dieser Datensatz ist in einem anderen Fenster||oder von einem "
                   "anderen Anweder in Bearbeitung.||Daher kann das Flag Gedruckt "
                   "nicht gesetzt werden.");

namespace {
// Picks the column that both queries read as STARTNR: the entry's number (N) when numbers are
// given per competition, otherwise the participant's own (D). The alias stays the same, so readers
// of the result need not know which one it was.
QString startnr(bool proPruefung)
{
    return proPruefung ? QStringLiteral("N.STARTNR") : QStringLiteral("D.STARTNR");
}
} // namespace

QString SqlEintraege(bool startnrProPruefung)
{
    // RowID joins both ids because a participant entered in two competitions appears twice:
    // participant 12 in competition 5 gives '12.5'. The left joins keep entries without a
    // LONGENFUEHRER or PFERDE record, and NULLS LAST puts entries without a starting place after
    // the placed ones of their round.
    return QStringLiteral(
               "SELECT CAST(D.ID AS VARCHAR(20)) || '.' || CAST(N.PRUEFUNG_ID AS VARCHAR(11)) AS \"RowID\", "
               "P.NUMMER, P.DURCHGANG, P.TITEL, P.DATUM, D.ID, D.ID AS DATEN_ID, D.ART_ID, D.VEREIN, "
               "D.VEREIN2, "
               "D.GRUPPE, D.NAME, D.NAME2, D.VORNAME, D.VORNAME2, D.GEBJAHR, D.GESCHLECHT, %1 AS STARTNR, "
               "D.STARTNR2, D.LK, D.ZUZAHLEN, D.GEZAHLT, D.FN_NUMMER, D.FN_NUMMER2, D.BEMERKUNG, "
               "D.ANSPRECHPARTNER, D.HANDY, D.TELEFON, D.EMAIL, D.LANDESVERBAND, D.FN_NUMMER_AP, "
               "N.PRUEFUNG_ID, N.GEMELDET, N.GEDRUCKT, N.STARTPLATZ, L.NAME AS LONGE, PF.NAME AS PFERDENAME, "
               "PF.KOPFNUMMER "
               "FROM NOTEN N JOIN PRUEFUNGEN P ON P.ID = N.PRUEFUNG_ID JOIN DATEN D ON D.ID = N.DATEN_ID "
               "LEFT JOIN LONGENFUEHRER L ON L.ID = N.LONGENFUEHRER_ID LEFT JOIN PFERDE PF ON PF.ID = "
               "N.PFERDE_ID "
               "WHERE P.PRUEFUNGSART_ID = :Art_ID "
               "ORDER BY P.NUMMER, P.DURCHGANG, N.STARTPLATZ NULLS LAST, D.ID")
        .arg(startnr(startnrProPruefung));
}

QString SqlDruck(bool startnrProPruefung)
{
    // arg(i) replaces each %1 of the piece, so i = 3 adds 'N.N3, N.V3, N.J3, '. The pieces end in
    // a comma and a blank, which is why %2 and %3 below stand directly before the next column
    // without a comma of their own.
    QString lineUp;
    for (int i = 1; i <= 12; ++i)
        lineUp += QStringLiteral("N.N%1, N.V%1, N.J%1, ").arg(i);
    QString judges;
    for (const char c : {'A', 'B', 'C', 'D', 'E', 'F'})
        judges += QStringLiteral("P.RICHTER%1, P.PFERDERICHTER%1, P.ARTISTICRICHTER%1, ").arg(QLatin1Char(c));
    // HOLERICHTER and the sheet are inner joins, so a judge record without a match in either
    // yields no row. A null RICHTERANZAHL counts as 0. The three texts go into a single arg call,
    // which fills the markers in one pass and does not search the inserted text again.
    return QStringLiteral(
               "SELECT R.RICHTER, H.SRICHTERTISCH AS RICHTERTISCH, H.SRICHTERNAME AS RICHTERNAME, "
               "TRIM(COALESCE(D.VORNAME, '') || ' ' || COALESCE(D.NAME, '')) AS DRUCKNAME, "
               "TRIM(COALESCE(D.VORNAME, '') || ' ' || COALESCE(D.NAME, '')) AS DRUCKNAME1, "
               "TRIM(COALESCE(D.VORNAME2, '') || ' ' || COALESCE(D.NAME2, '')) AS DRUCKNAME2, "
               "D.NAME, D.NAME AS NAME1, D.NAME2, %1 AS STARTNR, D.STARTNR2, D.GEBJAHR, D.VEREIN, "
               "D.VEREIN AS VEREIN1, D.VEREIN2, D.GRUPPE, D.LK, D.LANDESVERBAND, "
               "N.DATEN_ID, N.PRUEFUNG_ID, N.PFERDE_ID, N.STARTPLATZ, N.STARTZEIT, N.VOLTIS, %2"
               "N.GEMELDET, N.STATUS_ID, N.GEDRUCKT, N.STATUS, N.PFERDENOTE1, N.PFERDENOTE2, N.PFERDENOTE3, "
               "L.NAME AS LONGE, L.FN_NUMMER AS FN_NUMMER_LF, PF.NAME AS PFERD, PF.KOPFNUMMER, "
               "PF.AGE AS PFERDEALTER, P.VERANSTALTER, P.DATUM, P.NUMMER, P.DURCHGANG, %3"
               "P.RICHTERANZAHL, P.PFERDERICHTER, P.BEWERTUNGSBOGEN_ID, P.ISTLPO, B.* "
               "FROM NOTENRICHTER R "
               "JOIN NOTEN N ON N.DATEN_ID = R.DATEN_ID AND N.PRUEFUNG_ID = R.PRUEFUNG_ID "
               "JOIN DATEN D ON D.ID = N.DATEN_ID "
               "JOIN PRUEFUNGEN P ON P.ID = N.PRUEFUNG_ID "
               "JOIN BEWERTUNGSBOEGEN B ON B.ID = P.BEWERTUNGSBOGEN_ID "
               "JOIN HOLERICHTER(:Pruefung_ID, 0) H ON H.IRICHTER = R.RICHTER "
               "LEFT JOIN LONGENFUEHRER L ON L.ID = N.LONGENFUEHRER_ID "
               "LEFT JOIN PFERDE PF ON PF.ID = N.PFERDE_ID "
               "WHERE R.PRUEFUNG_ID = :Pruefung_ID AND R.DATEN_ID = :Daten_ID "
               "AND R.RICHTER <= COALESCE(P.RICHTERANZAHL, 0) "
               "ORDER BY N.STARTPLATZ, R.RICHTER")
        .arg(startnr(startnrProPruefung), lineUp, judges);
}

const QString SqlKatalog = QStringLiteral("select * from KUERKATALOG where ID = :KATALOG_ID order by pos");

bool DurchgangRelevant(QuerySource& source)
{
    try {
        // max() over an empty table still returns one row holding null, which toInt turns into 0,
        // so the answer is false there too.
        const QueryResult r = source.select(QStringLiteral("select max(Durchgang) from Pruefungen"), {});
        return !r.rows.isEmpty() && r.rows.first().value(0).toInt() > 1;
    }
    catch (const DatabaseError&) {
        return false; // the title then goes without the round
    }
}

QString PruefungTitel(const QVariant& nummer, const QVariant& durchgang, const QString& titel,
                      bool durchgangRelevant)
{
    // The precision in the format is a minimum digit count: 3 becomes '03' and 12 stays '12'. A
    // null number is converted to 0 and shows as '00'.
    QString t = QStringLiteral("Prüfung Nr. ") + QString::asprintf("%.2d", nummer.toInt());
    if (durchgangRelevant)
        t += QStringLiteral(" / ") + QString::asprintf("%.1d", durchgang.toInt());
    return t + QStringLiteral(" - ") + titel;
}

QString CalcFaktorAbzug(const QVariant& pflichtAnteil, const QVariant& endFaktor)
{
    // Two null values both convert to 0 and therefore give '='. Otherwise three significant digits
    // are shown with a German decimal comma: 0.6667 and 2 give 'x 0,667 : 2 ='.
    const double a = pflichtAnteil.toDouble();
    const double b = endFaktor.toDouble();
    if (a == b)
        return QStringLiteral("=");
    const QLocale german(QLocale::German, QLocale::Germany);
    return QStringLiteral("x ") + german.toString(a, 'g', 3) + QStringLiteral(" : ") +
           german.toString(b, 'g', 3) + QStringLiteral(" =");
}

QMap<QString, bool> Sichtbarkeit(const Richterdaten& r)
{
    QMap<QString, bool> v;
    static const QString letters = QStringLiteral("ABCDEF");
    auto horse = [&r](int i) { return r.pferderichterFlags[i].trimmed() == QLatin1String("1"); };
    for (int i = 0; i < 6; ++i) {
        const QString x = letters.at(i);
        // Position A is always there; B to F when the competition has that many judges.
        const bool shown = (i == 0 || r.richterAnzahl >= i + 1) && !horse(i);
        // With three judges and a horse judge at C, shA and shB are true and shC to shF false.
        // False is inserted as well, so it overrides the template's setting instead of leaving it
        // alone.
        v.insert(QStringLiteral("sh") + x, shown);
        v.insert(QStringLiteral("lbl") + x, shown);
    }
    // Block '2' on the groups' tab sets ln2 to true; the lines of other blocks get no entry.
    if (r.gruppen && !r.block.isNull() && !r.block.toString().isEmpty())
        v.insert(QStringLiteral("ln") + r.block.toString(), true);
    // The names ending in 2 belong to the horse judges and follow the flag alone, not the judge
    // count: a flag at C turns pplblRichterC off and pplblRichterC2, shC2 and lblC2 on. Without
    // horse judges none of these names is in the map.
    if (r.pferderichter > 0) {
        for (int i = 0; i < 6; ++i) {
            const QString x = letters.at(i);
            v.insert(QStringLiteral("pplblRichter") + x, (i == 0 || r.richterAnzahl >= i + 1) && !horse(i));
            v.insert(QStringLiteral("pplblRichter") + x + QLatin1Char('2'), horse(i));
            v.insert(QStringLiteral("sh") + x + QLatin1Char('2'), horse(i));
            v.insert(QStringLiteral("lbl") + x + QLatin1Char('2'), horse(i));
        }
    }
    return v;
}

QString VorlageDatei(const QString& templatesDir, const QString& vordruck)
{
    // Blanks around the stored name are cut first, so that they do not become part of the name
    // that is looked up.
    return ReportTemplate::resolveName(templatesDir, vordruck.trimmed());
}

} // namespace Vordruck
