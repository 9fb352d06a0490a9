#include "StationConnection.h"

#include "NetProtocol.h"

#include <QHostAddress>
#include <QTimer>

#include <algorithm>

namespace {
constexpr int closeGraceMs = 5000;
} // namespace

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
    const qint64 now = m_socket->state() == QAbstractSocket::UnconnectedState ? 0 : m_socket->bytesToWrite();
    if (m_total)
        m_total->bytes += now - m_accounted;
    m_accounted = now;
}

bool StationConnection::Flush()
{
    const qint64 before = m_socket->bytesToWrite();
    const bool moved = before > 0 && m_socket->flush() && m_socket->bytesToWrite() < before;
    if (moved)
        m_lastProgress.start();
    Account();
    return moved;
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
    if (!IsOpen())
        return false;
    if (m_accounted == 0)
        m_lastProgress.start(); // nothing was waiting: the station is not behind
    // What waits is normally written when the event loop comes round, one station at a time;
    // before a station is judged by it, it gets the chance to take it now.
    if (m_accounted > m_maxUnsentBytes)
        Flush();
    if (m_accounted > m_maxUnsentBytes && m_lastProgress.elapsed() > m_stallMs) {
        // The station has not read for a long time; holding more for it would only eat memory.
        Abort();
        return false;
    }
    const bool written = m_socket->write(bytes) >= 0;
    Account();
    return written;
}

void StationConnection::Close()
{
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        return;
    m_socket->disconnectFromHost();
    // A station that reads nothing would keep the connection half closed for ever.
    QTimer::singleShot(closeGraceMs, this, [this] {
        if (m_socket->state() != QAbstractSocket::UnconnectedState)
            m_socket->abort();
    });
}

void StationConnection::Abort()
{
    m_socket->abort();
    Account();
}

void StationConnection::ReadAvailable()
{
    if (!m_total || !m_total->Over())
        m_queue += m_reader.Append(m_socket->readAll());
    HandleQueued(false);
}

void StationConnection::HandleQueued(bool all)
{
    // Long lines (a data job with a large payload goes to every station) are handled a few at a
    // time, with the event loop running in between, so other stations' heartbeats are answered.
    constexpr qsizetype budget = 64 * 1024;
    qsizetype handled = 0;
    if (!all && m_queue.isEmpty() && m_total && m_total->Over() && m_socket->bytesAvailable() > 0 &&
        !m_continuePending) {
        m_continuePending = true;
        QTimer::singleShot(20, this, [this] {
            m_continuePending = false;
            ReadAvailable();
        });
    }
    while (!m_queue.isEmpty()) {
        // Handling a line may close this connection; later lines of a closed one are not read.
        if (m_disconnectReported) {
            m_queue.clear();
            return;
        }
        const bool waitForStations = m_total && m_total->Over();
        if (!all && (handled >= budget || waitForStations)) {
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
    emit Disconnected(this);
}
