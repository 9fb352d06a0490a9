/*
 * Runs one child program at a time and ends it again, using Linux process calls. start() ends a
 * former child, prepares arguments and environment, then forks; isRunning() and stop() both rely
 * on reap(), which collects the exit status and clears m_pid. A positive m_pid thus means a child
 * that has not been collected yet.
 */
#include "data/ChildProcess.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

ChildProcess::~ChildProcess()
{
    stop();
}

bool ChildProcess::start(const QString& program, const QStringList& args,
                         const QList<QPair<QString, QString>>& extraEnv, const QString& workDir,
                         const QString& logFile)
{
    stop();
    m_error.clear();
    // -1 stands for no normal exit code: not ended yet, or ended by a signal.
    m_exitCode = -1;
    if (!QFileInfo(program).isExecutable()) {
        m_error = QStringLiteral("program not found: %1").arg(program);
        return false;
    }

    // Everything the child needs is prepared here: between fork and exec only async-signal-safe
    // calls are allowed.
    std::vector<QByteArray> argStore{program.toLocal8Bit()};
    for (const QString& a : args)
        argStore.push_back(a.toLocal8Bit());
    // These pointers lead into the buffers of argStore, which must stay unchanged until execve;
    // the closing null pointer marks the end of the list. envp and envStore work the same way.
    std::vector<char*> argv;
    for (QByteArray& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<QByteArray> envStore;
    for (char** e = environ; e && *e; ++e) {
        const QByteArray entry(*e);
        // An inherited variable is dropped when extraEnv sets it. The "=" belongs to the
        // comparison, so "PATH" replaces "PATH=..." but not "PATHS=...".
        bool replaced = false;
        for (const auto& [name, value] : extraEnv)
            replaced = replaced || entry.startsWith(name.toLocal8Bit() + '=');
        if (!replaced)
            envStore.push_back(entry);
    }
    for (const auto& [name, value] : extraEnv)
        envStore.push_back(name.toLocal8Bit() + '=' + value.toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const QByteArray dir = workDir.toLocal8Bit();
    const QByteArray log = logFile.toLocal8Bit();
    const pid_t parent = ::getpid();

    const pid_t pid = ::fork();
    if (pid < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // The child does not leave this block except through execve or _exit. A failure in here
    // therefore shows up not in start(), which returns true, but later as exit code 127.
    if (pid == 0) {
        ::setsid();
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) // the program ended before the line above took effect
            ::_exit(127);
        // Opened before chdir, so a relative log path counts from this program's working
        // directory.
        const int out = ::open(log.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        const int in = ::open("/dev/null", O_RDONLY);
        if (in >= 0)
            ::dup2(in, 0);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        // No descriptor of ours (sockets, database files) may live on in the child.
        ::syscall(SYS_close_range, 3U, ~0U, 0U);
        if (!dir.isEmpty() && ::chdir(dir.constData()) != 0)
            ::_exit(127);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    m_pid = pid;
    return true;
}

bool ChildProcess::reap(bool block)
{
    if (m_pid <= 0)
        return true;
    int status = 0;
    const pid_t r = ::waitpid(m_pid, &status, block ? 0 : WNOHANG);
    // Zero comes only from the call that does not wait, and means that the child still runs.
    if (r == 0)
        return false;
    // A child that ends with exit(3) gives 3; one ended by SIGKILL gives -1.
    if (r == m_pid)
        m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // r < 0: not our child any more (reaped elsewhere); it is gone either way.
    m_pid = 0;
    return true;
}

bool ChildProcess::isRunning()
{
    // Asking also collects a child that has ended, which sets the exit code.
    return m_pid > 0 && !reap(false);
}

void ChildProcess::stop(int graceMs)
{
    if (!isRunning())
        return;
    ::kill(m_pid, SIGTERM);
    QElapsedTimer t;
    t.start();
    // Gives the child graceMs to end by itself, looking every 20 ms; with 0 the loop is skipped
    // and SIGKILL follows at once.
    while (t.elapsed() < graceMs) {
        if (reap(false))
            return;
        QThread::msleep(20);
    }
    ::kill(m_pid, SIGKILL);
    // Waiting without a limit is possible here because SIGKILL cannot be caught or ignored; it
    // also leaves no zombie behind.
    reap(true);
}
