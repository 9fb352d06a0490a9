#pragma once

class QWidget;
class TfrmMain;
struct WindowContext;

// The checks the main window's commands run before they open a results or working window.

// The participants check: is there an entry of a participant of the kind (0 any, 1 group,
// 2 individual, 3 pas de deux) in a competition of the rule set (0 any, 1 national or other,
// 2 FEI) with at least as many judges as this workplace's judge position? Without one the user
// is told to enter participants first, and the participants window comes to the front (or is
// opened); false then.
bool TeilnehmerPruefung(const WindowContext& c, int art, int istLpo);

// The judge-table check: at a judge's table no results are opened while a score-entry window
// is open (false, with the warning).
bool RichterTischPruefung(const WindowContext& c);
bool RichterTischPruefungAm(const TfrmMain& main);

// Is the window one of the score-entry windows (national or FEI)?
bool IstNoteneingabe(const QWidget* w);
