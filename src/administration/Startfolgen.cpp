/*
 * Holds the SQL of the start lists and runs their changes on the QuerySource it is given, with
 * savepoints but no commit. A list is a STARTFOLGEN header with STARTFOLGENDETAIL rows, and
 * STARTPLATZ is the numbering that the changes have to keep together: inserting a pause shifts the
 * later rows down, deleting a row closes the gap, and a drag goes from CutEintrag through
 * Verschiebungen to Verschieben, which leaves the renumbering to a database procedure. The
 * remaining functions turn column values into display texts or call one procedure or update each.
 */
#include "administration/Startfolgen.h"

#include <QHash>
#include <QTime>

namespace Startfolgen {

// Tagesliste puts this in front of the days, and Erstellen may get it back as the chosen day; it
// must not parse as a date, since that is how "no day chosen" is told apart.
const QString TextBitteAuswaehlen = QStringLiteral("-- bitte auswählen --");
const QString TextPause = QStringLiteral("Pause");
const QString TextSiegerehrung = QStringLiteral("Siegerehrung");
// The 30 is written out in the text, so it has to be changed together with MaxPruefungen.
const QString HinweisZuVielePruefungen =
    QStringLiteral("Eine Starterliste kann höchstens 30 Prüfungen zusammenfassen.||"
                   "Bitte wählen Sie weniger Prüfungen aus.");

namespace {
// The end and the participant count of list F, read by the list's key; grouping the joined rows
// by every header column sorted the whole list's rows with all their texts at each refresh.
const QString EndeUndAnzahl = QStringLiteral(
    "(SELECT MAX(S.STARTENDE) FROM STARTFOLGENDETAIL S WHERE S.STARTFOLGEN_ID = F.ID) AS ENDE, "
    "(SELECT COUNT(DISTINCT S.DATEN_ID) FROM STARTFOLGENDETAIL S WHERE S.STARTFOLGEN_ID = F.ID) AS "
    "DETAILCOUNT ");
} // namespace

// EndeUndAnzahl has to stay defined above this: objects of one file are initialised in the order
// of their definition. The fragment ends in a blank and without a comma, so that FROM can follow
// directly.
const QString SqlKopf =
    QStringLiteral(
        "SELECT F.ID, F.ID AS \"RowID\", F.TITEL, F.VERANSTALTER, F.PRUEFUNGEN, F.DURCHGANG, F.DATUM, "
        "F.DATEVALUE, F.LEISTUNGSKLASSEN, F.INDERPRUEFUNG, F.BEGINN, F.ART_ID, F.AUTOZEIT, F.ZEITDRUCKEN, "
        "F.VOLTISDRUCKEN, F.RICHTERDRUCKEN, F.ONLINE, ") +
    EndeUndAnzahl +
    QStringLiteral("FROM STARTFOLGEN F "
                   "WHERE F.ART_ID = :Art_ID AND EXISTS (SELECT 1 FROM STARTFOLGENDETAIL S WHERE "
                   "S.STARTFOLGEN_ID = F.ID) "
                   "ORDER BY F.DATEVALUE, F.BEGINN");

// The joins are all LEFT JOINs because a pause or prize-giving row has neither participant nor
// competition; an inner join would drop it from the list.
QString SqlDetail(bool startnrProPruefung)
{
    QString lineUp;
    // Each round adds three columns, the first ", N.N1, N.V1, N.J1". The leading comma lets the
    // whole text follow N.VOLTIS in the statement.
    for (int i = 1; i <= 12; ++i)
        lineUp += QStringLiteral(", N.N%1, N.V%1, N.J%1").arg(i);
    return QStringLiteral(
               "SELECT S.STARTFOLGEN_ID, S.ID, S.DATEN_ID, S.PRUEFUNG_ID, S.PAUSEN_ID, S.PAUSEN_TEXT, "
               "S.DAUER, S.PAUSEN_ZEIT, S.STARTPLATZ, S.STARTZEIT, S.STARTENDE, S.SORTIEREN, "
               "P.NUMMER, P.DURCHGANG, P.BEWERTUNGSBOGEN_ID, P.RICHTERANZAHL, P.RICHTERA, P.RICHTERB, "
               "P.RICHTERC, P.RICHTERD, P.RICHTERE, P.RICHTERF, "
               "D.VEREIN, D.VEREIN2, D.GRUPPE, D.NAME, D.NAME2, D.VORNAME, D.VORNAME2, D.GEBJAHR, "
               "D.GESCHLECHT, %1.STARTNR, D.STARTNR2, D.LK, D.ZUZAHLEN, D.GEZAHLT, D.FN_NUMMER, "
               "D.FN_NUMMER2, D.BEMERKUNG, D.ANSPRECHPARTNER, D.HANDY, D.TELEFON, D.EMAIL, "
               "D.LANDESVERBAND, D.FN_NUMMER_AP, N.GEMELDET, N.VOLTIS%2, "
               "PF.NAME AS PFERD, PF.ID AS PFERDE_ID, PF.KOPFNUMMER, L.NAME AS LONGE, "
               "ST.BESCHREIBUNG2 AS STATUS "
               "FROM STARTFOLGENDETAIL S "
               "LEFT JOIN PRUEFUNGEN P ON P.ID = S.PRUEFUNG_ID "
               "LEFT JOIN DATEN D ON D.ID = S.DATEN_ID "
               "LEFT JOIN NOTEN N ON N.DATEN_ID = S.DATEN_ID AND N.PRUEFUNG_ID = S.PRUEFUNG_ID "
               "LEFT JOIN PFERDE PF ON PF.ID = N.PFERDE_ID "
               "LEFT JOIN LONGENFUEHRER L ON L.ID = N.LONGENFUEHRER_ID "
               "LEFT JOIN STATUS ST ON ST.ID = N.STATUS_ID "
               "WHERE S.STARTFOLGEN_ID = :ID "
               "ORDER BY S.STARTPLATZ")
        .arg(startnrProPruefung ? QStringLiteral("N") : QStringLiteral("D"), lineUp);
}

// Sorted, not read along the place index: until old versions of the renumbered rows are
// collected, that index holds an entry for every place a row ever had.
const QString SqlPlaetze =
    QStringLiteral("SELECT S.ID, S.STARTPLATZ, S.STARTZEIT, S.STARTENDE FROM STARTFOLGENDETAIL S "
                   "WHERE S.STARTFOLGEN_ID = :ID ORDER BY S.STARTPLATZ, S.ID");

// Shares the fragment with SqlKopf so that both report the same end and count. There is no EXISTS
// here: a list without rows still gives its line, with a null ENDE and a count of 0.
const QString SqlKopfStand = QStringLiteral("SELECT F.ID, ") + EndeUndAnzahl +
                             QStringLiteral("FROM STARTFOLGEN F WHERE F.ID = :FOLGEN_ID");

const QString SqlVoltis = QStringLiteral(
    "SELECT DATEN_ID, PRUEFUNG_ID, POS, NACHNAME, VORNAME, JAHRGANG FROM GRUPPENVOLTIS "
    "WHERE DATEN_ID = :DATEN_ID AND PRUEFUNG_ID = :PRUEFUNG_ID ORDER BY DATEN_ID, PRUEFUNG_ID, POS");

QString SqlVorauswahl(bool nurUngeplant)
{
    // COUNT(N.DATEN_ID) skips the nulls of the left join, so a competition without entries shows 0
    // where COUNT(*) would show 1. The IS NOT NULL in the subquery is needed because pause rows
    // have no competition: a single null inside NOT IN makes the condition unknown and would empty
    // the whole result.
    return QStringLiteral(
               "SELECT P.ID, P.NUMMER, P.DURCHGANG, P.TITEL, P.DATUM, COUNT(N.DATEN_ID) AS ANZ_TEILNEHMER "
               "FROM PRUEFUNGEN P LEFT JOIN NOTEN N ON N.PRUEFUNG_ID = P.ID "
               "WHERE P.PRUEFUNGSART_ID = :Art_ID%1 "
               "GROUP BY P.ID, P.NUMMER, P.DURCHGANG, P.TITEL, P.DATUM "
               "ORDER BY P.NUMMER, P.DURCHGANG")
        .arg(nurUngeplant ? QStringLiteral(" AND P.ID NOT IN (SELECT S.PRUEFUNG_ID FROM STARTFOLGENDETAIL S "
                                           "WHERE S.PRUEFUNG_ID IS NOT NULL)")
                          : QString());
}

QDate ParseDayDate(const QString& text)
{
    return QDate::fromString(text.trimmed(), QStringLiteral("dd.MM.yyyy"));
}

QStringList Tagesliste(QuerySource& source)
{
    const QueryResult r =
        source.select(QStringLiteral("SELECT DATUMVON, DATUMBIS - DATUMVON AS TAGE FROM CONF"), {});
    QStringList days;
    if (r.rows.isEmpty())
        return days;
    const QDate von = r.rows.first().value(0).toDate();
    if (!von.isValid())
        return days;
    // The difference counts the days after the first, so a missing end date is taken as a one-day
    // event.
    const int tage = r.rows.first().value(1).isNull() ? 0 : r.rows.first().value(1).toInt();
    if (tage > 0)
        days << TextBitteAuswaehlen;
    // Runs up to and including tage: 2 gives three days, preceded by the prompt. qMax keeps the
    // first day in the list even when the end lies before the start.
    for (int n = 0; n <= qMax(0, tage); ++n)
        days << von.addDays(n).toString(QStringLiteral("dd.MM.yyyy"));
    return days;
}

QString AnzTeilnehmerText(int art, int anzahl)
{
    QString word;
    // Kind 1 is groups, 2 individual vaulters and any other value pairs; only the word for groups
    // changes with the number.
    switch (art) {
    case 1:
        word = anzahl > 1 ? QStringLiteral("Gruppen") : QStringLiteral("Gruppe");
        break;
    case 2:
        word = QStringLiteral("Einzel");
        break;
    default:
        word = QStringLiteral("Doppel");
        break;
    }
    return QStringLiteral("(%1 %2)").arg(anzahl).arg(word);
}

QString PruefungDurchgang(const QVariant& nummer, const QVariant& durchgang)
{
    bool ok = false;
    const int n = nummer.toInt(&ok);
    // A null or non-numeric number fails the conversion, so pause rows, which have no competition,
    // show nothing.
    if (!ok || n <= 0)
        return {};
    return QStringLiteral("%1 / %2").arg(n).arg(durchgang.toString());
}

QString GemeldetText(const QVariant& gemeldet)
{
    if (gemeldet.isNull())
        return {};
    bool ok = false;
    // Read as trimmed text so that a padded "1 " still counts as 1. Any other number gives "Nein".
    const int v = gemeldet.toString().trimmed().toInt(&ok);
    if (!ok)
        return {};
    return v == 1 ? QStringLiteral("Ja") : QStringLiteral("Nein");
}

int Erstellen(QuerySource& source, const NeueListe& neu)
{
    // Has to come before the loop, which stops at MaxPruefungen and would silently leave out the
    // surplus competitions.
    if (neu.pruefungen.size() > MaxPruefungen)
        throw ZuVielePruefungen();
    QString params;
    QVariantMap p;
    // The procedure has a fixed parameter list, so every place gets a value: three chosen
    // competitions fill PR1 to PR3, and PR4 to PR30 are 0. The names in params and the keys in p
    // must match.
    for (int k = 1; k <= MaxPruefungen; ++k) {
        params += QStringLiteral(", :PR%1").arg(k);
        p.insert(QStringLiteral("PR%1").arg(k), k <= neu.pruefungen.size() ? neu.pruefungen[k - 1] : 0);
    }
    p.insert(QStringLiteral("ISTARTBUCHSTABE"), QString(neu.startbuchstabe.toUpper()));
    p.insert(QStringLiteral("IPRUEFUNGSART"), neu.art);
    p.insert(QStringLiteral("TBEGINN"), QTime(0, 0));
    p.insert(QStringLiteral("DATUM"), neu.datum);
    const QDate tag = ParseDayDate(neu.datum);
    // DATUM keeps the chosen text as it is, while DATUMVALUE becomes null when that text is no
    // date, as with the prompt.
    p.insert(QStringLiteral("DATUMVALUE"), tag.isValid() ? QVariant(tag) : QVariant());
    const QueryResult r = source.select(
        QStringLiteral(
            "SELECT IFOLGENID FROM STARTFOLGEERSTELLEN(:ISTARTBUCHSTABE, :IPRUEFUNGSART, :TBEGINN%1, "
            ":DATUM, :DATUMVALUE)")
            .arg(params),
        p);
    // 0 means the procedure returned no row, so there is no new list to go to.
    return r.rows.isEmpty() ? 0 : r.rows.first().value(0).toInt();
}

QString CutEintrag(int id, int startplatz)
{
    return QStringLiteral("%1;%2").arg(id).arg(startplatz);
}

// Example: rows "11;5", "12;6" and "13;7" dropped on place 2 give the calls (5, 2, 11), (5, 3, 12)
// and (5, 4, 13). Dropping "11;2" and "12;3" on place 6 gives (2, 6, 11) and (2, 6, 12).
QList<Verschiebung> Verschiebungen(const QStringList& cutList, int insertPlatz)
{
    QList<Verschiebung> calls;
    int insert = insertPlatz;
    int cut = 0;
    for (int j = 0; j < cutList.size(); ++j) {
        const QStringList parts = cutList[j].split(QLatin1Char(';'));
        const int cutId = parts.value(0).toInt();
        // Only the first entry's place is read. It stays the cut place of all calls, and the later
        // rows are told apart by their id alone.
        if (j == 0)
            cut = parts.value(1).toInt();
        else if (cut > insert)
            ++insert;
        // Leaves before anything is appended, so the result is empty and Verschieben has nothing
        // to run.
        if (j == 0 && insert == cut)
            break;
        calls.append({cut, insert, cutId});
    }
    return calls;
}

void Verschieben(QuerySource& source, int folgeId, const QList<Verschiebung>& calls,
                 const std::function<void(const DatabaseError&)>& onError)
{
    // The order counts, because each target place was worked out for the calls before it having
    // run. Only a DatabaseError is caught; any other exception ends the loop. Without an onError a
    // failed call goes unreported.
    for (const Verschiebung& v : calls) {
        try {
            source.execute(QStringLiteral("EXECUTE PROCEDURE TAUSCHESTARTPLATZ(:IFOLGENID, :ICUTPLATZ, "
                                          ":IINSERTPLATZ, :ICUTID)"),
                           {{QStringLiteral("IFOLGENID"), folgeId},
                            {QStringLiteral("ICUTPLATZ"), v.cutPlatz},
                            {QStringLiteral("IINSERTPLATZ"), v.insertPlatz},
                            {QStringLiteral("ICUTID"), v.cutId}});
        }
        catch (const DatabaseError& e) {
            if (onError)
                onError(e);
        }
    }
}

QString DauerText(int minuten)
{
    return QStringLiteral("%1 min").arg(minuten);
}

namespace {
// Runs steps inside a savepoint: an error undoes all of them and is passed on.
template <class F> auto allOrNothing(QuerySource& source, const QString& name, F&& steps)
{
    source.savepoint(name);
    try {
        // The steps must return a value, since a void result cannot be stored. Releasing is inside
        // the try as well, so a failure there also rolls back.
        auto result = steps();
        source.releaseSavepoint(name);
        return result;
    }
    catch (...) {
        try {
            source.rollbackToSavepoint(name);
        }
        catch (const DatabaseError&) {
            // The transaction itself is gone: nothing of the steps is left to undo.
        }
        // Passes on the error of the steps, not the one from the rollback, which was handled
        // above.
        throw;
    }
}

int maxPlatz(QuerySource& source, int folgeId)
{
    const QueryResult r =
        source.select(QStringLiteral("select max(startplatz) from StartfolgenDetail WHERE Startfolgen_ID = "
                                     ":Startfolgen_ID"),
                      {{QStringLiteral("Startfolgen_ID"), folgeId}});
    // MAX over no rows gives one row holding null. It counts as 0, so the first row of an empty
    // list gets place 1.
    return r.rows.isEmpty() || r.rows.first().value(0).isNull() ? 0 : r.rows.first().value(0).toInt();
}
} // namespace

int PauseEinfuegen(QuerySource& source, int folgeId, Pausenart art, int minuten, std::optional<int> vorPlatz)
{
    // Checked before the savepoint is set, so a refused length leaves the transaction untouched. 0
    // to 1439 minutes are accepted.
    if (minuten < 0 || minuten > MaxPausenMinuten)
        throw std::invalid_argument("a pause lasts less than a day");
    return allOrNothing(source, QStringLiteral("SP_PAUSE"), [&] {
        int platz = 0;
        // A vorPlatz of 0 or less counts as no place, and for a prize-giving row it is ignored
        // altogether.
        if (art == Pausenart::Pause && vorPlatz && *vorPlatz > 0) {
            platz = *vorPlatz;
            // Makes room before the insertion: for a pause before place 4, the rows at 4, 5 and 6
            // move to 5, 6 and 7. Done afterwards, the shift would move the new row too.
            source.execute(
                QStringLiteral("UPDATE StartfolgenDetail SET Startplatz = Startplatz+1 WHERE "
                               "Startplatz >= :InsertPlatz AND Startfolgen_ID = :Startfolgen_ID"),
                {{QStringLiteral("InsertPlatz"), platz}, {QStringLiteral("Startfolgen_ID"), folgeId}});
        }
        else {
            // A prize-giving row, or a pause without a row to stand before, goes to the end.
            platz = maxPlatz(source, folgeId) + 1;
        }
        // The length is stored twice: 90 minutes become the text "90 min" and the time 01:30.
        // Generator values are not given back by a rollback, so ids can have gaps.
        source.execute(
            QStringLiteral(
                "INSERT INTO StartfolgenDetail (Startfolgen_ID, ID, Pausen_ID, Pausen_Text, Dauer, "
                "Startplatz, Pausen_Zeit) VALUES (:Startfolgen_ID, GEN_ID(GEN_STARTFOLGENDETAILID,1), "
                "GEN_ID(GEN_PAUSENID,1), :Pausen_Text, :Dauer, :Startplatz, "
                "dateadd(:Pausen_Zeit minute to time '00:00'))"),
            {{QStringLiteral("Startfolgen_ID"), folgeId},
             {QStringLiteral("Pausen_Text"), art == Pausenart::Pause ? TextPause : TextSiegerehrung},
             {QStringLiteral("Dauer"), DauerText(minuten)},
             {QStringLiteral("Startplatz"), platz},
             {QStringLiteral("Pausen_Zeit"), minuten}});
        return platz;
    });
}

bool ZeileLoeschen(QuerySource& source, int folgeId, int zeileId)
{
    return allOrNothing(source, QStringLiteral("SP_ZEILE"), [&] {
        // The place has to be read before the row is gone. Asking for both ids keeps a row of
        // another list untouched; in that case nothing changes and the result is false.
        const QueryResult r =
            source.select(QStringLiteral("SELECT STARTPLATZ FROM STARTFOLGENDETAIL WHERE ID = :ID "
                                         "AND STARTFOLGEN_ID = :Startfolgen_ID"),
                          {{QStringLiteral("ID"), zeileId}, {QStringLiteral("Startfolgen_ID"), folgeId}});
        if (r.rows.isEmpty())
            return false;
        const QVariant platz = r.rows.first().value(0);
        // A row without a place leaves no gap. Otherwise only later rows move: deleting place 4 of
        // 6 turns 5 and 6 into 4 and 5.
        if (!platz.isNull())
            source.execute(
                QStringLiteral("UPDATE StartfolgenDetail SET Startplatz = Startplatz-1 WHERE "
                               "Startplatz > :InsertPlatz AND Startfolgen_ID = :Startfolgen_ID"),
                {{QStringLiteral("InsertPlatz"), platz}, {QStringLiteral("Startfolgen_ID"), folgeId}});
        source.execute(QStringLiteral("DELETE FROM STARTFOLGENDETAIL WHERE ID = :ID"),
                       {{QStringLiteral("ID"), zeileId}});
        // A list without rows would no longer be shown, and could then never be deleted.
        const QueryResult rest =
            source.select(QStringLiteral("SELECT COUNT(*) FROM STARTFOLGENDETAIL WHERE STARTFOLGEN_ID = :ID"),
                          {{QStringLiteral("ID"), folgeId}});
        // Still inside the savepoint, so if deleting the list fails, the row and the old places
        // come back as well.
        if (!rest.rows.isEmpty() && rest.rows.first().value(0).toInt() == 0) {
            ListeLoeschen(source, folgeId);
            return true;
        }
        return false;
    });
}

void ListeLoeschen(QuerySource& source, int folgeId)
{
    // Names only the header table, so removing the detail rows rests with the database. An unknown
    // id deletes nothing and raises no error here.
    source.execute(QStringLiteral("DELETE FROM STARTFOLGEN WHERE ID = :ID"),
                   {{QStringLiteral("ID"), folgeId}});
}

void StartzeitVergeben(QuerySource& source, int folgeId)
{
    source.execute(QStringLiteral("EXECUTE PROCEDURE STARTZEITVERGEBEN(:IFOLGENID)"),
                   {{QStringLiteral("IFOLGENID"), folgeId}});
}

void Sortieren(QuerySource& source, int folgeId)
{
    source.execute(QStringLiteral("EXECUTE PROCEDURE STARTFOLGESORTIEREN(:IFOLGENID)"),
                   {{QStringLiteral("IFOLGENID"), folgeId}});
}

void SortierspalteZuruecksetzen(QuerySource& source, int folgeId, bool fortlaufend)
{
    // The flag goes over as the text "1" or "0", the form in which GEMELDET is written too.
    source.execute(
        QStringLiteral("EXECUTE PROCEDURE RESETSORTIERSPALTE(:IFOLGENID, :IFORTLAUFEND)"),
        {{QStringLiteral("IFOLGENID"), folgeId},
         {QStringLiteral("IFORTLAUFEND"), fortlaufend ? QStringLiteral("1") : QStringLiteral("0")}});
}

void GemeldetSetzen(QuerySource& source, const QVariant& datenId, const QVariant& pruefungId, bool gemeldet)
{
    // A pause row has null ids, and a comparison with null is never true, so for such a row no
    // entry is changed.
    source.execute(QStringLiteral("UPDATE NOTEN SET GEMELDET = :GEMELDET WHERE DATEN_ID = :DATEN_ID AND "
                                  "PRUEFUNG_ID = :PRUEFUNG_ID"),
                   {{QStringLiteral("GEMELDET"), gemeldet ? QStringLiteral("1") : QStringLiteral("0")},
                    {QStringLiteral("DATEN_ID"), datenId},
                    {QStringLiteral("PRUEFUNG_ID"), pruefungId}});
}

bool ImDesignerAngeboten(int art, const QString& field)
{
    // Lists only the restricted fields, with the kinds that may have them; a field not found here
    // is offered for every kind. STARTZEIT is thus refused for kind 1, while VEREIN is accepted
    // everywhere. Keys must be in upper case to match the lookup.
    static const QHash<QString, QList<int>> nurFuer = {
        {QStringLiteral("DATEN_ID"), {1}},   {QStringLiteral("PRUEFUNG_ID"), {3}},
        {QStringLiteral("NAME2"), {3}},      {QStringLiteral("PAUSEN_ID"), {2}},
        {QStringLiteral("STARTPLATZ"), {2}}, {QStringLiteral("STARTZEIT"), {2, 3}},
        {QStringLiteral("NAME"), {2, 3}}};
    const auto it = nurFuer.constFind(field.toUpper());
    return it == nurFuer.cend() || it->contains(art);
}

QString DesignerTitel(int art, const QString& field, const QString& label)
{
    if (field.compare(QLatin1String("VEREIN"), Qt::CaseInsensitive) == 0)
        return art == 1 ? QStringLiteral("Gruppe") : QStringLiteral("Verein");
    // Kind 1 would also get "1. Voltigierer", but ImDesignerAngeboten does not offer NAME there.
    if (field.compare(QLatin1String("NAME"), Qt::CaseInsensitive) == 0)
        return art == 2 ? QStringLiteral("Voltigierer") : QStringLiteral("1. Voltigierer");
    return label;
}

bool AutoZeit(QuerySource& source, int folgeId)
{
    const QueryResult r = source.select(QStringLiteral("SELECT AUTOZEIT FROM STARTFOLGEN WHERE ID = :ID"),
                                        {{QStringLiteral("ID"), folgeId}});
    // An unknown list and a null value both give false, since null turns into an empty text.
    return !r.rows.isEmpty() && r.rows.first().value(0).toString().trimmed() == QLatin1String("1");
}

} // namespace Startfolgen
