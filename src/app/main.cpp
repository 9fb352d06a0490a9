#include "CommonRoutines.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("NUVIK 2025"));
    QMainWindow main;
    main.setWindowTitle(QStringLiteral("NUVIK 2025"));
    main.resize(1024, 700);
    main.show();
    return QApplication::exec();
}
