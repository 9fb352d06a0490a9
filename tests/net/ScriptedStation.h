#pragma once

#include "net/NetProtocol.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpSocket>

#include <functional>
#include <optional>

// Runs the event loop until cond holds or timeoutMs passed; returns cond's last value.
bool WaitUntil(const std::function<bool()>& cond, int timeoutMs = 5000);

// A client station driven by a test or a benchmark: a real TCP connection to 127.0.0.1 that
// sends job lines and keeps every line it receives. Waits run the event loop, so a server on
// the same thread goes on working.
class ScriptedStation : public QObject {
    Q_OBJECT
public:
    explicit ScriptedStation(QObject* parent = nullptr);

    bool Connect(quint16 port, int timeoutMs = 5000);
    void Send(int job, const QString& payload = {});
    void SendRaw(const QByteArray& bytes);
    // Connects, signs on with identifier and passes the version check: true only when the server
    // answers "ok" (waits for its answer).
    bool SignOn(quint16 port, const QString& identifier, const QString& version);
    // Sets the nickname and returns the server's answer ("ok" or the unchanged name).
    std::optional<QString> SetNickname(const QString& nickname);

    // Takes the first received line of the job that was not taken yet, waiting for it.
    std::optional<NetProtocol::JobLine> WaitForJob(int job, int timeoutMs = 5000);
    // Takes it only if it is there already.
    std::optional<NetProtocol::JobLine> TakeJob(int job);
    bool HasJob(int job) const;
    const QList<NetProtocol::JobLine>& Received() const { return m_received; }
    void ClearReceived();
    // A benchmark's stations only count what arrives; keeping every line would cost more than the server.
    void SetKeepLines(bool keep) { m_keepLines = keep; }

    bool IsConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    bool WaitDisconnected(int timeoutMs = 5000);
    void Close();
    void Abort();
    QTcpSocket& Socket() { return m_socket; }

signals:
    void JobReceived(const NetProtocol::JobLine& line);

private:
    void Read();

    QTcpSocket m_socket;
    QByteArray m_buffer;
    QList<NetProtocol::JobLine> m_received;
    bool m_keepLines = true;
};
