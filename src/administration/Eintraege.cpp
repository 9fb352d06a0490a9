/*
 * Reads competitions and championships for display, and adds, changes or removes a participant's
 * rows in them. The statements are constants with named parameters; the functions bind the values
 * and hand both to the caller's QuerySource, which is the one thing they work through, as no state
 * is kept here. The question and warning texts are only built and returned: asking the user, and
 * acting on the answer, is up to the caller. A change of horse or lunger goes from
 * FrageUebernehmen, after a yes, to Uebernehmen, which builds its statement with SqlUebernehmen.
 */
#include "administration/Eintraege.h"

#include "forms/QuerySource.h"

namespace Eintraege {

// The query strings here are built during static initialisation, so a static initialiser in
// another source file must not rely on them being filled.
const QString SqlDetail = QStringLiteral("select N.*, P.Nummer, P.Durchgang from NOTEN N, PRUEFUNGEN P "
                                         "where N.DATEN_ID = :ID and P.ID = N.PRUEFUNG_ID");
// PruefungenLesen takes the columns by position, so their order here and the indexes there must
// change together. The closing a.ID keeps the order fixed when kind, number and round are equal.
const QString SqlPruefungen =
    QStringLiteral("SELECT a.ID, a.NUMMER, a.DURCHGANG, a.PRUEFUNGSART_ID, b.LPO "
                   "FROM PRUEFUNGEN a, BEWERTUNGSBOEGEN b where a.BEWERTUNGSBOGEN_ID = b.ID "
                   "order by a.Pruefungsart_ID, Nummer, Durchgang, a.ID");
// MeisterschaftenLesen reads these columns by position too; the ID again settles the order of
// equal titles.
const QString SqlMeisterschaften = QStringLiteral("SELECT ID, PRUEFUNGSART_ID, ANZ_VORNOTEN, TITEL FROM "
                                                  "MEISTERSCHAFTEN order by Pruefungsart_ID, Titel, ID");
const QString SqlMDetail =
    QStringLiteral("select a.*, b.Titel, b.Anz_Vornoten from MEISTERSCHAFTENDETAIL a, MEISTERSCHAFTEN b "
                   "where a.Daten_ID = :ID and a.Meisterschaften_ID = b.ID");
// The parameter names must match the keys that Aktivieren and Deaktivieren put into their maps.
const QString SqlEnable =
    QStringLiteral("execute procedure ENABLEPRUEFUNG(:IDATENID, :IPRUEFUNGID, :IMITNENNGELD)");
const QString SqlDisable =
    QStringLiteral("execute procedure DISABLEPRUEFUNG(:IDATENID, :IPRUEFUNGID, :IMITNENNGELD)");

namespace {
// After the two IDs come fourteen zeros, for the scores, the final result and the places, and then
// '1' for GEAENDERT. A new column needs its value at the same position in both lists.
const QString kSqlMeisterschaftNeu = QStringLiteral(
    "insert into MEISTERSCHAFTENDETAIL (DATEN_ID, MEISTERSCHAFTEN_ID, VORNOTE1, VORNOTE2, PRUEFUNG1, "
    "PRUEFUNG2, PRUEFUNG3, PRUEFUNG4, ENDERGEBNIS, PLATZ, PLATZV1, PLATZV2, PLATZP1, PLATZP2, PLATZP3, "
    "PLATZP4, GEAENDERT) values (:DATEN_ID, :MEISTERSCHAFTEN_ID, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
    "'1')");
const QString kSqlMeisterschaftWeg = QStringLiteral("delete from MEISTERSCHAFTENDETAIL where DATEN_ID = "
                                                    ":DATEN_ID and MEISTERSCHAFTEN_ID = :MEISTERSCHAFTEN_ID");

// A null column becomes an empty string, so the captions can be put together without a check.
QString text(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}
} // namespace

QString Caption(const QString& nummer, const QString& durchgang)
{
    // Number "12" and round "1" give " 12 / 1 " with 8 characters. "123" and "10" just fill the
    // 10; with "1234" and "10" the closing blank is cut off, and longer values lose characters of
    // the round.
    return (QLatin1Char(' ') + nummer + QStringLiteral(" / ") + durchgang + QLatin1Char(' ')).left(10);
}

QString MeisterschaftCaption(const QString& titel)
{
    return titel + QString(10, QLatin1Char(' '));
}

QList<Pruefung> PruefungenLesen(QuerySource& tx)
{
    QList<Pruefung> result;
    for (const QVariantList& row : tx.select(SqlPruefungen, {}).rows) {
        Pruefung p;
        // A null ID or kind becomes 0, as toInt gives 0 for it.
        p.id = row.value(0).toInt();
        p.nummer = text(row.value(1));
        p.durchgang = text(row.value(2));
        p.art = row.value(3).toInt();
        // The flag is compared as text, so anything but exactly "1", null included, counts as not
        // LPO.
        p.lpo = row.value(4).toString() == QLatin1String("1");
        // The caption is made once from the texts just read; code that changes number or round
        // later has to build it again.
        p.caption = Caption(p.nummer, p.durchgang);
        result << p;
    }
    return result;
}

QList<Meisterschaft> MeisterschaftenLesen(QuerySource& tx)
{
    QList<Meisterschaft> result;
    for (const QVariantList& row : tx.select(SqlMeisterschaften, {}).rows) {
        Meisterschaft m;
        m.id = row.value(0).toInt();
        m.art = row.value(1).toInt();
        m.anzVornoten = row.value(2).toInt();
        m.titel = text(row.value(3));
        m.caption = MeisterschaftCaption(m.titel);
        result << m;
    }
    return result;
}

void Aktivieren(QuerySource& tx, qint64 datenId, int pruefungId)
{
    // The fee is always booked here; unlike Deaktivieren, the caller has no choice.
    tx.execute(SqlEnable, {{QStringLiteral("IDATENID"), datenId},
                           {QStringLiteral("IPRUEFUNGID"), pruefungId},
                           {QStringLiteral("IMITNENNGELD"), 1}});
}

void Deaktivieren(QuerySource& tx, qint64 datenId, int pruefungId, bool mitNenngeld)
{
    // The procedure expects a number, so the flag is passed as 1 or 0.
    tx.execute(SqlDisable, {{QStringLiteral("IDATENID"), datenId},
                            {QStringLiteral("IPRUEFUNGID"), pruefungId},
                            {QStringLiteral("IMITNENNGELD"), mitNenngeld ? 1 : 0}});
}

void MeisterschaftAktivieren(QuerySource& tx, qint64 datenId, int meisterschaftId)
{
    // Nothing here looks for an existing row of this participant and championship; the insert is
    // sent as it is.
    tx.execute(kSqlMeisterschaftNeu, {{QStringLiteral("DATEN_ID"), datenId},
                                      {QStringLiteral("MEISTERSCHAFTEN_ID"), meisterschaftId}});
}

void MeisterschaftDeaktivieren(QuerySource& tx, qint64 datenId, int meisterschaftId)
{
    // Both IDs are needed in the condition: with one alone, the participant's other championships
    // or the championship's other participants would lose their rows.
    tx.execute(kSqlMeisterschaftWeg, {{QStringLiteral("DATEN_ID"), datenId},
                                      {QStringLiteral("MEISTERSCHAFTEN_ID"), meisterschaftId}});
}

QString ArtWarnung(const QString& nummer, const QString& durchgang, int art)
{
    // The word names the kind the page stands for, not that of the competition entered. Any value
    // other than 1 or 2 gives "Doppelprüfung".
    const QString wort = art == 1   ? QStringLiteral("Gruppenprüfung")
                         : art == 2 ? QStringLiteral("Einzelprüfung")
                                    : QStringLiteral("Doppelprüfung");
    // The || marks are part of the returned text, here and in the other messages; nothing in these
    // functions replaces them.
    return QStringLiteral("Der Teilnehmer wurde für die Prüfung Nr. ") + nummer + QStringLiteral(" / ") +
           durchgang + QStringLiteral(" aktiviert,||obwohl es sich hierbei nicht um eine ") + wort +
           QStringLiteral(
               " handelt.||Bitte deaktivieren Sie den Teilnehmer für diese Prüfung.||Ansonsten kann "
               "es zu Fehlern in NUVIK kommen.");
}

const QString FrageDeaktivieren = QStringLiteral(
    "Wenn Sie den Teilnehmer für diese Prüfung deaktivieren,||gehen bereits eingegebene Daten unwiderruflich "
    "verloren.||||Wenn Sie den Teilnehmer in eine andere Prüfung verschieben||wollen, dann aktivieren Sie "
    "den "
    "Teilnehmer zunächst in der||neuen Prüfung, bevor Sie ihn in dieser Prüfung deaktivieren.||So bleiben "
    "die "
    "eingegeben Daten erhalten.||||Möchten Sie dennoch deaktivieren?");
const QString FrageNenngeld = QStringLiteral("Soll das Nenngeld reduziert werden?");
const QString FrageMeisterschaftDeaktivieren =
    QStringLiteral("Wenn Sie den Teilnehmer für diese Meisterschaft deaktivieren,||gehen alle Vornoten "
                   "unwiderruflich verloren.||||Möchten Sie dennoch deaktivieren?");

QString FrageUebernehmen(bool pferdGeaendert, bool longeGeaendert)
{
    // The shared ending starts with the verb, so the beginnings below stop right after the object:
    // "Sie haben das Pferd" + " geändert."
    const QString rest = QStringLiteral(" geändert.||Soll dies auch für andere Prüfungen übernommen werden?");
    if (pferdGeaendert && longeGeaendert)
        return QStringLiteral("Sie haben Pferd und Longenführer") + rest;
    if (pferdGeaendert)
        return QStringLiteral("Sie haben das Pferd") + rest;
    if (longeGeaendert)
        return QStringLiteral("Sie haben den Longenführer") + rest;
    return {};
}

QString SqlUebernehmen(bool pferdGeaendert, bool longeGeaendert)
{
    // Without a changed column the SET list would be empty and the statement invalid, so an empty
    // string tells the caller that there is nothing to run.
    if (!pferdGeaendert && !longeGeaendert)
        return {};
    QString sql = QStringLiteral("update noten set ");
    if (pferdGeaendert)
        sql += QStringLiteral("PFERDE_ID = :Pferde_ID");
    // The comma belongs only between two assignments. With both changed the list reads "PFERDE_ID
    // = :Pferde_ID, LONGENFUEHRER_ID = :LF_ID".
    if (pferdGeaendert && longeGeaendert)
        sql += QStringLiteral(", ");
    if (longeGeaendert)
        sql += QStringLiteral("LONGENFUEHRER_ID = :LF_ID");
    // The entry just saved is left out by its competition; the participant's remaining entries are
    // hit whatever their kind.
    return sql + QStringLiteral(" where daten_id = :daten_id and pruefung_id <> :pruefung_id");
}

// An absent optional means "not changed". One that holds a null QVariant still counts as changed,
// so its column is part of the statement.
qint64 Uebernehmen(QuerySource& tx, qint64 datenId, int pruefungId, const std::optional<QVariant>& pferdeId,
                   const std::optional<QVariant>& longenfuehrerId)
{
    const QString sql = SqlUebernehmen(pferdeId.has_value(), longenfuehrerId.has_value());
    if (sql.isEmpty())
        return 0;
    QVariantMap params{{QStringLiteral("daten_id"), datenId}, {QStringLiteral("pruefung_id"), pruefungId}};
    // A value is bound only if its column was put into the statement, so parameters and
    // placeholders stay in step.
    if (pferdeId)
        params.insert(QStringLiteral("Pferde_ID"), *pferdeId);
    if (longenfuehrerId)
        params.insert(QStringLiteral("LF_ID"), *longenfuehrerId);
    return tx.execute(sql, params);
}

bool OhneEintragungsnummer(const QVariant& fnNummer)
{
    const QString nr = fnNummer.isNull() ? QString() : fnNummer.toString();
    // The comparison is exact: "DE" counts as missing, but "de" or a single blank passes as a
    // number.
    return nr.isEmpty() || nr == QLatin1String("DE");
}

QString EintragungsWarnung(const QString& pferdName)
{
    // The name is inserted unchanged; an empty one leaves two blanks in the sentence.
    return QStringLiteral("Für das Pferd ") + pferdName +
           QStringLiteral(
               " wurde keine Eintragungsnummer angegeben, obwohl||es sich bei der Prüfung um eine "
               "LPO-Prüfung "
               "handelt. Bei LPO-Prüfungen||dürfen nur eingetragene Pferde starten. Wenn die Angabe der "
               "Eintragungs-||nummer fehlt, risikieren Sie als Veranstalter eine Strafe und dem "
               "Teilnehmer||droht eine Sperre. Geben Sie daher bitte nach Möglichkeit die "
               "Eintragungs-||nummer noch "
               "ein. Sie finden die Eintragungsnummer auf dem Pferdeaufkleber.||Den Pferdeaufkleber muss der "
               "Teilnehmer abgeben. Fragen Sie den Teilnehmer||nach dem Pferdeaufkleber.||||Es ist in Ihrer "
               "beider Interesse.");
}

} // namespace Eintraege
