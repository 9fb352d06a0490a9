#pragma once

// The real program inside the test's own process, for tests of what a user does with it:
// ProgramStart with its main window, data module and network server, on a private Firebird
// server with a copy of the base database, the network server on 127.0.0.1 with ports of its
// own, and scripted stations that sign on to it.
//
//     RunningProgram p;                       // settings, data folder, ports; not started yet
//     p.SetSetting("frmOptionen/...", ...);   // anything the start should read
//     ASSERT_TRUE(p.Start());                 // the start up to the shown main window
//     ScriptedStation& s = p.Station("Kasse");
//     p.Trigger("miPferde");                  // a ribbon command, as a click would run it
//     ...
//     // p's destructor ends the program as after its event loop and stops the servers.
//
// Message boxes are answered with their default button and kept in Messages().asked; set
// Answer to answer otherwise. Modal dialogs run their own event loop: drive them with
// WhenModal(...) before the command that shows them. Everything waits with WaitUntil
// (ScriptedStation.h), which keeps the event loop running.

#include "MessageUi.h"
#include "ScriptedStation.h"
#include "TempDir.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <list>
#include <memory>

class ChangeJobs;
class DataModLookups;
class NetworkServer;
class ProgramStart;
class TDataMod;
class TfrmMain;
class WindowCommands;

class RunningProgram {
public:
    RunningProgram();
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // A value in the program's settings file ("Section/Name"), before Start.
    void SetSetting(const QString& key, const QVariant& value);
    QVariant Setting(const QString& key) const;
    // The data folder with the working database NUVIK.FDB (ends with "/").
    QString DataDir() const;

    // The program's start; false when it failed (as the program would end).
    bool Start();
    // The program's end after its event loop; the destructor calls it when the test did not.
    void End();
    bool IsRunning() const { return m_started; }

    ProgramStart& Program();
    TfrmMain& Main();
    TDataMod& DataModule();
    DataModLookups& Lookups();
    ChangeJobs& Jobs();
    NetworkServer& Server();
    WindowCommands& Windows();

    // A station on 127.0.0.1 that signed on with the program's version and the nickname name;
    // withDatabase: it reports the database open (job 4). Owned by the fixture.
    ScriptedStation& Station(const QString& name, bool withDatabase = true);
    // Statements over a connection of their own, as a station writes (committed together), and
    // the first value of a query.
    void ExecSql(const QStringList& statements);
    QVariant Scalar(const QString& sql);

    // Runs a ribbon command as a click would (the command must be enabled).
    void Trigger(const QString& command);
    // Runs act on the next modal dialog once it is shown (call before what shows it).
    static void WhenModal(const std::function<void(QWidget*)>& act);

    ScriptedMessageUi& Messages() { return *m_messages; }
    std::function<ModalResult(const MessageRequest&)> Answer;
    // The texts of every message box so far, in order.
    QStringList MessageTexts() const;

private:
    QString m_previousSettingsDir;
    TempDir m_settings, m_data;
    std::unique_ptr<ScriptedMessageUi> m_messages;
    std::unique_ptr<ProgramStart> m_program;
    std::list<ScriptedStation> m_stations;
    bool m_started = false;
};
