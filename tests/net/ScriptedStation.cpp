/*
 * Drives one TCP client from test code without a separate event loop. Sending writes a job line
 * straight to the socket, while incoming bytes are split into lines by Read and queued in
 * m_received. The waiting calls pump Qt events until the wanted job is queued or the time runs
 * out, so Read can run inside them. Taking a job removes it from the queue, and jobs with other
 * numbers stay for later calls.
 */
#include "ScriptedStation.h"

#include "common/CommonRoutines.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QThread>

bool WaitUntil(const std::function<bool()>& cond, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!cond()) {
        if (timer.elapsed() > timeoutMs)
            return cond();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents leaves deleteLater objects alone when no event loop is running, so they
        // are destroyed here explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::usleep(200);
    }
    return true;
}

ScriptedStation::ScriptedStation(QObject* parent) : QObject(parent)
{
    connect(&m_socket, &QTcpSocket::readyRead, this, &ScriptedStation::Read);
}

bool ScriptedStation::Connect(quint16 port, int timeoutMs)
{
    m_socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    return WaitUntil([this] { return IsConnected(); }, timeoutMs);
}

void ScriptedStation::Send(int job, const QString& payload)
{
    SendRaw(NetProtocol::BuildJobLine(job, payload));
}

void ScriptedStation::SendRaw(const QByteArray& bytes)
{
    m_socket.write(bytes);
    m_socket.flush();
}

bool ScriptedStation::SignOn(quint16 port, const QString& identifier, const QString& version)
{
    if (!IsConnected() && !Connect(port))
        return false;
    Send(NetJob::SignOn, identifier);
    Send(NetJob::Version, version);
    // A station goes on only when the server takes its version; any other answer is the
    // server's own version, and the station stops there.
    const auto answer = WaitForJob(NetJob::Version);
    return answer && answer->payload == QLatin1String("ok");
}

std::optional<QString> ScriptedStation::SetNickname(const QString& nickname)
{
    Send(NetJob::Nickname, nickname);
    const auto answer = WaitForJob(NetJob::Nickname);
    if (!answer)
        return std::nullopt;
    return answer->payload;
}

std::optional<NetProtocol::JobLine> ScriptedStation::TakeJob(int job)
{
    // The oldest match goes first: with jobs 5, 7, 5 queued, taking 5 leaves 7, 5.
    for (qsizetype i = 0; i < m_received.size(); ++i)
        if (m_received[i].job == job)
            return m_received.takeAt(i);
    return std::nullopt;
}

bool ScriptedStation::HasJob(int job) const
{
    return std::any_of(m_received.begin(), m_received.end(), [job](const auto& l) { return l.job == job; });
}

std::optional<NetProtocol::JobLine> ScriptedStation::WaitForJob(int job, int timeoutMs)
{
    // The result can be ignored, since after a timeout TakeJob finds nothing and returns nullopt.
    // An answer already queued ends the wait at once, even if it belongs to an earlier request.
    WaitUntil([&] { return HasJob(job); }, timeoutMs);
    return TakeJob(job);
}

void ScriptedStation::ClearReceived()
{
    m_received.clear();
}

bool ScriptedStation::WaitDisconnected(int timeoutMs)
{
    return WaitUntil([this] { return m_socket.state() == QAbstractSocket::UnconnectedState; }, timeoutMs);
}

void ScriptedStation::Close()
{
    m_socket.disconnectFromHost();
}

void ScriptedStation::Abort()
{
    m_socket.abort();
}

void ScriptedStation::Read()
{
    m_buffer += m_socket.readAll();
    qsizetype lf;
    // One read may hold several lines or part of one: "a\r\nb" yields "a" and keeps "b" until its
    // line feed arrives. Decoding whole lines also keeps split UTF-8 characters intact.
    while ((lf = m_buffer.indexOf('\n')) >= 0) {
        QByteArray raw = m_buffer.left(lf);
        m_buffer.remove(0, lf + 1);
        if (raw.endsWith('\r'))
            raw.chop(1);
        if (const auto line = NetProtocol::ParseJobLine(QString::fromUtf8(raw))) {
            // With m_keepLines off, lines reach only the signal, so WaitForJob cannot see them.
            if (m_keepLines)
                m_received.append(*line);
            emit JobReceived(*line);
        }
    }
}
