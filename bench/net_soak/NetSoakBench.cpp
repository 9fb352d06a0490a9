// The program's network server through a weekend in a minute: nuvik runs as it does in an office
// (its own database server, the overview's log), and on 127.0.0.1 a thousand stations sign on
// and off in waves, rename themselves and send long lines, while three hundred more sign on and
// never read. A well-behaved station sends heartbeats throughout.
//
//   bench_net_soak [waves, default 5] [stations per wave, default 200] [non-readers, default 300]
//                  [60 KB data jobs relayed per wave, default 10]
//
// Then two phases of churn: stations that connect, sign on and go again at a steady rate (as an
// office whose stations restart, or a scanner of the network), and a thousand stations signed
// on at once that rename themselves many times over.
//
//   ... [churn connections, default 16000] [churn connections per second, default 950]
//       [stations that rename, default 1000] [renames, default 5000]
//
// Prints the program's memory at the start, its peak and after everyone left, the heartbeat
// latency of the well-behaved station before the load (the floor), under the waves and under
// each churn phase (p50, p99), and the stations the program dropped.
#include "BenchPorts.h"
#include "ScriptedStation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include <cerrno>
#include <csignal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

long StatusKiB(qint64 pid, const char* field)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(static_cast<qsizetype>(std::strlen(field)))
                .trimmed()
                .split(' ')
                .value(0)
                .toLong();
    return 0;
}

void Pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

// The well-behaved station: its own thread, so the stations of the load do not delay it.
class HeartbeatStation : public QThread {
public:
    explicit HeartbeatStation(quint16 port) : m_port(port) {}
    std::atomic<bool> measuring{false};
    std::atomic<bool> stop{false};
    std::atomic<bool> dropped{false};
    std::mutex lock;
    std::vector<double> latencies;          // ms
    std::atomic<qint64> pendingSinceNs{-1}; // when the unanswered heartbeat went out

    static qint64 NowNs()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    void run() override
    {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, m_port);
        if (!s.waitForConnected(5000)) {
            dropped = true;
            return;
        }
        s.write("001{soak-heartbeat}\r\n004\r\n011Zeitnehmer\r\n");
        QByteArray buffer;
        QElapsedTimer sinceLast;
        sinceLast.start();
        while (!stop) {
            if (pendingSinceNs < 0 && sinceLast.elapsed() >= 50) {
                s.write("007\r\n");
                s.flush();
                pendingSinceNs = NowNs();
                sinceLast.start();
            }
            if (s.state() != QAbstractSocket::ConnectedState) {
                dropped = true;
                return;
            }
            if (s.waitForReadyRead(10))
                buffer += s.readAll();
            qsizetype nl;
            while ((nl = buffer.indexOf('\n')) >= 0) {
                const QByteArray line = buffer.left(nl);
                buffer.remove(0, nl + 1);
                const qint64 since = pendingSinceNs;
                if (line.startsWith("008") && since >= 0) {
                    std::lock_guard g(lock);
                    if (measuring)
                        latencies.push_back(static_cast<double>(NowNs() - since) / 1e6);
                    pendingSinceNs = -1;
                }
            }
        }
        s.write("012\r\n");
        s.flush();
        s.disconnectFromHost();
    }

    // The heartbeats answered since the last call; at the end also one still unanswered with
    // the time it has waited so far: a server that stops answering must not look fast.
    std::vector<double> Take(bool withUnanswered)
    {
        std::lock_guard g(lock);
        std::vector<double> v;
        v.swap(latencies);
        if (const qint64 since = pendingSinceNs; withUnanswered && since >= 0)
            v.push_back(static_cast<double>(NowNs() - since) / 1e6);
        return v;
    }

private:
    quint16 m_port;
};

// Stations that connect, sign on and go, at a steady rate, from a thread of their own (the
// benchmark's event loop must not set the pace). Every other one says good-bye first; the
// others vanish, as a station does when its computer is switched off.
class ChurnStations : public QThread {
public:
    ChurnStations(quint16 port, int count, int perSecond)
        : m_port(port), m_count(count), m_perSecond(perSecond)
    {
    }
    std::atomic<int> connected{0};
    std::atomic<int> failed{0};
    double seconds = 0;

    void run() override
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(m_port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < m_count; ++i) {
            std::this_thread::sleep_until(start + std::chrono::microseconds(1000000LL * i / m_perSecond));
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
                ++failed;
            }
            else {
                QByteArray hello = "001{churn-" + QByteArray::number(i) + "}\r\n";
                if (i % 2 == 0)
                    hello += "012\r\n";
                ::send(fd, hello.constData(), static_cast<size_t>(hello.size()), MSG_NOSIGNAL);
                ++connected;
            }
            if (fd >= 0)
                ::close(fd);
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

private:
    quint16 m_port;
    int m_count;
    int m_perSecond;
};

double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int waves = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int perWave = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
    const int nonReaders = argc > 3 ? std::max(0, std::atoi(argv[3])) : 300;
    const int relays = argc > 4 ? std::max(0, std::atoi(argv[4])) : 10;
    const int churnCount = argc > 5 ? std::max(0, std::atoi(argv[5])) : 16000;
    const int churnRate = argc > 6 ? std::max(1, std::atoi(argv[6])) : 950;
    const int renamers = argc > 7 ? std::max(1, std::atoi(argv[7])) : 1000;
    const int renames = argc > 8 ? std::max(0, std::atoi(argv[8])) : 5000;

    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("settings"));
    QDir().mkpath(settings);
    QDir().mkpath(dir.filePath(QStringLiteral("runtime")));
    QDir().mkpath(dir.filePath(QStringLiteral("home")));
    QDir().mkpath(dir.filePath(QStringLiteral("data")));
    QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    quint16 port = 0;
    {
        QTcpServer tcp;
        QUdpSocket udp;
        // Outside the ephemeral range, where an outgoing connection may take a port at any time.
        const int netPort = FreeBenchPort(BenchPortBase() + 8);
        tcp.listen(QHostAddress::LocalHost, static_cast<quint16>(netPort));
        udp.bind(QHostAddress::LocalHost, static_cast<quint16>(netPort));
        port = tcp.serverPort();
        QSettings s(settings + QStringLiteral("/NUVIK 9.x.ini"), QSettings::IniFormat);
        s.setValue(QStringLiteral("Netzwerk/Adresse"), QStringLiteral("127.0.0.1"));
        s.setValue(QStringLiteral("Netzwerk/TCPPort"), port);
        s.setValue(QStringLiteral("Netzwerk/UDPPort"), udp.localPort());
        s.setValue(QStringLiteral("Settings/DataDirNeu"), dir.filePath(QStringLiteral("data/")));
        s.setValue(QStringLiteral("Firebird/InstanceDir"), dir.filePath(QStringLiteral("firebird")));
        s.setValue(QStringLiteral("Firebird/FirstPort"), BenchPortBase());
        s.setValue(QStringLiteral("Firebird/LastPort"), BenchPortBase() + 7);
    }
    if (!QFile::copy(QStringLiteral(NUVIK_BASE_DATABASE), dir.filePath(QStringLiteral("data/NUVIK.FDB")))) {
        std::fprintf(stderr, "the base database %s is missing\n", NUVIK_BASE_DATABASE);
        return 1;
    }
    QProcess nuvik;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NUVIK_SETTINGS_DIR"), settings);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("NUVIK_MESSAGES"), QStringLiteral("stderr"));
    nuvik.setProcessEnvironment(env);
    nuvik.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    nuvik.setStandardErrorFile(qEnvironmentVariable("NUVIK_SOAK_STDERR", QProcess::nullDevice()));
    nuvik.start(QStringLiteral(NUVIK_BINARY), {});
    if (!nuvik.waitForStarted(10000)) {
        std::fprintf(stderr, "nuvik did not start\n");
        return 1;
    }
    const qint64 pid = nuvik.processId();
    // A program that ends under the load is the result: the phases after it would only wait
    // for a server that is gone.
    QObject::connect(&nuvik, &QProcess::finished, [](int exitCode, QProcess::ExitStatus status) {
        std::printf("nuvik ENDED during the run (exit code %d, %s)\n", exitCode,
                    status == QProcess::CrashExit ? "crashed" : "normal exit");
        std::fflush(stdout);
        std::_Exit(1);
    });
    // Listening means its network server is up, after the database and the windows.
    QElapsedTimer t;
    t.start();
    bool up = false;
    while (!up && t.elapsed() < 60000) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        up = probe.waitForConnected(500);
        if (!up)
            QThread::msleep(200);
    }
    if (!up) {
        std::fprintf(stderr, "nuvik's network server did not come up\n");
        nuvik.kill();
        return 1;
    }
    Pump(1500);
    const long startKiB = StatusKiB(pid, "VmRSS:");

    HeartbeatStation heartbeat(port);
    heartbeat.start();
    Pump(500);
    heartbeat.measuring = true;
    Pump(2000);
    const std::vector<double> floor = heartbeat.Take(false);

    // Stations that sign on, open the database and never read a byte.
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < nonReaders; ++i) {
        auto s = std::make_unique<QTcpSocket>();
        s->setReadBufferSize(1); // the socket stops taking bytes from the system
        s->connectToHost(QHostAddress::LocalHost, port);
        s->write(QByteArrayLiteral("001{soak-idle-") + QByteArray::number(i) + "}\r\n004\r\n");
        idle.push_back(std::move(s));
    }
    Pump(500);

    long peakKiB = StatusKiB(pid, "VmRSS:");
    int droppedWellBehaved = 0;
    const QString longText(60000, u'x');
    for (int w = 0; w < waves; ++w) {
        std::vector<std::unique_ptr<ScriptedStation>> wave;
        std::vector<bool> gone(static_cast<size_t>(perWave), false);
        for (int i = 0; i < perWave; ++i) {
            auto s = std::make_unique<ScriptedStation>();
            s->SetKeepLines(false);
            s->Connect(port, 5000);
            QObject::connect(&s->Socket(), &QTcpSocket::disconnected,
                             [&gone, i] { gone[static_cast<size_t>(i)] = true; });
            s->Send(NetJob::SignOn, QStringLiteral("{soak-%1-%2}").arg(w).arg(i));
            s->Send(NetJob::Version, QStringLiteral("0"));
            s->Send(NetJob::Nickname, QStringLiteral("Station %1-%2").arg(w).arg(i));
            if (i % 2 == 0)
                s->Send(NetJob::DatabaseOpened);
            wave.push_back(std::move(s));
            if (i % 20 == 0) {
                Pump(1);
                peakKiB = std::max(peakKiB, StatusKiB(pid, "VmRSS:"));
            }
        }
        Pump(300);
        // Renames, rejected nicknames with long texts, and long data jobs relayed to everyone
        // with the database open (the stations that do not read among them).
        for (int i = 0; i < perWave; ++i) {
            ScriptedStation& s = *wave[static_cast<size_t>(i)];
            s.Send(NetJob::Nickname, QStringLiteral("Umbenannt %1-%2").arg(w).arg(i));
            if (i % 10 == 0)
                s.Send(NetJob::Nickname, longText);
            if (i < relays)
                s.Send(71, longText);
            s.Send(NetJob::Heartbeat);
        }
        for (int k = 0; k < 10; ++k) {
            Pump(100);
            peakKiB = std::max(peakKiB, StatusKiB(pid, "VmRSS:"));
        }
        for (int i = 0; i < perWave; ++i)
            if (gone[static_cast<size_t>(i)])
                ++droppedWellBehaved;
        for (auto& s : wave) {
            s->Send(NetJob::GoodBye);
            s->Close();
        }
        for (int k = 0; k < 5; ++k) {
            Pump(100);
            peakKiB = std::max(peakKiB, StatusKiB(pid, "VmRSS:"));
        }
    }
    const std::vector<double> loaded = heartbeat.Take(true);

    // Churn: connections that come and go at a steady rate.
    ChurnStations churn(port, churnCount, churnRate);
    churn.start();
    while (!churn.wait(QDeadlineTimer(100)))
        peakKiB = std::max(peakKiB, StatusKiB(pid, "VmRSS:"));
    Pump(500);
    const std::vector<double> churned = heartbeat.Take(true);

    // Renames: many stations signed on at once, each renaming itself over and over; every
    // rename changes the list of names every station is sent.
    std::vector<std::unique_ptr<ScriptedStation>> named;
    for (int i = 0; i < renamers; ++i) {
        auto s = std::make_unique<ScriptedStation>();
        s->SetKeepLines(false);
        s->Connect(port, 5000);
        s->Send(NetJob::SignOn, QStringLiteral("{rename-%1}").arg(i));
        s->Send(NetJob::Version, QStringLiteral("0"));
        named.push_back(std::move(s));
        if (i % 50 == 0)
            Pump(1);
    }
    Pump(1000);
    heartbeat.Take(false); // the sign-on of the thousand is the waves' case, not this one's
    QElapsedTimer renaming;
    renaming.start();
    for (int k = 0; k < renames; ++k) {
        const int i = k % renamers;
        named[static_cast<size_t>(i)]->Send(NetJob::Nickname, QStringLiteral("Name %1-%2").arg(i).arg(k));
        if (k % 100 == 99) {
            Pump(20);
            peakKiB = std::max(peakKiB, StatusKiB(pid, "VmRSS:"));
        }
    }
    const double renameSeconds = static_cast<double>(renaming.elapsed()) / 1000.0;
    Pump(1500);
    const std::vector<double> renamed = heartbeat.Take(true);
    for (auto& s : named) {
        s->Send(NetJob::GoodBye);
        s->Close();
    }
    Pump(500);
    heartbeat.measuring = false;
    int droppedIdle = 0;
    for (auto& s : idle) {
        // These sockets read nothing, so Qt has not seen the server close them: ask the system.
        char byte = 0;
        const ssize_t n = ::recv(static_cast<int>(s->socketDescriptor()), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        if (s->state() != QAbstractSocket::ConnectedState || n == 0 ||
            (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
            ++droppedIdle;
    }
    idle.clear();
    heartbeat.stop = true;
    heartbeat.wait();
    Pump(3000);
    const long finalKiB = StatusKiB(pid, "VmRSS:");
    peakKiB = std::max(peakKiB, StatusKiB(pid, "VmHWM:"));

    std::printf("stations: %d in %d waves, %d that never read, %d data jobs of 60 KB relayed per wave\n",
                waves * perWave, waves, nonReaders, relays);
    std::printf("memory of nuvik: start %.1f MiB, peak %.1f MiB, after all left %.1f MiB (target: peak under "
                "300 MiB, back near the start)\n",
                startKiB / 1024.0, peakKiB / 1024.0, finalKiB / 1024.0);
    std::printf(
        "heartbeat latency: floor (no load) p50 %.2f ms p99 %.2f ms; under load p50 %.2f ms p99 %.2f ms "
        "max %.2f ms (%zu heartbeats; target p99 under 100 ms)\n",
        Percentile(floor, 0.5), Percentile(floor, 0.99), Percentile(loaded, 0.5), Percentile(loaded, 0.99),
        Percentile(loaded, 1.0), loaded.size());
    std::printf("churn: %d connections in %.1f s (%.0f per second, %d refused); heartbeat p50 %.2f ms p99 "
                "%.2f ms max %.2f ms (%zu heartbeats; target p99 under 100 ms)\n",
                churn.connected.load(), churn.seconds,
                churn.seconds > 0 ? churn.connected.load() / churn.seconds : 0.0, churn.failed.load(),
                Percentile(churned, 0.5), Percentile(churned, 0.99), Percentile(churned, 1.0),
                churned.size());
    std::printf("renames: %d stations, %d renames in %.1f s; heartbeat p50 %.2f ms p99 %.2f ms max %.2f ms "
                "(%zu heartbeats; target p99 under 100 ms)\n",
                renamers, renames, renameSeconds, Percentile(renamed, 0.5), Percentile(renamed, 0.99),
                Percentile(renamed, 1.0), renamed.size());
    std::printf(
        "dropped: well-behaved heartbeat station %s, well-behaved wave stations %d, stations that never "
        "read %d of %d\n",
        heartbeat.dropped ? "YES" : "no", droppedWellBehaved, droppedIdle, nonReaders);

    if (nuvik.state() != QProcess::Running) {
        std::printf("nuvik ENDED during the run (exit code %d, %s)\n", nuvik.exitCode(),
                    nuvik.exitStatus() == QProcess::CrashExit ? "crashed" : "normal exit");
        return 1;
    }
    QObject::disconnect(&nuvik, &QProcess::finished, nullptr, nullptr);
    ::kill(static_cast<pid_t>(pid), SIGTERM);
    nuvik.waitForFinished(30000);
    return 0;
}
