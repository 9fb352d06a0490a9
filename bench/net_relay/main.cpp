// Network server on loopback: how long a data job takes from one station to all the others, and
// how long 200 stations take to sign on. The server runs on a thread of its own, as it runs beside
// the windows in the program; the scripted stations share the main thread.
#include "ScriptedStation.h"
#include "net/DatabaseLogin.h"
#include "net/NetworkServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The server is set to this version and the stations send the same one when they sign on.
const QString version = QStringLiteral("9.0.1");

// Fixed answers for the server's questions about the database; no database is opened, so the
// figures hold network work alone.
struct BenchDataModule : DatabaseLogin {
    bool DatabaseConnected() const override { return true; }
    int FirebirdPort() const override { return 3023; }
    QString DatabaseName() const override { return QStringLiteral("/tmp/NUVIK.FDB"); }
};

class ServerThread : public QThread {
public:
    // The server is created inside run() so that it belongs to this thread and its events are
    // handled by the exec() below. The data module is declared before it and so destroyed after
    // it, which keeps the pointer given to SetDatabaseLogin valid for the server's whole life.
    void run() override
    {
        NetServerSettings s;
        s.listenAddress = QHostAddress(QHostAddress::LocalHost);
        s.udpPort = 0;
        // Port 0 lets the system pick a free port, so the real one is known only after Start().
        s.tcpPort = 0;
        BenchDataModule dataModule;
        NetworkServer server(s);
        server.SetVersion(version);
        server.SetDatabaseLogin(&dataModule);
        server.SetAllowOpen(true);
        if (server.Start())
            port = server.TcpPort();
        else
            port = 1; // marks the failure; nothing listens there
        // Also runs after a failed start, so that quit() ends the thread the same way in both
        // cases.
        exec();
    }
    // Written by this thread and polled by the main thread, hence atomic. 0 means not decided yet,
    // 1 a failed start, and anything higher is the port.
    std::atomic<quint16> port{0};
};

// Runs the event loop until cond holds, at most timeoutMs; no sleeping between events.
bool Spin(const std::function<bool()>& cond, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    // The condition is tested before the time, so one that already holds returns true at once,
    // even with the time used up.
    while (!cond()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// Takes its own copy, because sorting would otherwise change the caller's order. An empty list
// gives 0.
double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    // Picks the nearest existing value and does not interpolate. For 300 values and p = 0.99, 0.99
    // * 299 + 0.5 is 296.51, so index 296; p = 1.0 gives 299, the largest.
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

// The port the server listens on; 0 when it could not start.
quint16 StartServer(ServerThread& thread)
{
    thread.start();
    // Returns as soon as the thread has stored a result. If 10 seconds pass without one, the port
    // is still 0 and the failure path below is taken, as for 1.
    Spin([&] { return thread.port != 0; }, 10000);
    if (thread.port > 1)
        return thread.port;
    std::printf("Server konnte nicht starten\n");
    thread.quit();
    thread.wait(20000);
    return 0;
}

void StopServer(ServerThread& thread)
{
    thread.quit();
    // Waits until run() has returned and the server is destroyed; a QThread must not be destroyed
    // while it still runs.
    thread.wait(20000);
}

int RelayBench()
{
    constexpr int stationCount = 50;
    constexpr int rounds = 300;
    ServerThread thread;
    const quint16 port = StartServer(thread);
    if (port == 0)
        return 1;
    std::vector<std::unique_ptr<ScriptedStation>> stations;
    for (int i = 0; i < stationCount; ++i) {
        auto s = std::make_unique<ScriptedStation>();
        if (!s->SignOn(port, QStringLiteral("{bench-%1}").arg(i), version)) {
            std::printf("Anmeldung von Station %d fehlgeschlagen\n", i);
            return 1;
        }
        s->Send(NetJob::DatabaseOpened);
        stations.push_back(std::move(s));
    }
    // Let the nickname lists of the sign-ons pass before measuring.
    Spin([] { return false; }, 500);

    // The handlers below change these by reference without a lock: the stations live on the main
    // thread, so the handlers run inside Spin.
    int arrived = 0;
    int expectedSeq = -1;
    for (auto& s : stations)
        QObject::connect(s.get(), &ScriptedStation::JobReceived, [&](const NetProtocol::JobLine& l) {
            // The payload is the round's number, so a job that arrives late from a timed-out round
            // is not counted in the current one.
            if (l.job == 71 && l.payload.toInt() == expectedSeq)
                ++arrived;
        });

    std::vector<double> ms;
    int timeouts = 0;
    QElapsedTimer t;
    for (int r = 0; r < rounds; ++r) {
        // Done before the timer starts, so that received lines do not pile up over the rounds and
        // the clearing is not measured.
        for (auto& s : stations)
            s->ClearReceived();
        expectedSeq = r;
        arrived = 0;
        t.start();
        // The sender changes with each round: round 53 is sent by station 3.
        stations[static_cast<size_t>(r % stationCount)]->Send(71, QString::number(r));
        // The sender is not counted, so 49 arrivals complete a round. A round that takes longer
        // than 5 seconds adds no time to the list and is reported as missing instead.
        if (Spin([&] { return arrived == stationCount - 1; }, 5000))
            ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        else
            ++timeouts;
    }
    std::printf("Datenauftrag an %d andere Stationen (%d Runden): Median %.3f ms, 99. Perzentil %.3f ms, "
                "Maximum %.3f ms, ausgeblieben %d\n",
                stationCount - 1, rounds, Percentile(ms, 0.5), Percentile(ms, 0.99), Percentile(ms, 1.0),
                timeouts);
    // The stations go while the server still runs and while the counters their handlers refer to
    // still exist.
    stations.clear();
    StopServer(thread);
    return timeouts == 0 ? 0 : 1;
}

int SignOnBench()
{
    constexpr int stationCount = 200;
    ServerThread thread;
    const quint16 port = StartServer(thread);
    if (port == 0)
        return 1;
    std::vector<std::unique_ptr<ScriptedStation>> stations;
    // One timer per station, since the sign-ons overlap. Both lists get their full size here,
    // because the handlers reach into them by index.
    std::vector<QElapsedTimer> started(stationCount);
    // -1 marks a station without login data so far. The handler tests for it, so a second
    // LoginData neither changes the time nor counts twice.
    std::vector<double> ms(stationCount, -1);
    int done = 0;
    QElapsedTimer total;
    total.start();
    for (int i = 0; i < stationCount; ++i) {
        auto s = std::make_unique<ScriptedStation>();
        s->SetKeepLines(false);
        const QString id = QStringLiteral("{signon-%1}").arg(i);
        // connectToHost returns before the connection stands, so the sign-on is sent from the
        // connected signal. This lets the loop go on without waiting, and the 200 sign-ons run
        // side by side. The raw pointer stays valid when s is moved into the list, as the station
        // itself does not move.
        QObject::connect(&s->Socket(), &QTcpSocket::connected, s.get(), [sp = s.get(), id] {
            sp->Send(NetJob::SignOn, id);
            sp->Send(NetJob::Version, version);
        });
        QObject::connect(s.get(), &ScriptedStation::JobReceived, [&, i](const NetProtocol::JobLine& l) {
            if (l.job == NetJob::LoginData && ms[static_cast<size_t>(i)] < 0) {
                ms[static_cast<size_t>(i)] =
                    static_cast<double>(started[static_cast<size_t>(i)].nsecsElapsed()) / 1e6;
                ++done;
            }
        });
        // Started before connecting, so a station's time includes the connection and any waiting
        // behind the others.
        started[static_cast<size_t>(i)].start();
        s->Socket().connectToHost(QHostAddress(QHostAddress::LocalHost), port);
        stations.push_back(std::move(s));
    }
    const bool all = Spin([&] { return done == stationCount; }, 60000);
    const double totalMs = static_cast<double>(total.nsecsElapsed()) / 1e6;
    // Stations that got no login data are left out, as their -1 would distort the percentiles; the
    // printed count shows how many are in.
    std::vector<double> got;
    for (double v : ms)
        if (v >= 0)
            got.push_back(v);
    std::printf("Anmeldung von %d Stationen (Verbindung bis Anmeldedaten): gesamt %.1f ms, Median %.1f ms, "
                "99. Perzentil %.1f ms, angemeldet %zu\n",
                stationCount, totalMs, Percentile(got, 0.5), Percentile(got, 0.99), got.size());
    stations.clear();
    StopServer(thread);
    return all ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Both benchmarks run even if the first fails. Each returns 0 or 1, so the combined exit code
    // is 1 as soon as one of them failed.
    const int relay = RelayBench();
    const int signOn = SignOnBench();
    return relay | signOn;
}
