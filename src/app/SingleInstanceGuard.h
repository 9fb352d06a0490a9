#pragma once

#include <QString>

#include <memory>

class QLockFile;

// One running main program per user: a lock file "NUVIK.lock" in the user's runtime folder, held
// for the whole run. A lock left behind by a process that died is taken over.
class SingleInstanceGuard {
public:
    SingleInstanceGuard();
    ~SingleInstanceGuard();
    SingleInstanceGuard(const SingleInstanceGuard&) = delete;
    SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

    // True when this process now holds the lock; false when another instance holds it.
    bool tryAcquire();

    static QString lockFilePath();

private:
    std::unique_ptr<QLockFile> m_lock;
};
