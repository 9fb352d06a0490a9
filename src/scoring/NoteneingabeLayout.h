#pragma once

#include "scoring/ScoreRows.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

// What the score-entry windows show for an entry, decided without any widget: which input
// panel a judge tab shows for a sheet and a judge's role, which judge tabs exist and may be
// chosen at a workplace, the order in which Tab and Enter walk the compulsory grid, and which
// rows of the standard panel apply to a sheet.
namespace NoteneingabeLayout {

// --- Sheet ranges of the national windows ---
bool IstBereich250bis449(int s);
// The technique panel: 250 .. 349 without the technical programme (300 .. 319) and without the
// technique sheets with five technique exercises (344, 345, 346, 349).
bool IstTechniquePanelBogen(int s);
// Technique with four of five technique exercises counted: 126, 344, 346.
bool IstTechnikVierBogen(int s);
// The rounding family 110 .. 127, 130, 146 (the exercise-row grid in every window).
bool IstRundungsBogen(int s);
// "National" for the display formats: outside the rounding family and outside 250 .. 449.
bool IstNationalFormat(int s);

// --- Panels of the national windows (by object name, e.g. "pnlStandard") ---
QStringList PanelsGruppe(bool pferd, bool artistic, int s);
QStringList PanelsEinzel(bool pferd, bool artistic, int s);
QStringList PanelsDoppel(bool pferd, bool artistic, int s);

// --- Judge tabs ---
// "Name (B)" when the judge of the position has a name, else "Richter B".
QString RichterTabText(int position, const QString& name);

struct Tabs {
    int anzahl = 0;              // tabs A .. anzahl
    int gewaehlt = 0;            // selected tab, 0-based
    std::array<bool, 6> aktiv{}; // which tabs may be chosen
    bool tabsAktiv = true;       // the tab control itself
    bool wechsel = false;        // the update counts as a tab change
};
// n judges of the entry, the tab selected before (0-based), the workplace's judge table
// (1 .. 6, or -1 at a normal or announcer workplace).
Tabs TabsFuer(int n, int vorher, int richterTisch);

// --- Tab order of the compulsory edits: (exercise, vaulter) pairs, 1-based ---
enum class Reihenfolge { UebungZuerst, VoltiZuerst, Block };
Reihenfolge ReihenfolgeFuer(bool richterTisch, bool vertikal, const QString& prefix);
QList<QPair<int, int>> TabFolge(Reihenfolge r, int maxUebungen, int maxVoltis, int block);

// --- Rows of the standard panel for a sheet ---
struct StandardZeilen {
    bool pflicht = false, summe = false;
    bool schw = false, gest = false, ausf = false, eind = false;
    bool zusatznote = false, zusatznote2 = false, pferdenote = false;
    bool vorlEnd = false, abzugPflicht = false, abzugGesamt = false;
    bool endnote = false, endnoteMitVorlEnd = false;
    QString endFaktorFormat; // display format of END_FAKTOR
};
StandardZeilen StandardPanel(const CompetitionSheetRow& row);
// "Pflicht" or "Pflicht x 1,5".
QString PflichtLabel(double pflichtFaktor);
// A column head over a narrow column: the words on lines of at most `breite` (as measured by
// `messen`), a word too long for one line hyphenated, before a consonant that starts a
// syllable where it can ("Grund-" / "sitz"), else where the line is full.
QString Spaltenkopf(const QString& text, int breite, const std::function<int(const QString&)>& messen);

// --- Display formats on a change of sheet (national windows) ---
enum class FormatWechsel {
    Keiner,
    Tausendstel, // the calculated parts with three decimals, AUSF whole, factors "x 0,0"
    Zehntel,     // back to one decimal, factors "x 0,# ="
    EndFaktor,   // only END_FAKTOR as "/ 0,0 ="
};
FormatWechsel FormatWechselFuer(int vorher, int neu);

// --- Technique check (individuals on 126, 344, 346) ---
// More than three of the five technique cells NOTE11 .. NOTE51 hold a score above 0.
bool ZuVieleTechnikNoten(const JudgeRow& judge);

} // namespace NoteneingabeLayout
