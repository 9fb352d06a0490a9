// Time from starting nuvik until its main window is shown (private database server start and
// connection included), and the peak memory of the program and of its database server. Each run
// starts with its own settings, data folder and runtime folder; the program ends itself once its
// window is shown. Beside it a composed floor measured in the same run, run by run: the private
// database server started on a copy of the same database with one connection opened, plus a bare
// Qt process that shows a main window with a status line on the same platform.
#include "BenchPorts.h"
#include "data/Connection.h"
#include "data/PrivateFirebirdServer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QSettings>
#include <QStatusBar>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
struct Run {
    double shownMs = -1;
    long peakKiB = 0;
    long serverPeakKiB = 0; // the private database server the program started
    int exitCode = -1;
};

// The peak memory (VmHWM) of the children of pid, in KiB; the program's only child is its server.
long childrenPeakKiB(pid_t pid)
{
    long peak = 0;
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    if (!children.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& child : children.readAll().split(' ')) {
        if (child.trimmed().isEmpty())
            continue;
        QFile status(QStringLiteral("/proc/%1/status").arg(QString::fromLatin1(child.trimmed())));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& l : status.readAll().split('\n'))
            if (l.startsWith("VmHWM:"))
                peak = std::max(peak, l.mid(6).trimmed().split(' ').value(0).toLong());
    }
    return peak;
}

Run runOnce()
{
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("settings"));
    const QString runtime = dir.filePath(QStringLiteral("runtime"));
    const QString home = dir.filePath(QStringLiteral("home"));
    QDir().mkpath(settings);
    QDir().mkpath(runtime);
    QDir().mkpath(home);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    {
        // The network server on loopback, on ports that were free a moment ago.
        QTcpServer tcp;
        QUdpSocket udp;
        // Outside the ephemeral range, where an outgoing connection may take a port at any time.
        const int netPort = FreeBenchPort(BenchPortBase() + 8);
        tcp.listen(QHostAddress::LocalHost, static_cast<quint16>(netPort));
        udp.bind(QHostAddress::LocalHost, static_cast<quint16>(netPort));
        QSettings s(settings + QStringLiteral("/NUVIK 9.x.ini"), QSettings::IniFormat);
        s.setValue(QStringLiteral("Netzwerk/Adresse"), QStringLiteral("127.0.0.1"));
        s.setValue(QStringLiteral("Netzwerk/TCPPort"), tcp.serverPort());
        s.setValue(QStringLiteral("Netzwerk/UDPPort"), udp.localPort());
        s.setValue(QStringLiteral("Settings/DataDirNeu"), dir.filePath(QStringLiteral("data/")));
        // The private server's instance in the run's folder, on ports away from real programs.
        s.setValue(QStringLiteral("Firebird/InstanceDir"), dir.filePath(QStringLiteral("firebird")));
        s.setValue(QStringLiteral("Firebird/FirstPort"), BenchPortBase());
        s.setValue(QStringLiteral("Firebird/LastPort"), BenchPortBase() + 7);
    }
    // The working database: the base database of the staged program folder.
    QDir().mkpath(dir.filePath(QStringLiteral("data")));
    if (!QFile::copy(QStringLiteral(NUVIK_BASE_DATABASE), dir.filePath(QStringLiteral("data/NUVIK.FDB")))) {
        std::fprintf(stderr, "the base database %s is missing\n", NUVIK_BASE_DATABASE);
        return {};
    }

    int out[2];
    if (::pipe(out) != 0)
        return {};
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        // The offscreen platform's notes would drown the figures.
        if (const int devnull = ::open("/dev/null", O_WRONLY); devnull >= 0)
            ::dup2(devnull, STDERR_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::setenv("NUVIK_SETTINGS_DIR", settings.toLocal8Bit().constData(), 1);
        ::setenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit().constData(), 1);
        ::setenv("HOME", home.toLocal8Bit().constData(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("NUVIK_MESSAGES", "stderr", 1);
        ::setenv("NUVIK_EXIT_WHEN_SHOWN", "1", 1);
        ::execl(NUVIK_BINARY, NUVIK_BINARY, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    Run r;
    char buf[256];
    std::string text;
    ssize_t n;
    while ((n = ::read(out[0], buf, sizeof buf)) > 0) {
        text.append(buf, static_cast<size_t>(n));
        if (r.shownMs < 0 && text.find("shown") != std::string::npos) {
            r.shownMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            // The server has done its start's work by now; the program stops it as it ends.
            r.serverPeakKiB = childrenPeakKiB(pid);
        }
    }
    ::close(out[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    r.peakKiB = usage.ru_maxrss;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}
// The floor's database part: the private server started on a copy of the base database and one
// connection opened to it, as the program's start does; its time and the server's peak memory.
double serverFloorMs(long* serverPeakKiB)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("NUVIK.FDB"));
    QFile::copy(QStringLiteral(NUVIK_BASE_DATABASE), db);
    QFile::setPermissions(db, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ServerSettings settings;
    settings.instanceDir = dir.filePath(QStringLiteral("firebird"));
    PrivateFirebirdServer server(settings);
    const auto start = std::chrono::steady_clock::now();
    server.prepareInstance();
    bool started = false;
    for (int port = BenchPortBase(); port < BenchPortBase() + 8 && !started; ++port)
        started = BenchPortFree(port) && server.start(port, 15000) == PrivateFirebirdServer::Started;
    if (!started)
        return -1;
    Connection c;
    c.open(server.connectParams(db));
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    *serverPeakKiB = childrenPeakKiB(::getpid());
    c.close();
    return ms;
}

// The floor's window part: this program run again as a bare Qt process that shows a main window.
Run bareWindowOnce(const char* self)
{
    int out[2];
    if (::pipe(out) != 0)
        return {};
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        if (const int devnull = ::open("/dev/null", O_WRONLY); devnull >= 0)
            ::dup2(devnull, STDERR_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::execl(self, self, "--bare-window", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    Run r;
    char buf[64];
    std::string text;
    ssize_t n;
    while ((n = ::read(out[0], buf, sizeof buf)) > 0) {
        text.append(buf, static_cast<size_t>(n));
        if (r.shownMs < 0 && text.find("shown") != std::string::npos)
            r.shownMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    ::close(out[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    r.peakKiB = usage.ru_maxrss;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

int bareWindow(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.resize(1280, 800);
    w.statusBar()->showMessage(QStringLiteral("Zuletzt gespeichert: n/a"));
    w.show();
    QApplication::processEvents();
    std::printf("shown\n");
    std::fflush(stdout);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--bare-window") == 0)
        return bareWindow(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::vector<double> times, floors;
    long peak = 0, serverPeak = 0, floorPeak = 0, floorServerPeak = 0;
    for (int i = 0; i < runs; ++i) {
        const Run r = runOnce();
        if (r.shownMs < 0 || r.exitCode != 0) {
            std::fprintf(stderr, "run %d failed (exit code %d)\n", i + 1, r.exitCode);
            return 1;
        }
        long floorServerKiB = 0;
        const double serverMs = serverFloorMs(&floorServerKiB);
        const Run bare = bareWindowOnce(argv[0]);
        if (serverMs < 0 || bare.shownMs < 0) {
            std::fprintf(stderr, "floor run %d failed\n", i + 1);
            return 1;
        }
        times.push_back(r.shownMs);
        floors.push_back(serverMs + bare.shownMs);
        peak = std::max(peak, r.peakKiB);
        serverPeak = std::max(serverPeak, r.serverPeakKiB);
        floorPeak = std::max(floorPeak, bare.peakKiB);
        floorServerPeak = std::max(floorServerPeak, floorServerKiB);
        std::printf(
            "run %d: main window shown after %.1f ms (floor %.1f ms: server and connection %.1f ms, bare "
            "window %.1f ms); peak memory %.1f MiB, its database server %.1f MiB\n",
            i + 1, r.shownMs, serverMs + bare.shownMs, serverMs, bare.shownMs, r.peakKiB / 1024.0,
            r.serverPeakKiB / 1024.0);
    }
    std::sort(times.begin(), times.end());
    std::sort(floors.begin(), floors.end());
    const double median = times[times.size() / 2], floorMedian = floors[floors.size() / 2];
    std::printf(
        "start to main window with the database open (median of %d): %.1f ms, floor %.1f ms, %.2f x floor\n",
        runs, median, floorMedian, floorMedian > 0 ? median / floorMedian : 0.0);
    std::printf(
        "peak memory (max of the runs): nuvik %.1f MiB and its database server %.1f MiB, together %.1f MiB;"
        " floor: bare window %.1f MiB and server %.1f MiB, together %.1f MiB\n",
        peak / 1024.0, serverPeak / 1024.0, (peak + serverPeak) / 1024.0, floorPeak / 1024.0,
        floorServerPeak / 1024.0, (floorPeak + floorServerPeak) / 1024.0);
    return 0;
}
