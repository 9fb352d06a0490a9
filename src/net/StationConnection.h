#pragma once

#include "LineReader.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>

#include <memory>

// One station's TCP connection: reads whole lines and writes job lines. It lives on the thread
// of the server and reports through signals; the server owns it.
class StationConnection : public QObject {
    Q_OBJECT
public:
    StationConnection(QTcpSocket* socket, int maxLineBytes, qint64 maxUnsentBytes, QObject* parent = nullptr);
    ~StationConnection() override;

    QString PeerAddress() const { return m_peerAddress; }
    int PeerPort() const { return m_peerPort; }
    bool IsOpen() const;
    // Milliseconds since the connection was accepted.
    qint64 Age() const { return m_since.elapsed(); }

    // Writes the line with its line end. False when the connection is closed or the station has
    // stopped reading (it is then closed).
    bool SendLine(const QString& line);
    // Closes after the bytes written so far have gone out; nothing happens when already closed.
    void Close();
    // Closes at once.
    void Abort();

signals:
    void LineReceived(StationConnection* connection, const QString& line);
    void Disconnected(StationConnection* connection);

private:
    void ReadAvailable();

    QTcpSocket* m_socket; // owned as a child
    LineReader m_reader;
    qint64 m_maxUnsentBytes;
    QString m_peerAddress;
    int m_peerPort = 0;
    QElapsedTimer m_since;
    bool m_disconnectReported = false;
};
