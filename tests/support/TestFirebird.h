#pragma once

// A private Firebird server for tests, in a temporary folder, on a port of its own.
//
// Use it for every test that needs a real database:
//
//     class MyTest : public ::testing::Test {
//     protected:
//         static void SetUpTestSuite() { fb = std::make_unique<TestFirebird>(); }
//         static void TearDownTestSuite() { fb.reset(); }
//         static inline std::unique_ptr<TestFirebird> fb;
//     };
//     TEST_F(MyTest, x) { Connection db; db.open(fb->params()); ... }
//
// The constructor prepares an instance folder, starts the server (moving on to the next port when
// one is taken, also when another program takes it between the check and the bind) and creates
// an empty UTF8 database "test.fdb"; the destructor stops the server. A suite that shares one
// server should be registered with nuvik_add_test(... SINGLE) so the server starts once.
//
// Ports: tests start at TestFirebird::portBase(), which is spread by process id over 21000..31999, below the
// ephemeral ports (or the environment variable NUVIK_TEST_PORT_BASE), far from the 3023..3050 of real
// programs, so test programs of different developers on one machine rarely meet.
//
// Tests of code that runs on the data module (TDataMod) copy a prepared NUVIK.FDB into a temporary
// data folder, call TestFirebird::PointDataModAt(...) and then TDataMod::DataModuleCreate(); see
// tests/data/DataModTest.cpp.

#include "TempDir.h"
#include "data/Connection.h"
#include "data/PrivateFirebirdServer.h"

#include <memory>

class TestFirebird {
public:
    // Starts a server and creates test.fdb; throws std::runtime_error when no server could start.
    explicit TestFirebird(const QString& databaseName = QStringLiteral("test.fdb"));
    ~TestFirebird();

    PrivateFirebirdServer& server() { return *m_server; }
    int port() const { return m_server->port(); }
    // The temporary folder (instance folder "fbinstance" and the databases live in it).
    QString folder() const { return m_dir.path(); }
    QString instanceDir() const;
    QString databasePath() const { return m_database; }
    ConnectParams params() const { return m_server->connectParams(m_database); }
    // Creates another empty database in the folder and returns its path.
    QString createDatabase(const QString& name);
    // A new open connection to the test database.
    std::unique_ptr<Connection> connect() const;
    // Copies a database file (e.g. the base database the build made) into the folder as name,
    // readable by its owner only, and returns its path; throws when the copy fails.
    QString copyDatabase(const QString& source, const QString& name);
    // A new open connection to a database in the folder.
    std::unique_ptr<Connection> connect(const QString& path) const;

    // The first port tests try (see the header comment).
    static int portBase();
    // The first of count consecutive ports that are free right now, searched from portBase().
    static int freePortBlock(int count);
    // Settings for a server instance in folder.
    static ServerSettings settingsFor(const QString& instanceDir);
    // Points a TDataMod made from now on at dataDir (which holds NUVIK.FDB), a server instance in
    // instanceDir (reuse one across tests: its security database takes a moment to make) and
    // the ports from firstPort on.
    static void PointDataModAt(const QString& dataDir, const QString& instanceDir, int firstPort);

private:
    TempDir m_dir;
    std::unique_ptr<PrivateFirebirdServer> m_server;
    QString m_database;
};
