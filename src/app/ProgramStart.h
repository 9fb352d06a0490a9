#pragma once

#include <QStringList>

#include <memory>

class QApplication;

// The main block of the program: creates the long-lived windows and the data module in their
// fixed order behind a splash window, decides whether to run, runs the event loop and ends the
// program cleanly however it ends.
class ProgramStart {
public:
    static const QString FehlerBeimStart;

    ProgramStart(QApplication& app, QStringList arguments);
    ~ProgramStart();

    // Returns the process exit code.
    int run();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
