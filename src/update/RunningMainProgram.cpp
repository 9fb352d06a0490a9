#include "update/RunningMainProgram.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

#include <csignal>

QString RunningMainProgram::lockFilePath()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir + QStringLiteral("/NUVIK.lock");
}

pid_t RunningMainProgram::find(const QString& programName)
{
    QLockFile lock(lockFilePath());
    qint64 pid = 0;
    QString hostName;
    QString appName;
    if (!lock.getLockInfo(&pid, &hostName, &appName) || pid <= 0)
        return 0;
    // A lock left by a process that died may name a number the system has given to another
    // program since; only a process running the main program counts.
    const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    if (exe.isEmpty())
        return 0;
    QString name = QFileInfo(exe).fileName();
    name.remove(QStringLiteral(" (deleted)"));
    if (name.compare(programName, Qt::CaseInsensitive) != 0)
        return 0;
    return pid_t(pid);
}

namespace {
// A process that has ended but whose parent has not collected it yet counts as gone.
bool alive(pid_t pid)
{
    if (::kill(pid, 0) != 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype paren = line.lastIndexOf(')');
    return paren < 0 || line.size() < paren + 3 || line.at(paren + 2) != 'Z';
}

bool waitGone(pid_t pid, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (alive(pid)) {
        if (clock.elapsed() >= ms)
            return false;
        QThread::msleep(50);
    }
    return true;
}
} // namespace

bool RunningMainProgram::end(int graceMs, int waitMs, const QString& programName)
{
    const pid_t pid = find(programName);
    if (pid == 0)
        return true;
    if (waitGone(pid, graceMs))
        return true;
    ::kill(pid, SIGTERM);
    if (waitGone(pid, waitMs))
        return true;
    ::kill(pid, SIGKILL);
    return waitGone(pid, 5000);
}
