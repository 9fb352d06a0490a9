#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

// A child process that never outlives this program: it runs in a session of its own (so a Ctrl+C
// in the terminal does not reach it) and gets SIGKILL from the kernel when the thread that started
// it ends, also when the program crashes. Start it from the GUI thread, which lives as long as the
// program. The destructor stops a still running child.
//
//     ChildProcess p;
//     if (!p.start("/usr/sbin/firebird", {"-p", "3023"}, {{"FIREBIRD", dir}}, dir, dir + "/server.log"))
//         ...p.errorString()...
//     p.stop();   // SIGTERM, SIGKILL after the grace time
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts program with args and the environment plus extraEnv ("NAME", "value" pairs), in
    // workDir, its output appended to logFile. False when it could not be started.
    bool start(const QString& program, const QStringList& args,
               const QList<QPair<QString, QString>>& extraEnv, const QString& workDir,
               const QString& logFile);
    bool isRunning();
    // SIGTERM, then SIGKILL when it has not ended after graceMs. Reaps the child.
    void stop(int graceMs = 10000);
    pid_t pid() const { return m_pid; }
    // The exit status once it has ended (-1 while running or for a signal).
    int exitCode() const { return m_exitCode; }
    const QString& errorString() const { return m_error; }

private:
    bool reap(bool block);

    pid_t m_pid = 0;
    int m_exitCode = -1;
    QString m_error;
};
