#pragma once

#include "update/UpdateFlags.h"
#include "update/UpdateList.h"

#include <QString>

#include <functional>

class EchoProbe;

// The main program's update check: asks the update server for its list, records what is newer
// as update flags and offers the hand-over to the update program.
class AutoUpdate {
public:
    static const QString KeineVerbindung;
    static const QString KeinUpdate;
    static const QString ListeNichtGeladen;
    static const QString FrageUpdateStarten;
    static const QString FrageSchliessen;

    struct Versions {
        QString Version; // "v" + the four parts of the program's file version
        int DBVersion = 0;
        int TemplateVersion = 0;
    };

    // What the check needs of the main program.
    struct Host {
        std::function<Versions()> versions;
        std::function<void(bool)> setCommandEnabled; // "Automatisches Update starten"
        std::function<void()> startHandOver;         // runs that command
    };

    AutoUpdate(Host host, const EchoProbe& probe);

    // The check; with messages when the user asked for it. An error of the HTTP request itself is
    // raised as TransferError for the program's general error display; no flag is written then.
    void run(bool withMessages);

    // What a list means against the running versions, starting from the flags as they are (a
    // program version that is not newer leaves "Programm" unchanged). Raises UpdateListError.
    static UpdateFlags evaluate(const UpdateList& list, const Versions& running, UpdateFlags current);
    static bool anythingNewer(const UpdateFlags& flags);
    // The list's program version is a newer one than the running program's ("v" and the four
    // numbers of the file version, compared number by number).
    static bool isNewerProgram(const QString& offered, const QString& running);

private:
    Host m_host;
    const EchoProbe& m_probe;
};

// "Automatisches Update starten": asks whether NUVIK may close; then closeQuestions (save the
// tournament, stations connected) may still stop it; then end is asked to end the program and
// start the update program once the program has cleaned up. False when the program keeps running.
struct UpdateHandOver {
    std::function<bool()> closeQuestions;
    std::function<void()> end;

    bool run() const;

    // Starts the update program of the program folder with the installation kind, without
    // waiting. A new update program that an earlier update left as "_zapfel" takes over first,
    // when it can start.
    static bool startUpdateProgram(const QString& appPath, const QString& kind = QStringLiteral("2"));
    // A script, or an executable of the system the running program runs on.
    static bool canStart(const QString& file);
};
