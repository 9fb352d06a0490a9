/*
 * Runs a NetworkServer on loopback and drives it with scripted stations over sockets, checking
 * what they receive, the server's records, its log and its signals. Server and scripted stations
 * share the test's thread, so a test has to wait with the event loop running before it checks a
 * result. The fixture starts a server for each test, and SignedOn brings a station to the point
 * where it has a nickname. Derived fixtures change limits through Adjust before the server is
 * built. Stations that must read, or refuse to read, independently of the server run as Python
 * processes.
 */
#include "net/NetworkServer.h"
#include "ScriptedStation.h"
#include "common/CommonRoutines.h"
#include "data/ChangeJobs.h"
#include "net/DatabaseLogin.h"

#include <QDir>
#include <QEventLoop>
#include <QNetworkDatagram>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <list>
#include <memory>

#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

using NetProtocol::JobLine;

namespace {

const QString serverVersion = QStringLiteral("9.0.1");
// The umlaut makes the login data checks cover text outside ASCII on the wire too.
const QString databasePath = QStringLiteral("/home/büro/NUVIK_Data/NUVIK.FDB");

// The fields stay open to the tests, which may change them while the server runs: the hand-over
// test moves the port from 3023 to 3025 and expects the new one in the messages that follow.
struct FakeDataModule : DatabaseLogin {
    bool connected = true;
    int port = 3023;
    bool DatabaseConnected() const override { return connected; }
    int FirebirdPort() const override { return port; }
    QString DatabaseName() const override { return databasePath; }
};

class NetworkServerTest : public ::testing::Test {
protected:
    void SetUp() override { StartServer(); }

    // Kept apart from SetUp so that a test can start a second server after stopping the first. The
    // new server is built before the assignment destroys the old one.
    void StartServer()
    {
        NetServerSettings s;
        s.listenAddress = QHostAddress(QHostAddress::LocalHost);
        // Port 0 lets the system pick a free port, so test runs side by side do not collide;
        // stations ask TcpPort() and UdpPort() for the result.
        s.udpPort = 0;
        s.tcpPort = 0;
        s.goodByeWaitMs = 100;
        s.stopWaitMs = 100;
        s.stopExtraWaitMs = 3000;
        // A job with 1000 characters of ASCII text still fits (3 + 1000 + 2 = 1005 bytes), while
        // the lines of several thousand bytes in the malformed-line test do not.
        s.maxLineBytes = 1024;
        s.nicknameIntervalMs = nicknameIntervalMs;
        // Runs after the defaults and before the server is built, so a derived fixture can
        // override each value above. Being called from SetUp, not from a constructor, it reaches
        // the derived version.
        Adjust(s);
        server = std::make_unique<NetworkServer>(s);
        server->SetVersion(serverVersion);
        server->SetDatabaseLogin(&dataModule);
        server->SetAllowOpen(true);
        QObject::connect(server.get(), &NetworkServer::Display,
                         [this](const QString& m, const QString& name) {
                             // Messages about a station are stored as "name: message", the
                             // server's own without a prefix. Tests have to look them up in
                             // exactly this form.
                             log.append(name.isEmpty() ? m : name + ": " + m);
                         });
        ASSERT_TRUE(server->Start());
        ASSERT_NE(server->TcpPort(), 0);
    }

    virtual void Adjust(NetServerSettings&) {}
    // Settle derives its pause from this constant, 3 * 20 = 60 ms. Fixtures that set a longer
    // interval in Adjust leave the constant as it is, so their tests wait by other means.
    static constexpr int nicknameIntervalMs = 20;

    void TearDown() override
    {
        // Server and stations go here and not by member order: log is declared last and would be
        // destroyed first, while the server's Display handler can still append to it.
        stations.clear();
        server.reset();
    }

    ScriptedStation& NewStation()
    {
        // The list holds pointers, so a reference handed out earlier stays valid when further
        // stations are added.
        stations.push_back(std::make_unique<ScriptedStation>());
        return *stations.back();
    }

    // A station that signed on, passed the version check, took its login data and its nickname.
    ScriptedStation& SignedOn(const QString& nickname, bool openDatabase = false)
    {
        ScriptedStation& s = NewStation();
        // Taken before signing on, so that the wait below sees this station's own step and not one
        // that came before it.
        const int before = server->ConnectedClientsCount();
        EXPECT_TRUE(s.SignOn(server->TcpPort(), "{guid-" + nickname + "}", serverVersion));
        EXPECT_TRUE(WaitUntil([&] { return server->ConnectedClientsCount() == before + 1; }));
        EXPECT_TRUE(s.WaitForJob(NetJob::LoginData).has_value());
        EXPECT_EQ(s.SetNickname(nickname), QStringLiteral("ok"));
        if (openDatabase) {
            // The count rises only when the server has handled the job; returning earlier would
            // let a test send data jobs that this station does not get yet.
            const int db = server->ConnectedDBClientsCount();
            s.Send(NetJob::DatabaseOpened);
            EXPECT_TRUE(WaitUntil([&] { return server->ConnectedDBClientsCount() == db + 1; }));
        }
        return s;
    }

    // Sends a marker job from the server to everyone and waits until each station has it, so
    // that anything sent before it has arrived too.
    // Nickname lists go out on a timer of their own: the marker waits until a list due has gone.
    void Settle(std::initializer_list<ScriptedStation*> list)
    {
        // A condition that is never true makes WaitUntil a plain pause during which events are
        // still handled. The tests below use it the same way.
        WaitUntil([] { return false; }, 3 * nicknameIntervalMs);
        // WaitForJob takes the marker out of the station's list, so after Settle the list holds
        // just the jobs the test is about.
        server->SendJobToAllClients(NetJob::AskDatabaseState, QStringLiteral("marker"), nullptr, false);
        for (ScriptedStation* s : list)
            EXPECT_TRUE(s->WaitForJob(NetJob::AskDatabaseState).has_value());
    }

    static QList<int> Jobs(const ScriptedStation& s)
    {
        QList<int> jobs;
        for (const JobLine& l : s.Received())
            jobs.append(l.job);
        return jobs;
    }

    // Returns a copy of the record as it is now; a check that waits for a change has to call this
    // again each time.
    std::optional<TClient> Client(const QString& name) const
    {
        for (const TClient& c : server->Clients())
            if (c.Name == name)
                return c;
        return std::nullopt;
    }

    // Compares whole log entries, not parts of them, so text must include the "name: " prefix
    // where there is one.
    bool Logged(const QString& text) const { return log.contains(text); }

    // Waits for a nickname list with this text; earlier lists may still be on their way.
    static bool WaitForList(ScriptedStation& s, const QString& list)
    {
        // Lists that do not match are taken out on the way; one that arrives after the match stays
        // with the station.
        return WaitUntil([&] {
            while (auto l = s.TakeJob(NetJob::ChatUsers))
                if (l->payload == list)
                    return true;
            return false;
        });
    }

    // Declared before the server, which is given its address, so that it also outlives the server.
    FakeDataModule dataModule;
    std::unique_ptr<NetworkServer> server;
    std::list<std::unique_ptr<ScriptedStation>> stations;
    QStringList log;
};

} // namespace

TEST_F(NetworkServerTest, DiscoveryAnswersOnlyTheExactWord)
{
    QUdpSocket station;
    ASSERT_TRUE(station.bind(QHostAddress(QHostAddress::LocalHost), 0));
    const QHostAddress server127(QHostAddress::LocalHost);
    // Wrong words first: if any of them were answered, that answer would arrive first.
    for (const char* word : {"getserverip", "GetServerIP ", "GetServerIPGetServerIP", "GetServer"})
        station.writeDatagram(QByteArray(word), server127, server->UdpPort());
    station.writeDatagram(QByteArray("GetServerIP"), server127, server->UdpPort());
    ASSERT_TRUE(WaitUntil([&] { return station.hasPendingDatagrams(); }));
    const QNetworkDatagram answer = station.receiveDatagram();
    EXPECT_EQ(answer.data(), NetProtocol::DiscoveryAnswer(server->IPs()));
    // The server listens on 127.0.0.1 only: that is the one address a station can reach it at.
    EXPECT_EQ(server->IPs(), QStringList{QStringLiteral("127.0.0.1")});
    EXPECT_EQ(answer.data(), QByteArray("127.0.0.1"));
    // One answer has been read; the pause gives a second one, to any of the four wrong words, time
    // to arrive.
    WaitUntil([] { return false; }, 100);
    EXPECT_FALSE(station.hasPendingDatagrams());
}

TEST_F(NetworkServerTest, SignOnVersionCheckAndNicknames)
{
    ScriptedStation& a = NewStation();
    ASSERT_TRUE(a.SignOn(server->TcpPort(), "{A}", serverVersion));
    // Until a station has a nickname the server lists it by the address and port of its
    // connection.
    const QString provisional = "127.0.0.1:" + QString::number(a.Socket().localPort());
    EXPECT_TRUE(Logged("Ein neuer Client hat sich angemeldet: " + provisional));
    // The list leaves out the receiving station itself, so the only station sees just the server's
    // name.
    EXPECT_EQ(a.WaitForJob(NetJob::ChatUsers)->payload, QStringLiteral("Server"));
    EXPECT_EQ(a.Received().isEmpty(), false);
    // Falling back to an empty job line makes a missing answer fail the comparison instead of
    // stopping the test.
    EXPECT_EQ(a.TakeJob(NetJob::LoginData).value_or(JobLine{}).payload, "3023:" + databasePath);
    EXPECT_EQ(server->Clients().at(0).Name, provisional);

    EXPECT_EQ(a.SetNickname("Kasse"), QStringLiteral("ok"));
    ScriptedStation& b = SignedOn("Richter A");
    // A refused nickname is answered with the name the station has now, an accepted one with "ok",
    // which is why "ok" cannot be a name itself. "|" separates the recipient from the text in chat
    // jobs. The long row has 51 characters. Names are compared by how they look: U+202E shows
    // "essaK" as "Kasse", and the FF.. row is "Kasse" in full-width letters.
    const struct {
        const char* name;
        const char* answer;
    } nicknames[] = {
        {"Kasse", "Richter A"},
        {"Server", "Richter A"},
        {"ok", "Richter A"},
        {"|", "Richter A"},
        {"A|B", "Richter A"},
        {"", "Richter A"},
        {" ", "Richter A"},
        {"Tab\there", "Richter A"},
        {"123456789012345678901234567890123456789012345678901", "Richter A"},
        // Names a user cannot tell apart from a taken one, the server's, or a station's default name.
        {"kasse", "Richter A"},
        {"KASSE ", "Richter A"},
        {"Kas\u200Bse", "Richter A"},
        {"\u202EessaK", "Richter A"},
        {"\uFF2B\uFF41\uFF53\uFF53\uFF45", "Richter A"},
        {"SERVER", "Richter A"},
        {"Ser\u00ADver", "Richter A"},
        {"127.0.0.1:50000", "Richter A"},
        {"[::1]:50000", "Richter A"},
        {"Ansage", "ok"},
    };
    for (const auto& n : nicknames)
        EXPECT_EQ(b.SetNickname(QString::fromUtf8(n.name)), QString::fromUtf8(n.answer)) << n.name;
    EXPECT_TRUE(Logged("Richter A: Änderung Nickname in \"Kasse\" abgelehent, da schon vorhanden"));
    EXPECT_TRUE(Logged("Richter A: Nickname in \"Ansage\" geändert"));
    EXPECT_TRUE(WaitForList(a, QStringLiteral("Server,Ansage")));
    // "Kasse" becomes free for a different spelling once its station takes another name.
    EXPECT_EQ(a.SetNickname("Kasse 1"), QStringLiteral("ok"));
    EXPECT_EQ(b.SetNickname("KASSE"), QStringLiteral("ok"));

    // Another version gets the server's version and no login data.
    ScriptedStation& c = NewStation();
    ASSERT_FALSE(c.SignOn(server->TcpPort(), "{C}", "8.0"));
    // The heartbeat is sent after the version, so its answer shows that the version has been
    // handled before the test looks for login data.
    c.Send(NetJob::Heartbeat);
    ASSERT_TRUE(c.WaitForJob(NetJob::HeartbeatAck).has_value());
    EXPECT_FALSE(c.HasJob(NetJob::LoginData));
    EXPECT_TRUE(
        Logged(QString("127.0.0.1:%1: Die Version des Clients 8.0 passt nicht zur Version des Servers 9.0.1")
                   .arg(c.Socket().localPort())));

    a.Send(NetJob::DatabaseOpened);
    ASSERT_TRUE(WaitUntil([&] { return server->ConnectedDBClientsCount() == 1; }));
    // One of three stations has the database open; the one with the wrong version counts among the
    // three because its connection stays.
    EXPECT_EQ(server->ClientCountText(), QStringLiteral("Verbundene Clients: 1/3"));
    EXPECT_EQ(server->ConnectedDBClientsCommaList(), QStringLiteral("Kasse 1"));
    EXPECT_EQ(server->ClientLines().at(0),
              QStringLiteral("Kasse 1 (127.0.0.1  |  DB verbunden  |  0 TimeOuts)"));
    EXPECT_EQ(server->ClientLines().at(1),
              QStringLiteral("KASSE (127.0.0.1  |  DB getrennt  |  0 TimeOuts)"));
}

TEST_F(NetworkServerTest, TheLogShowsOnlyTheStartOfWhatAStationSent)
{
    // With transfers logged as well, the loop at the end also covers the received lines and not
    // only the server's own messages.
    server->SetLogDataTransfers(true);
    ScriptedStation& a = SignedOn("Kasse");
    const QString longText(1000, u'x');
    EXPECT_EQ(a.SetNickname(longText), QStringLiteral("Kasse"));
    a.Send(NetJob::Version, longText);
    ASSERT_TRUE(a.WaitForJob(NetJob::Version).has_value());
    a.Send(99, longText);
    a.Send(NetJob::Heartbeat);
    ASSERT_TRUE(a.WaitForJob(NetJob::HeartbeatAck).has_value());
    const QString cut = "Änderung Nickname in \"" + longText;
    // The limit applies to the message without the station's name: MaxLogTextLength characters and
    // one ellipsis, which is the + 1 in the loop below.
    ASSERT_TRUE(Logged("Kasse: " + cut.left(NetworkServer::MaxLogTextLength) + QChar(0x2026)));
    for (const QString& line : log)
        EXPECT_LE(line.size(), QStringLiteral("Kasse: ").size() + NetworkServer::MaxLogTextLength + 1);
}

TEST_F(NetworkServerTest, DataJobsReachTheOtherStationsWithTheDatabaseAndTheOwnWindows)
{
    // Lines sent this way go to all stations, including one whose database is closed, as station C
    // shows with job 64.
    ChangeJobs changeJobs([&](const QString& line) { server->SendMsgToAllClients(line, false, nullptr); });
    QObject participantsWindow;
    QList<int> refreshed;
    changeJobs.Registry().RegisterWindow(&participantsWindow, JobsConcerning(WindowKind::Participants),
                                         [&](int job) { refreshed.append(job); });
    QObject::connect(server.get(), &NetworkServer::DataJobReceived,
                     [&](int job, const QString& p) { changeJobs.AlleLesen(job, p, nullptr); });
    QSignalSpy received(server.get(), &NetworkServer::DataJobReceived);

    ScriptedStation& a = SignedOn("A", true);
    ScriptedStation& b = SignedOn("B", true);
    ScriptedStation& c = SignedOn("C");
    ScriptedStation& d = SignedOn("D", true);
    // Sign-on traffic has to be through before the lists are cleared, or a late job would be
    // counted in the checks below.
    Settle({&a, &b, &c, &d});
    for (auto* s : {&a, &b, &c, &d})
        s->ClearReceived();

    // B and D have the database open and get the job. A sent it and C has no database open, so
    // neither sees it, while the server reports it once for its own windows.
    a.Send(71, QStringLiteral("Zusatz äöü"));
    Settle({&a, &b, &c, &d});
    for (auto* s : {&b, &d}) {
        ASSERT_EQ(s->Received().size(), 1);
        EXPECT_EQ(s->Received()[0].job, 71);
        EXPECT_EQ(s->Received()[0].payload, QStringLiteral("Zusatz äöü"));
    }
    EXPECT_TRUE(a.Received().isEmpty());
    EXPECT_TRUE(c.Received().isEmpty());
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(refreshed, QList<int>{71});

    // A job of the program's own windows goes to every station, the database open or not.
    changeJobs.SendJob(64, &participantsWindow);
    for (auto* s : {&a, &b, &c, &d})
        EXPECT_TRUE(s->WaitForJob(64).has_value());
    EXPECT_EQ(refreshed, QList<int>{71});

    // The server's own jobs and unknown ones are not a station's to pass on.
    for (auto* s : {&a, &b, &c, &d})
        s->ClearReceived();
    for (int job : {2, 3, 8, 10, 21, 22, 24, 53, 54, 61, 81, 99, 999, 0})
        a.Send(job, QStringLiteral("x"));
    // Signing on again with B's identifier on A's connection changes nothing: A stays connected
    // and the count below remains four.
    a.Send(NetJob::SignOn, QStringLiteral("{B}"));
    // Sent last as a marker: once 63 has arrived, an earlier job passed on would already be in the
    // list. With the 71 from before it makes two data jobs.
    a.Send(63);
    for (auto* s : {&b, &d}) {
        ASSERT_TRUE(s->WaitForJob(63).has_value());
        EXPECT_TRUE(s->Received().isEmpty()) << Jobs(*s).size();
    }
    EXPECT_TRUE(a.IsConnected());
    EXPECT_EQ(received.size(), 2);
    EXPECT_EQ(server->ConnectedClientsCount(), 4);
}

TEST_F(NetworkServerTest, ChatIsRelayedOrDeliveredToTheServer)
{
    QSignalSpy toServer(server.get(), &NetworkServer::ChatMessageReceived);
    ScriptedStation& a = SignedOn("Kasse");
    ScriptedStation& b = SignedOn("Richter A");
    b.ClearReceived();

    // A station writes "recipient|text" and the server passes on "sender|text": "Richter A|..."
    // from Kasse arrives as "Kasse|...". The text itself is not touched.
    a.Send(NetJob::Chat, "Richter A|" + NetProtocol::ChatTextFromLines({"Hallo", "Welt"}));
    const auto relayed = b.WaitForJob(NetJob::Chat);
    ASSERT_TRUE(relayed.has_value());
    EXPECT_EQ(relayed->payload, QStringLiteral("Kasse|Welt\aHallo\a"));

    a.Send(NetJob::Chat, QStringLiteral("Server|b\aa\a"));
    ASSERT_TRUE(WaitUntil([&] { return toServer.size() == 1; }));
    EXPECT_EQ(toServer[0][0].toString(), QStringLiteral("Kasse"));
    // For the server itself the text is split and turned round, so the signal carries the oldest
    // line first.
    EXPECT_EQ(toServer[0][1].toStringList(), (QStringList{"a", "b"}));

    // The office answers by name.
    server->SendJobToClientName("Kasse", NetJob::Chat, QStringLiteral("Server|ok\a"));
    EXPECT_EQ(a.WaitForJob(NetJob::Chat)->payload, QStringLiteral("Server|ok\a"));

    // Without a separator there is no recipient, and "Niemand" is not signed on; both messages end
    // at the server and nobody is told.
    a.Send(NetJob::Chat, QStringLiteral("ohne Trennzeichen"));
    a.Send(NetJob::Chat, QStringLiteral("Niemand|x\a"));
    Settle({&a, &b});
    EXPECT_FALSE(b.HasJob(NetJob::Chat));
    EXPECT_FALSE(a.HasJob(NetJob::Chat));
    EXPECT_EQ(toServer.size(), 1);
}

TEST_F(NetworkServerTest, HandOverClosesTheStationsAndFreesTheDatabaseAgain)
{
    QSignalSpy closed(server.get(), &NetworkServer::StationClosedDatabase);
    ScriptedStation& a = SignedOn("A", true);
    ScriptedStation& b = SignedOn("B", true);
    ScriptedStation& c = SignedOn("C");

    const struct {
        int job;
        const char* logged;
    } announcements[] = {
        {NetJob::NewTournament, "Hinweis an Clients: Server möchte neues Turnier anlegen"},
        {NetJob::SaveTournament, "Hinweis an Clients: Server möchte Turnierdatei speichern"},
        {NetJob::OpenTournament, "Hinweis an Clients: Server möchte Turnierdatei öffnen"},
    };
    for (const auto& n : announcements) {
        server->SendJobToAllClients(n.job, {}, nullptr, false);
        for (auto* s : {&a, &b, &c})
            EXPECT_EQ(s->WaitForJob(n.job).value_or(JobLine{}).payload, QString());
        EXPECT_TRUE(Logged(QString::fromUtf8(n.logged)));
    }

    // The hand-over dialog holds the database back; a station passing the version check waits.
    server->SetAllowOpen(false);
    ScriptedStation& d = NewStation();
    ASSERT_TRUE(d.SignOn(server->TcpPort(), "{D}", serverVersion));
    EXPECT_EQ(server->PendingDBClientsCount(), 1);
    EXPECT_EQ(server->ConnectedDBClientNames(), (QStringList{"A", "B"}));

    a.Send(NetJob::DatabaseClosed);
    ASSERT_TRUE(WaitUntil([&] { return server->ConnectedDBClientsCount() == 1; }));
    b.Send(NetJob::DatabaseClosed);
    ASSERT_TRUE(WaitUntil([&] { return server->ConnectedDBClientsCount() == 0; }));
    EXPECT_EQ(closed.size(), 2);

    // The operation ran on another Firebird port; the database is free again.
    dataModule.port = 3025;
    server->SetAllowOpen(true);
    server->SendJobToAllClients(NetJob::DatabaseFree, {}, nullptr, false);
    EXPECT_TRUE(Logged("Hinweis an Clients: Datenbank ist wieder freigegeben"));
    // The stations that had their login data learn the current port after the semicolon; the part
    // before it is empty because the job was sent with an empty payload.
    for (auto* s : {&a, &b, &c})
        EXPECT_EQ(s->WaitForJob(NetJob::DatabaseFree).value_or(JobLine{}).payload, QStringLiteral(";3025"));
    EXPECT_EQ(d.WaitForJob(NetJob::LoginData).value_or(JobLine{}).payload, "3025:" + databasePath);
    Settle({&d});
    // The login data already tells D the new port, so it does not get the release notice in
    // addition.
    EXPECT_FALSE(d.HasJob(NetJob::DatabaseFree));
    EXPECT_EQ(server->PendingDBClientsCount(), 0);
}

TEST_F(NetworkServerTest, ReconnectingStationsKeepTheirRecord)
{
    QSignalSpy lost(server.get(), &NetworkServer::ClientLostWarning);
    ScriptedStation& a = SignedOn("Kasse");

    // Back before the old connection was noticed as closed: the old one is ordered off.
    ScriptedStation& a2 = NewStation();
    ASSERT_TRUE(a2.Connect(server->TcpPort()));
    // The identifier makes the station, not the connection. The same one on a second connection
    // takes over the record with its name, and as the server cannot know what happened to the
    // database meanwhile, it asks and keeps DbUnknown until told.
    a2.Send(NetJob::SignOn, QStringLiteral("{guid-Kasse}"));
    EXPECT_TRUE(a2.WaitForJob(NetJob::AskDatabaseState).has_value());
    EXPECT_TRUE(a.WaitForJob(NetJob::GoodBye).has_value());
    EXPECT_TRUE(a.WaitDisconnected());
    EXPECT_TRUE(Logged("Client Kasse ist wieder da"));
    ASSERT_EQ(server->ConnectedClientsCount(), 1);
    EXPECT_EQ(server->Clients()[0].Name, QStringLiteral("Kasse"));
    EXPECT_EQ(server->Clients()[0].Status, ClientStatus::DbUnknown);
    // The record now points to the new connection, so jobs for Kasse go there.
    EXPECT_EQ(server->Clients()[0].Port, a2.Socket().localPort());
    EXPECT_EQ(lost.size(), 0);

    // Good-bye, then gone: not a loss.
    a2.Send(NetJob::GoodBye);
    // The good-bye has to be handled before the connection closes; it decides whether the station
    // is listed as signed off or as lost.
    WaitUntil([&] { return Logged("Kasse: Der Client sagt Good Bye"); });
    a2.Close();
    ASSERT_TRUE(WaitUntil([&] { return server->ConnectedClientsCount() == 0; }));
    // The record remains after the station has left, which is how the name can be brought back
    // below.
    EXPECT_EQ(server->ClientLines(), QStringList{"Kasse (127.0.0.1  |  abgemeldet  |  0 TimeOuts)"});
    EXPECT_EQ(lost.size(), 0);

    // Signing on again brings the name back.
    ScriptedStation& a3 = NewStation();
    ASSERT_TRUE(a3.SignOn(server->TcpPort(), "{guid-Kasse}", serverVersion));
    EXPECT_TRUE(Logged("Client Kasse hat sich neu angemeldet"));
    EXPECT_EQ(server->ClientLines(), QStringList{"Kasse (127.0.0.1  |  DB getrennt  |  0 TimeOuts)"});
}

TEST_F(NetworkServerTest, ANameIsTakenWhileItsStationIsSignedOnThroughReconnectsAndFreeOnceItLeaves)
{
    ScriptedStation& kasse = SignedOn("Kasse");
    ScriptedStation& other = SignedOn("Ansage");

    // Back on a new connection before the old one was noticed as closed: still the name's holder.
    ScriptedStation& kasse2 = NewStation();
    ASSERT_TRUE(kasse2.Connect(server->TcpPort()));
    kasse2.Send(NetJob::SignOn, QStringLiteral("{guid-Kasse}"));
    ASSERT_TRUE(kasse.WaitDisconnected());
    // The refusal names the station's present name. Taking over the record must not leave a moment
    // in which "Kasse" is free.
    EXPECT_EQ(other.SetNickname("kasse"), QStringLiteral("Ansage"));

    // Gone: another station may take the name, and the station coming back keeps its own.
    kasse2.Send(NetJob::GoodBye);
    kasse2.Close();
    ASSERT_TRUE(WaitUntil([&] { return server->ConnectedClientsCount() == 1; }));
    EXPECT_EQ(other.SetNickname("KASSE"), QStringLiteral("ok"));
    ScriptedStation& back = NewStation();
    ASSERT_TRUE(back.SignOn(server->TcpPort(), "{guid-Kasse}", serverVersion));
    // "KASSE" now belongs to the other station and counts as the same name, so the returning one
    // is listed by address and port until it gets a free name.
    const QString provisional = "127.0.0.1:" + QString::number(back.Socket().localPort());
    EXPECT_TRUE(Client(provisional).has_value());
    EXPECT_EQ(back.SetNickname("Kasse"), provisional);

    // Its holder renames itself: the old name is free, the new one taken.
    EXPECT_EQ(other.SetNickname("Ansage"), QStringLiteral("ok"));
    EXPECT_EQ(back.SetNickname("Kasse"), QStringLiteral("ok"));
    EXPECT_EQ(back.SetNickname("ansage"), QStringLiteral("Kasse"));
}

TEST_F(NetworkServerTest, AStationVanishingMidLineIsALossAndItsHalfLineIsNotPassedOn)
{
    QSignalSpy lost(server.get(), &NetworkServer::ClientLostWarning);
    QSignalSpy dataJobs(server.get(), &NetworkServer::DataJobReceived);
    ScriptedStation& a = SignedOn("Kasse", true);
    ScriptedStation& b = SignedOn("Ansage", true);
    b.ClearReceived();

    a.SendRaw("071halb");
    // Gives the bytes time to reach the server before the connection is torn down, so that it
    // really holds half a line.
    WaitUntil([] { return false; }, 50);
    a.Abort();
    ASSERT_TRUE(WaitUntil([&] { return server->ConnectedClientsCount() == 1; }));
    EXPECT_EQ(lost.size(), 1);
    EXPECT_EQ(server->TimeOuts(), 1);
    EXPECT_TRUE(Logged("Kasse: Der Client wurde abgemeldet"));
    EXPECT_EQ(server->ClientLines().last(),
              QStringLiteral("Kasse (127.0.0.1  |  verschollen  |  1 TimeOuts)"));
    // The name disappears from the other stations' lists when the connection is gone, although the
    // server keeps the record.
    EXPECT_TRUE(WaitForList(b, QStringLiteral("Server")));
    Settle({&b});
    EXPECT_FALSE(b.HasJob(71));
    EXPECT_EQ(dataJobs.size(), 0);

    ScriptedStation& back = NewStation();
    ASSERT_TRUE(back.SignOn(server->TcpPort(), "{guid-Kasse}", serverVersion));
    ASSERT_TRUE(Client("Kasse").has_value());
    // The count of losses belongs to the record and survives the return, and the record moves from
    // the old ones back to the connected ones.
    EXPECT_EQ(Client("Kasse")->TimeOuts, 1);
    EXPECT_EQ(server->OldClients().size(), 0);
}

TEST_F(NetworkServerTest, MalformedAndOverLongLinesAreDroppedAndTheConnectionStays)
{
    QSignalSpy dataJobs(server.get(), &NetworkServer::DataJobReceived);
    ScriptedStation& b = SignedOn("B", true);

    // Before signing on, a connection is nobody: heartbeat, version, nickname, chat and data
    // jobs find no answer and reach no one.
    ScriptedStation& a = NewStation();
    ASSERT_TRUE(a.Connect(server->TcpPort()));
    a.Send(NetJob::Heartbeat);
    a.Send(NetJob::Version, serverVersion);
    a.Send(NetJob::Nickname, QStringLiteral("Frech"));
    a.Send(NetJob::Chat, QStringLiteral("B|x\a"));
    a.Send(71);
    a.Send(NetJob::SignOn, QString());          // an empty identifier does not sign on
    a.Send(NetJob::SignOn, QString(101, u'x')); // nor does an over-long one
    a.Send(NetJob::SignOn, QStringLiteral("{A}"));
    // B and the newly signed-on A make two. The lines were sent in order, so all those before the
    // last sign-on have been handled by now.
    ASSERT_TRUE(WaitUntil([&] { return server->ConnectedClientsCount() == 2; }));
    ASSERT_TRUE(a.WaitForJob(NetJob::ChatUsers).has_value());
    EXPECT_TRUE(a.Received().isEmpty()) << Jobs(a).size();
    EXPECT_FALSE(b.HasJob(71));
    EXPECT_FALSE(b.HasJob(NetJob::Chat));
    EXPECT_EQ(dataJobs.size(), 0);

    // An empty line, lines that are too short, letters, a sign and invalid UTF-8: none is a job
    // line, and none may cost the station its connection.
    a.SendRaw("\r\n7\r\n12\nab1Hallo\n+12\n\xff\xfe\xfd\n");
    a.SendRaw("071" + QByteArray(5000, 'x') + "\r\n");
    // 3003 bytes without a line feed, already beyond the 1024 allowed. The next 3000 belong to the
    // same line, and reading starts again only after its line feed.
    a.SendRaw("071" + QByteArray(3000, 'y'));
    a.SendRaw(QByteArray(3000, 'y') + "\n");
    EXPECT_EQ(a.SetNickname("Neu"), QStringLiteral("ok"));
    a.Send(72, QStringLiteral("kurz"));
    ASSERT_TRUE(b.WaitForJob(72).has_value());
    EXPECT_FALSE(b.HasJob(71));
    // Only job 72 counts. Both over-long lines begin with 071 and would show up here if their
    // start were passed on.
    EXPECT_EQ(dataJobs.size(), 1);
    EXPECT_TRUE(a.IsConnected());
}

TEST_F(NetworkServerTest, LinesSentRightBeforeTheCloseAreHandledAndTheStationGoes)
{
    // As a station that restarts does it: its lines and its close arrive together, often in
    // one report of the system.
    QSignalSpy lost(server.get(), &NetworkServer::ClientLostWarning);
    ScriptedStation& b = SignedOn("B", true);
    b.ClearReceived();
    struct Case {
        QByteArray sent;
        const char* line;
    };
    // 001 signs on, 012 says good-bye, 004 reports the database open and 011 sets a nickname. The
    // first two leave with a good-bye, the second after a data job for B; the third goes without
    // one and counts as lost.
    for (const Case& c : {Case{"001{kurz}\r\n012\r\n", "127.0.0.1  |  abgemeldet"},
                          Case{"001{relais}\r\n004\r\n071Zeile\r\n012\r\n", "127.0.0.1  |  abgemeldet"},
                          Case{"001{weg}\r\n011Weg\r\n", "Weg (127.0.0.1  |  verschollen"}}) {
        // A plain blocking socket: the system completes the connection, takes the lines and the
        // close while the server's event loop stands still. The server then finds everything at
        // once.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(server->TcpPort());
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::send(fd, c.sent.constData(), static_cast<size_t>(c.sent.size()), 0), c.sent.size());
        ::close(fd);
        EXPECT_TRUE(WaitUntil([&] {
            // The list of old records is tested for being empty before last() is called, which
            // needs at least one entry.
            return server->ConnectedClientsCount() == 1 && !server->OldClients().isEmpty() &&
                   NetworkServer::ClientLine(server->OldClients().last(), true)
                       .contains(QLatin1String(c.line));
        })) << c.sent.constData();
    }
    EXPECT_TRUE(b.WaitForJob(71).has_value()) << "the data job sent before the close reached the others";
    EXPECT_EQ(lost.size(), 1) << "only the station gone without good-bye is a loss";
}

namespace {
// With a check every 50 ms and a limit of 400 ms, a silent station should be noticed after roughly
// half a second. Stations that are meant to stay have to send heartbeats meanwhile.
class NetworkServerSupervisionTest : public NetworkServerTest {
protected:
    void Adjust(NetServerSettings& s) override
    {
        s.checkIntervalMs = 50;
        s.heartbeatTimeoutMs = 400;
        s.signOnTimeoutMs = 400;
    }
};
} // namespace

TEST_F(NetworkServerSupervisionTest, ASilentStationIsLostAndComesBackWithAHeartbeat)
{
    QSignalSpy timeOuts(server.get(), &NetworkServer::TimeOutsChanged);
    ScriptedStation& a = SignedOn("Stumm", true);
    ScriptedStation& b = SignedOn("Wach");
    // Only b keeps talking.
    ASSERT_TRUE(WaitUntil(
        [&] {
            // The heartbeat is part of the condition and goes out each time it is tested; without
            // it Wach would fall silent too and be lost as well.
            b.Send(NetJob::Heartbeat);
            return Client("Stumm").value_or(TClient{}).Status == ClientStatus::Lost;
        },
        10000));
    EXPECT_EQ(Client("Wach")->Status, ClientStatus::DbClosed);
    EXPECT_EQ(Client("Stumm")->TimeOuts, 1);
    EXPECT_EQ(server->TimeOuts(), 1);
    EXPECT_GE(timeOuts.size(), 1);
    EXPECT_TRUE(Logged("Heartbeat TimeOut für Client Stumm"));
    EXPECT_EQ(server->LostClientsCount(), 1);
    EXPECT_EQ(server->ClientLines().at(0),
              QStringLiteral("Stumm (127.0.0.1  |  verschollen  |  1 TimeOuts)"));
    // Lost: no broadcasts, yet still counted as connected.
    a.ClearReceived();
    server->SendJobToAllClients(62, {}, nullptr, false);
    EXPECT_TRUE(b.WaitForJob(62).has_value());
    EXPECT_EQ(server->ConnectedClientsCount(), 2);

    a.Send(NetJob::Heartbeat);
    EXPECT_TRUE(a.WaitForJob(NetJob::HeartbeatAck).has_value());
    // The server does not assume the database is still open after the silence. The station stays
    // at DbUnknown, and only its answer brings it back to DbOpen.
    EXPECT_TRUE(a.WaitForJob(NetJob::AskDatabaseState).has_value());
    EXPECT_FALSE(a.HasJob(62));
    EXPECT_EQ(Client("Stumm")->Status, ClientStatus::DbUnknown);
    EXPECT_TRUE(Logged("Stumm: Client ist wieder da (Heartbeat erhalten und bestätigt)"));
    a.Send(NetJob::DatabaseOpened);
    ASSERT_TRUE(WaitUntil([&] { return Client("Stumm")->Status == ClientStatus::DbOpen; }));

    // The overview window open: losses are no longer counted for the main window.
    server->SetWindowVisible(true);
    server->SetTimeOuts(0);
    server->ResetTimeOuts();
    EXPECT_EQ(Client("Stumm")->TimeOuts, 0);
}

TEST_F(NetworkServerSupervisionTest, AConnectionThatNeverSignsOnIsClosed)
{
    ScriptedStation& a = NewStation();
    ASSERT_TRUE(a.Connect(server->TcpPort()));
    // Sending something is not enough: the text is no job line, and only a sign-on ends the time
    // limit of 400 ms.
    a.SendRaw("hallo\n");
    EXPECT_TRUE(a.WaitDisconnected(10000));
    EXPECT_TRUE(WaitUntil([&] { return Logged("Der Client wurde abgemeldet"); }));
    EXPECT_EQ(server->ConnectedClientsCount(), 0);
}

TEST_F(NetworkServerTest, StoppingOrdersEveryStationOff)
{
    // Has to exist before the server is stopped, so that the question about open connections lands
    // in asked.
    ScriptedMessageUi ui;
    ScriptedStation& a = SignedOn("A", true);
    ScriptedStation& b = SignedOn("B");
    ScriptedStation& unsigned_ = NewStation();
    ASSERT_TRUE(unsigned_.Connect(server->TcpPort()));

    server->StopTCPServer();
    EXPECT_TRUE(a.WaitForJob(NetJob::GoodBye).has_value());
    EXPECT_TRUE(b.WaitForJob(NetJob::GoodBye).has_value());
    // The connection that never signed on is closed too, but only the two signed-on stations are
    // checked for a good-bye.
    for (auto* s : {&a, &b, &unsigned_})
        EXPECT_TRUE(s->WaitDisconnected());
    ASSERT_EQ(ui.asked.size(), 1);
    EXPECT_EQ(
        ui.asked[0].text,
        ExpandLineBreaks("Die noch offenen Verbindungen werden getrennt.||Das dauert bis zu 15 Sekunden."));
    EXPECT_TRUE(Logged("Der Com-Server wurde gestoppt"));
    EXPECT_FALSE(server->TcpActive());
    EXPECT_EQ(server->ConnectedClientsCount(), 0);
    server->StopUDPServer();
    EXPECT_FALSE(server->UdpActive());

    // Without stations there is nothing to ask.
    StartServer();
    ScriptedMessageUi quiet;
    server->StopTCPServer();
    EXPECT_TRUE(quiet.asked.isEmpty());
}

TEST_F(NetworkServerTest, TheOverviewForcesStationsOffAndForgetsOldOnes)
{
    ScriptedStation& a = SignedOn("A");
    ScriptedStation& b = SignedOn("B");
    ScriptedStation& c = SignedOn("C");
    // The numbers are positions in the list of connected stations: 0 is A, 2 is C, and 7 lies
    // beyond the end and is ignored.
    server->ForceSignOff({0, 2, 7});
    for (auto* s : {&a, &c}) {
        EXPECT_TRUE(s->WaitForJob(NetJob::GoodBye).has_value());
        EXPECT_TRUE(s->WaitDisconnected());
    }
    ASSERT_TRUE(WaitUntil([&] { return server->ConnectedClientsCount() == 1; }));
    EXPECT_TRUE(b.IsConnected());
    // The stations did not say good-bye themselves, so both count as lost. C stands before A, so
    // it left first; in the other order, A's removal would shift C from position 2 to 1.
    EXPECT_EQ(server->ClientLines(), (QStringList{"B (127.0.0.1  |  DB getrennt  |  0 TimeOuts)",
                                                  "C (127.0.0.1  |  verschollen  |  1 TimeOuts)",
                                                  "A (127.0.0.1  |  verschollen  |  1 TimeOuts)"}));

    // Name and address must both match; the name alone does not remove a record.
    EXPECT_FALSE(server->RemoveOldClient("A", "10.0.0.1"));
    EXPECT_TRUE(server->RemoveOldClient("A", "127.0.0.1"));
    server->ResetTimeOuts();
    EXPECT_EQ(server->ClientLines(), (QStringList{"B (127.0.0.1  |  DB getrennt  |  0 TimeOuts)",
                                                  "C (127.0.0.1  |  verschollen  |  0 TimeOuts)"}));
    // The forgotten station starts afresh.
    ScriptedStation& again = NewStation();
    // With the record gone the identifier means nothing to the server: the station is logged as
    // new and gets a provisional name instead of "A".
    ASSERT_TRUE(again.SignOn(server->TcpPort(), "{guid-A}", serverVersion));
    EXPECT_TRUE(Logged("Ein neuer Client hat sich angemeldet: 127.0.0.1:" +
                       QString::number(again.Socket().localPort())));
}

TEST(NetworkServerAddress, ARefusedAddressListensNowhere)
{
    NetServerSettings s;
    // A default-constructed address is null. Start has to fail on it and must not fall back to
    // listening on all interfaces.
    s.listenAddress = QHostAddress();
    s.udpPort = 0;
    s.tcpPort = 0;
    NetworkServer server(s);
    EXPECT_FALSE(server.Start());
    EXPECT_FALSE(server.TcpActive());
    EXPECT_FALSE(server.UdpActive());
}

namespace {
int OpenDescriptors()
{
    // Linux lists the open descriptors of the process here as links. QDir::System is needed for
    // those that lead to sockets and pipes, which do not resolve to ordinary files.
    return static_cast<int>(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

double CpuSeconds()
{
    rusage r{};
    ::getrusage(RUSAGE_SELF, &r);
    // User and system time together, because a loop of failing accept calls would spend much of
    // its time in the system.
    return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
           static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

void RunEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    // exec sleeps between events, so the processor time measured around this call comes from the
    // server's work and not from polling here.
    loop.exec();
}
} // namespace

class NetworkServerLimitsTest : public NetworkServerTest {
protected:
    void Adjust(NetServerSettings& s) override
    {
        // A fourth station has to wait, and the server tries every 50 ms whether it can take one
        // again.
        s.maxConnections = 3;
        s.acceptRetryMs = 50;
    }
};

TEST_F(NetworkServerLimitsTest, BeyondTheMostConnectionsNewStationsWaitUntilOneGoes)
{
    ScriptedStation& a = SignedOn("A");
    SignedOn("B");
    SignedOn("C");
    ScriptedStation& d = NewStation();
    ASSERT_TRUE(d.Connect(server->TcpPort())); // the system queues it
    d.Send(NetJob::SignOn, QStringLiteral("{D}"));
    // 300 ms cover six retries of 50 ms, so D is kept out by the limit and not by a retry that has
    // not come yet.
    WaitUntil([] { return false; }, 300);
    EXPECT_EQ(server->ConnectedClientsCount(), 3);
    a.Close();
    // The count is three before and after, so A's absence is tested too; otherwise the condition
    // would hold before anything happened.
    EXPECT_TRUE(WaitUntil(
        [&] { return Client(QStringLiteral("A")) == std::nullopt && server->ConnectedClientsCount() == 3; }));
    EXPECT_TRUE(
        WaitUntil([&] { return server->Clients().size() == 3 && server->Clients().last().GUID == "{D}"; }));
}

TEST(NetworkServerDescriptors, OutOfDescriptorsTheServerWaitsWithoutSpinningAndAcceptsAgain)
{
    rlimit raised{};
    ::getrlimit(RLIMIT_NOFILE, &raised);
    rlimit start = raised;
    // Lowers only the soft limit, to 512 at most, so that RaiseOpenFilesLimit has something to
    // raise. Afterwards raised is read again and later serves to restore the limit.
    start.rlim_cur = std::min<rlim_t>(raised.rlim_max, 512);
    ::setrlimit(RLIMIT_NOFILE, &start);
    NetworkServer::RaiseOpenFilesLimit();
    ::getrlimit(RLIMIT_NOFILE, &raised);
    EXPECT_EQ(raised.rlim_cur, raised.rlim_max);

    NetServerSettings s;
    s.listenAddress = QHostAddress(QHostAddress::LocalHost);
    s.udpPort = 0;
    s.tcpPort = 0;
    s.acceptRetryMs = 50;
    NetworkServer server(s);
    ASSERT_TRUE(server.Start());
    // Sixty connections from another process, while this one may open only twenty more files.
    QProcess peers;
    peers.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import socket,sys,time\n"
                                "l=[socket.create_connection(('127.0.0.1',%1)) for i in range(60)]\n"
                                "print('ok',flush=True)\n"
                                "sys.stdin.read()")
                     .arg(server.TcpPort())});
    // This wait does not run the event loop, so the server accepts nothing until RunEventLoop
    // below, when the low limit is in place.
    ASSERT_TRUE(peers.waitForReadyRead(10000));
    rlimit low = raised;
    // Counted after the peers have connected, so about twenty of the sixty connections can be
    // accepted before descriptors run out.
    low.rlim_cur = static_cast<rlim_t>(OpenDescriptors() + 20);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    const double before = CpuSeconds();
    RunEventLoop(2000);
    // The loop runs for two seconds. Retrying without a pause would use nearly all of that as
    // processor time; waiting 50 ms between attempts uses very little.
    const double spent = CpuSeconds() - before;
    ::setrlimit(RLIMIT_NOFILE, &raised);
    EXPECT_LT(spent, 1.0) << "the accept path must not spin while no descriptor is free";
    EXPECT_GT(server.ConnectionCount(), 10);

    // Descriptors are free again: waiting and new stations are served.
    peers.closeWriteChannel();
    ASSERT_TRUE(peers.waitForFinished(10000));
    ScriptedStation late;
    EXPECT_TRUE(late.SignOn(server.TcpPort(), QStringLiteral("{late}"), server.Version()));
    // The sixty peers never signed on, so the late station is the only one counted.
    EXPECT_TRUE(WaitUntil([&] { return server.ConnectedClientsCount() == 1; }));
}

namespace {
// Stations as processes of their own, so that they read (or do not) while the server works:
// each signs on, opens the database and then either reads job lines until it has `want` data
// jobs 71, prints how many it got and says good-bye, or reads nothing at all.
const char* stationScript = R"(
import socket, sys
port, ident, version, reads, want = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4] == '1', int(sys.argv[5])
s = socket.create_connection(('127.0.0.1', port))
s.sendall(('001%s\r\n009%s\r\n004\r\n' % (ident, version)).encode())
print('up', flush=True)
if not reads:
    sys.stdin.read()
    sys.exit(0)
got, buf = 0, b''
while got < want:
    data = s.recv(1 << 16)
    if not data:
        break
    buf += data
    *lines, buf = buf.split(b'\n')
    got += sum(1 for l in lines if l.startswith(b'071'))
print(got, flush=True)
s.sendall(b'012\r\n')
)";

std::unique_ptr<QProcess> StationProcess(quint16 port, const QString& id, bool reads, int want)
{
    auto p = std::make_unique<QProcess>();
    p->start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"), QString::fromLatin1(stationScript), QString::number(port), id,
              serverVersion, reads ? QStringLiteral("1") : QStringLiteral("0"), QString::number(want)});
    // The script prints "up" after sending its sign-on, version and database lines. They are sent
    // by then but not yet handled, so callers still wait for the server's count.
    p->waitForReadyRead(10000);
    // Takes the "up" line away, so that what is read at the end is only the script's result.
    p->readLine();
    return p;
}
} // namespace

class NetworkServerBackPressureTest : public NetworkServerTest {
protected:
    void Adjust(NetServerSettings& s) override
    {
        // Leaves room for the 60000-character jobs. A job line has 60005 bytes, so five waiting
        // jobs already exceed the 256 KB for one station, while the overall bound of 4 MB takes
        // about seventy.
        s.maxLineBytes = 70000;
        s.maxUnsentBytes = 256 * 1024;
        s.stallMs = 1000;
        s.maxTotalUnsentBytes = 4 * 1024 * 1024;
        s.nicknameIntervalMs = 200;
    }
};

TEST_F(NetworkServerBackPressureTest, AReadingStationIsNeverCutOffAndTheOnesThatDoNotReadGoFirst)
{
    constexpr int jobs = 300;
    auto reader = StationProcess(server->TcpPort(), QStringLiteral("{R}"), true, jobs);
    auto idle1 = StationProcess(server->TcpPort(), QStringLiteral("{N1}"), false, 0);
    auto idle2 = StationProcess(server->TcpPort(), QStringLiteral("{N2}"), false, 0);
    ASSERT_TRUE(WaitUntil([&] { return server->ConnectedDBClientsCount() == 3; }));
    // Has no database open, so its own jobs go to the three processes only and the count stays at
    // three.
    ScriptedStation& sender = SignedOn("S");
    ASSERT_TRUE(WaitUntil([&] { return server->ConnectedDBClientsCount() == 3; }));

    // 300 data jobs of 60 KB each, sent as fast as the socket takes them: 18 MB for every station.
    const QString payload(60000, u'x');
    for (int i = 0; i < jobs; ++i)
        sender.Send(71, payload);
    // The server runs on this thread: wait with the event loop running.
    qint64 peak = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
            peak = std::max(peak, server->UnsentBytes());
            return reader->state() == QProcess::NotRunning;
        },
        60000));
    EXPECT_EQ(reader->readAll().trimmed(), QByteArray::number(jobs)) << "the reading station got every job";
    // The reader has said good-bye after its last job and the idle ones were cut off, which leaves
    // the sender.
    EXPECT_TRUE(WaitUntil([&] { return server->ConnectedClientsCount() == 1; }, 10000))
        << "the stations that read nothing were dropped";
    // Beyond the bound no more lines are read; what one line sends out may pass it.
    EXPECT_LE(peak, 4 * 1024 * 1024 + 3 * 64 * 1024) << "what waits unsent stays within the overall bound";
    // Guards the test itself: if nothing had piled up, the upper bound would hold without being
    // tried.
    EXPECT_GT(peak, 256 * 1024) << "the bound was reached";
    // The idle scripts block reading their input, and its end lets them finish.
    idle1->closeWriteChannel();
    idle2->closeWriteChannel();
    idle1->waitForFinished();
    idle2->waitForFinished();
}

class NetworkServerNicknameBurstTest : public NetworkServerTest {
protected:
    void Adjust(NetServerSettings& s) override { s.nicknameIntervalMs = 300; }
};

TEST_F(NetworkServerNicknameBurstTest, NicknameListsGoOutOncePerIntervalAndOnlyWhenChanged)
{
    ScriptedStation& watcher = SignedOn("Kasse");
    ASSERT_TRUE(WaitForList(watcher, QStringLiteral("Server")));
    watcher.ClearReceived();
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < 20; ++i)
        SignedOn(QStringLiteral("Richter %1").arg(i));
    QStringList expected{QStringLiteral("Server")};
    for (int i = 0; i < 20; ++i)
        expected.append(QStringLiteral("Richter %1").arg(i));
    // Names come in the order of signing on. Each "Richter n" contains a space and is quoted, so
    // the text is built with CommaText and not joined by hand.
    ASSERT_TRUE(WaitForList(watcher, NetProtocol::CommaText(expected)));
    const int lists =
        1 + static_cast<int>(std::count(Jobs(watcher).begin(), Jobs(watcher).end(), NetJob::ChatUsers));
    // Forty sign-ons and renames; one list per interval at most (and one more for the interval
    // that was running when they began).
    EXPECT_LE(lists, t.elapsed() / 300 + 2) << lists << " lists in " << t.elapsed() << " ms";

    // Nothing changed: nothing goes out.
    watcher.ClearReceived();
    server->CirculateNicknames();
    // 600 ms are two intervals of 300 ms, so a list that was due would have arrived.
    WaitUntil([] { return false; }, 600);
    EXPECT_FALSE(watcher.HasJob(NetJob::ChatUsers));
}

namespace {
// A station that opens the database and reads nothing until told to (a line on its input);
// then it sends a heartbeat, reads until it has `want` data jobs and prints how many of them
// came before the heartbeat's answer.
const char* slowStationScript = R"(
import socket, sys
port, ident, version, want = int(sys.argv[1]), sys.argv[2], sys.argv[3], int(sys.argv[4])
s = socket.create_connection(('127.0.0.1', port))
s.sendall(('001%s\r\n009%s\r\n004\r\n' % (ident, version)).encode())
print('up', flush=True)
sys.stdin.readline()
s.sendall(b'007\r\n')
got, before, buf = 0, -1, b''
while got < want or before < 0:
    data = s.recv(1 << 16)
    if not data:
        break
    buf += data
    *lines, buf = buf.split(b'\n')
    for l in lines:
        if l.startswith(b'071'):
            got += 1
        elif l.startswith(b'008') and before < 0:
            before = got
print(before, got, flush=True)
)";
} // namespace

TEST_F(NetworkServerNicknameBurstTest, AListGoesOnlyToTheStationsWhoseListChanged)
{
    ScriptedStation& a = SignedOn("Kasse");
    ScriptedStation& b = SignedOn("Ansage");
    ASSERT_TRUE(WaitForList(a, QStringLiteral("Server,Ansage")));
    ASSERT_TRUE(WaitForList(b, QStringLiteral("Server,Kasse")));
    // Reads the lists without taking them out, unlike WaitForList, so the checks can look at
    // everything since the last clearing.
    const auto lists = [](const ScriptedStation& s) {
        QStringList l;
        for (const JobLine& line : s.Received())
            if (line.job == NetJob::ChatUsers)
                l.append(line.payload);
        return l;
    };
    const auto quiet = [&] {
        // More than two intervals of 300 ms: lists still due go out first and are then cleared, so
        // they cannot be mistaken for results of the next step.
        WaitUntil([] { return false; }, 700);
        a.ClearReceived();
        b.ClearReceived();
    };
    quiet();

    // A station renames itself: the others get the new name; its own list has not changed.
    EXPECT_EQ(b.SetNickname("Sprecher"), QStringLiteral("ok"));
    ASSERT_TRUE(WaitForList(a, QStringLiteral("Server,Sprecher")));
    WaitUntil([] { return false; }, 700);
    EXPECT_EQ(lists(b), QStringList{}) << "the renamed station";

    // Renamed and back again before the lists went out: nobody's list changed.
    quiet();
    EXPECT_EQ(b.SetNickname("Zwischen"), QStringLiteral("ok"));
    // Both renames have to fall into one interval. What counts is the list when it is due,
    // compared with the one sent last, not the number of changes in between.
    EXPECT_EQ(b.SetNickname("Sprecher"), QStringLiteral("ok"));
    WaitUntil([] { return false; }, 700);
    EXPECT_EQ(lists(a), QStringList{});
    EXPECT_EQ(lists(b), QStringList{});

    // Two stations rename themselves in one interval, and the server: everyone's list changed.
    quiet();
    EXPECT_EQ(a.SetNickname("Kasse2"), QStringLiteral("ok"));
    EXPECT_EQ(b.SetNickname("Ansage"), QStringLiteral("ok"));
    ASSERT_TRUE(WaitForList(a, QStringLiteral("Server,Ansage")));
    ASSERT_TRUE(WaitForList(b, QStringLiteral("Server,Kasse2")));
    // The server's name heads every list, so this one change concerns both stations.
    server->SetNickname(QStringLiteral("Büro"));
    ASSERT_TRUE(WaitForList(a, QStringLiteral("Büro,Ansage")));
    ASSERT_TRUE(WaitForList(b, QStringLiteral("Büro,Kasse2")));
}

// The limit for one station (64 MB) and the stall time are out of reach, so the overall bound of 2
// MB is the only one that acts.
class NetworkServerQueueTest : public NetworkServerTest {
protected:
    void Adjust(NetServerSettings& s) override
    {
        s.maxLineBytes = 70000;
        s.maxUnsentBytes = 64 * 1024 * 1024;
        s.stallMs = 60000; // nobody is dropped here
        s.maxTotalUnsentBytes = 2 * 1024 * 1024;
    }
};

TEST_F(NetworkServerQueueTest, HeartbeatsAreAnsweredWhileDataJobsWaitForAStationThatDoesNotRead)
{
    auto idle = StationProcess(server->TcpPort(), QStringLiteral("{N}"), false, 0);
    ASSERT_TRUE(WaitUntil([&] { return server->ConnectedDBClientsCount() == 1; }));
    ScriptedStation& sender = SignedOn("S");
    ScriptedStation& timekeeper = SignedOn("Zeitnehmer");

    // More than the idle station's system buffers take and more than the bound: the rest waits.
    const QString payload(60000, u'x');
    // 100 jobs of 60 KB are 6 MB, three times the overall bound.
    for (int i = 0; i < 100; ++i)
        sender.Send(71, payload);
    ASSERT_TRUE(WaitUntil([&] { return server->UnsentBytes() > 2 * 1024 * 1024; }, 20000));
    // Lets a line already being handled finish, so that held is a settled figure to compare with.
    WaitUntil([] { return false; }, 300);
    const qint64 held = server->UnsentBytes();

    // The data jobs wait for the station that does not read; the heartbeats of the others are
    // answered meanwhile, and the bound holds.
    for (int i = 0; i < 3; ++i) {
        timekeeper.Send(NetJob::Heartbeat);
        // The heartbeats come from another connection than the data jobs, and holding back the one
        // must not hold back the other.
        EXPECT_TRUE(timekeeper.WaitForJob(NetJob::HeartbeatAck, 3000).has_value()) << i;
    }
    EXPECT_EQ(server->UnsentBytes(), held) << "no further data job went out while over the bound";
    EXPECT_EQ(server->ConnectedClientsCount(), 3);
    idle->closeWriteChannel();
    idle->waitForFinished();
}

// Leaves the overall bound at its default and sets the station's own limit far above the 3.6 MB
// used, so that everything can queue without the station being dropped.
class NetworkServerLongLinesTest : public NetworkServerTest {
protected:
    void Adjust(NetServerSettings& s) override
    {
        s.maxLineBytes = 70000;
        s.maxUnsentBytes = 64 * 1024 * 1024;
        s.stallMs = 60000;
    }
};

TEST_F(NetworkServerLongLinesTest, AHeartbeatIsAnsweredAheadOfTheDataJobsQueuedForTheStation)
{
    constexpr int jobs = 60;
    QProcess slow;
    slow.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"), QString::fromLatin1(slowStationScript),
                QString::number(server->TcpPort()), QStringLiteral("{slow}"), serverVersion,
                QString::number(jobs)});
    ASSERT_TRUE(slow.waitForReadyRead(10000));
    slow.readLine();
    ASSERT_TRUE(WaitUntil([&] { return server->ConnectedDBClientsCount() == 1; }));
    ScriptedStation& sender = SignedOn("S");
    // Gets the same data jobs as the slow station. Once it has all sixty, the server has handled
    // them all, and the slow one's share is sent or queued.
    ScriptedStation& reader = SignedOn("R", true);

    // 3.6 MB for the slow station: its system buffers take a part, the rest waits in the server.
    const QString payload(60000, u'x');
    for (int i = 0; i < jobs; ++i)
        sender.Send(71, payload);
    int relayed = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
            while (reader.TakeJob(71))
                ++relayed;
            return relayed == jobs;
        },
        20000))
        << "the server has handled every data job";
    // The script waits for a line of input and ignores what it says. Only now does it send its
    // heartbeat and start to read.
    slow.write("go\n");
    ASSERT_TRUE(WaitUntil([&] { return slow.state() == QProcess::NotRunning; }, 20000));
    // The script prints two numbers: the data jobs that came before the heartbeat's answer, and
    // those received in total. The first stays -1 if no answer came.
    const QList<QByteArray> figures = slow.readAll().trimmed().split(' ');
    ASSERT_EQ(figures.size(), 2);
    EXPECT_EQ(figures[1].toInt(), jobs) << "every data job reached the slow station";
    EXPECT_GE(figures[0].toInt(), 0) << "the heartbeat was answered";
    // Jobs already in the system's buffers cannot be overtaken, so some come first. An answer at
    // the end of the queue would follow all sixty; fewer than thirty shows that it went ahead.
    EXPECT_LT(figures[0].toInt(), jobs / 2) << "the answer did not wait behind every queued data job";
}
