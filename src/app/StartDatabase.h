#pragma once

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class DatabaseLogin;
class TDataMod;

// The program's data module as the start and the end use it: created and connected behind the
// splash, disconnected with its private server stopped at the end. The header names no data
// header, so the program start can also include the network server's.
class StartDatabase {
public:
    struct Callbacks {
        // The options' backup settings, or nothing while the options do not exist yet.
        std::function<std::optional<std::pair<bool, int>>()> backupOptions;
        // Runs after every connect (the first one included).
        std::function<void()> afterConnect;
        // The organiser and the event's date text after every connect; empty before a disconnect.
        std::function<void(const QString& veranstalter, const QString& datumText)> eventData;
        // Stations may be given the database.
        std::function<void(bool)> allowOpenChanged;
        // A missing database asks for its folder; without anyone at the screen the search is
        // cancelled instead.
        bool askFolder = true;
    };

    StartDatabase();
    ~StartDatabase();

    // Makes the data module, not yet connected, so the services can be joined to it first.
    TDataMod& make();
    // Finds the data folder and database, makes the backups, starts the private server,
    // connects. False on a start failure (the data module has shown its message).
    bool open(Callbacks callbacks);
    int DBVersion() const;
    QString DataDir() const;
    bool isOpen() const;
    // Disconnects and stops the private server, whether or not the connection is still open.
    void disconnect();
    // Frees the data module (after everything that works on its connection is gone).
    void destroy();
    DatabaseLogin* login() const { return m_login.get(); }
    TDataMod* dataModule() const { return m_dm.get(); }

    // The club and lunger names for auto-completion: clubs of the group and of the
    // individual/pairs base data (each once), lungers as first name and name. A database without
    // those tables gives empty lists.
    void VereineEinlesen(QStringList& Vereinsliste, QStringList& Longenliste);

private:
    std::unique_ptr<TDataMod> m_dm;
    std::unique_ptr<DatabaseLogin> m_login;
};
