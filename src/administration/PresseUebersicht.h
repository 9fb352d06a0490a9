#pragma once

#include "forms/Report.h"

#include <QList>
#include <QString>

#include <optional>

class QuerySource;

// The press overview ("Ergebnis-Übersicht") of the chosen rankings, limited to the first places:
// per ranking and section one block with the ranking's title, its competitions and judges, and
// the placed entries with club, horse, lunger and final score. The rows come from the data
// module's ranking queries of the three kinds (groups, individual vaulters, pas de deux, in this
// order), so an entry without horse or lunger is not listed.
namespace PresseUebersicht {

extern const QString Vorlage;      // "Presse.rtm" in the program's "Templates"
extern const QString Dokumentname; // "Ergebnis-Übersicht"

// The places dialog's choice.
enum class Plaetze { Alle, ErstenDrei, Manuell };
constexpr int PlatzManuellMin = 1;
constexpr int PlatzManuellMax = 100;
constexpr int PlatzManuellStandard = 3;

// The last place printed: none for all places, 3 for the first three, else the typed number
// (kept within 1 to 100).
std::optional<int> PlatzGrenze(Plaetze wahl, int manuell);

// What is appended to each kind's query: " and r.id in (7,12)", with a place limit
// " and rd.platz <= :PLATZBIS", then " order by r.id, abteilung, platz". The ids are written
// from the numbers alone; the limit is a parameter.
QString Bedingung(const QList<int>& ids, bool mitGrenze);
extern const QString ParamPlatzBis; // "PLATZBIS"

// The report's data: per kind ("Gruppen", "Einzel", "Doppel") one row per ranking and section
// (key "SCHLUESSEL") with its entries nested as "GruppenZeilen", "EinzelZeilen", "DoppelZeilen";
// "Kopf" holds the event (organiser and date) once.
struct Art {
    QString name;
    ReportData bloecke;
    ReportData zeilen;
};
struct Daten {
    ReportData kopf;
    QList<Art> arten; // groups, individual vaulters, pas de deux
};

// Reads the rankings' rows on the lookup transaction. No ranking chosen gives no rows. Database
// errors are thrown.
Daten Lesen(QuerySource& lookups, const QList<int>& ids, std::optional<int> platzBis);

// Hands the data to the report under the names above.
void Fuellen(Report& report, const Daten& daten);

} // namespace PresseUebersicht
