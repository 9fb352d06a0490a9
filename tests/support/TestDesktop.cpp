#include "TestDesktop.h"

#include <QByteArray>
#include <QDir>
#include <QList>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// The screen of an office computer.
const char* const screenSize = "1920x1080x24";

// Runs the program in a child that dies with the test program; keepFd stays open in the child.
pid_t spawn(const char* program, const QList<QByteArray>& args, const QByteArray& display, int keepFd = -1)
{
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(127);
    if (keepFd >= 0)
        fcntl(keepFd, F_SETFD, 0);
    // The server's and the window manager's chatter stays out of the test's output.
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
    }
    if (!display.isEmpty())
        setenv("DISPLAY", display.constData(), 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program));
    for (const QByteArray& a : args)
        argv.push_back(const_cast<char*>(a.constData()));
    argv.push_back(nullptr);
    execvp(program, argv.data());
    _exit(127);
}

void end(pid_t& pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}
} // namespace

TestDesktop::~TestDesktop()
{
    stop();
}

bool TestDesktop::start()
{
    // The server picks a free display itself and writes its number into the pipe once it listens.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    m_server = spawn("Xvfb",
                     {"-displayfd", QByteArray::number(fds[1]), "-screen", "0", screenSize, "-nolisten",
                      "tcp", "-noreset"},
                     {}, fds[1]);
    close(fds[1]);
    QByteArray number;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 20000) > 0) {
        char buf[16];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0)
            break;
        number.append(buf, n);
        if (number.contains('\n'))
            break;
    }
    close(fds[0]);
    number = number.trimmed();
    if (number.isEmpty()) {
        std::fprintf(stderr, "TestDesktop: Xvfb did not start (is it installed?)\n");
        stop();
        return false;
    }
    m_display = QStringLiteral(":") + QString::fromLatin1(number);
    const QByteArray display = m_display.toLatin1();
    m_windowManager = spawn("openbox", {"--sm-disable"}, display);
    if (!waitForWindowManager(20000)) {
        std::fprintf(stderr, "TestDesktop: openbox did not take the display %s\n", display.constData());
        stop();
        return false;
    }
    qputenv("DISPLAY", display);
    qputenv("QT_QPA_PLATFORM", "xcb");
    // A runtime folder of the test's own, as a desktop session has one.
    char runtime[] = "/tmp/nuvik-runtime-XXXXXX";
    if (mkdtemp(runtime)) {
        m_runtimeDir = QString::fromLocal8Bit(runtime);
        qputenv("XDG_RUNTIME_DIR", runtime);
    }
    // No input method between the keys and the widgets, and no desktop theme of the machine.
    qunsetenv("QT_IM_MODULE");
    qunsetenv("XMODIFIERS");
    qunsetenv("QT_QPA_PLATFORMTHEME");
    return true;
}

void TestDesktop::stop()
{
    end(m_windowManager);
    end(m_server);
    if (!m_runtimeDir.isEmpty()) {
        QDir(m_runtimeDir).removeRecursively();
        m_runtimeDir.clear();
    }
}

// The window manager has taken the screen once it names its check window on the root window.
bool TestDesktop::waitForWindowManager(int timeoutMs) const
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const QByteArray display = m_display.toLatin1();
    while (std::chrono::steady_clock::now() < until) {
        int screenNumber = 0;
        xcb_connection_t* c = xcb_connect(display.constData(), &screenNumber);
        bool found = false;
        if (!xcb_connection_has_error(c)) {
            const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
            const char name[] = "_NET_SUPPORTING_WM_CHECK";
            xcb_intern_atom_reply_t* atom =
                xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr);
            if (atom && atom->atom != XCB_ATOM_NONE) {
                xcb_get_property_reply_t* prop = xcb_get_property_reply(
                    c, xcb_get_property(c, 0, screen->root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
                found = prop && xcb_get_property_value_length(prop) > 0;
                std::free(prop);
            }
            std::free(atom);
        }
        xcb_disconnect(c);
        if (found)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}
