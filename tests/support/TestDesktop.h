#pragma once

#include <QString>

#include <sys/types.h>

// A desktop of the test program's own: an X server (Xvfb) on a display no other test uses and a
// window manager (openbox) on it, so that windows are activated, take the focus and give it back
// as they do in front of a person. The test program starts it before its QApplication and stops
// it when it ends; both processes also end with the test program should it die.
class TestDesktop {
public:
    TestDesktop() = default;
    ~TestDesktop();
    TestDesktop(const TestDesktop&) = delete;
    TestDesktop& operator=(const TestDesktop&) = delete;

    // Starts both and points DISPLAY and QT_QPA_PLATFORM at them; false with a reason on stderr.
    bool start();
    void stop();
    QString display() const { return m_display; }

private:
    bool waitForWindowManager(int timeoutMs) const;

    pid_t m_server = -1;
    pid_t m_windowManager = -1;
    QString m_display;
    QString m_runtimeDir;
};
