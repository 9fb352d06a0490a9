#pragma once

#include <QString>

#include <sys/types.h>

// The running main program as the update program sees it: the main program holds the lock file
// "NUVIK.lock" in the user's runtime folder for its whole run, and the lock names its process.
class RunningMainProgram {
public:
    static QString lockFilePath();

    // The process that holds the lock, when it still runs and its program file is named
    // programName (compared without regard to case); 0 otherwise.
    static pid_t find(const QString& programName = QStringLiteral("nuvik"));

    // Ends the main program: first it gets graceMs to end on its own (after a hand-over it is
    // already on its way), then a request to quit (SIGTERM, which it answers by ending its event
    // loop and cleaning up), then, after waitMs more, it is killed. True when no main program
    // runs afterwards.
    static bool end(int graceMs = 3000, int waitMs = 20000,
                    const QString& programName = QStringLiteral("nuvik"));
};
