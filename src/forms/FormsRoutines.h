#pragma once

#include <QString>

class QTableView;
class RecordSet;

// The routines of the common unit that work on grids and data sets.

// The administration's four table options, as its dialog keeps them in the settings.
struct TableOptions {
    bool SpaltenAktivierbar = true; // "Spalten de- / aktivierbar"
    bool SpaltenGroesse = true;     // "Größe der Tabellen-Spalten änderbar"
    bool SpaltenTauschen = true;    // "Tabellen-Spalten verschiebbar"
    bool SpaltenSortierbar = true;  // "Sortierung kann geändert werden"

    // Read from the administration dialog's settings (key "TfrmAdministration", values
    // "chbTabellenSpaltenAktivierbar.checked" and so on).
    static TableOptions FromSettings();
};

// Sets the view's column customisation from the administration's options: the header's menu
// that shows and hides columns, column sizing, column moving and sorting.
void ApplyTableOptions(QTableView* view);
void ApplyTableOptions(QTableView* view, const TableOptions& options);

// The first required field of the current row that is null or has an empty text gives the
// error box "Bitte füllen Sie das Feld "<label>" aus." and false. firstEmpty gets its name.
bool CheckRequiredFields(const RecordSet& set, QString* firstEmpty = nullptr);

#include <functional>

// Runs what the user asked for at the boundary of a window: a silent abort ends it quietly, a
// database error that no handler took goes to the data module's handler, any other error is
// shown with its text. True when it ran through.
bool UserAction(const std::function<void()>& action);

class QWidget;
#include <QStringList>

// The tips of a window or dialog at its first activation: only when the options dialog has the
// check box "chbTipps" + className (returns false otherwise, so the caller asks again next
// time); shown when that box is ticked and there are tips, titled "Tipps & Tricks - " +
// caption; the box then takes the state of the tips window's show-at-start box.
bool ShowTipsIfWanted(QWidget* parent, const QString& className, const QString& caption,
                      const QStringList& tips);

#include <Qt>

// The text a key produces with the given modifiers: letters follow Shift, other printable keys
// give their character, keys without a character (function, cursor, modifier keys) give "".
QString VirtualKeyToChar(int key, Qt::KeyboardModifiers modifiers);
// The same with the keyboard's modifiers as they are now.
QString VirtualKeyToChar(int key);
