#pragma once

#include "data/ChildProcess.h"
#include "data/Connection.h"

#include <QString>
#include <QStringList>

#include <stdexcept>

// Where the private server's pieces are. Defaults fit Debian's Firebird 3 packages.
struct ServerSettings {
    QString serverProgram = QStringLiteral("/usr/sbin/firebird");
    QString isqlProgram = QStringLiteral("/usr/bin/isql-fb");
    // Debian's Firebird folder: plugins.conf and intl/ are copied from here into the instance.
    QString firebirdHome = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0");
    // The instance folder: configuration, security database, password file, lock files, log.
    QString instanceDir;
    // The one address the server listens on; empty: every interface.
    QString bindAddress;
    // The database files the server may open; empty: any file. Code inside a database (a statement
    // to another database) is held to the same list.
    QStringList databases;
};

// The instance could not be set up (folder not writable, tool missing, security database failed).
class ServerSetupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The program's own Firebird server: one child process with an instance folder of its own. The
// folder holds a private firebird.conf (port, bind address, its own security3.fdb, Srp, encrypted
// wire only, no network and no database files beyond the configured ones for code inside a
// database), an empty databases.conf, an empty plugin list and a copy of intl/. On first use the security
// database is made in embedded mode with a SYSDBA whose password is generated at random and kept in
// "SYSDBA.password" (owner-only); the password never appears in a log or on a command line.
//
//     PrivateFirebirdServer server(settings);
//     server.prepareInstance();                       // throws ServerSetupError
//     if (server.start(3023) == PrivateFirebirdServer::Started) {
//         Connection db; db.open(server.connectParams(dbPath));
//     }
//     server.stop();                                  // also done by the destructor
class PrivateFirebirdServer {
public:
    enum StartResult { Started, ProgramMissing, PortTaken, Failed };

    explicit PrivateFirebirdServer(ServerSettings settings);
    ~PrivateFirebirdServer();
    PrivateFirebirdServer(const PrivateFirebirdServer&) = delete;
    PrivateFirebirdServer& operator=(const PrivateFirebirdServer&) = delete;

    const ServerSettings& settings() const { return m_settings; }
    // Take effect at the next start.
    void setBindAddress(const QString& address) { m_settings.bindAddress = address; }
    void setDatabases(const QStringList& files) { m_settings.databases = files; }
    // Where a client of this machine reaches the server: the bind address, else 127.0.0.1.
    QString host() const;
    // Makes what is missing of the instance folder. Throws ServerSetupError.
    void prepareInstance();
    // The administrator password (prepareInstance() first).
    QString password() const;

    // Starts the server on port and waits (at most waitMs, processing events) until it listens
    // there. PortTaken: another process got the port first (our process is stopped again);
    // Failed: the process ended or never listened. Stops a server this object already runs.
    StartResult start(int port, int waitMs = 3000);
    bool isRunning();
    // SIGTERM, then SIGKILL after 10 s.
    void stop();
    int port() const { return m_port; }
    qint64 pid() const { return m_process.pid(); }
    QString lastError() const { return m_error; }

    // True when the server process has the file open (a database it serves).
    bool holdsFile(const QString& path);
    // Parameters for a connection to database through this server as SYSDBA.
    ConnectParams connectParams(const QString& database) const;

    // Who listens on a TCP port (IPv4 or IPv6): process pid, and anybody else.
    struct Listeners {
        bool ours = false;
        bool foreign = false;
    };
    static Listeners listeners(qint64 pid, int port);

private:
    QString instanceFile(const QString& name) const;
    void writeConfig(int port);
    // The DatabaseAccess value for the configured databases; empty when any file may be opened.
    QString databaseAccess() const;
    void createSecurityDatabase(const QString& password);
    void abandon();
    bool isServerImage(qint64 pid) const;

    ServerSettings m_settings;
    ChildProcess m_process;
    int m_port = 0;
    QString m_error;
};
