#pragma once

#include "common/MessageUi.h"
#include "data/TournamentFiles.h"

#include <QString>

#include <functional>

class StationHandOver;
class TDataMod;
class TfrmMain;
class TournamentFileDialogs;

// The main window's tournament-file commands: "Neu", "Öffnen", "Speichern", "Speichern &unter
// ...", "Backup einspielen" and the recent files, each inside the window's busy bracket and,
// with stations connected, after the stations let go of the database. The work on the files is
// TournamentFiles'; this class keeps the window's state in step: current file, unsaved changes,
// caption, recent files and the status line.
//
//     TournamentCommands commands(frmMain, dataModule, dialogs);
//     commands.setHandOver(&handOver);
//     commands.connectActions();
class TournamentCommands : public TournamentFilesFeedback {
public:
    static const QString FrageLongenfuehrer;
    static const QString FragePferde;
    static const QString MeldungFensterSchliessen;
    static const QString MeldungNichtOeffnen;
    static const QString FrageUeberschreiben;
    static const QString FrageBackup;
    static const QString FrageMigriertSpeichern;
    static const QString StatusGespeichert;
    static const QString ZuletztGespeichert; // "Zuletzt gespeichert: "

    TournamentCommands(TfrmMain& main, TDataMod& dm, TournamentFileDialogs& dialogs);

    // The stations' hand-over; without one every operation runs at once.
    void setHandOver(StationHandOver* handOver) { m_handOver = handOver; }
    // Refreshes the horse and lunger lookups after a new tournament (none: nothing to refresh).
    std::function<void()> refreshLookups;
    // Joins the window's file commands, its recent files and its open-at-start to this class.
    void connectActions();

    // "Turnier speichern?" while changes are unsaved; Yes saves. Cancel also when the save did not
    // complete. mrNone when nothing was asked.
    ModalResult AskSaveChanges();
    void Neu();
    void Oeffnen();
    // True only when the tournament was written to its file.
    bool Speichern();
    bool SpeichernUnter();
    void BackupEinspielenCommand();
    // index: the entry of the recent files it came from, or -1.
    void OpenTournamentFile(const QString& file, int index, bool skipSaveQuestion);
    // Opens a file inside the busy bracket (also the start's file); true when it was opened.
    bool DatenOeffnen(const QString& file);
    // Empties the working database into a new tournament; false after a database error.
    bool NeueDaten(bool pferdeBehalten, bool longenfuehrerBehalten);

    TournamentFiles& files() { return m_files; }

    // The save dialog's initial folder and proposed name.
    QString SaveDialogFolder;
    QString SaveDialogFileName;

    // TournamentFilesFeedback
    void busy(bool on) override;
    void statusText(const QString& text) override;

private:
    // Runs operation after the stations let go (job), or at once without stations.
    void afterStations(int job, const std::function<void()>& operation);
    bool workingWindowsOpen() const;
    // Saves to file and, when that completed, makes it the current file.
    bool saveTo(const QString& file);
    void opened(const QString& file);

    TfrmMain& m_main;
    TDataMod& m_dm;
    TournamentFileDialogs& m_dialogs;
    TournamentFiles m_files;
    StationHandOver* m_handOver = nullptr;
    int m_busy = 0;
};
