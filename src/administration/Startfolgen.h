#pragma once

#include "forms/QuerySource.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <stdexcept>

// The start lists: the header and row queries of the start lists window, the new list from
// chosen competitions, the moves of rows, pause and prize-giving rows, deleting a row and the
// start-time procedures. Everything runs on the caller's transaction (the window's own), so
// the window decides when to commit. No widgets.
namespace Startfolgen {

// The procedure that makes a list takes at most this many competitions.
constexpr int MaxPruefungen = 30;
// A pause or prize-giving ceremony lasts less than a day: its length is kept as a time of day.
constexpr int MaxPausenMinuten = 24 * 60 - 1;

extern const QString TextBitteAuswaehlen; // "-- bitte auswählen --"
extern const QString TextPause;           // "Pause"
extern const QString TextSiegerehrung;    // "Siegerehrung"
extern const QString HinweisZuVielePruefungen;

// The lists of one kind (":Art_ID"), with the end and the number of participants; a list
// without any row is not among them.
extern const QString SqlKopf;
// The rows of one list (":ID") with competition, participant, entry, horse, lunger and state.
// With startnrProPruefung the entry's start number stands in for the participant's.
QString SqlDetail(bool startnrProPruefung);
// The members of a group's line-up (":DATEN_ID", ":PRUEFUNG_ID").
extern const QString SqlVoltis;
// After a move: the row ids of one list (":ID") with their places and times in start order,
// and the end and participant count of one list (":FOLGEN_ID"), the columns of SqlKopf.
extern const QString SqlPlaetze;
extern const QString SqlKopfStand;
// The competitions of a kind (":Art_ID") offered for a new list; nurUngeplant: only those
// of which no start list holds a row.
QString SqlVorauswahl(bool nurUngeplant);

// "dd.mm.yyyy" as a date; an invalid date for any other text.
QDate ParseDayDate(const QString& text);
// The days of the event from the event data: "-- bitte auswählen --" first when it lasts
// more than one day, then every day as "dd.mm.yyyy".
QStringList Tagesliste(QuerySource& source);
// "(3 Gruppen)", "(1 Gruppe)", "(2 Einzel)", "(0 Doppel)".
QString AnzTeilnehmerText(int art, int anzahl);
// "Prüfung / Durchgang": "<nummer> / <durchgang>" when the number is above 0, else empty.
QString PruefungDurchgang(const QVariant& nummer, const QVariant& durchgang);
// "Ja", "Nein", or empty when the value is null or no number.
QString GemeldetText(const QVariant& gemeldet);
// Whether the report designer offers a field of the rows on the tab of the kind: the group's
// participant id only for groups, the competition and the second vaulter only for pas de
// deux, pause id and start place only for individual vaulters, start time and name for
// individual vaulters and pas de deux.
bool ImDesignerAngeboten(int art, const QString& field);
// The title under which the designer offers a field of the rows: the club is the group on the
// groups' tab, the name the vaulter's on the individual tab and the first vaulter's otherwise.
QString DesignerTitel(int art, const QString& field, const QString& label);

// --- A new list ---
class ZuVielePruefungen : public std::runtime_error {
public:
    ZuVielePruefungen() : std::runtime_error(HinweisZuVielePruefungen.toStdString()) {}
};
struct NeueListe {
    int art = 0;
    QChar startbuchstabe = QLatin1Char('A');
    QString datum;         // the day as chosen, a day or "-- bitte auswählen --"
    QList<int> pruefungen; // in the order of selection
};
// Makes the list by the database procedure and returns its id. More than MaxPruefungen
// competitions raise ZuVielePruefungen before anything is written.
int Erstellen(QuerySource& source, const NeueListe& neu);

// --- Moving rows ---
// One dragged row as the window keeps it: "<ID>;<STARTPLATZ>".
QString CutEintrag(int id, int startplatz);
struct Verschiebung {
    int cutPlatz = 0;
    int insertPlatz = 0;
    int cutId = 0;
    bool operator==(const Verschiebung&) const = default;
};
// The procedure calls that move the dragged rows (in the order of the selection) to the drop
// place: moving up keeps them in their order below the first one, moving down puts each at
// the same place. A drop onto the first dragged row moves nothing.
QList<Verschiebung> Verschiebungen(const QStringList& cutList, int insertPlatz);
// Runs the calls; each is one procedure call, so a failed one leaves the places as they were.
// An error of one call goes to onError and the next call follows.
void Verschieben(QuerySource& source, int folgeId, const QList<Verschiebung>& calls,
                 const std::function<void(const DatabaseError&)>& onError);

// --- Pause and prize-giving rows ---
enum class Pausenart { Pause, Siegerehrung };
// "30 min" and the time of day 00:30 of a length in minutes.
QString DauerText(int minuten);
// Inserts the row and returns its start place. A prize-giving row goes to the end; a pause
// goes before the row at vorPlatz (the following rows move down by one), or to the end when
// no place is given. The shift and the insertion succeed or fail together.
int PauseEinfuegen(QuerySource& source, int folgeId, Pausenart art, int minuten, std::optional<int> vorPlatz);

// --- Deleting a row ---
// Deletes the row and closes the gap behind it, all or nothing; a list whose last row goes is
// deleted with it. Returns whether the list went too.
bool ZeileLoeschen(QuerySource& source, int folgeId, int zeileId);
// Deletes a list with its rows.
void ListeLoeschen(QuerySource& source, int folgeId);

// --- The procedures of the buttons ---
void StartzeitVergeben(QuerySource& source, int folgeId);
void Sortieren(QuerySource& source, int folgeId);
void SortierspalteZuruecksetzen(QuerySource& source, int folgeId, bool fortlaufend);
// Check-in of the entry behind a row.
void GemeldetSetzen(QuerySource& source, const QVariant& datenId, const QVariant& pruefungId, bool gemeldet);
// Whether the list's start times follow every change.
bool AutoZeit(QuerySource& source, int folgeId);

} // namespace Startfolgen
