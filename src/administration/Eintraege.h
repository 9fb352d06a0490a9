#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

class QuerySource;

// The entries of participants in competitions (table NOTEN, one row per participant and
// competition) and their championship rows (MEISTERSCHAFTENDETAIL) as the participants window
// makes, edits and removes them. The entry rows themselves are made and removed by the
// database's procedures ENABLEPRUEFUNG and DISABLEPRUEFUNG; everything here runs on the
// caller's transaction and commits nothing.
//
// Making an entry the way the window does (with the competition's fee booked):
//
//     FbQuerySource tx(transaction);            // or the window's own QuerySource
//     Eintraege::Aktivieren(tx, datenId, pruefungId);
//     transaction.commit();
namespace Eintraege {

// The window's entry query: the participant's entries with competition number and round.
extern const QString SqlDetail;
// The competitions with their judging sheet, in the order of their tabs (kind, number, round).
extern const QString SqlPruefungen;
// The championships in the order of their tabs (kind, title).
extern const QString SqlMeisterschaften;
// The participant's championship rows with the championship's title and number of pre-scores.
extern const QString SqlMDetail;
extern const QString SqlEnable;
extern const QString SqlDisable;

// A competition as its tab shows it.
struct Pruefung {
    int id = 0;
    int art = 0; // PRUEFUNGSART_ID: 1 groups, 2 individuals, 3 pairs
    QString nummer;
    QString durchgang;
    bool lpo = false; // the judging sheet is a national-rules sheet
    QString caption;
};

struct Meisterschaft {
    int id = 0;
    int art = 0;
    int anzVornoten = 0; // 0, 1 or 2
    QString titel;
    QString caption;
};

// " " + number + " / " + round + " ", at most 10 characters: the text of a competition's tab.
QString Caption(const QString& nummer, const QString& durchgang);
// The title followed by 10 blanks: the text of a championship's tab.
QString MeisterschaftCaption(const QString& titel);

QList<Pruefung> PruefungenLesen(QuerySource& tx);
QList<Meisterschaft> MeisterschaftenLesen(QuerySource& tx);

// ENABLEPRUEFUNG with the competition's entry fee booked; the procedure leaves the NOTEN row
// (with its judge rows) behind or raises the database's error.
void Aktivieren(QuerySource& tx, qint64 datenId, int pruefungId);
// DISABLEPRUEFUNG; mitNenngeld takes the booked entry fee back.
void Deaktivieren(QuerySource& tx, qint64 datenId, int pruefungId, bool mitNenngeld);

// The participant's row of a championship with every result 0, flagged for recalculation.
void MeisterschaftAktivieren(QuerySource& tx, qint64 datenId, int meisterschaftId);
void MeisterschaftDeaktivieren(QuerySource& tx, qint64 datenId, int meisterschaftId);

// The warning for an entry in a competition of another kind than the page's.
QString ArtWarnung(const QString& nummer, const QString& durchgang, int art);

extern const QString FrageDeaktivieren;
extern const QString FrageNenngeld;
extern const QString FrageMeisterschaftDeaktivieren;

// After an entry was saved with another horse or lunger: the question whether the other entries
// take them too (empty when neither changed), and the statement that does it.
QString FrageUebernehmen(bool pferdGeaendert, bool longeGeaendert);
QString SqlUebernehmen(bool pferdGeaendert, bool longeGeaendert);
// Every other entry of the participant, in any competition, takes the changed values; the
// unchanged one is not touched. Returns the rows changed.
qint64 Uebernehmen(QuerySource& tx, qint64 datenId, int pruefungId, const std::optional<QVariant>& pferdeId,
                   const std::optional<QVariant>& longenfuehrerId);

// A horse counts as not registered when its registration number is empty or exactly "DE".
bool OhneEintragungsnummer(const QVariant& fnNummer);
QString EintragungsWarnung(const QString& pferdName);

} // namespace Eintraege
