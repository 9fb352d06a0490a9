#pragma once

#include <QProcess>
#include <QStringList>

// A scripted server in Python (Debian's /usr/bin/python3 and its packages), started for one test
// and stopped with it. The script prints its port on its first line once it listens.
class PythonPeer {
public:
    PythonPeer(const QString& script, const QStringList& arguments);
    ~PythonPeer();
    PythonPeer(const PythonPeer&) = delete;
    PythonPeer& operator=(const PythonPeer&) = delete;

    quint16 port() const { return m_port; }
    QByteArray errors();

private:
    QProcess m_process;
    quint16 m_port = 0;
};
