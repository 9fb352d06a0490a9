#include "net/NetworkServer.h"

#include "common/CommonRoutines.h"
#include "net/DatabaseLogin.h"
#include "net/NetProtocol.h"
#include "net/NicknameRules.h"
#include "net/StationConnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QPointer>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QUdpSocket>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <malloc.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
const QString msgStopWarning =
    QStringLiteral("Die noch offenen Verbindungen werden getrennt.||Das dauert bis zu 15 Sekunden.");
const QString msgSignedOff = QStringLiteral("Der Client wurde abgemeldet");
const QString msgDbStatusAsked = QStringLiteral("DB-Status angefordert");

// Longest identifier taken from a station; it is shown in lists and logs.
constexpr int maxIdentifierLength = 100;
// Old records kept for stations that may come back; the oldest go first beyond this.
constexpr size_t maxOldClients = 1000;
// A datagram longer than this cannot be the discovery word; reading more is pointless.
constexpr qint64 maxDatagramBytes = 64;
constexpr int listenBacklog = 256;
// Descriptors kept free for the database connection, files, the report printer and the like.
constexpr int descriptorReserve = 128;

int ConnectionsAllowedByLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 1 << 20;
    return std::max(16, static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 1 << 20)) - descriptorReserve);
}

// A station's nickname list: the round's line before and after the station's own entry.
struct Pieces {
    QByteArrayView head, tail;
};

template <typename Round> Pieces ListPieces(const Round& round, qsizetype index)
{
    const QByteArrayView all(round.line);
    return {all.first(round.entryStart[index]), all.sliced(round.entryStart[index + 1])};
}

bool SameText(Pieces a, Pieces b)
{
    if (a.head.size() + a.tail.size() != b.head.size() + b.tail.size())
        return false;
    // Walks both texts piece by piece.
    while (!a.head.isEmpty() || !a.tail.isEmpty()) {
        if (a.head.isEmpty())
            std::swap(a.head, a.tail);
        if (b.head.isEmpty())
            std::swap(b.head, b.tail);
        const qsizetype n = std::min(a.head.size(), b.head.size());
        if (a.head.first(n) != b.head.first(n))
            return false;
        a.head = a.head.sliced(n);
        b.head = b.head.sliced(n);
    }
    return true;
}

bool HasControlCharacter(const QString& text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar ch) { return ch.unicode() < 0x20 || ch.unicode() == 0x7f; });
}

bool IsValidIdentifier(const QString& identifier)
{
    return !identifier.trimmed().isEmpty() && identifier.size() <= maxIdentifierLength &&
           !HasControlCharacter(identifier);
}

QString StatusText(const TClient& client, bool old)
{
    if (old)
        return client.Quit ? QStringLiteral("  |  abgemeldet  |  ") : QStringLiteral("  |  verschollen  |  ");
    switch (client.Status) {
    case ClientStatus::DbClosed:
        return QStringLiteral("  |  DB getrennt  |  ");
    case ClientStatus::DbOpen:
        return QStringLiteral("  |  DB verbunden  |  ");
    case ClientStatus::DbUnknown:
        return QStringLiteral("  |  DB unbekannt  |  ");
    default:
        return QStringLiteral("  |  verschollen  |  ");
    }
}
} // namespace

NetworkServer::NetworkServer(NetServerSettings settings, QObject* parent)
    : QObject(parent), m_settings(std::move(settings)), m_version(QCoreApplication::applicationVersion())
{
    m_checkClients.setInterval(m_settings.checkIntervalMs);
    connect(&m_checkClients, &QTimer::timeout, this, &NetworkServer::CheckClients);
    m_acceptRetry.setSingleShot(true);
    m_acceptRetry.setInterval(m_settings.acceptRetryMs);
    connect(&m_acceptRetry, &QTimer::timeout, this, &NetworkServer::ResumeAcceptingWhenFree);
    m_unsentTotal.limit = m_settings.maxTotalUnsentBytes;
    // While the stations hold more than the bound, it is checked again until they do not.
    m_boundCheck.setInterval(200);
    connect(&m_boundCheck, &QTimer::timeout, this, [this] {
        if (m_unsentTotal.Over())
            KeepUnsentBounded();
        else
            m_boundCheck.stop();
    });
    m_nicknameTimer.setSingleShot(true);
    m_nicknameTimer.setInterval(m_settings.nicknameIntervalMs);
    connect(&m_nicknameTimer, &QTimer::timeout, this, &NetworkServer::SendNicknameLists);
    m_countTimer.setSingleShot(true);
    m_countTimer.setInterval(m_settings.countIntervalMs);
    connect(&m_countTimer, &QTimer::timeout, this, [this] {
        const QString text = ClientCountText();
        if (text != m_shownCount) {
            m_shownCount = text;
            emit ClientCountChanged(text);
        }
    });
    // A crowd of stations leaves its buffers in the heap, which glibc keeps after they are freed: once the
    // last station has gone (and its connection is deleted), the free memory goes back to the system.
    m_heapTrim.setSingleShot(true);
    m_heapTrim.setInterval(1000);
    connect(&m_heapTrim, &QTimer::timeout, this, [this] {
        if (m_connectedClients.isEmpty() && m_newClients.isEmpty())
            ::malloc_trim(0);
    });
}

void NetworkServer::RaiseOpenFilesLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit); // if refused, the program works with what it has
    }
}

NetworkServer::~NetworkServer()
{
    // The program stops the servers with their waits before it ends; what is left is ordered off
    // without waiting, and no socket reports back into a server that is going away.
    m_shutDown = true;
    m_checkClients.stop();
    const auto connections = findChildren<StationConnection*>(Qt::FindDirectChildrenOnly);
    for (StationConnection* c : connections) {
        disconnect(c, nullptr, this, nullptr);
        if (const TClient* r = Record(c); r && r->Status != ClientStatus::Lost)
            c->SendLine(Format3(NetJob::GoodBye));
        c->Abort();
    }
    m_acceptNotifier.reset();
    if (m_tcpServer)
        m_tcpServer->close();
    if (m_udpServer)
        m_udpServer->close();
    // The connections leave the poller before it goes with the members.
    qDeleteAll(connections);
}

// --- Life cycle ---

bool NetworkServer::Start()
{
    Log(QStringLiteral("Initialisiere den COM-Server"));
    m_shutDown = false;
    if (m_settings.listenAddress.isNull()) {
        // The configured address was refused: listening anywhere else would expose the server
        // where the office did not want it.
        Log(QStringLiteral("Keine gültige Netzwerk-Adresse, der COM-Server wird nicht gestartet"));
        return false;
    }
    m_ips = NetProtocol::DiscoveryAddresses(m_settings.listenAddress);
    Log(QStringLiteral("Starte den COM-Server"));

    bool ok = true;
    m_udpServer = std::make_unique<QUdpSocket>();
    connect(m_udpServer.get(), &QUdpSocket::readyRead, this, &NetworkServer::ReadDatagrams);
    if (!m_udpServer->bind(m_settings.listenAddress, m_settings.udpPort)) {
        Log(QStringLiteral("UDP-Server: ") + m_udpServer->errorString());
        m_udpServer.reset();
        ok = false;
    }

    m_tcpServer = std::make_unique<QTcpServer>();
    // Every station of an office connects at once when the server comes back.
    m_tcpServer->setListenBacklogSize(listenBacklog);
    m_maxConnections =
        m_settings.maxConnections > 0 ? m_settings.maxConnections : ConnectionsAllowedByLimit();
    if (!m_tcpServer->listen(m_settings.listenAddress, m_settings.tcpPort)) {
        Log(QStringLiteral("TCP-Server: ") + m_tcpServer->errorString());
        m_tcpServer.reset();
        return false;
    }
    // The server accepts the stations itself: QTcpServer neither stops when the system has no
    // descriptor left (it asks again at once, for ever) nor leaves off at the most connections
    // once a connection is taken from it. It only listens.
    m_tcpServer->pauseAccepting();
    m_acceptPaused = false;
    m_noDescriptor = false;
    m_acceptNotifier =
        std::make_unique<QSocketNotifier>(m_tcpServer->socketDescriptor(), QSocketNotifier::Read);
    connect(m_acceptNotifier.get(), &QSocketNotifier::activated, this, &NetworkServer::AcceptWaiting);
    m_checkClients.start();
    Log(QStringLiteral("Der Com-Server wurde gestartet"));
    return ok;
}

void NetworkServer::StopTCPServer(StopNotice notice)
{
    m_checkClients.stop();
    m_shutDown = true;
    if (ConnectedClientsCount() > 0) {
        if (notice == StopNotice::Warning)
            ShowWarning(msgStopWarning);
        SayGoodByeToAll();
        WaitMs(m_settings.stopWaitMs);
        // Stations that are slow to go get the rest of the time, but no longer than needed.
        QElapsedTimer waited;
        waited.start();
        while (ConnectedClientsCount() > 0 && waited.elapsed() < m_settings.stopExtraWaitMs)
            WaitMs(std::min<qint64>(50, m_settings.stopExtraWaitMs - waited.elapsed()));
    }
    if (m_tcpServer) {
        m_acceptNotifier.reset();
        m_tcpServer->close();
        m_tcpServer.reset();
        const auto connections = findChildren<StationConnection*>(Qt::FindDirectChildrenOnly);
        for (StationConnection* c : connections)
            c->Abort();
        Log(QStringLiteral("Der Com-Server wurde gestoppt"));
    }
}

void NetworkServer::StopUDPServer()
{
    if (m_udpServer) {
        m_udpServer->close();
        m_udpServer.reset();
    }
}

bool NetworkServer::TcpActive() const
{
    return m_tcpServer && m_tcpServer->isListening();
}

bool NetworkServer::UdpActive() const
{
    return m_udpServer && m_udpServer->state() == QAbstractSocket::BoundState;
}

quint16 NetworkServer::TcpPort() const
{
    return m_tcpServer ? m_tcpServer->serverPort() : 0;
}

quint16 NetworkServer::UdpPort() const
{
    return m_udpServer ? m_udpServer->localPort() : 0;
}

void NetworkServer::SetNickname(const QString& nickname)
{
    m_nickname = nickname;
    NamesChanged(nullptr);
    if (!m_connectedClientList.isEmpty())
        CirculateNicknames();
}

void NetworkServer::SetTimeOuts(int value)
{
    m_timeOuts = value;
    emit TimeOutsChanged(value);
}

// --- Discovery ---

void NetworkServer::ReadDatagrams()
{
    while (m_udpServer && m_udpServer->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_udpServer->receiveDatagram(maxDatagramBytes);
        if (!NetProtocol::IsDiscoveryRequest(datagram.data()) || datagram.senderPort() <= 0)
            continue;
        m_udpServer->writeDatagram(NetProtocol::DiscoveryAnswer(m_ips), datagram.senderAddress(),
                                   static_cast<quint16>(datagram.senderPort()));
    }
}

// --- Connections ---

void NetworkServer::AcceptWaiting()
{
    const int listener = m_tcpServer ? static_cast<int>(m_tcpServer->socketDescriptor()) : -1;
    while (listener >= 0 && !m_acceptPaused) {
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue; // that station gave up while it waited; the next one may be there
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return;
            // No descriptor (or no memory) for the station: asking again at once would only fail
            // again, as would asking each time a connection goes (its descriptor may not be free
            // yet, or others use them). The stations wait in the system's queue; the server asks
            // again after a short wait, once per wait, for as long as none is free.
            if (!m_noDescriptor)
                Log(QStringLiteral("Keine Verbindung mehr möglich (") +
                    QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral("), neue Clients warten"));
            m_noDescriptor = true;
            PauseAccepting();
            m_acceptRetry.start();
            return;
        }
        m_noDescriptor = false;
        AddConnection(fd);
        if (m_connectionCount >= m_maxConnections) {
            // The next ones wait in the system's queue until a connection goes.
            Log(QStringLiteral("Höchstzahl der Verbindungen erreicht, neue Clients warten"));
            PauseAccepting();
        }
    }
}

void NetworkServer::PauseAccepting()
{
    m_acceptPaused = true;
    if (m_acceptNotifier)
        m_acceptNotifier->setEnabled(false);
}

void NetworkServer::ResumeAcceptingWhenFree()
{
    if (!m_acceptPaused || !m_acceptNotifier || m_shutDown || m_connectionCount >= m_maxConnections)
        return;
    // After a failed accept only the wait decides (a retry that fails again starts the next).
    if (m_noDescriptor && m_acceptRetry.isActive())
        return;
    m_acceptPaused = false;
    m_acceptNotifier->setEnabled(true);
}

void NetworkServer::AddConnection(int fd)
{
    auto* c = new StationConnection(fd, &m_poller, m_settings.maxLineBytes, m_settings.maxUnsentBytes,
                                    m_settings.stallMs, &m_unsentTotal, this);
    ++m_connectionCount;
    connect(c, &QObject::destroyed, this, [this] {
        --m_connectionCount;
        // The connection's socket is closed after this signal: accepting resumes once it is.
        QTimer::singleShot(0, this, &NetworkServer::ResumeAcceptingWhenFree);
    });
    if (m_shutDown) {
        c->Abort();
        c->deleteLater();
        return;
    }
    auto record = std::make_shared<TClient>();
    record->DNS = c->PeerAddress();
    record->Port = c->PeerPort();
    record->Name = record->DNS + u':' + QString::number(record->Port);
    record->Thread = c;
    m_newClients.insert(c, record);
    connect(c, &StationConnection::LineReceived, this, &NetworkServer::LineReceived);
    connect(c, &StationConnection::Disconnected, this, &NetworkServer::ConnectionClosed);
}

void NetworkServer::LineReceived(StationConnection* c, const QString& line)
{
    if (m_shutDown)
        return;
    const auto parsed = NetProtocol::ParseJobLine(line);
    if (!parsed)
        return; // not a job: its number cannot be read
    if (parsed->job == NetJob::SignOn) {
        SignOn(c, parsed->payload);
        return;
    }
    TClient* r = Record(c);
    // Until it has signed on, a connection is nobody: its other lines are not read.
    if (!r)
        return;
    if (parsed->job == NetJob::GoodBye) {
        GoodBye(c);
        return;
    }
    HandleJob(c, *r, parsed->job, parsed->payload, line);
}

void NetworkServer::SignOn(StationConnection* c, const QString& identifier)
{
    // Only a connection that has not signed on yet can sign on; a second 001 changes nothing.
    const auto provisional = m_newClients.value(c);
    if (!provisional || !IsValidIdentifier(identifier))
        return;

    if (StationConnection* old = FindContextByGUID(identifier)) {
        TClient* record = Record(old);
        if (record->DNS != c->PeerAddress()) {
            // The identifier is the station's only name; another computer presenting it is not
            // the same station and must not take over its record and throw it off.
            Log(QStringLiteral("Anmeldung abgelehnt, die Kennung ist bereits von ") + record->DNS +
                QStringLiteral(" angemeldet"));
            c->Abort();
            return;
        }
        record->Status = ClientStatus::DbUnknown;
        record->Quit = false;
        m_newClients.remove(c);
        MoveClientToContext(old, c);
        Log(QStringLiteral("Client ") + record->Name + QStringLiteral(" ist wieder da"));
        SendJobToClient(c, NetJob::AskDatabaseState, {});
        Log(msgDbStatusAsked, record);
        UpdateClientLine(false);
        return;
    }

    provisional->GUID = identifier;
    bool known = false;
    const auto oldIt = std::find_if(m_oldClients.begin(), m_oldClients.end(),
                                    [&](const auto& o) { return o->GUID == identifier; });
    if (oldIt != m_oldClients.end()) {
        provisional->TimeOuts = (*oldIt)->TimeOuts;
        // The name comes back unless another station has taken it meanwhile.
        if (!NicknameInUse((*oldIt)->Name, c))
            provisional->Name = (*oldIt)->Name;
        m_oldClients.erase(oldIt);
        known = true;
    }
    m_newClients.remove(c);
    m_connectedClients.insert(c, provisional);
    CountName(provisional->Name, 1);
    m_connectedClientList.append(c);
    NamesChanged(nullptr);
    m_lastHeartbeats[c].start();
    if (known)
        Log(QStringLiteral("Client ") + provisional->Name + QStringLiteral(" hat sich neu angemeldet"));
    else
        Log(QStringLiteral("Ein neuer Client hat sich angemeldet: ") + provisional->Name);
    UpdateClientLine(true);
}

void NetworkServer::GoodBye(StationConnection* c)
{
    TClient* r = Record(c);
    Log(QStringLiteral("Der Client sagt Good Bye"), r);
    r->Quit = true;
}

void NetworkServer::ConnectionClosed(StationConnection* c)
{
    if (TClient* r = Record(c)) {
        if (!r->Quit) {
            CountLoss(*r);
            emit ClientLostWarning();
        }
        Log(msgSignedOff, r);
    }
    else {
        Log(msgSignedOff);
    }
    RemoveClient(c);
    c->deleteLater();
}

void NetworkServer::RemoveClient(StationConnection* c)
{
    m_pendingDBClients.removeAll(c);
    m_connectedClientList.removeAll(c);
    m_newClients.remove(c);
    m_lastHeartbeats.remove(c);
    m_lastNicknameList.remove(c);
    const auto record = m_connectedClients.take(c);
    if (!record)
        return;
    NamesChanged(nullptr);
    CountName(record->Name, -1);
    record->Thread = nullptr;
    std::erase_if(m_oldClients, [&](const auto& o) { return o->GUID == record->GUID; });
    m_oldClients.push_back(record);
    if (m_oldClients.size() > maxOldClients)
        m_oldClients.erase(m_oldClients.begin());
    emit ClientListChanged();
    CirculateNicknames();
    ShowClientCount();
    if (m_connectedClients.isEmpty())
        m_heapTrim.start();
}

void NetworkServer::MoveClientToContext(StationConnection* from, StationConnection* to)
{
    const auto record = m_connectedClients.take(from);
    m_connectedClients.insert(to, record);
    m_connectedClientList.replace(m_connectedClientList.indexOf(from), to);
    record->Thread = to;
    record->DNS = to->PeerAddress();
    record->Port = to->PeerPort();
    m_lastHeartbeats.remove(from);
    m_lastHeartbeats[to].start();
    m_lastNicknameList.remove(from);
    const auto pending = m_pendingDBClients.indexOf(from);
    if (pending >= 0)
        m_pendingDBClients.replace(pending, to);
    DisconnectClient(from, true);
}

void NetworkServer::DisconnectClient(StationConnection* c, bool goodBye)
{
    if (!goodBye) {
        c->Close();
        return;
    }
    SendJobToClient(c, NetJob::GoodBye, {});
    QTimer::singleShot(m_settings.goodByeWaitMs, c, [c] { c->Close(); });
}

void NetworkServer::SayGoodByeToAll()
{
    for (StationConnection* c : QList(m_connectedClientList)) {
        const TClient* r = Record(c);
        if (r && r->Status != ClientStatus::Lost)
            SendJobToClient(c, NetJob::GoodBye, {});
    }
    WaitMs(m_settings.goodByeWaitMs);
    // The list as it is after the wait: stations that went meanwhile are no longer in it.
    const QList<StationConnection*> remaining = m_connectedClientList;
    QList<QPointer<StationConnection>> guarded(remaining.begin(), remaining.end());
    for (auto it = guarded.rbegin(); it != guarded.rend(); ++it)
        if (*it)
            (*it)->Close();
}

// --- Jobs of signed-on stations ---

void NetworkServer::HandleJob(StationConnection* c, TClient& r, int job, const QString& p,
                              const QString& line)
{
    switch (job) {
    case NetJob::Version:
        HandleVersion(c, p);
        break;
    case NetJob::Nickname:
        HandleNickname(c, r, p);
        break;
    case NetJob::Heartbeat:
        HandleHeartbeat(c, r);
        break;
    case NetJob::DatabaseOpened:
        Log(QStringLiteral("Verbindung zur Datenbank geöffnet"), &r);
        r.Status = ClientStatus::DbOpen;
        UpdateClientLine(false);
        break;
    case NetJob::DatabaseClosed:
        Log(QStringLiteral("Verbindung zur Datenbank geschlossen"), &r);
        r.Status = ClientStatus::DbClosed;
        UpdateClientLine(false);
        emit StationClosedDatabase();
        break;
    case NetJob::DataChanged:
        if (m_logDataTransfers)
            Log(QStringLiteral("Meldet geänderte Daten"), &r);
        emit StationChangedData();
        break;
    case NetJob::Chat:
        HandleChat(c, r, p);
        break;
    default:
        // Only data jobs pass between stations; the server's own jobs (login data, hand-over,
        // heartbeat answers, nickname lists ...) and unknown numbers are not a station's to send.
        if (NetProtocol::IsDataJob(job))
            HandleDataJob(c, job, line);
        break;
    }
}

void NetworkServer::HandleVersion(StationConnection* c, const QString& p)
{
    const TClient* r = Record(c);
    if (p != m_version) {
        Log(QStringLiteral("Die Version des Clients ") + p +
                QStringLiteral(" passt nicht zur Version des Servers ") + m_version,
            r);
        SendJobToClient(c, NetJob::Version, m_version);
        return;
    }
    Log(QStringLiteral("Versionsprüfung erfolgreich"), r);
    SendJobToClient(c, NetJob::Version, NetProtocol::VersionOk);
    if (DatabaseConnected() && m_allowOpen)
        SendLoginData(c);
    else if (!m_pendingDBClients.contains(c))
        m_pendingDBClients.append(c);
}

void NetworkServer::HandleNickname(StationConnection* c, TClient& r, const QString& p)
{
    const QString quoted = u'"' + p + u'"';
    if (!NicknameRules::IsValid(p)) {
        Log(QStringLiteral("Änderung Nickname in ") + quoted + QStringLiteral(" abgelehnt, da ungültig"), &r);
        SendJobToClient(c, NetJob::Nickname, r.Name);
        return;
    }
    if (NicknameInUse(p, c)) {
        Log(QStringLiteral("Änderung Nickname in ") + quoted +
                QStringLiteral(" abgelehent, da schon vorhanden"),
            &r);
        SendJobToClient(c, NetJob::Nickname, r.Name);
        return;
    }
    if (p == r.Name)
        return;
    Log(QStringLiteral("Nickname in ") + quoted + QStringLiteral(" geändert"), &r);
    SendJobToClient(c, NetJob::Nickname, NetProtocol::VersionOk);
    CountName(r.Name, -1);
    r.Name = p;
    CountName(r.Name, 1);
    NamesChanged(c);
    UpdateClientLine(true);
}

void NetworkServer::HandleHeartbeat(StationConnection* c, TClient& r)
{
    // The answer tells the station that the server is there: it goes ahead of the data jobs
    // still queued for it.
    SendAheadToClient(c, Format3(NetJob::HeartbeatAck));
    m_lastHeartbeats[c].start();
    if (r.Status == ClientStatus::Lost) {
        Log(QStringLiteral("Client ist wieder da (Heartbeat erhalten und bestätigt)"), &r);
        r.Status = ClientStatus::DbUnknown;
        UpdateClientLine(true);
        SendJobToClient(c, NetJob::AskDatabaseState, {});
        Log(msgDbStatusAsked, &r);
    }
    else if (m_logHeartbeats) {
        Log(QStringLiteral("Heartbeat erhalten und bestätigt"), &r);
    }
}

void NetworkServer::HandleChat(StationConnection* c, TClient& r, const QString& p)
{
    Q_UNUSED(c);
    const auto separator = p.indexOf(NetProtocol::ChatSeparator);
    if (separator < 0)
        return; // no addressee: nothing to deliver
    const QString addressee = p.left(separator);
    const QString text = p.mid(separator + 1);
    if (m_logDataTransfers)
        Log(QStringLiteral("Chat-Nachricht erhalten"), &r);
    if (addressee == m_nickname) {
        emit ChatMessageReceived(r.Name, NetProtocol::ChatLinesFromText(text));
        return;
    }
    if (StationConnection* target = FindContextByName(addressee)) {
        SendJobToClient(target, NetJob::Chat, r.Name + NetProtocol::ChatSeparator + text);
        if (m_logDataTransfers)
            Log(QStringLiteral("Chat-Nachricht weitergeleitet"), Record(target));
    }
}

void NetworkServer::HandleDataJob(StationConnection* c, int job, const QString& line)
{
    if (m_logDataTransfers) {
        const QString text = NetProtocol::JobText(job);
        Log(text.isEmpty() ? line : text, Record(c));
    }
    SendMsgToAllClients(line, true, c);
    emit DataJobReceived(job, line.mid(3));
}

// --- Supervision ---

void NetworkServer::CheckClients()
{
    for (StationConnection* c : QList(m_connectedClientList)) {
        TClient* r = Record(c);
        if (!r || r->Status < 0 || !m_lastHeartbeats.contains(c))
            continue;
        if (m_lastHeartbeats.value(c).elapsed() > m_settings.heartbeatTimeoutMs) {
            Log(QStringLiteral("Heartbeat TimeOut für Client ") + r->Name);
            r->Status = ClientStatus::Lost;
            CountLoss(*r);
            UpdateClientLine(true);
        }
    }
    // A connection that never signs on holds a socket and a record for nothing.
    QList<StationConnection*> silent;
    for (auto it = m_newClients.cbegin(); it != m_newClients.cend(); ++it)
        if (it.key()->Age() > m_settings.signOnTimeoutMs)
            silent.append(it.key());
    for (StationConnection* c : silent)
        c->Abort();
}

void NetworkServer::CountLoss(TClient& r)
{
    ++r.TimeOuts;
    if (!m_windowVisible)
        SetTimeOuts(m_timeOuts + 1);
}

// --- Sending ---

void NetworkServer::SendToClient(StationConnection* c, const QString& line)
{
    SendEncodedToClient(c, NetProtocol::EncodeLine(line));
}

void NetworkServer::SendAheadToClient(StationConnection* c, const QString& line)
{
    if (!c->SendAhead(line))
        MarkLost(c);
}

void NetworkServer::MarkLost(StationConnection* c)
{
    TClient* r = Record(c);
    if (r && r->Status != ClientStatus::Lost) {
        r->Status = ClientStatus::Lost;
        UpdateClientLine(true);
    }
}

void NetworkServer::SendEncodedToClient(StationConnection* c, const QByteArray& bytes)
{
    if (c->SendEncoded(bytes)) {
        // Checking the bound goes through every connection: it runs when the total first passes
        // it, then on the bound timer while it stays above, not again for every single send
        // (a data job to a few hundred stations would otherwise flush them all a few hundred
        // times over).
        if (m_unsentTotal.Over() && !m_boundCheck.isActive())
            KeepUnsentBounded();
        return;
    }
    MarkLost(c);
}

void NetworkServer::SendJobToClient(StationConnection* c, int job, const QString& text)
{
    SendToClient(c, Format3(job) + text);
}

void NetworkServer::SendLoginData(StationConnection* c)
{
    Log(QStringLiteral("Übermittle Anmeldedaten"), Record(c));
    SendJobToClient(c, NetJob::LoginData,
                    QString::number(FirebirdPort()) + u':' + (m_login ? m_login->DatabaseName() : QString()));
}

void NetworkServer::SendJobToAllClients(int Job, const QString& msg, const StationConnection* NichtAn,
                                        bool NurMitDB)
{
    SendMsgToAllClients(Format3(Job) + msg, NurMitDB, NichtAn);
}

void NetworkServer::SendMsgToAllClients(const QString& msg, bool NurMitDB, const StationConnection* NichtAn)
{
    const auto parsed = NetProtocol::ParseJobLine(msg);
    const int job = parsed ? parsed->job : 0;
    switch (job) {
    case NetJob::DatabaseFree:
        Log(QStringLiteral("Hinweis an Clients: Datenbank ist wieder freigegeben"));
        break;
    case NetJob::NewTournament:
        Log(QStringLiteral("Hinweis an Clients: Server möchte neues Turnier anlegen"));
        break;
    case NetJob::OpenTournament:
        Log(QStringLiteral("Hinweis an Clients: Server möchte Turnierdatei öffnen"));
        break;
    case NetJob::SaveTournament:
        Log(QStringLiteral("Hinweis an Clients: Server möchte Turnierdatei speichern"));
        break;
    default:
        break;
    }
    QString line = msg;
    if (job == NetJob::DatabaseFree)
        line += u';' + QString::number(FirebirdPort());
    const QByteArray encoded = NetProtocol::EncodeLine(line); // once, not once per station
    for (StationConnection* c : QList(m_connectedClientList)) {
        const TClient* r = Record(c);
        if (c == NichtAn || !r || r->Status < 0)
            continue;
        if (NurMitDB && r->Status != ClientStatus::DbOpen)
            continue;
        if (job == NetJob::DatabaseFree && m_pendingDBClients.contains(c)) {
            m_pendingDBClients.removeAll(c);
            SendLoginData(c);
        }
        else {
            SendEncodedToClient(c, encoded);
        }
    }
}

void NetworkServer::SendJobToClientName(const QString& ClientName, int Job, const QString& msg)
{
    if (StationConnection* c = FindContextByName(ClientName))
        SendJobToClient(c, Job, msg);
}

void NetworkServer::SendChat(const QString& ClientName, const QString& text)
{
    SendJobToClientName(ClientName, NetJob::Chat, m_nickname + NetProtocol::ChatSeparator + text);
    Log(QStringLiteral("Chat-Nachricht an ") + ClientName + QStringLiteral(" verschickt"));
}

void NetworkServer::CirculateNicknames()
{
    // Stations come and go in waves; one list per interval instead of one per event keeps
    // what goes out from growing with the square of the stations for every single event.
    if (!m_nicknameTimer.isActive())
        m_nicknameTimer.start();
}

void NetworkServer::NamesChanged(const StationConnection* by)
{
    if (by == nullptr || by != m_nameChangedBy)
        m_nameChangeForChanger = by == nullptr ? m_nameChange + 1 : m_nameChange;
    m_nameChangedBy = by;
    ++m_nameChange;
}

bool NetworkServer::ListDiffers(StationConnection* c, const NicknameRound& round, qsizetype index) const
{
    const auto last = m_lastNicknameList.constFind(c);
    if (last == m_lastNicknameList.cend())
        return true;
    const NicknameRound& before = *last->round;
    // Only its own entry changed since: a station's list leaves itself out.
    const quint64 seen = before.change;
    if ((c == m_nameChangedBy ? m_nameChangeForChanger : m_nameChange) <= seen)
        return false;
    // Names that changed and changed back: the same list again is not sent again.
    return !SameText(ListPieces(before, last->index), ListPieces(round, index));
}

void NetworkServer::SendNicknameLists()
{
    if (m_listRound) {
        m_listAgain = true; // a round is still going out; the next one follows it
        return;
    }
    auto round = std::make_shared<NicknameRound>();
    round->stations = m_connectedClientList;
    round->change = m_nameChange;
    QStringList users;
    // The whole line, encoded once; each station's list is this line without its own entry.
    round->line = NetProtocol::EncodeLine(Format3(NetJob::ChatUsers) + NetProtocol::CommaText({m_nickname}));
    round->line.chop(2); // the line end goes after the last entry
    for (StationConnection* c : round->stations) {
        const TClient* r = Record(c);
        if (r && r->Status >= 0)
            users.append(r->Name);
        round->entryStart.append(round->line.size());
        round->line += ',' + NetProtocol::CommaText({r ? r->Name : QString()}).toUtf8();
    }
    round->entryStart.append(round->line.size());
    round->line += "\r\n";
    if (users != m_chatUsers) {
        m_chatUsers = users;
        emit ChatUsersChanged(users);
    }
    m_listRound = true;
    SendNicknameSlice(round, 0);
}

void NetworkServer::SendNicknameSlice(const std::shared_ptr<const NicknameRound>& round, qsizetype from)
{
    // Each station gets the server's name and every other station's, itself left out, when
    // that differs from the list it got last. With many stations that is much to write: it goes
    // in slices, so heartbeats are answered between.
    constexpr qsizetype slice = 32;
    const auto& list = round->stations;
    const qsizetype to = std::min(list.size(), from + slice);
    for (qsizetype i = from; i < to; ++i) {
        StationConnection* c = list[i];
        const TClient* r = Record(c);
        if (!r || r->Status < 0 || !ListDiffers(c, *round, i))
            continue;
        m_lastNicknameList.insert(c, SentList{round, i});
        // The line around the station's own entry, handed over as it stands.
        const Pieces pieces = ListPieces(*round, i);
        if (c->SendEncodedParts(pieces.head, pieces.tail)) {
            if (m_unsentTotal.Over() && !m_boundCheck.isActive())
                KeepUnsentBounded();
        }
        else {
            MarkLost(c);
        }
    }
    if (to < list.size()) {
        QTimer::singleShot(0, this, [this, round, to] { SendNicknameSlice(round, to); });
        return;
    }
    m_listRound = false;
    if (!m_connectedClientList.isEmpty() && m_logDataTransfers)
        Log(QStringLiteral("Liste der Nicknames wurde zirkuliert"));
    if (m_listAgain) {
        m_listAgain = false;
        CirculateNicknames();
    }
}

void NetworkServer::KeepUnsentBounded()
{
    if (m_bounding || m_unsentTotal.bytes <= m_settings.maxTotalUnsentBytes)
        return;
    m_bounding = true;
    // A station whose system buffer has room is taking what waits for it and is safe. Of those
    // that take nothing, the ones silent longest go first, down to three quarters of the bound
    // so this does not run on every send.
    // Their silence is taken once: the clock runs on while they are sorted, and an order that
    // changes under the sort is no order at all.
    std::vector<std::pair<qint64, StationConnection*>> idle;
    const auto connections = findChildren<StationConnection*>(Qt::FindDirectChildrenOnly);
    for (StationConnection* c : connections)
        if (c->Unsent() > 0 && !c->TakesBytes())
            idle.emplace_back(c->MsSinceProgress(), c);
    std::stable_sort(idle.begin(), idle.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    const qint64 target = m_settings.maxTotalUnsentBytes / 4 * 3;
    for (const auto& entry : idle) {
        StationConnection* c = entry.second;
        // A station that took bytes a moment ago is slow, not idle: it stays, and the stations'
        // lines wait (UnsentTotal::Over) until it has caught up.
        if (m_unsentTotal.bytes <= target || c->MsSinceProgress() < m_settings.stallMs)
            break;
        if (TClient* r = Record(c))
            Log(QStringLiteral("Der Client liest nicht, die Verbindung wird getrennt"), r);
        c->Abort();
    }
    m_bounding = false;
    if (m_unsentTotal.Over() && !m_boundCheck.isActive())
        m_boundCheck.start();
}

// --- Counting and listing ---

int NetworkServer::ConnectedClientsCount() const
{
    return static_cast<int>(m_connectedClientList.size());
}

int NetworkServer::ConnectedDBClientsCount() const
{
    // Counted on every change of a station: no list of names for it.
    return static_cast<int>(std::count_if(m_connectedClientList.begin(), m_connectedClientList.end(),
                                          [this](StationConnection* c) { return Record(c)->Status > 0; }));
}

int NetworkServer::LostClientsCount() const
{
    return static_cast<int>(
        std::count_if(m_connectedClientList.begin(), m_connectedClientList.end(),
                      [this](StationConnection* c) { return Record(c)->Status == ClientStatus::Lost; }));
}

QStringList NetworkServer::ConnectedDBClientNames() const
{
    QStringList names;
    for (StationConnection* c : m_connectedClientList)
        if (const TClient* r = Record(c); r->Status > 0)
            names.append(r->Name);
    return names;
}

QString NetworkServer::ConnectedDBClientsCommaList() const
{
    return ConnectedDBClientNames().join(QStringLiteral(" / "));
}

QString NetworkServer::ClientCountText() const
{
    return QStringLiteral("Verbundene Clients: ") + QString::number(ConnectedDBClientsCount()) + u'/' +
           QString::number(ConnectedClientsCount());
}

QList<TClient> NetworkServer::Clients() const
{
    QList<TClient> result;
    for (StationConnection* c : m_connectedClientList)
        result.append(*Record(c));
    return result;
}

QList<TClient> NetworkServer::OldClients() const
{
    QList<TClient> result;
    for (const auto& o : m_oldClients)
        result.append(*o);
    return result;
}

QString NetworkServer::ClientLine(const TClient& client, bool old)
{
    return client.Name + QStringLiteral(" (") + client.DNS + StatusText(client, old) +
           QString::number(client.TimeOuts) + QStringLiteral(" TimeOuts)");
}

QStringList NetworkServer::ClientLines() const
{
    QStringList lines;
    for (StationConnection* c : m_connectedClientList)
        lines.append(ClientLine(*Record(c), false));
    for (const auto& o : m_oldClients)
        lines.append(ClientLine(*o, true));
    return lines;
}

bool NetworkServer::NicknameInUse(const QString& name, const StationConnection* self) const
{
    return NicknameRules::SameName(name, m_nickname) || NicknameTakenByStation(name, self);
}

bool NetworkServer::NicknameTakenByStation(const QString& name, const StationConnection* self) const
{
    const QString key = NicknameRules::Key(name);
    int holders = m_nameKeyCount.value(key);
    if (const TClient* own = self ? Record(self) : nullptr;
        own && holders > 0 && NicknameRules::Key(own->Name) == key)
        --holders;
    return holders > 0;
}

void NetworkServer::CountName(const QString& name, int delta)
{
    const QString key = NicknameRules::Key(name);
    const int holders = m_nameKeyCount.value(key) + delta;
    if (holders > 0)
        m_nameKeyCount.insert(key, holders);
    else
        m_nameKeyCount.remove(key);
}

void NetworkServer::UpdateClientLine(bool circulate)
{
    emit ClientListChanged();
    ShowClientCount();
    if (circulate)
        CirculateNicknames();
}

void NetworkServer::ShowClientCount()
{
    // Counting goes through every station, and a thousand stations signing on, renaming
    // themselves or going ask for it a thousand times: it is counted once their burst is over.
    if (!m_countTimer.isActive())
        m_countTimer.start();
}

// --- The overview window's buttons ---

void NetworkServer::ForceSignOff(QList<int> positions)
{
    std::sort(positions.begin(), positions.end(), std::greater<>());
    const QList<StationConnection*> list = m_connectedClientList;
    for (int pos : positions)
        if (pos >= 0 && pos < list.size())
            DisconnectClient(list[pos], true);
}

bool NetworkServer::RemoveOldClient(const QString& name, const QString& address)
{
    const auto removed = std::erase_if(m_oldClients, [&](const auto& o) {
        return o->Name.trimmed() == name.trimmed() && o->DNS.trimmed() == address.trimmed();
    });
    if (removed > 0)
        emit ClientListChanged();
    return removed > 0;
}

void NetworkServer::ResetTimeOuts()
{
    for (StationConnection* c : m_connectedClientList)
        Record(c)->TimeOuts = 0;
    for (const auto& o : m_oldClients)
        o->TimeOuts = 0;
    emit ClientListChanged();
}

// --- Helpers ---

void NetworkServer::Log(const QString& message, const TClient* r)
{
    // Log texts carry what stations sent (nicknames, versions, whole lines): the log shows enough
    // of it to recognise, never a station's whole payload.
    if (message.size() > MaxLogTextLength)
        emit Display(message.left(MaxLogTextLength) + QChar(0x2026), r ? r->Name : QString());
    else
        emit Display(message, r ? r->Name : QString());
}

TClient* NetworkServer::Record(const StationConnection* c) const
{
    const auto it = m_connectedClients.constFind(const_cast<StationConnection*>(c));
    return it == m_connectedClients.cend() ? nullptr : it.value().get();
}

StationConnection* NetworkServer::FindContextByGUID(const QString& identifier) const
{
    for (StationConnection* c : m_connectedClientList)
        if (Record(c)->GUID == identifier)
            return c;
    return nullptr;
}

StationConnection* NetworkServer::FindContextByName(const QString& name) const
{
    for (StationConnection* c : m_connectedClientList)
        if (Record(c)->Name == name)
            return c;
    return nullptr;
}

int NetworkServer::FirebirdPort() const
{
    return m_login ? m_login->FirebirdPort() : 0;
}

bool NetworkServer::DatabaseConnected() const
{
    return m_login && m_login->DatabaseConnected();
}
