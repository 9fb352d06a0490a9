/*
 * Starts a Python script as a child process, takes its port from the first line it prints, and
 * kills it on destruction.
 */
#include "PythonPeer.h"

#include <stdexcept>

PythonPeer::PythonPeer(const QString& script, const QStringList& arguments)
{
    m_process.setProgram(QStringLiteral("/usr/bin/python3"));
    // Without -u Python would buffer output to a pipe, and the port line could stay unseen while
    // the server runs.
    m_process.setArguments(QStringList{QStringLiteral("-u"), script} + arguments);
    m_process.start();
    if (!m_process.waitForStarted(10000))
        throw std::runtime_error("python3 did not start");
    while (!m_process.canReadLine()) {
        // The 15 seconds apply to each wait for output.
        if (!m_process.waitForReadyRead(15000))
            throw std::runtime_error("scripted server gave no port: " +
                                     m_process.readAllStandardError().toStdString());
    }
    m_port = quint16(m_process.readLine().trimmed().toUInt());
    if (m_port == 0)
        throw std::runtime_error("scripted server gave no port");
}

PythonPeer::~PythonPeer()
{
    m_process.kill();
    m_process.waitForFinished(5000);
}

QByteArray PythonPeer::errors()
{
    return m_process.readAllStandardError();
}
