#include "ProgramStart.h"
#include "SingleInstanceGuard.h"

#include <QApplication>
#include <QLocale>

#include <clocale>

int main(int argc, char* argv[])
{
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
