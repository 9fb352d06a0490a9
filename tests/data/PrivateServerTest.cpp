/*
 * Exercises the private Firebird server as a real process: preparing its folder, starting,
 * refusing and stopping. An instance is prepared before it is started, because the password and
 * the security database are made in that step. The tests then look from outside, at process
 * numbers, ports, file permissions and error codes, and do not rely on what the server object
 * reports alone. One test forks to see what becomes of a child when its program ends abruptly.
 */
#include "TestFirebird.h"
#include "common/CommonRoutines.h"
#include "data/FbError.h"
#include "data/Transaction.h"

#include <QFile>
#include <QFileInfo>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

namespace {
bool processAlive(qint64 pid)
{
    // An ended child stays visible to kill() until it is waited for, so false means ended and
    // reaped.
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0;
}
} // namespace

TEST(PrivateServer, InstanceIsMadeOnceWithAnOwnerOnlyPassword)
{
    TempDir dir;
    PrivateFirebirdServer server(TestFirebird::settingsFor(dir.file("inst")));
    // Has to come before password(), which is first set up here.
    server.prepareInstance();
    const QString password = server.password();
    EXPECT_GE(password.size(), 20);
    const QString pwFile = dir.file("inst/SYSDBA.password");
    // The mask keeps the read permissions of group and others; 0 means that neither is set.
    EXPECT_EQ(QFileInfo(pwFile).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    EXPECT_TRUE(QFileInfo::exists(dir.file("inst/security3.fdb")));
    EXPECT_TRUE(QFileInfo(dir.file("inst/intl/libfbintl.so")).isFile());
    // Needed beside the check above, since isFile() follows links: the library has to be a real
    // copy inside the instance.
    EXPECT_FALSE(QFileInfo(dir.file("inst/intl/libfbintl.so")).isSymLink());

    PrivateFirebirdServer again(TestFirebird::settingsFor(dir.file("inst")));
    again.prepareInstance();
    // A second object on the same folder takes over the stored password. A new one would no longer
    // fit the security database made with the first.
    EXPECT_EQ(again.password(), password);
}

TEST(PrivateServer, StartsListensAnswersAndStops)
{
    TestFirebird fb;
    const qint64 pid = fb.server().pid();
    ASSERT_TRUE(processAlive(pid));
    EXPECT_TRUE(PortInUse(static_cast<quint16>(fb.port())));
    auto db = fb.connect();
    EXPECT_EQ(db->serverPid(), pid);

    // The password is nowhere in the server's command line or its log.
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    // Linux shows the arguments of a running process here, which is why a password must not be
    // passed that way.
    ASSERT_TRUE(cmdline.open(QIODevice::ReadOnly));
    EXPECT_FALSE(cmdline.readAll().contains(fb.server().password().toLatin1()));
    QFile log(fb.instanceDir() + QStringLiteral("/server.log"));
    // A server that wrote no log leaves nothing to check, so a missing file is no failure.
    if (log.open(QIODevice::ReadOnly)) {
        EXPECT_FALSE(log.readAll().contains(fb.server().password().toLatin1()));
    }

    db.reset();
    fb.server().stop();
    EXPECT_FALSE(processAlive(pid));
    EXPECT_FALSE(fb.server().isRunning());
}

TEST(PrivateServer, WrongPasswordIsRefused)
{
    TestFirebird fb;
    ConnectParams p = fb.params();
    p.password = QStringLiteral("falsch");
    Connection db;
    try {
        db.open(p);
        FAIL() << "wrong password accepted";
    }
    catch (const FbError& e) {
        // Asks for the login code in particular, as any other connection failure would raise an
        // FbError too.
        EXPECT_TRUE(e.hasCode(FbError::Login)) << e.message().toStdString();
    }
}

TEST(PrivateServer, PortTakenBeforeTheBindIsDetectedAndNoProcessStays)
{
    TempDir dir;
    PrivateFirebirdServer server(TestFirebird::settingsFor(dir.file("inst")));
    server.prepareInstance();
    // Another program holds the port as the server tries to bind it (the race after a free-port test).
    QTcpServer other;
    int port = TestFirebird::portBase() + 100;
    // Climbs from a port above the base until one can be held, so a port in use elsewhere does not
    // upset the test.
    while (!other.listen(QHostAddress::LocalHost, static_cast<quint16>(port)))
        ++port;
    // This result differs from other failures so that the caller can go on to the next port.
    EXPECT_EQ(server.start(port), PrivateFirebirdServer::PortTaken);
    EXPECT_FALSE(server.isRunning());
    EXPECT_EQ(server.pid(), 0);
}

TEST(PrivateServer, MissingProgramIsReported)
{
    TempDir dir;
    ServerSettings s = TestFirebird::settingsFor(dir.file("inst"));
    s.serverProgram = dir.file("kein-firebird");
    PrivateFirebirdServer server(s);
    server.prepareInstance();
    EXPECT_EQ(server.start(TestFirebird::portBase()), PrivateFirebirdServer::ProgramMissing);
    EXPECT_FALSE(server.isRunning());
}

TEST(PrivateServer, ChildDiesWithTheProgramEvenWhenItCrashes)
{
    // After the fork the two processes share no memory, so the number of the grandchild has to
    // travel through a pipe.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t program = ::fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        // The "program": starts a child and ends without any clean-up, as a crash would.
        ChildProcess child;
        child.start(QStringLiteral("/bin/sleep"), {QStringLiteral("1000")}, {}, QStringLiteral("/"),
                    QStringLiteral("/dev/null"));
        // Sent before _exit, which skips destructors: nothing in this process gets the chance to
        // stop the child.
        const pid_t pid = child.pid();
        (void)!::write(fds[1], &pid, sizeof pid);
        ::_exit(0);
    }
    ::close(fds[1]);
    pid_t child = 0;
    // Blocks until the number arrives. Because the write end was closed on this side, a program
    // that dies early gives a short read and a failed test instead of an endless wait.
    ASSERT_EQ(::read(fds[0], &child, sizeof child), static_cast<ssize_t>(sizeof child));
    ::close(fds[0]);
    ::waitpid(program, nullptr, 0);
    ASSERT_GT(child, 0);
    bool gone = false;
    // Up to 150 times 20 ms, three seconds, since the child ends and is reaped a little after its
    // program.
    for (int i = 0; i < 150 && !gone; ++i) {
        gone = !processAlive(child);
        if (!gone)
            WaitMs(20);
    }
    EXPECT_TRUE(gone);
}

TEST(PrivateServer, RefusesCodeAndFilesOutsideTheDatabase)
{
    // A tournament file from elsewhere carries its own schema: nothing in it may reach the
    // server's files or load a library into the server.
    TestFirebird fb;
    auto db = fb.connect();
    const QString outside = fb.folder() + QStringLiteral("/outside.txt");
    // Each case declares something that reaches outside the database and then uses it. The names
    // differ, so a declaration that was accepted does not get in the way of the next case.
    const struct {
        const char* what;
        QString setup;
        QString use;
        QString refusal; // how the server says no (an engine that loads and fails is not enough)
    } cases[] = {
        {"external file", QStringLiteral("create table EXT_T external file '%1' (C char(10))").arg(outside),
         QStringLiteral("insert into EXT_T (C) values ('x')"), QStringLiteral("not allowed")},
        {"UDF library",
         QStringLiteral("declare external function EXT_RTRIM cstring(255) returns cstring(255) free_it "
                        "entry_point 'IB_UDF_rtrim' module_name 'ib_udf'"),
         QStringLiteral("select EXT_RTRIM('a ') from rdb$database"), QStringLiteral("EXT_RTRIM")},
        {"UDR plugin",
         QStringLiteral("create function EXT_SUM (a integer, b integer) returns integer "
                        "external name 'udrcpp_example!sum_args' engine udr"),
         QStringLiteral("select EXT_SUM(1, 2) from rdb$database"), QStringLiteral("engine UDR not found")},
    };
    for (const auto& c : cases) {
        QString refused;
        try {
            // Declaration and use sit in separate transactions because the new object can be used
            // only after its commit. Either step may be the one refused.
            Transaction t(*db);
            t.executeImmediate(c.setup);
            t.commit();
            Transaction u(*db);
            u.executeImmediate(c.use);
            u.commit();
        }
        catch (const FbError& e) {
            refused = e.message();
        }
        // If nothing was refused, the text is empty and the comparison fails.
        EXPECT_TRUE(refused.contains(c.refusal)) << c.what << ": " << refused.toStdString();
    }
    // The refusal has to come before the server creates the file, not after.
    EXPECT_FALSE(QFileInfo::exists(outside));
}
