/*
 * Runs the data module against a real private Firebird server and checks how it picks a port,
 * opens the database, recovers from a lost connection and gives up with a message. The fixture
 * builds one template database for the suite, copies it into a fresh folder before each test and
 * points the module at that copy and at a block of free ports. Obstacles such as taken ports or a
 * broken file have to be in place first, because DataModuleCreate does the whole start in one
 * call. Afterwards the tests compare the module's state with the server process, the log and the
 * backups on disk.
 */
#include "data/DataMod.h"
#include "TestFirebird.h"
#include "common/CommonRoutines.h"
#include "common/SettingsStore.h"
#include "data/Backups.h"
#include "data/Statement.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <csignal>

namespace {
bool processAlive(qint64 pid)
{
    // Signal 0 delivers nothing and only asks whether the process exists. The guard matters
    // because kill() takes 0 and negative numbers as process groups. A child that has ended but
    // was not yet waited for still counts as alive, so a false result for our own server also
    // shows that it was reaped.
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0;
}

int startupLogLines(const QString& dataDir, const QString& place)
{
    // The result is -1 if the log cannot be opened, which keeps a missing log apart from a log
    // without such an entry (0).
    QFile f(dataDir + QStringLiteral("startup_prot.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The bars on both sides make the place match as a whole field, so a longer name that merely
    // contains it is not counted.
    return static_cast<int>(
        QString::fromUtf8(f.readAll()).count(QLatin1Char('|') + place + QLatin1Char('|')));
}
// A data module that has run its start, with the message boxes it showed.
struct Running {
    Running() { dm.DataModuleCreate(); }
    // Has to stay before dm: fields are constructed in order and destroyed in reverse, so boxes
    // are caught during the whole life of the module.
    ScriptedMessageUi ui;
    TDataMod dm;
};
} // namespace

class DataModule : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Outlives the local server below, which is why the finished database is copied in here.
        shared = std::make_unique<TempDir>();
        TestFirebird fb(QStringLiteral("NUVIK.FDB"));
        auto db = fb.connect();
        db->executeImmediate(QStringLiteral("create table CONF (DB_VERSION integer)"));
        // At the minimum version, so the update scripts of every connect find nothing to do.
        db->executeImmediate(QStringLiteral("insert into CONF (DB_VERSION) values (165)"));
        // The connection is closed and the server stopped before the copy, so the template is
        // taken from a file nobody is writing to.
        db.reset();
        fb.server().stop();
        ASSERT_TRUE(QFile::copy(fb.databasePath(), shared->file(QStringLiteral("template.fdb"))));
    }
    static void TearDownTestSuite() { shared.reset(); }

    void SetUp() override
    {
        // Each test gets its own data folder, so changed databases, logs and backups of one test
        // cannot reach the next.
        data = std::make_unique<TempDir>();
        dataDir = data->path() + QLatin1Char('/');
        ASSERT_TRUE(
            QFile::copy(shared->file(QStringLiteral("template.fdb")), dataDir + QStringLiteral("NUVIK.FDB")));
        // Four ports in a row, base to base + 3. The tests occupy some of them and predict from
        // base which one the module ends up with.
        base = TestFirebird::freePortBlock(4);
        // The instance folder lies in shared and is reused by the whole suite, while the data
        // folder changes per test.
        TestFirebird::PointDataModAt(dataDir, shared->file(QStringLiteral("instance")), base);
    }

    void TearDown() override { data.reset(); }

    // Listeners on 127.0.0.1 that make ports look taken.
    void take(std::vector<std::unique_ptr<QTcpServer>>& holders, int from, int to)
    {
        // Both ends are included: take(holders, base, base + 1) occupies two ports. They stay
        // taken until the caller's vector is destroyed.
        for (int p = from; p <= to; ++p) {
            holders.push_back(std::make_unique<QTcpServer>());
            // A failed ASSERT leaves only this helper; the calling test carries on with the
            // listeners made so far.
            ASSERT_TRUE(holders.back()->listen(QHostAddress::LocalHost, static_cast<quint16>(p))) << p;
        }
    }

    static inline std::unique_ptr<TempDir> shared;
    std::unique_ptr<TempDir> data;
    QString dataDir;
    int base = 0;
};

TEST_F(DataModule, TakenPortsAreSkippedAndTheConnectionOpens)
{
    std::vector<std::unique_ptr<QTcpServer>> holders;
    take(holders, base, base + 1);
    // base + 2 is also the last port of the range, which is used without a test of its own.
    SettingsStore::writeInt(QStringLiteral("Firebird"), QStringLiteral("LastPort"), base + 2);
    ScriptedMessageUi ui;
    TDataMod dm;
    int hookRuns = 0;
    // Both observers are attached before DataModuleCreate, because the connection is opened inside
    // that call and a later observer would miss it.
    dm.AfterConnect << [&] { ++hookRuns; };
    bool allowOpen = false;
    QObject::connect(&dm, &TDataMod::AllowOpenChanged, [&](bool v) { allowOpen = v; });
    dm.DataModuleCreate();
    EXPECT_FALSE(dm.StartFailure);
    EXPECT_TRUE(dm.DBErfolgreichGeoeffnet);
    // With base and base + 1 occupied, base + 2 is the first port left.
    EXPECT_EQ(dm.Port(), base + 2);
    EXPECT_EQ(dm.DatabaseName, dataDir + QStringLiteral("NUVIK.FDB"));
    // Equal process numbers prove that the connection reached the module's own child and not some
    // other server listening on that port.
    EXPECT_EQ(dm.FBConnection.serverPid(), dm.Server().pid());
    EXPECT_EQ(hookRuns, 1);
    EXPECT_TRUE(allowOpen);
    EXPECT_TRUE(ui.asked.isEmpty());
    // A successful connect also makes a backup, so the first one exists right after the start.
    EXPECT_TRUE(QFile::exists(dataDir + Backups::BackupName(1)));
}

TEST_F(DataModule, PortTakenBetweenTheTestAndTheServerStartIsGivenUpForTheNext)
{
    std::vector<std::unique_ptr<QTcpServer>> holders;
    ScriptedMessageUi ui;
    TDataMod dm;
    QList<int> tried;
    // Runs after the port was found free and before the server binds it. Taking the port here
    // produces the race on purpose, without depending on timing.
    dm.BeforeServerStart = [&](int port) {
        tried << port;
        // Only the first attempt is disturbed; otherwise each further port would be lost in the
        // same way.
        if (tried.size() == 1)
            take(holders, port, port);
    };
    dm.DataModuleCreate();
    EXPECT_FALSE(dm.StartFailure);
    // The first entry is the port that was lost, the second the one that worked: the module moves
    // on by one instead of trying base again.
    EXPECT_EQ(tried, (QList<int>{base, base + 1}));
    EXPECT_EQ(dm.Port(), base + 1);
    EXPECT_EQ(dm.FBConnection.serverPid(), dm.Server().pid());
    EXPECT_TRUE(ui.asked.isEmpty());
}

TEST_F(DataModule, DisconnectKeepsOrStopsTheServerAndNeverReconnects)
{
    Running r;
    ASSERT_FALSE(r.dm.StartFailure);
    TDataMod& dm = r.dm;
    const qint64 pid = dm.Server().pid();
    const int port = dm.Port();

    dm.DisConnecten(false);
    // Leaves time for a reconnect to show itself, should the intended close be mistaken for a lost
    // connection.
    WaitMs(50);
    EXPECT_FALSE(dm.FBConnection.isOpen());
    EXPECT_FALSE(dm.DBErfolgreichGeoeffnet);
    EXPECT_TRUE(processAlive(pid));

    ASSERT_TRUE(dm.Connecten()); // same server, same port
    EXPECT_EQ(dm.Port(), port);
    EXPECT_EQ(dm.Server().pid(), pid);
    // Connecting again on the running server counts as a new connect, so a second backup is there.
    EXPECT_TRUE(QFile::exists(dataDir + Backups::BackupName(2)));

    dm.DisConnecten(true);
    WaitMs(50);
    EXPECT_FALSE(dm.FBConnection.isOpen());
    // Here the argument true has ended the process as well, where false left it running above.
    EXPECT_FALSE(processAlive(pid));
    EXPECT_FALSE(dm.blFBServerStarted);
}

TEST_F(DataModule, KilledConnectionIsReconnectedOnTheSameServer)
{
    Running r;
    ASSERT_FALSE(r.dm.StartFailure);
    TDataMod& dm = r.dm;
    const qint64 pid = dm.Server().pid();
    const int port = dm.Port();

    {
        Connection admin;
        // A second attachment to the same server is needed, since the connection under test is the
        // one to be cut.
        admin.open(dm.ConnectionParams(TDataMod::LocalServer, port));
        // Deleting rows of this monitoring table makes Firebird end those attachments. The
        // condition spares the attachment that runs the statement.
        admin.executeImmediate(
            QStringLiteral("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> current_connection"));
    }
    Transaction tr(dm.FBConnection);
    Statement q(tr, QStringLiteral("select count(*) from CONF"));
    // The client learns of the cut only when it next talks to the server, so this failing
    // statement is what sets off the reconnect.
    EXPECT_THROW(q.execute(), FbError);
    // Waits at most 100 times 50 ms, five seconds, and stops as soon as the connection is back.
    for (int i = 0; i < 100 && !dm.FBConnection.isOpen(); ++i)
        WaitMs(50);
    ASSERT_TRUE(dm.FBConnection.isOpen());
    EXPECT_TRUE(dm.DBErfolgreichGeoeffnet);
    EXPECT_EQ(dm.Port(), port);
    EXPECT_EQ(dm.Server().pid(), pid);
    EXPECT_EQ(dm.FBConnection.serverPid(), pid);
    // The same statement object, prepared for use before the cut, has to work on the reopened
    // connection.
    q.execute();
    EXPECT_TRUE(q.next());
    // The reconnect made its own rotation step; the server held the file, so it went through it.
    EXPECT_TRUE(QFile::exists(dataDir + Backups::BackupName(2)));
    // The program's server opens no database but its own: another server reads the copy.
    TestFirebird other;
    Connection copy;
    ConnectParams p = other.params();
    p.database = dataDir + Backups::BackupName(1);
    // Opening the copy shows that the backup is a usable database and not just a file of the right
    // name.
    EXPECT_NO_THROW(copy.open(p));
    EXPECT_TRUE(r.ui.asked.isEmpty());
}

TEST_F(DataModule, FileThatIsNotADatabaseFailsWithLoggedTestsAndNoProcessLeft)
{
    QFile f(dataDir + QStringLiteral("NUVIK.FDB"));
    // Overwrites the good copy from SetUp. The file still exists under its name, so the start gets
    // past the search for it and fails on opening.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray(8192, 'x'));
    f.close();
    ScriptedMessageUi ui;
    TDataMod dm;
    dm.DataModuleCreate();
    EXPECT_TRUE(dm.StartFailure);
    ASSERT_EQ(ui.asked.size(), 1);
    EXPECT_TRUE(ui.asked.first().text.startsWith(
        QStringLiteral("Es konnte keine Verbindung zur Datenbank hergestellt werden.")));
    // Five connection tests are logged before the module gives up, and the list in memory holds
    // the same number. The user sees a single box for all of them.
    EXPECT_EQ(startupLogLines(dataDir, QStringLiteral("Verbindungstest")), 5);
    EXPECT_EQ(dm.slStartupProtokoll.size(), 5);
    EXPECT_FALSE(dm.Server().isRunning());
}

TEST_F(DataModule, FullyTakenPortRangeAndMissingServerGiveMessagesAndNoProcess)
{
    {
        std::vector<std::unique_ptr<QTcpServer>> holders;
        take(holders, base, base + 2);
        // Makes the occupied range complete: the last port allowed is also taken. The block around
        // this part frees the ports again before the next part.
        SettingsStore::writeInt(QStringLiteral("Firebird"), QStringLiteral("LastPort"), base + 2);
        ScriptedMessageUi ui;
        TDataMod dm;
        dm.DataModuleCreate();
        EXPECT_TRUE(dm.StartFailure);
        ASSERT_EQ(ui.asked.size(), 1);
        EXPECT_TRUE(ui.asked.first().text.startsWith(QStringLiteral("Es konnte keine Verbindung")));
        EXPECT_FALSE(dm.Server().isRunning());
        // One entry, against five for the broken file: without a port there is no server on which
        // a test could be repeated.
        EXPECT_EQ(startupLogLines(dataDir, QStringLiteral("Verbindungstest")), 1);
    }
    {
        // The ports are free again by now, so the missing program is the sole reason for this
        // failure.
        SettingsStore::writeString(QStringLiteral("Firebird"), QStringLiteral("ServerProgram"),
                                   data->file(QStringLiteral("kein-firebird")));
        ScriptedMessageUi ui;
        TDataMod dm;
        dm.DataModuleCreate();
        EXPECT_TRUE(dm.StartFailure);
        // The specific cause comes first, then the general message that the start failed.
        ASSERT_EQ(ui.asked.size(), 2);
        EXPECT_EQ(ui.asked[0].text, QStringLiteral("Firebird-Server konnte nicht gefunden werden."));
        EXPECT_TRUE(ui.asked[1].text.startsWith(QStringLiteral("Es konnte keine Verbindung")));
        EXPECT_FALSE(dm.Server().isRunning());
    }
}

TEST_F(DataModule, MissingDatabaseAsksForTheFolderAndStoresIt)
{
    TempDir empty;
    SettingsStore::writeString(QStringLiteral("Settings"), QStringLiteral("DataDirNeu"), empty.path());
    ScriptedMessageUi ui;
    TDataMod dm;
    // The first answer lies in a folder without a database and earns the warning. The second names
    // a file that does not exist either, but its folder holds NUVIK.FDB: what counts is the
    // folder, not the file picked.
    QStringList answers{empty.file(QStringLiteral("irgendwas.FDB")), dataDir + QStringLiteral("anderes.fdb")};
    dm.dlgDataDir = [&](const QString& filter) {
        EXPECT_EQ(filter, QStringLiteral("NUVIK-Datendatei (*.FDB)"));
        // An empty string stands for a cancelled dialog, which is the answer once the list is used
        // up.
        return answers.isEmpty() ? QString() : answers.takeFirst();
    };
    EXPECT_TRUE(dm.DatenbankDateiSuchen());
    ASSERT_EQ(ui.asked.size(), 1);
    EXPECT_EQ(ui.asked.first().caption, QStringLiteral("Warnung"));
    EXPECT_EQ(dm.DataDir, dataDir);
    EXPECT_EQ(SettingsStore::readString(QStringLiteral("Settings"), QStringLiteral("DataDirNeu")), dataDir);

    // Points back to the empty folder; with the folder just stored, the start would find the
    // database and never ask.
    SettingsStore::writeString(QStringLiteral("Settings"), QStringLiteral("DataDirNeu"), empty.path());
    dm.DataModuleCreate(); // the dialog is cancelled now
    EXPECT_TRUE(dm.StartFailure);
    EXPECT_FALSE(dm.Server().isRunning());
}

TEST_F(DataModule, ForcedShutdownIsLiftedByTheNextConnect)
{
    Running r;
    ASSERT_FALSE(r.dm.StartFailure);
    TDataMod& dm = r.dm;
    auto shutdownMode = [&] {
        // A connection of its own for each query, closed on return, so that it does not occupy the
        // one place left in single-user mode. The result -1 for no row matches neither expected
        // mode.
        Connection c;
        c.open(dm.ConnectionParams(TDataMod::LocalServer, dm.Port()));
        Transaction tr(c, TransactionParams::reader());
        Statement q(tr, QStringLiteral("select MON$SHUTDOWN_MODE from MON$DATABASE"));
        q.execute();
        return q.next() ? q.field(0).toInt() : -1;
    };
    // The module gives up its own connection first but keeps the server, which must still run to
    // be asked for the mode.
    dm.DisConnecten(false);
    dm.ExecuteGfixShut();
    EXPECT_EQ(shutdownMode(), 2); // single-user: the retry of the caller may have the file
    ASSERT_TRUE(dm.Connecten());
    EXPECT_EQ(shutdownMode(), 0); // online for everybody again
    EXPECT_TRUE(dm.DBErfolgreichGeoeffnet);
}

TEST_F(DataModule, BackupWhileAStationHoldsTheDatabaseIsAWholeDatabase)
{
    Running r;
    ASSERT_FALSE(r.dm.StartFailure);
    TDataMod& dm = r.dm;
    Connection station;
    station.open(dm.ConnectionParams(TDataMod::LocalServer, dm.Port()));
    station.executeImmediate(QStringLiteral("insert into CONF (DB_VERSION) values (171)"));
    Transaction busy(station);
    Statement write(busy, QStringLiteral("insert into CONF (DB_VERSION) values (:v)"));
    // Not committed until after the copy, so 999 must not appear in the backup, although the
    // server already has it.
    write.param("v") = 999;
    write.execute(); // uncommitted work of the station while the copy is taken

    dm.DisConnecten(false);
    // Makes sure of the case under test: the station keeps the file open in the server even though
    // the module has disconnected.
    ASSERT_TRUE(dm.Server().holdsFile(dm.DatabaseName));
    ASSERT_TRUE(dm.Connecten());
    write.param("v") = 1000;
    write.execute(); // the station goes on working after the copy
    busy.commit();

    // The program's server opens no database but its own: another server reads the copy.
    TestFirebird other;
    Connection copy;
    ConnectParams p = other.params();
    // The start made a backup before 171 was inserted. Finding 171 in number 1 therefore also
    // shows that the newest backup gets this number.
    p.database = dataDir + Backups::BackupName(1);
    copy.open(p);
    Transaction tr(copy, TransactionParams::reader());
    Statement q(tr, QStringLiteral("select list(DB_VERSION) from (select DB_VERSION from CONF order by 1)"));
    q.execute();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.field(0).toString(), QStringLiteral("165,171")); // the template's row and the committed one
    // Firebird collects changes in a delta file while the main file is locked for copying. None
    // left means that the database is whole in its main file again.
    EXPECT_FALSE(QFile::exists(dataDir + QStringLiteral("NUVIK.FDB.delta")));
}

// The calculations come from the program's wire(): a data module without them says so at once
// rather than calculating nothing.
TEST(DataMod, ACalculationWithoutTheWiredCalculationsFailsAtOnce)
{
    // DataModuleCreate is not called, so the exceptions come without any server or database in
    // play.
    TDataMod dm;
    EXPECT_THROW(dm.RangfolgeRechnen(1, true), std::logic_error);
    EXPECT_THROW(dm.RangfolgenRechnen({1, 2}, true), std::logic_error);
    EXPECT_THROW(dm.MeisterschaftRechnen(1, true), std::logic_error);
}
