// Holds the main program's lock like a running main program and ends cleanly on SIGTERM,
// writing "ended" into the file named by NUVIK_STANDIN_MARKER (started again without arguments,
// as the update program restarts the main program, it still finds it there).
#include "update/RunningMainProgram.h"

#include <QCoreApplication>
#include <QFile>
#include <QLockFile>

#include <csignal>
#include <unistd.h>

namespace {
volatile std::sig_atomic_t stop = 0;
void onTerm(int)
{
    stop = 1;
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    std::signal(SIGTERM, onTerm);
    QLockFile lock(RunningMainProgram::lockFilePath());
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0))
        return 3;
    const QString marker = qEnvironmentVariable("NUVIK_STANDIN_MARKER");
    QFile ready(marker + QStringLiteral(".ready"));
    ready.open(QIODevice::WriteOnly);
    ready.close();
    while (!stop)
        ::usleep(20000);
    QFile done(marker);
    done.open(QIODevice::WriteOnly);
    done.write("ended");
    return 0;
}
