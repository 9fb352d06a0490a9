#include "app/ProgramStart.h"
#include "app/SingleInstanceGuard.h"

#include <QApplication>
#include <QLocale>

#include <clocale>

#include <sys/resource.h>

int main(int argc, char* argv[])
{
    // The program holds the database administrator's password: a core file would put it on the
    // disk for anyone who finds it. The limit is lowered for good (soft and hard), whatever the
    // shell allowed; the database server and the tools started from here inherit it.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    // One instance: a second start ends at once, without a window or a message.
    SingleInstanceGuard guard;
    if (!guard.tryAcquire())
        return 0;
    // Formats and parsing follow the user's regional settings.
    std::setlocale(LC_ALL, "");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale::system());
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    ProgramStart program(app, arguments);
    return program.run();
}
