// Time from starting nuvik until its main window is shown (private database server start and
// connection included), and the program's peak memory. Each run starts with its own settings,
// data folder and runtime folder; the program ends itself once its window is shown.
#include <QDir>
#include <QSettings>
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
    int exitCode = -1;
};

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
        tcp.listen(QHostAddress::LocalHost, 0);
        udp.bind(QHostAddress::LocalHost, 0);
        QSettings s(settings + QStringLiteral("/NUVIK 9.x.ini"), QSettings::IniFormat);
        s.setValue(QStringLiteral("Netzwerk/Adresse"), QStringLiteral("127.0.0.1"));
        s.setValue(QStringLiteral("Netzwerk/TCPPort"), tcp.serverPort());
        s.setValue(QStringLiteral("Netzwerk/UDPPort"), udp.localPort());
        s.setValue(QStringLiteral("Settings/DataDirNeu"), dir.filePath(QStringLiteral("data/")));
        // The private server's instance in the run's folder, on ports away from real programs.
        s.setValue(QStringLiteral("Firebird/InstanceDir"), dir.filePath(QStringLiteral("firebird")));
        s.setValue(QStringLiteral("Firebird/FirstPort"), 43023);
        s.setValue(QStringLiteral("Firebird/LastPort"), 43050);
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
} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::vector<double> times;
    long peak = 0;
    for (int i = 0; i < runs; ++i) {
        const Run r = runOnce();
        if (r.shownMs < 0 || r.exitCode != 0) {
            std::fprintf(stderr, "run %d failed (exit code %d)\n", i + 1, r.exitCode);
            return 1;
        }
        times.push_back(r.shownMs);
        peak = std::max(peak, r.peakKiB);
        std::printf("run %d: main window shown after %.1f ms, peak memory %.1f MiB\n", i + 1, r.shownMs,
                    r.peakKiB / 1024.0);
    }
    std::sort(times.begin(), times.end());
    std::printf("start to main window with the database open (median of %d): %.1f ms; peak memory of nuvik "
                "(max): %.1f MiB\n",
                runs, times[times.size() / 2], peak / 1024.0);
    return 0;
}
