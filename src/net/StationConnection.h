#pragma once

#include "net/LineReader.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpSocket>

#include <deque>
#include <memory>

// What all connections of a server hold unsent together; each connection keeps its share in it.
struct UnsentTotal {
    qint64 bytes = 0;
    // Above it no station's lines are read (0: no limit): what a line sends out must wait until
    // the stations have taken what they hold, so a fast sender is slowed by TCP, not by memory.
    qint64 limit = 0;
    bool Over() const { return limit > 0 && bytes > limit; }
};

// One station's TCP connection: reads whole lines and writes job lines. It lives on the thread
// of the server and reports through signals; the server owns it.
class StationConnection : public QObject {
    Q_OBJECT
public:
    // A station that holds more than maxUnsentBytes unsent and has taken nothing for stallMs is
    // dropped; one that reads is never dropped for what it holds.
    StationConnection(QTcpSocket* socket, int maxLineBytes, qint64 maxUnsentBytes, int stallMs,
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

signals:
    void LineReceived(StationConnection* connection, const QString& line);
    void Disconnected(StationConnection* connection);

private:
    void ReadAvailable();
    // The next line goes out to other stations, and they hold more than the overall bound.
    bool WaitsForStations() const;
    // Emits the queued lines: all of them, or as many as one turn of the event loop allows.
    void HandleQueued(bool all);
    void ReportDisconnected();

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
    // Hands waiting lines to the socket while it holds little; afterWrite: the socket has just
    // written what it held.
    void Feed(bool afterWrite);
    void DropWaiting();
    void Account();

    QTcpSocket* m_socket; // owned as a child
    LineReader m_reader;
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
    std::deque<QByteArray> m_waiting; // lines to send not yet handed to the socket
    qint64 m_waitingBytes = 0;
    size_t m_aheadCount = 0;    // lines at the front of m_waiting that were sent ahead
    bool m_inTurnQueue = false; // waits for its share of the next turn
    bool m_continuePending = false;
};
