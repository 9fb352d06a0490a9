#pragma once

#include "net/LineReader.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <deque>
#include <memory>

class QSocketNotifier;
class StationConnection;

// Watches the connections of one server with a single system poll set. The event loop then
// waits on one descriptor however many stations are connected, and a pass over the ready ones
// visits only those that have something to read or room to write, not every connection.
class ConnectionPoller : public QObject {
    Q_OBJECT
public:
    explicit ConnectionPoller(QObject* parent = nullptr);
    ~ConnectionPoller() override;

    // Watches fd for the connection; returns the key the connection leaves with (0: refused).
    quint64 Watch(int fd, StationConnection* connection);
    void Forget(int fd, quint64 key);

private:
    void Dispatch();

    int m_pollFd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QHash<quint64, StationConnection*> m_watched;
    quint64 m_nextKey = 1;
};

// What all connections of a server hold unsent together; each connection keeps its share in it.
struct UnsentTotal {
    qint64 bytes = 0;
    // Above it no station's lines are read (0: no limit): what a line sends out must wait until
    // the stations have taken what they hold, so a fast sender is slowed by TCP, not by memory.
    qint64 limit = 0;
    bool Over() const { return limit > 0 && bytes > limit; }
};

// One station's TCP connection: reads whole lines and writes job lines. It lives on the thread
// of the server and reports through signals; the server owns it. The socket is the system's own
// (non-blocking, watched by the server's poller): lines go to the system as they are sent, and
// only what it cannot take yet waits here.
class StationConnection : public QObject {
    Q_OBJECT
public:
    // A station that holds more than maxUnsentBytes unsent and has taken nothing for stallMs is
    // dropped; one that reads is never dropped for what it holds.
    // Takes over the accepted socket fd (closed with the connection).
    StationConnection(int fd, ConnectionPoller* poller, int maxLineBytes, qint64 maxUnsentBytes, int stallMs,
                      UnsentTotal* total, QObject* parent = nullptr);
    ~StationConnection() override;

    QString PeerAddress() const { return m_peerAddress; }
    int PeerPort() const { return m_peerPort; }
    bool IsOpen() const;
    // Milliseconds since the connection was accepted.
    qint64 Age() const { return m_since.elapsed(); }

    // Writes the line with its line end. False when the connection is closed or the station has
    // stopped reading (it is then closed).
    bool SendLine(const QString& line);
    // The same for a line already encoded with its line end (one encoding for every station).
    bool SendEncoded(const QByteArray& bytes);
    // The same for a line given in two pieces (a list without the station's own entry): what the
    // system takes at once is not copied first.
    bool SendEncodedParts(QByteArrayView head, QByteArrayView tail);
    // Writes the line ahead of the lines still waiting for the station (never inside one): a
    // heartbeat's answer must not wait behind the long data jobs queued for a station.
    bool SendAhead(const QString& line);
    // Bytes sent but not yet taken by the system.
    qint64 Unsent() const { return m_accounted; }
    // Milliseconds since the station last took bytes (0 while nothing waits for it).
    qint64 MsSinceProgress() const;
    // Closes after the bytes written so far have gone out; nothing happens when already closed.
    void Close();
    // Closes at once.
    void Abort();

    // What the poller saw on the socket (epoll event bits).
    void SocketEvents(quint32 events);

signals:
    void LineReceived(StationConnection* connection, const QString& line);
    void Disconnected(StationConnection* connection);

private:
    enum class State { Connected, Closing, Unconnected };

    void ReadAvailable();
    // Takes what the system holds for this connection, while few received lines wait unhandled.
    void ReadSocket();
    // The next line goes out to other stations, and they hold more than the overall bound.
    bool WaitsForStations() const;
    // Emits the queued lines: all of them, or as many as one turn of the event loop allows.
    void HandleQueued(bool all);
    void ReportDisconnected();
    // The peer went or the socket failed: closed at once, reported when the loop comes round
    // (a send that fails must not remove the station under its caller).
    void Fail();
    void CloseSocket();

public:
    // Whether the station is taking what waits for it: true when the system has room for more
    // (it then counts as progress). Used before a station is judged by its backlog, so that a
    // burst of sends does not make a reading station look like one that stopped reading.
    bool TakesBytes();

private:
    // What one turn of the event loop has done for all connections of this thread: lines
    // handled for a while, bytes handed to the sockets up to a budget.
    struct TurnState;
    static TurnState& CurrentTurn();
    static bool TurnUsedUp();

    bool Send(const QByteArray& bytes, bool ahead);
    // Hands waiting lines to the system while it takes them; all: regardless of this turn's share
    // (a connection being closed).
    void Feed(bool all = false);
    // Hands the pieces to the system: the bytes it took, 0 when it has no room (or the
    // connection failed).
    qint64 Write(const struct iovec* parts, int count);
    void DropWaiting();
    void Account();

    int m_fd;
    QPointer<ConnectionPoller> m_poller;
    quint64 m_key = 0;
    State m_state = State::Connected;
    bool m_readable = false; // the system may hold bytes not read yet
    bool m_writable = true;  // the system took the last write whole
    bool m_hangUp = false;   // the poller saw the peer close its end
    bool m_peerGone = false; // the peer closed or reset the connection
    bool m_failPending = false;
    LineReader m_reader;
    qint64 m_readChunk;
    qint64 m_maxUnsentBytes;
    int m_stallMs;
    UnsentTotal* m_total;
    qint64 m_accounted = 0;
    QElapsedTimer m_lastProgress;
    QString m_peerAddress;
    int m_peerPort = 0;
    QElapsedTimer m_since;
    bool m_disconnectReported = false;
    QStringList m_queue;              // received lines not yet handled
    std::deque<QByteArray> m_waiting; // lines to send not yet taken by the system
    qsizetype m_frontWritten = 0;     // of the first of them, the bytes already taken
    qint64 m_waitingBytes = 0;
    size_t m_aheadCount = 0;    // lines sent ahead, not yet begun, right after the one begun
    bool m_inTurnQueue = false; // waits for its share of the next turn
    bool m_continuePending = false;
};
