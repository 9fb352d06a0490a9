#include "net/StationConnection.h"

#include "net/NetProtocol.h"

#include <QHostAddress>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <deque>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {
constexpr int closeGraceMs = 5000;

// Lines are handled for about this long in one turn of the event loop; stations that still hold
// lines go on in the next turn. A wave of stations signing on at once then does not hold up the
// heartbeat of one that comes after them.
constexpr qint64 turnBudgetMs = 20;
// Bytes handed to the sockets in one turn; the system copies them as they are written, so this
// bounds how long one turn spends copying relayed data jobs into a few hundred sockets.
constexpr qint64 turnWriteBytes = 2 * 1024 * 1024;
// Ready connections taken from the poll set at a time; more are there when the loop comes round.
constexpr int eventsPerPass = 256;
// Lines handed to the system in one call.
constexpr int linesPerWrite = 64;
} // namespace

// --- The poller ---

ConnectionPoller::ConnectionPoller(QObject* parent) : QObject(parent)
{
    m_pollFd = ::epoll_create1(EPOLL_CLOEXEC);
    if (m_pollFd < 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(m_pollFd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &ConnectionPoller::Dispatch);
}

ConnectionPoller::~ConnectionPoller()
{
    m_notifier.reset();
    if (m_pollFd >= 0)
        ::close(m_pollFd);
}

quint64 ConnectionPoller::Watch(int fd, StationConnection* connection)
{
    if (m_pollFd < 0)
        return 0;
    const quint64 key = m_nextKey++;
    // Edge-triggered: a connection is reported when something new happens on it; what it leaves
    // unread or unwritten it remembers itself.
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET;
    ev.data.u64 = key;
    if (::epoll_ctl(m_pollFd, EPOLL_CTL_ADD, fd, &ev) != 0)
        return 0;
    m_watched.insert(key, connection);
    return key;
}

void ConnectionPoller::Forget(int fd, quint64 key)
{
    if (m_watched.remove(key) && m_pollFd >= 0)
        ::epoll_ctl(m_pollFd, EPOLL_CTL_DEL, fd, nullptr);
}

void ConnectionPoller::Dispatch()
{
    epoll_event events[eventsPerPass];
    const int n = ::epoll_wait(m_pollFd, events, eventsPerPass, 0);
    for (int i = 0; i < n; ++i) {
        // A connection handled before may have closed another one of this pass: its key is gone.
        const auto it = m_watched.constFind(events[i].data.u64);
        if (it != m_watched.cend())
            it.value()->SocketEvents(events[i].events);
    }
}

// --- Turns ---

struct StationConnection::TurnState {
    QElapsedTimer since;
    bool running = false;
    qint64 written = 0; // bytes handed to sockets in this turn
    // Stations with lines waiting that did not get their share, in the order they waited.
    std::deque<QPointer<StationConnection>> waiting;
};

StationConnection::TurnState& StationConnection::CurrentTurn()
{
    thread_local TurnState turn;
    if (!turn.running) {
        turn.running = true;
        turn.since.start();
        // Posted calls run when the event loop comes round: the turn is over then, and the
        // stations that waited for their share are served first, in order.
        QTimer::singleShot(0, [] {
            turn.running = false;
            turn.written = 0;
            auto waiting = std::move(turn.waiting);
            turn.waiting.clear();
            for (const QPointer<StationConnection>& guarded : waiting)
                if (StationConnection* c = guarded.data(); c != nullptr) {
                    c->m_inTurnQueue = false;
                    c->Feed(false);
                }
        });
    }
    return turn;
}

bool StationConnection::TurnUsedUp()
{
    return CurrentTurn().since.elapsed() >= turnBudgetMs;
}

StationConnection::StationConnection(int fd, ConnectionPoller* poller, int maxLineBytes,
                                     qint64 maxUnsentBytes, int stallMs, UnsentTotal* total, QObject* parent)
    : QObject(parent), m_fd(fd), m_poller(poller), m_reader(maxLineBytes),
      m_readChunk(std::max<qint64>(maxLineBytes, 64 * 1024)), m_maxUnsentBytes(maxUnsentBytes),
      m_stallMs(stallMs), m_total(total)
{
    m_lastProgress.start();
    m_since.start();
    // Job lines are short and each one is awaited: do not hold them back to fill a segment.
    const int on = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // The system would otherwise grow its own buffer for a station that does not read to several
    // megabytes, out of sight of the limits below; a local network needs far less.
    const int sendBuffer = 256 * 1024;
    ::setsockopt(m_fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        const QHostAddress peer(reinterpret_cast<const sockaddr*>(&address));
        // An IPv4 station on a dual-stack socket shows as ::ffff:a.b.c.d; the address is what counts.
        bool isV4 = false;
        const quint32 v4 = peer.toIPv4Address(&isV4);
        m_peerAddress = isV4 ? QHostAddress(v4).toString() : peer.toString();
        m_peerPort = address.ss_family == AF_INET6
                         ? ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port)
                         : ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
    }
    m_key = m_poller ? m_poller->Watch(m_fd, this) : 0;
    if (m_key == 0)
        Fail(); // not watched, the connection could never be read: it goes at once
}

StationConnection::~StationConnection()
{
    CloseSocket();
    if (m_total)
        m_total->bytes -= m_accounted;
}

void StationConnection::CloseSocket()
{
    if (m_fd < 0)
        return;
    if (m_poller && m_key != 0)
        m_poller->Forget(m_fd, m_key);
    ::close(m_fd);
    m_fd = -1;
    m_state = State::Unconnected;
}

void StationConnection::SocketEvents(quint32 events)
{
    if (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR))
        m_readable = true;
    if (events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR))
        m_hangUp = true; // no new report follows: read until the end
    if (events & (EPOLLOUT | EPOLLHUP | EPOLLERR)) {
        m_writable = true;
        if (m_accounted > 0)
            m_lastProgress.start();
        Feed(m_state == State::Closing);
        Account();
    }
    if (m_state == State::Connected && m_readable)
        ReadAvailable();
}

qint64 StationConnection::MsSinceProgress() const
{
    return m_accounted == 0 ? 0 : m_lastProgress.elapsed();
}

void StationConnection::Account()
{
    const qint64 now = m_state == State::Unconnected ? 0 : m_waitingBytes - m_frontWritten;
    if (m_total)
        m_total->bytes += now - m_accounted;
    m_accounted = now;
}

bool StationConnection::TakesBytes()
{
    if (m_accounted == 0 || !IsOpen())
        return false;
    // Room in the system's buffer means the station has taken what was handed over before;
    // asking costs nothing, writing it all out here would hold up every other station.
    pollfd p{m_fd, POLLOUT, 0};
    const bool room = ::poll(&p, 1, 0) == 1 && (p.revents & POLLOUT) != 0;
    if (room)
        m_lastProgress.start();
    return room;
}

bool StationConnection::IsOpen() const
{
    return m_state == State::Connected && !m_failPending;
}

bool StationConnection::SendLine(const QString& line)
{
    return SendEncoded(NetProtocol::EncodeLine(line));
}

bool StationConnection::SendEncoded(const QByteArray& bytes)
{
    return Send(bytes, false);
}

bool StationConnection::SendAhead(const QString& line)
{
    return Send(NetProtocol::EncodeLine(line), true);
}

bool StationConnection::Send(const QByteArray& bytes, bool ahead)
{
    if (!IsOpen())
        return false;
    if (m_accounted == 0)
        m_lastProgress.start(); // nothing was waiting: the station is not behind
    // What waits is normally written when the system has room, one station at a time; before
    // a station is judged by it, it gets the chance to take it now.
    if (m_accounted > m_maxUnsentBytes)
        TakesBytes();
    if (m_accounted > m_maxUnsentBytes && m_lastProgress.elapsed() > m_stallMs) {
        // The station has not read for a long time; holding more for it would only eat memory.
        Abort();
        return false;
    }
    if (ahead) {
        // After the line the system has begun to take and the lines sent ahead before it, so
        // those keep their order.
        const size_t begun = m_frontWritten > 0 ? 1 : 0;
        m_waiting.insert(m_waiting.begin() + static_cast<std::ptrdiff_t>(begun + m_aheadCount), bytes);
        ++m_aheadCount;
    }
    else {
        m_waiting.push_back(bytes);
    }
    m_waitingBytes += bytes.size();
    Feed();
    Account();
    return IsOpen();
}

qint64 StationConnection::Write(const iovec* parts, int count)
{
    msghdr message{};
    message.msg_iov = const_cast<iovec*>(parts);
    message.msg_iovlen = static_cast<size_t>(count);
    for (;;) {
        const ssize_t n = ::sendmsg(m_fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            m_lastProgress.start();
            CurrentTurn().written += n;
            return n;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            Fail();
        m_writable = false; // the poller says when there is room again
        return 0;
    }
}

bool StationConnection::SendEncodedParts(QByteArrayView head, QByteArrayView tail)
{
    if (!IsOpen())
        return false;
    if (!m_waiting.empty() || !m_writable || CurrentTurn().written >= turnWriteBytes) {
        QByteArray line;
        line.reserve(head.size() + tail.size());
        line.append(head).append(tail);
        return Send(line, false);
    }
    // Nothing waits for the station: the pieces go to the system as they stand, and only what
    // it does not take now is kept.
    const iovec parts[2] = {{const_cast<char*>(head.data()), static_cast<size_t>(head.size())},
                            {const_cast<char*>(tail.data()), static_cast<size_t>(tail.size())}};
    const qint64 n = Write(parts, 2);
    if (!IsOpen())
        return false;
    const qint64 total = head.size() + tail.size();
    if (n < total) {
        QByteArray rest;
        rest.reserve(total - n);
        if (n < head.size())
            rest.append(head.sliced(n)).append(tail);
        else
            rest.append(tail.sliced(n - head.size()));
        m_lastProgress.start(); // it begins to wait now
        m_waitingBytes += rest.size();
        m_waiting.push_back(std::move(rest));
    }
    Account();
    return true;
}

void StationConnection::Feed(bool all)
{
    all = all || m_state == State::Closing;
    TurnState& turn = CurrentTurn();
    while (!m_waiting.empty() && m_writable && m_fd >= 0 && !m_failPending) {
        if (!all && turn.written >= turnWriteBytes && m_aheadCount == 0 && m_frontWritten == 0) {
            // The others have had this turn's share: this station is served first next turn
            // (a line sent ahead is never held back for it).
            if (!m_inTurnQueue) {
                m_inTurnQueue = true;
                turn.waiting.emplace_back(this);
            }
            return;
        }
        // The waiting lines in one call, the first from where the system left off, up to the
        // one that reaches this turn's share.
        iovec parts[linesPerWrite];
        int count = 0;
        qint64 offered = 0;
        for (auto it = m_waiting.begin(); it != m_waiting.end() && count < linesPerWrite; ++it) {
            const qsizetype skip = count == 0 ? m_frontWritten : 0;
            parts[count].iov_base = const_cast<char*>(it->constData() + skip);
            parts[count].iov_len = static_cast<size_t>(it->size() - skip);
            offered += it->size() - skip;
            ++count;
            if (!all && turn.written + offered >= turnWriteBytes)
                break;
        }
        const qint64 n = Write(parts, count);
        if (n == 0)
            return;
        qint64 left = n;
        while (left > 0 && !m_waiting.empty()) {
            const qint64 rest = m_waiting.front().size() - m_frontWritten;
            if (m_frontWritten == 0 && m_aheadCount > 0)
                --m_aheadCount; // a line sent ahead has begun
            if (left < rest) {
                m_frontWritten += left;
                left = 0;
                break;
            }
            left -= rest;
            m_waitingBytes -= m_waiting.front().size();
            m_waiting.pop_front();
            m_frontWritten = 0;
        }
        if (n < offered) {
            m_writable = false;
            return;
        }
    }
    if (m_waiting.empty() && m_state == State::Closing) {
        // Everything went out before the close; now the connection goes.
        CloseSocket();
        ReportDisconnected();
    }
}

void StationConnection::DropWaiting()
{
    m_waiting.clear();
    m_waitingBytes = 0;
    m_frontWritten = 0;
    m_aheadCount = 0;
}

void StationConnection::Close()
{
    if (m_state != State::Connected)
        return;
    if (m_failPending) {
        Abort();
        return;
    }
    // What still waits (a good-bye among it) goes out before the connection is closed.
    m_state = State::Closing;
    Feed(true);
    Account();
    if (m_state == State::Unconnected)
        return;
    // A station that reads nothing would keep the connection half closed for ever.
    QTimer::singleShot(closeGraceMs, this, [this] {
        if (m_state == State::Closing)
            Abort();
    });
}

void StationConnection::Abort()
{
    DropWaiting();
    const bool wasOpen = m_state != State::Unconnected;
    CloseSocket();
    Account();
    if (wasOpen)
        ReportDisconnected();
}

void StationConnection::Fail()
{
    // Nothing more is written or read; the station is reported gone once the loop comes round.
    if (m_failPending)
        return;
    m_failPending = true;
    DropWaiting();
    Account();
    QTimer::singleShot(0, this, [this] { Abort(); });
}

bool StationConnection::WaitsForStations() const
{
    // While all stations together hold more than the bound, a line that goes out to other
    // stations waits until they have taken some, and nothing behind it is read: a fast sender
    // is slowed by TCP, not by memory. Lines the server only answers (heartbeats above all) go
    // on, or a well-behaved station would be taken for lost because others do not read.
    return !m_queue.isEmpty() && m_total && m_total->Over() &&
           NetProtocol::GoesToOtherStations(m_queue.first());
}

void StationConnection::ReadSocket()
{
    // Lines not handled yet stay with the system (and slow the sender) instead of piling up here:
    // one chunk is read while no received line waits.
    QByteArray chunk;
    while (m_readable && m_queue.isEmpty() && IsOpen()) {
        chunk.resize(m_readChunk);
        const ssize_t n = ::recv(m_fd, chunk.data(), static_cast<size_t>(chunk.size()), MSG_DONTWAIT);
        if (n > 0) {
            chunk.resize(n);
            m_queue += m_reader.Append(chunk);
            // Less than asked for: the system held no more; what comes later is reported anew.
            if (n < m_readChunk && !m_hangUp)
                m_readable = false;
            continue;
        }
        if (n == 0) {
            m_readable = false;
            m_peerGone = true;
            return;
        }
        if (errno == EINTR)
            continue;
        m_readable = false;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            m_peerGone = true;
        return;
    }
}

void StationConnection::ReadAvailable()
{
    if (m_state != State::Connected)
        return;
    if (!WaitsForStations())
        ReadSocket();
    HandleQueued(false);
    if (m_peerGone && m_queue.isEmpty() && m_state == State::Connected && !m_disconnectReported) {
        // The station closed its end (or reset it): it is gone once its last lines are handled.
        DropWaiting();
        CloseSocket();
        ReportDisconnected();
    }
}

void StationConnection::HandleQueued(bool all)
{
    // Long lines (a data job with a large payload goes to every station) are handled a few at a
    // time, with the event loop running in between, so other stations' heartbeats are answered.
    // Every station gets at least one line a turn; more while the turn has time left.
    constexpr qsizetype budget = 64 * 1024;
    qsizetype handled = 0;
    int lines = 0;
    for (;;) {
        if (m_queue.isEmpty() && !all && m_readable && handled < budget && !(TurnUsedUp() && lines > 0)) {
            ReadSocket(); // the handled lines made room for the next ones the system holds
        }
        if (m_queue.isEmpty())
            break;
        // Handling a line may close this connection; later lines of a closed one are not read.
        if (m_disconnectReported) {
            m_queue.clear();
            return;
        }
        const bool waitForStations = WaitsForStations();
        const bool turnUsedUp = TurnUsedUp() && lines > 0;
        if (!all && (handled >= budget || waitForStations || turnUsedUp)) {
            if (!m_continuePending) {
                m_continuePending = true;
                QTimer::singleShot(waitForStations ? 20 : 0, this, [this] {
                    m_continuePending = false;
                    ReadAvailable();
                });
            }
            return;
        }
        const QString line = m_queue.takeFirst();
        handled += line.size();
        ++lines;
        emit LineReceived(this, line);
    }
    if (!all && m_readable && m_state == State::Connected && !m_continuePending) {
        // More waits with the system than this turn took: the rest in the next one.
        m_continuePending = true;
        QTimer::singleShot(0, this, [this] {
            m_continuePending = false;
            ReadAvailable();
        });
    }
}

void StationConnection::ReportDisconnected()
{
    if (m_disconnectReported)
        return;
    // Lines that arrived before the connection went (a good-bye among them) are handled first.
    HandleQueued(true);
    m_disconnectReported = true;
    DropWaiting();
    Account();
    emit Disconnected(this);
}
