#include "net/StationConnection.h"

#include "net/NetProtocol.h"

#include <QHostAddress>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <deque>

#include <poll.h>

namespace {
constexpr int closeGraceMs = 5000;

// Lines are handled for about this long in one turn of the event loop; stations that still hold
// lines go on in the next turn. A wave of stations signing on at once then does not hold up the
// heartbeat of one that comes after them.
constexpr qint64 turnBudgetMs = 20;
// Bytes handed to the sockets in one turn; the system copies them when the sockets write, so
// this bounds how long one turn spends copying relayed data jobs into a few hundred sockets.
constexpr qint64 turnWriteBytes = 2 * 1024 * 1024;
} // namespace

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

StationConnection::StationConnection(QTcpSocket* socket, int maxLineBytes, qint64 maxUnsentBytes, int stallMs,
                                     UnsentTotal* total, QObject* parent)
    : QObject(parent), m_socket(socket), m_reader(maxLineBytes), m_maxUnsentBytes(maxUnsentBytes),
      m_stallMs(stallMs), m_total(total)
{
    m_lastProgress.start();
    m_socket->setParent(this);
    // Job lines are short and each one is awaited: do not hold them back to fill a segment.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // The system would otherwise grow its own buffer for a station that does not read to several
    // megabytes, out of sight of the limits below; a local network needs far less.
    m_socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 256 * 1024);
    // Lines not read yet stay with the system (and slow the sender) instead of piling up here.
    m_socket->setReadBufferSize(std::max<qint64>(maxLineBytes, 64 * 1024));
    m_since.start();
    QHostAddress peer = m_socket->peerAddress();
    // An IPv4 station on a dual-stack socket shows as ::ffff:a.b.c.d; the address is what counts.
    bool isV4 = false;
    const quint32 v4 = peer.toIPv4Address(&isV4);
    m_peerAddress = isV4 ? QHostAddress(v4).toString() : peer.toString();
    m_peerPort = m_socket->peerPort();
    connect(m_socket, &QTcpSocket::readyRead, this, &StationConnection::ReadAvailable);
    connect(m_socket, &QTcpSocket::bytesWritten, this, [this] {
        m_lastProgress.start();
        Feed(true);
        Account();
    });
    connect(m_socket, &QTcpSocket::disconnected, this, &StationConnection::ReportDisconnected);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        // A reset or a failed write leaves the socket unconnected; say so once.
        if (m_socket->state() == QAbstractSocket::UnconnectedState)
            ReportDisconnected();
    });
}

StationConnection::~StationConnection()
{
    // The socket goes with this object; it must not report into it while both are torn down.
    m_socket->disconnect(this);
    if (m_total)
        m_total->bytes -= m_accounted;
}

qint64 StationConnection::MsSinceProgress() const
{
    return m_accounted == 0 ? 0 : m_lastProgress.elapsed();
}

void StationConnection::Account()
{
    const qint64 now = m_socket->state() == QAbstractSocket::UnconnectedState
                           ? 0
                           : m_socket->bytesToWrite() + m_waitingBytes;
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
    pollfd p{static_cast<int>(m_socket->socketDescriptor()), POLLOUT, 0};
    const bool room = ::poll(&p, 1, 0) == 1 && (p.revents & POLLOUT) != 0;
    if (room)
        m_lastProgress.start();
    return room;
}

bool StationConnection::IsOpen() const
{
    return m_socket->state() == QAbstractSocket::ConnectedState;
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
    // What waits is normally written when the event loop comes round, one station at a time;
    // before a station is judged by it, it gets the chance to take it now.
    if (m_accounted > m_maxUnsentBytes)
        TakesBytes();
    if (m_accounted > m_maxUnsentBytes && m_lastProgress.elapsed() > m_stallMs) {
        // The station has not read for a long time; holding more for it would only eat memory.
        Abort();
        return false;
    }
    if (ahead) {
        // After the lines sent ahead before it, so those keep their order.
        m_waiting.insert(m_waiting.begin() + static_cast<std::ptrdiff_t>(m_aheadCount), bytes);
        ++m_aheadCount;
    }
    else {
        m_waiting.push_back(bytes);
    }
    m_waitingBytes += bytes.size();
    Feed(false);
    Account();
    return IsOpen();
}

void StationConnection::Feed(bool afterWrite)
{
    // The socket writes what it holds one piece per turn of the event loop. It gets only a
    // little at a time, so a line sent ahead waits behind that little, not behind every long
    // line queued for the station.
    constexpr qint64 feedBytes = 16 * 1024;
    if (afterWrite && m_aheadCount > 0 && m_socket->bytesToWrite() == 0 && IsOpen()) {
        // What the socket held has just gone: the lines sent ahead go now, in this turn, not
        // a turn later behind the next long line.
        for (; m_aheadCount > 0; --m_aheadCount) {
            m_waitingBytes -= m_waiting.front().size();
            m_socket->write(m_waiting.front());
            m_waiting.pop_front();
        }
        m_socket->flush();
    }
    TurnState& turn = CurrentTurn();
    while (!m_waiting.empty() && m_socket->bytesToWrite() < feedBytes && IsOpen()) {
        if (turn.written >= turnWriteBytes && m_aheadCount == 0) {
            // The others have had this turn's share: this station is served first next turn
            // (a line sent ahead is never held back for it).
            if (!m_inTurnQueue) {
                m_inTurnQueue = true;
                turn.waiting.emplace_back(this);
            }
            return;
        }
        const QByteArray next = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_waitingBytes -= next.size();
        if (m_aheadCount > 0)
            --m_aheadCount;
        turn.written += next.size();
        m_socket->write(next);
    }
}

void StationConnection::DropWaiting()
{
    m_waiting.clear();
    m_waitingBytes = 0;
    m_aheadCount = 0;
}

void StationConnection::Close()
{
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        return;
    // What still waits (a good-bye among it) goes out before the connection is closed.
    if (IsOpen())
        for (const QByteArray& bytes : m_waiting)
            m_socket->write(bytes);
    DropWaiting();
    m_socket->disconnectFromHost();
    // A station that reads nothing would keep the connection half closed for ever.
    QTimer::singleShot(closeGraceMs, this, [this] {
        if (m_socket->state() != QAbstractSocket::UnconnectedState)
            m_socket->abort();
    });
}

void StationConnection::Abort()
{
    DropWaiting();
    m_socket->abort();
    Account();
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

void StationConnection::ReadAvailable()
{
    if (!WaitsForStations())
        m_queue += m_reader.Append(m_socket->readAll());
    HandleQueued(false);
}

void StationConnection::HandleQueued(bool all)
{
    // Long lines (a data job with a large payload goes to every station) are handled a few at a
    // time, with the event loop running in between, so other stations' heartbeats are answered.
    // Every station gets at least one line a turn; more while the turn has time left.
    constexpr qsizetype budget = 64 * 1024;
    qsizetype handled = 0;
    int lines = 0;
    while (!m_queue.isEmpty()) {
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
