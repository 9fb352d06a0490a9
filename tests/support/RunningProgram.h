#pragma once

// The real program inside the test's own process, for tests of what a user does with it:
// ProgramStart with its main window, data module and network server, on a private Firebird
// server with a copy of the base database, the network server on 127.0.0.1 with ports of its
// own, and scripted stations that sign on to it. It runs on the test program's own desktop (an
// X server with a window manager, TestDesktop.h), and the test uses it as a person does, with
// the functions of Desktop.h: keys to the focused widget, clicks where things are shown.
//
//     RunningProgram p;                       // settings, data folder, ports; not started yet
//     p.SetSetting("frmOptionen/...", ...);   // anything the start should read
//     ASSERT_TRUE(p.Start());                 // the start up to the shown main window
//     ScriptedStation& s = p.Station("Kasse");
//     p.Click("miPferde");                    // a click on the command's button in the ribbon
//     Desktop::Type(QStringLiteral("Müller"));
//     ...
//     // p's destructor ends the program as after its event loop and stops the servers.
//
// Message boxes are real boxes on the screen; each is answered by a click on its default
// button, or on the button that Answer chooses, and kept in Messages().asked. Two boxes open at
// once fail the test. Modal dialogs run their own event loop: drive them with WhenModal(...) or
// Desktop::WhenShown(...) before the command that shows them. Everything waits with WaitUntil
// (ScriptedStation.h), which keeps the event loop running.

#include "Desktop.h"
#include "MessageBoxes.h"
#include "ScriptedStation.h"
#include "TempDir.h"
#include "common/MessageUi.h"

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

    // A station on 127.0.0.1 that signed on with the program's version, received the database
    // (job 2) and took the nickname name; withDatabase: it reports the database open (job 4).
    // Owned by the fixture.
    ScriptedStation& Station(const QString& name, bool withDatabase = true);
    // Statements over a connection of their own, as a station writes (committed together), and
    // the first value of a query.
    void ExecSql(const QStringList& statements);
    QVariant Scalar(const QString& sql);

    // Clicks the command where the main window shows it: its button in the ribbon (the ribbon
    // tab first when another tab is in front, a collapsed group's menu when the group is
    // collapsed) or its entry in the application menu. Fails the test when the command is shown
    // nowhere or is disabled.
    bool Click(const QString& command);
    // Runs act on the next modal dialog (not a message box) once it is shown and has the focus
    // (call before what shows it).
    static void WhenModal(const std::function<void(QWidget*)>& act);

    MessageBoxes& Messages() { return *m_messages; }
    // Every printout the program rendered so far (print, preview, PDF), in order: its template
    // file and the HTML the template made of the window's data. Each was checked against that
    // data: a name the data lacks or a section opened by a text failed the test.
    struct Printout {
        QString templateFile;
        QString html;
    };
    const QList<Printout>& Printed() const { return m_printed; }
    std::function<ModalResult(const MessageRequest&)> Answer;
    // The texts of every message box so far, in order.
    QStringList MessageTexts() const;

private:
    QString m_previousSettingsDir;
    TempDir m_settings, m_data;
    std::unique_ptr<MessageBoxes> m_messages;
    QList<Printout> m_printed;
    std::unique_ptr<ProgramStart> m_program;
    std::list<ScriptedStation> m_stations;
    bool m_started = false;
    bool m_mainSettled = false;
};
