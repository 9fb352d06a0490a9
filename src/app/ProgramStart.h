#pragma once

#include <QStringList>

#include <memory>

class ChangeJobs;
class DataModLookups;
class NetworkServer;
class ProgramCommands;
class QApplication;
class TDataMod;
class TfrmMain;
class TournamentCommands;
class WindowCommands;

// The main block of the program: creates the long-lived windows and the data module in their
// fixed order behind a splash window, decides whether to run, runs the event loop and ends the
// program cleanly however it ends.
class ProgramStart {
public:
    static const QString FehlerBeimStart;

    ProgramStart(QApplication& app, QStringList arguments);
    ~ProgramStart();

    // Returns the process exit code.
    int run();

    // The program in steps, for tests that drive it in their own process: start() runs the
    // start up to the shown main window (false: the start failed, as the program would end);
    // end() does what the program does after its event loop. Message boxes go to whatever
    // MessageUi the caller installed.
    bool start();
    void end();

    TfrmMain* mainWindow() const;
    // The hand-over to the update program ended the program: run() starts it after the clean-up.
    bool updateProgramRequested() const;
    TDataMod* dataModule() const;
    DataModLookups* lookups() const;
    ChangeJobs* changeJobs() const;
    NetworkServer* server() const;
    WindowCommands* windows() const;
    ProgramCommands* commands() const;
    TournamentCommands* tournamentCommands() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
