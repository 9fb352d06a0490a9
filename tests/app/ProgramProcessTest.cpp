// The real program as a process with its private database server: one instance, the running mark
// and the restore question after an unclean end, a clean end on a signal (also the one the update
// program asks for while stations are signed on), no server left behind.
#include "HostileFiles.h"
#include "ScriptedStation.h"
#include "TempDir.h"
#include "TestFirebird.h"
#include "data/Connection.h"
#include "data/Statement.h"
#include "data/Transaction.h"
#include "net/NetProtocol.h"
#include "update/RunningMainProgram.h"

#include <QDir>
#include <QDirIterator>
#include <QSet>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <thread>

namespace {
// Firebird servers whose instance folder lies under folder (their environment names it).
QList<qint64> serversUnder(const QString& folder)
{
    QList<qint64> pids;
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        bool isPid = false;
        const qint64 pid = it.next().section(QLatin1Char('/'), -1).toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile env(it.filePath() + QStringLiteral("/environ"));
        if (!env.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& var : env.readAll().split('\0'))
            if (var.startsWith("FIREBIRD=") && QString::fromLocal8Bit(var.mid(9)).startsWith(folder))
                pids << pid;
    }
    return pids;
}

// The local addresses a process listens on over TCP, as the kernel's tables give them
// ("127.0.0.1:3023", "0.0.0.0:3023", "[::]:3023").
QStringList listeningAddresses(qint64 pid)
{
    QSet<QString> inodes;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QString link = fd.symLinkTarget().section(QLatin1Char('/'), -1);
        if (link.startsWith(QLatin1String("socket:[")))
            inodes.insert(link.mid(8).chopped(1));
    }
    QStringList found;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile f(QString::fromLatin1(table));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        f.readLine();
        while (!f.atEnd()) {
            const QList<QByteArray> cols = f.readLine().simplified().split(' ');
            if (cols.size() < 10 || cols[3] != "0A" || !inodes.contains(QString::fromLatin1(cols[9])))
                continue;
            const QByteArray hex = cols[1].left(cols[1].indexOf(':'));
            const int port = cols[1].mid(cols[1].indexOf(':') + 1).toInt(nullptr, 16);
            QString address;
            if (hex.size() == 8) {
                const quint32 a = hex.toUInt(nullptr, 16); // in the kernel's (little-endian) order
                address = QStringLiteral("%1.%2.%3.%4")
                              .arg(a & 0xff)
                              .arg((a >> 8) & 0xff)
                              .arg((a >> 16) & 0xff)
                              .arg(a >> 24);
            }
            else {
                address =
                    hex == QByteArray(32, '0') ? QStringLiteral("[::]") : QStringLiteral("[") + hex + "]";
            }
            found << address + QLatin1Char(':') + QString::number(port);
        }
    }
    return found;
}

class NuvikProcess : public ::testing::Test {
protected:
    // Runs f on a database file through a private server of its own, which is stopped afterwards
    // (the program's server must find the file free).
    static void withDatabase(const QString& file, const std::function<void(Connection&)>& f)
    {
        TestFirebird fb;
        ConnectParams p = fb.params();
        p.database = file;
        Connection db;
        db.open(p);
        f(db);
        db.close();
        fb.server().stop();
    }

    static QString veranstalter(const QString& file)
    {
        QString v;
        withDatabase(file, [&](Connection& db) {
            Transaction tr(db);
            tr.start();
            Statement q(tr, QStringLiteral("select VERANSTALTER from CONF"));
            q.execute();
            if (q.next())
                v = q.field(0).toString();
            tr.commit();
        });
        return v;
    }

    void TearDown() override
    {
        EXPECT_TRUE(serversUnder(settings.path()).isEmpty()) << "a database server was left running";
    }

    void SetUp() override
    {
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NUVIK_SETTINGS_DIR"), settings.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("NUVIK_MESSAGES"), QStringLiteral("stderr"));
        env.insert(QStringLiteral("NUVIK_NET_ADDRESS"), QStringLiteral("127.0.0.1"));
        // The program's network server on loopback only, on ports free a moment ago (a port
        // taken meanwhile only keeps that server from starting).
        QTcpServer tcp;
        QUdpSocket udp;
        ASSERT_TRUE(tcp.listen(QHostAddress::LocalHost, 0));
        ASSERT_TRUE(udp.bind(QHostAddress::LocalHost, 0));
        QSettings s(settings.path() + QStringLiteral("/NUVIK 9.x.ini"), QSettings::IniFormat);
        s.setValue(QStringLiteral("Netzwerk/Adresse"), QStringLiteral("127.0.0.1"));
        s.setValue(QStringLiteral("Netzwerk/TCPPort"), tcp.serverPort());
        s.setValue(QStringLiteral("Netzwerk/UDPPort"), udp.localPort());
        // The working database and the private server's instance, on ports of the test range.
        // The working database: the base database of the staged program folder.
        ASSERT_TRUE(QFile::copy(QStringLiteral(NUVIK_BASE_DATABASE), data.file(QStringLiteral("NUVIK.FDB"))));
        QFile::setPermissions(data.file(QStringLiteral("NUVIK.FDB")), QFile::ReadOwner | QFile::WriteOwner);
        s.setValue(QStringLiteral("Settings/DataDirNeu"), data.path() + QLatin1Char('/'));
        s.setValue(QStringLiteral("Firebird/InstanceDir"), settings.file(QStringLiteral("firebird")));
        const int base = TestFirebird::freePortBlock(28);
        s.setValue(QStringLiteral("Firebird/FirstPort"), base);
        s.setValue(QStringLiteral("Firebird/LastPort"), base + 27);
    }

    // withLimits runs in the started process before the program: the limits a shell gave it.
    std::unique_ptr<QProcess> start(const QStringList& args = {}, std::function<void()> withLimits = {},
                                    const QString& folder = {})
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        if (withLimits)
            p->setChildProcessModifier(withLimits);
        if (!folder.isEmpty())
            p->setWorkingDirectory(folder);
        p->start(QStringLiteral(NUVIK_BINARY), args);
        EXPECT_TRUE(p->waitForStarted(10000));
        return p;
    }

    QString setting(const QString& key)
    {
        QSettings s(settings.path() + QStringLiteral("/NUVIK 9.x.ini"), QSettings::IniFormat);
        return s.value(key).toString();
    }

    // Running: the options have set the running mark (the program then shows its window).
    bool waitUntilRunning(QProcess& p)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30000 && p.state() == QProcess::Running) {
            if (setting(QStringLiteral("Start/Aktiv")) == QLatin1String("1"))
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    // The private server of the program's run: the one whose instance lies in the settings
    // folder, once it is there.
    qint64 waitForServer()
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30000) {
            const QList<qint64> pids = serversUnder(settings.path());
            if (pids.size() == 1 && !listeningAddresses(pids[0]).isEmpty())
                return pids[0];
            QThread::msleep(50);
        }
        return 0;
    }

    // Waits until the program's standard error holds text (message boxes go there).
    static QString waitForMessage(QProcess& p, const QString& text, int ms)
    {
        QString err;
        QElapsedTimer t;
        t.start();
        while (!err.contains(text) && t.elapsed() < ms && p.state() == QProcess::Running) {
            p.waitForReadyRead(200);
            err += QString::fromUtf8(p.readAllStandardError());
        }
        return err;
    }

    static void stop(QProcess& p, int sig)
    {
        ::kill(static_cast<pid_t>(p.processId()), sig);
        EXPECT_TRUE(p.waitForFinished(30000));
    }

    TempDir settings, runtime, home, data;
    QProcessEnvironment env;
};
} // namespace

TEST_F(NuvikProcess, ASecondStartEndsAtOnceWhileTheFirstRuns)
{
    auto first = start();
    ASSERT_TRUE(waitUntilRunning(*first));
    // Under load the first one's server may still be on its way.
    ASSERT_TRUE(WaitUntil([&] { return serversUnder(settings.path()).size() == 1; }, 10000))
        << "the first instance runs its private server";
    auto second = start();
    ASSERT_TRUE(second->waitForFinished(10000)) << "the second instance must end by itself";
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(second->readAllStandardError().isEmpty()) << "no message from the second instance";
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_NE(waitForServer(), 0) << "the first instance runs its private server";
    EXPECT_EQ(serversUnder(settings.path()).size(), 1) << "the second instance started no server";

    stop(*first, SIGTERM);
    EXPECT_TRUE(serversUnder(settings.path()).isEmpty());
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit)
        << "a signal ends the program through its own end; code " << first->exitCode()
        << " stderr: " << first->readAllStandardError().toStdString();
    // After the first has ended, a new start runs again.
    auto third = start();
    EXPECT_TRUE(waitUntilRunning(*third));
    stop(*third, SIGTERM);
}

TEST_F(NuvikProcess, TheEndTheUpdateProgramAsksForTellsTheStationsAndShowsNoBox)
{
    // On the desktop, with every message box a real one that waits for a click.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("NUVIK_MESSAGES"));
    ASSERT_FALSE(env.value(QStringLiteral("DISPLAY")).isEmpty()) << "the test program runs on a desktop";
    auto p = start();
    ASSERT_TRUE(waitUntilRunning(*p));
    // A station signs on, receives the database and goes when it is told to, as a real one does.
    const auto port = static_cast<quint16>(setting(QStringLiteral("Netzwerk/TCPPort")).toInt());
    ScriptedStation station;
    ASSERT_TRUE(WaitUntil([&] { return station.Connect(port, 1000); }, 30000));
    ASSERT_TRUE(station.SignOn(port, QStringLiteral("{station-Kasse}"), QStringLiteral(NUVIK_FILE_VERSION)));
    ASSERT_TRUE(station.WaitForJob(NetJob::LoginData));
    QObject::connect(&station, &ScriptedStation::JobReceived, &station,
                     [&station](const NetProtocol::JobLine& line) {
                         if (line.job == NetJob::GoodBye)
                             station.Close();
                     });

    // The update program ends the running main program as it does before it installs.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    std::atomic<bool> done{false};
    bool ended = false;
    QElapsedTimer took;
    took.start();
    std::thread zapfel([&] {
        ended = RunningMainProgram::end();
        done = true;
    });
    WaitUntil([&] { return done.load(); }, 60000);
    zapfel.join();
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_TRUE(ended);
    EXPECT_TRUE(p->state() == QProcess::NotRunning || p->waitForFinished(5000));
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit) << "ended on its own, not killed";
    EXPECT_EQ(p->exitCode(), 0);
    EXPECT_LT(took.elapsed(), 20000);
    EXPECT_TRUE(station.TakeJob(NetJob::GoodBye).has_value()) << "the station was told to go";
    EXPECT_TRUE(serversUnder(settings.path()).isEmpty());
}

TEST_F(NuvikProcess, TheNetworkAddressSettingIsResolvedAndAnotherComputersAddressListensNowhere)
{
    const quint16 port = static_cast<quint16>(setting(QStringLiteral("Netzwerk/TCPPort")).toInt());
    auto connects = [port] {
        QTcpSocket station;
        station.connectToHost(QHostAddress::LocalHost, port);
        return station.waitForConnected(1000);
    };
    {
        QSettings s(settings.path() + QStringLiteral("/NUVIK 9.x.ini"), QSettings::IniFormat);
        s.setValue(QStringLiteral("Netzwerk/Adresse"), QStringLiteral("localhost"));
    }
    // Started with a low soft limit of open files, as a desktop session often gives.
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    rlimit low = limit;
    low.rlim_cur = std::min<rlim_t>(limit.rlim_max, 512);
    ::setrlimit(RLIMIT_NOFILE, &low);
    auto p = start();
    ::setrlimit(RLIMIT_NOFILE, &limit);
    ASSERT_TRUE(waitUntilRunning(*p));
    QElapsedTimer t;
    t.start();
    bool listening = false;
    while (!listening && t.elapsed() < 30000)
        listening = connects();
    EXPECT_TRUE(listening) << "a host name of this computer is resolved";
    // The soft open-files limit was raised to the hard one.
    QFile limits(QStringLiteral("/proc/%1/limits").arg(p->processId()));
    ASSERT_TRUE(limits.open(QIODevice::ReadOnly));
    const QStringList openFiles = QString::fromLatin1(limits.readAll())
                                      .section(QStringLiteral("Max open files"), 1, 1)
                                      .section(u'\n', 0, 0)
                                      .split(u' ', Qt::SkipEmptyParts);
    ASSERT_GE(openFiles.size(), 2);
    EXPECT_EQ(openFiles[0], openFiles[1]);
    stop(*p, SIGTERM);

    // An address of another computer: the message, and no server anywhere.
    {
        QSettings s(settings.path() + QStringLiteral("/NUVIK 9.x.ini"), QSettings::IniFormat);
        s.setValue(QStringLiteral("Netzwerk/Adresse"), QStringLiteral("192.0.2.1"));
        s.setValue(QStringLiteral("Start/Aktiv"), QStringLiteral("0"));
    }
    p = start();
    QString err;
    t.restart();
    while (!err.contains(QStringLiteral("192.0.2.1")) && t.elapsed() < 30000 &&
           p->state() == QProcess::Running) {
        p->waitForReadyRead(200);
        err += QString::fromUtf8(p->readAllStandardError());
    }
    EXPECT_TRUE(
        err.contains(QStringLiteral("Die Netzwerk-Adresse \"192.0.2.1\" ist keine Adresse dieses Rechners.")))
        << qPrintable(err);
    ASSERT_TRUE(waitUntilRunning(*p));
    EXPECT_FALSE(connects());
    stop(*p, SIGTERM);
}

TEST_F(NuvikProcess, AnUncleanEndIsNoticedAndTheRestoreQuestionAsked)
{
    auto first = start();
    ASSERT_TRUE(waitUntilRunning(*first));
    EXPECT_TRUE(first->readAllStandardError().isEmpty()) << "a fresh start asks nothing";
    stop(*first, SIGKILL);
    EXPECT_EQ(setting(QStringLiteral("Start/Aktiv")), QStringLiteral("1"));

    // The mark is still set from the killed run; the question shows the new run got that far.
    auto second = start();
    const QString question =
        QStringLiteral("Das Programm wurde beim letzten Mal nicht\r\nordnungsgemäß beendet");
    QString err;
    QElapsedTimer t;
    t.start();
    while (!err.contains(question) && t.elapsed() < 30000 && second->state() == QProcess::Running) {
        second->waitForReadyRead(200);
        err += QString::fromUtf8(second->readAllStandardError());
    }
    EXPECT_TRUE(err.contains(question)) << qPrintable(err);
    stop(*second, SIGTERM);
    EXPECT_EQ(setting(QStringLiteral("Start/Aktiv")), QStringLiteral("1"))
        << "ended by a signal: the next start still offers the kept data";
}

TEST_F(NuvikProcess, ANormalEndClearsTheRunningMarkStoresTheWindowAndStopsTheServer)
{
    env.insert(QStringLiteral("NUVIK_SCREENSHOT"), home.file(QStringLiteral("main.png")));
    auto p = start();
    ASSERT_TRUE(p->waitForFinished(30000));
    EXPECT_EQ(p->exitCode(), 0);
    EXPECT_TRUE(QFile::exists(home.file(QStringLiteral("main.png"))));
    EXPECT_EQ(setting(QStringLiteral("Start/Aktiv")), QStringLiteral("0"));
    EXPECT_EQ(setting(QStringLiteral("frmMain/miNormal/Down")), QStringLiteral("1"));
    EXPECT_FALSE(setting(QStringLiteral("Settings/Version")).isEmpty());
}

TEST_F(NuvikProcess, ADamagedSettingsFileOrAMissingDatabaseEndInADefinedState)
{
    // A damaged settings file is put aside with everything in it, the data folder too: the
    // program then works in the default one (an empty home here), where it makes the working
    // database from the base database of its program folder, as on a first start (the README's
    // scripted run starts it so). The network keeps to loopback through the environment.
    {
        QFile f(settings.file(QStringLiteral("NUVIK 9.x.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("\xff\xfe[Start\x00\x01Aktiv=\xc3(\n\n[[[\x7f", 24));
    }
    env.insert(QStringLiteral("NUVIK_EXIT_WHEN_SHOWN"), QStringLiteral("1"));
    auto p = start();
    ASSERT_TRUE(p->waitForFinished(60000));
    EXPECT_EQ(p->exitCode(), 0);
    EXPECT_TRUE(p->readAllStandardOutput().contains("shown")) << p->readAllStandardError().toStdString();
    EXPECT_TRUE(QFile::exists(settings.file(QStringLiteral("NUVIK 9.x.ini.damaged"))));
    const QFileInfo made(home.file(QStringLiteral("NUVIK_Data/NUVIK.FDB")));
    EXPECT_TRUE(made.exists());
    EXPECT_EQ(made.permissions() &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
}

TEST_F(NuvikProcess, AFreshStartBeginsANewTournamentAndARestoredStartKeepsTheData)
{
    const QString db = data.file(QStringLiteral("NUVIK.FDB"));
    withDatabase(db, [](Connection& c) {
        c.executeImmediate(QStringLiteral("update CONF set VERANSTALTER = 'RV Sonnenhof'"));
    });
    // The program was killed while it ran: the mark is set, the question is answered Yes.
    {
        QSettings s(settings.path() + QStringLiteral("/NUVIK 9.x.ini"), QSettings::IniFormat);
        s.setValue(QStringLiteral("Start/Aktiv"), QStringLiteral("1"));
    }
    auto restored = start();
    QString err;
    for (int i = 0; i < 300 && !err.contains(QStringLiteral("wiederherstellen?")); ++i) {
        restored->waitForReadyRead(200);
        err += QString::fromUtf8(restored->readAllStandardError());
    }
    ASSERT_TRUE(err.contains(QStringLiteral("wiederherstellen?")));
    // Kept data count as unsaved: closing would ask to save them, so this run ends by a signal.
    QThread::msleep(500);
    stop(*restored, SIGTERM);
    EXPECT_EQ(veranstalter(db), QStringLiteral("RV Sonnenhof")) << "the kept data are still there";

    // A start after a normal end: a new tournament, the working database emptied.
    {
        QSettings s(settings.path() + QStringLiteral("/NUVIK 9.x.ini"), QSettings::IniFormat);
        s.setValue(QStringLiteral("Start/Aktiv"), QStringLiteral("0"));
    }
    env.insert(QStringLiteral("NUVIK_EXIT_WHEN_SHOWN"), QStringLiteral("1"));
    auto fresh = start();
    ASSERT_TRUE(fresh->waitForFinished(60000));
    EXPECT_TRUE(fresh->readAllStandardOutput().contains("shown"));
    EXPECT_EQ(veranstalter(db), QString());
}

TEST_F(NuvikProcess, ADatabaseBelowTheMinimumVersionEndsTheStartWithItsMessage)
{
    withDatabase(data.file(QStringLiteral("NUVIK.FDB")), [](Connection& c) {
        c.executeImmediate(QStringLiteral("update CONF set DB_VERSION = 100"));
    });
    env.insert(QStringLiteral("NUVIK_EXIT_WHEN_SHOWN"), QStringLiteral("1"));
    auto p = start();
    ASSERT_TRUE(p->waitForFinished(60000));
    EXPECT_EQ(p->exitCode(), 0);
    EXPECT_FALSE(p->readAllStandardOutput().contains("shown"));
    EXPECT_TRUE(QString::fromUtf8(p->readAllStandardError()).contains(QStringLiteral("Datenbank-Update")));
    EXPECT_NE(setting(QStringLiteral("Start/Aktiv")), QStringLiteral("1"))
        << "a failed start sets no running mark";
}

TEST_F(NuvikProcess, ACrashLeavesNoCoreFileWithThePasswordInIt)
{
    // Started from a shell that allows core files of any size, in a folder of its own.
    TempDir cwd;
    auto p = start(
        {},
        [] {
            const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
            ::setrlimit(RLIMIT_CORE, &unlimited);
        },
        cwd.path());
    ASSERT_TRUE(waitUntilRunning(*p));
    QFile limits(QStringLiteral("/proc/%1/limits").arg(p->processId()));
    ASSERT_TRUE(limits.open(QIODevice::ReadOnly));
    const QStringList core = QString::fromLatin1(limits.readAll())
                                 .section(QStringLiteral("Max core file size"), 1, 1)
                                 .section(u'\n', 0, 0)
                                 .split(u' ', Qt::SkipEmptyParts);
    ASSERT_GE(core.size(), 2);
    EXPECT_EQ(core[0], QStringLiteral("0"));
    EXPECT_EQ(core[1], QStringLiteral("0")) << "the program cannot raise it again";

    stop(*p, SIGSEGV);
    EXPECT_EQ(p->exitStatus(), QProcess::CrashExit);
    // Where the system writes core files into the crashed program's folder, nothing is there.
    QFile pattern(QStringLiteral("/proc/sys/kernel/core_pattern"));
    ASSERT_TRUE(pattern.open(QIODevice::ReadOnly));
    const QString name = QString::fromLatin1(pattern.readAll()).trimmed();
    if (!name.startsWith(u'|') && !name.contains(u'/')) {
        EXPECT_TRUE(QDir(cwd.path()).entryList(QDir::Files).isEmpty())
            << qPrintable(QDir(cwd.path()).entryList(QDir::Files).join(u' '));
    }
}

namespace {
double cpuSeconds(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = f.readAll();
    // The fields after the program's name: state is the first, user and system time the 12th and 13th.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return double(fields.value(11).toLongLong() + fields.value(12).toLongLong()) /
           double(::sysconf(_SC_CLK_TCK));
}

int openDescriptors(qint64 pid)
{
    return int(QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::Files | QDir::System).size());
}
} // namespace

TEST_F(NuvikProcess, OutOfDescriptorsTheProgramWaitsWithoutSpinningAndServesStationsAgain)
{
    // A limit of open files the program cannot raise (soft and hard alike), and far more stations
    // knocking than it has descriptors for.
    constexpr int limit = 256;
    auto p = start({}, [] {
        const rlimit low{limit, limit};
        ::setrlimit(RLIMIT_NOFILE, &low);
    });
    ASSERT_TRUE(waitUntilRunning(*p));
    const quint16 port = static_cast<quint16>(setting(QStringLiteral("Netzwerk/TCPPort")).toInt());
    QElapsedTimer t;
    t.start();
    bool listening = false;
    while (!listening && t.elapsed() < 30000) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        listening = probe.waitForConnected(1000);
    }
    ASSERT_TRUE(listening);

    QProcess stations;
    stations.start(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral(
             "import socket,sys\n"
             "l=[]\n"
             "for i in range(600):\n"
             "    s=socket.socket(); s.setblocking(False); s.connect_ex(('127.0.0.1',%1)); l.append(s)\n"
             "print('ok',flush=True)\n"
             "sys.stdin.read()")
             .arg(port)});
    ASSERT_TRUE(stations.waitForReadyRead(20000));
    QThread::msleep(1000);
    const qint64 pid = p->processId();
    const double before = cpuSeconds(pid);
    QThread::msleep(3000);
    const double spent = cpuSeconds(pid) - before;
    EXPECT_LT(spent, 0.6) << "the program must wait, not spin, while no descriptor is free";
    // The stations took no more than their share: descriptors stay free for the database,
    // files and printing.
    EXPECT_LE(openDescriptors(pid), limit - 64);

    // The stations go; a new one is served.
    stations.closeWriteChannel();
    ASSERT_TRUE(stations.waitForFinished(10000));
    QTcpSocket late;
    late.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(late.waitForConnected(5000));
    late.write("001{late}\r\n0090\r\n");
    QByteArray got;
    t.restart();
    while (!got.contains("009") && t.elapsed() < 10000) {
        late.waitForReadyRead(200);
        got += late.readAll();
    }
    EXPECT_TRUE(got.contains("009")) << "the version check of a new station is answered";
    late.abort();
    stop(*p, SIGTERM);
}

TEST_F(NuvikProcess, SettingsOutOfRangeAreNamedOrClampedAndTheStartGoesOn)
{
    {
        QSettings s(settings.path() + QStringLiteral("/NUVIK 9.x.ini"), QSettings::IniFormat);
        s.setValue(QStringLiteral("frmOptionen/edAnzahlBackups/Value"), 2000000000);
        s.setValue(QStringLiteral("Firebird/FirstPort"), 70000);
        s.setValue(QStringLiteral("Netzwerk/TCPPort"), QStringLiteral("abc"));
        s.setValue(QStringLiteral("Netzwerk/UDPPort"), 99999);
    }
    auto p = start();
    // The number of backups is taken as the most the options offer: the start does not spend
    // hours renaming backups that do not exist.
    ASSERT_TRUE(waitUntilRunning(*p)) << "the start hangs";
    EXPECT_TRUE(QFile::exists(data.file(QStringLiteral("NUVIK_Backup_1.FDB"))));
    QString err;
    QElapsedTimer t;
    t.start();
    const QStringList named = {QStringLiteral("„Firebird/FirstPort“ enthält „70000“"),
                               QStringLiteral("„Netzwerk/TCPPort“ enthält „abc“"),
                               QStringLiteral("„Netzwerk/UDPPort“ enthält „99999“")};
    auto allNamed = [&] {
        return std::all_of(named.begin(), named.end(), [&](const QString& n) { return err.contains(n); });
    };
    while (!allNamed() && t.elapsed() < 10000) {
        p->waitForReadyRead(200);
        err += QString::fromUtf8(p->readAllStandardError());
    }
    for (const QString& n : named)
        EXPECT_TRUE(err.contains(n)) << qPrintable(n) << "\n" << qPrintable(err);
    // 70000 is not wrapped into port 4464: the private server runs in the program's own range.
    QTcpSocket wrapped;
    wrapped.connectToHost(QHostAddress::LocalHost, 70000 % 65536);
    EXPECT_FALSE(wrapped.waitForConnected(1000));
    stop(*p, SIGTERM);
}

TEST_F(NuvikProcess, AFileWhoseDatabaseNeverEndsItsConnectionIsRefusedAndTheNextStartRuns)
{
    const QString db = data.file(QStringLiteral("NUVIK.FDB"));
    withDatabase(db, [](Connection& c) {
        c.executeImmediate(QStringLiteral("update CONF set VERANSTALTER = 'RV Vorher'"));
    });
    // Opened by a double click on the file: the file is on the command line.
    TempDir sender;
    const QString tur = HostileFiles::MakeTournament(
        sender.file(QStringLiteral("Endlos.tur")), QStringLiteral(NUVIK_BASE_DATABASE),
        QStringLiteral("SET TERM ^ ;\nCREATE TRIGGER ENDLOS ON CONNECT AS DECLARE I INTEGER = 0;\n"
                       "BEGIN WHILE (1 = 1) DO I = I + 1; END^\nSET TERM ; ^\n"));
    auto p = start({tur});
    const QString refused =
        QStringLiteral("Die Turnierdatei ist beschädigt und kann daher nicht geöffnet werden.");
    const QString err = waitForMessage(*p, refused, 60000);
    EXPECT_TRUE(err.contains(refused)) << "the open did not end: " << qPrintable(err);
    EXPECT_TRUE(waitUntilRunning(*p));
    // Ended as a person ends a program that does not answer.
    stop(*p, SIGKILL);
    EXPECT_EQ(veranstalter(db), QStringLiteral("RV Vorher"))
        << "the working database is still the one from before";

    {
        QSettings s(settings.path() + QStringLiteral("/NUVIK 9.x.ini"), QSettings::IniFormat);
        s.setValue(QStringLiteral("Start/Aktiv"), QStringLiteral("0"));
    }
    env.insert(QStringLiteral("NUVIK_EXIT_WHEN_SHOWN"), QStringLiteral("1"));
    auto next = start();
    EXPECT_TRUE(next->waitForFinished(60000)) << "the next start hangs";
    EXPECT_TRUE(next->readAllStandardOutput().contains("shown"));
    if (next->state() == QProcess::Running)
        stop(*next, SIGKILL);
}

TEST_F(NuvikProcess, ThePrivateServerListensOnlyWhereTheNetworkSettingAllowsAndOnlyEncrypted)
{
    // The network is kept to 127.0.0.1 (SetUp): the database server keeps to it too.
    auto p = start();
    ASSERT_TRUE(waitUntilRunning(*p));
    const qint64 server = waitForServer();
    ASSERT_NE(server, 0);
    const QStringList addresses = listeningAddresses(server);
    ASSERT_EQ(addresses.size(), 1) << qPrintable(addresses.join(QLatin1Char(' ')));
    EXPECT_TRUE(addresses[0].startsWith(QStringLiteral("127.0.0.1:"))) << qPrintable(addresses[0]);
    const QString port = addresses[0].section(QLatin1Char(':'), 1);

    // A client that will not encrypt gets no connection; the same client encrypting does.
    QFile passwordFile(settings.file(QStringLiteral("firebird/SYSDBA.password")));
    ASSERT_TRUE(passwordFile.open(QIODevice::ReadOnly));
    const QString password = QString::fromLatin1(passwordFile.readAll()).trimmed();
    for (const auto& [wireCrypt, connects] : {std::pair{"Disabled", false}, std::pair{"Enabled", true}}) {
        TempDir client;
        {
            QFile conf(client.file(QStringLiteral("firebird.conf")));
            ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
            conf.write(QByteArray("WireCrypt = ") + wireCrypt + "\n");
        }
        QProcess isql;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("FIREBIRD"), client.path());
        e.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
        e.insert(QStringLiteral("ISC_PASSWORD"), password);
        isql.setProcessEnvironment(e);
        isql.setProcessChannelMode(QProcess::MergedChannels);
        isql.start(QStringLiteral("isql-fb"),
                   {QStringLiteral("-q"),
                    QStringLiteral("127.0.0.1/%1:%2").arg(port, data.file(QStringLiteral("NUVIK.FDB")))});
        ASSERT_TRUE(isql.waitForStarted(30000));
        isql.write("select 'verbunden' from RDB$DATABASE;\nquit;\n");
        isql.closeWriteChannel();
        ASSERT_TRUE(isql.waitForFinished(60000));
        const QString out = QString::fromUtf8(isql.readAll());
        EXPECT_EQ(out.contains(QStringLiteral("verbunden")), connects)
            << wireCrypt << ": " << qPrintable(out);
    }
    stop(*p, SIGTERM);
}
