#include "app/SingleInstanceGuard.h"

#include "update/RunningMainProgram.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

SingleInstanceGuard::SingleInstanceGuard() = default;
SingleInstanceGuard::~SingleInstanceGuard() = default;

QString SingleInstanceGuard::lockFilePath()
{
    // The update program reads the same lock to find the running main program.
    return RunningMainProgram::lockFilePath();
}

bool SingleInstanceGuard::tryAcquire()
{
    m_lock = std::make_unique<QLockFile>(lockFilePath());
    // A running instance holds the lock however long it runs; only a lock whose process is gone
    // counts as stale.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return true;
    m_lock.reset();
    return false;
}
