#include "forms/WidgetMessageUi.h"
#include "updater/TfrmMain.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(Zapfel::TfrmMain::Titel);
    QApplication::setApplicationDisplayName(Zapfel::TfrmMain::Titel);
    QApplication::setQuitOnLastWindowClosed(false);
    // NUVIK_MESSAGES=stderr, as for the main program, answers every box with its default button
    // and writes it to standard error (scripted runs).
    WidgetMessageUi boxes;
    if (qEnvironmentVariable("NUVIK_MESSAGES") != QLatin1String("stderr"))
        MessageUi::install(&boxes);
    Zapfel::TfrmMain frmMain(app.arguments().mid(1));
    QObject::connect(&frmMain, &Zapfel::TfrmMain::finished, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    frmMain.show();
    // ZAPFEL_SCREENSHOT=<file.png> saves a picture of the window once it is up.
    const QString screenshot = qEnvironmentVariable("ZAPFEL_SCREENSHOT");
    if (!screenshot.isEmpty())
        QTimer::singleShot(300, &frmMain, [&frmMain, screenshot] { frmMain.grab().save(screenshot); });
    const int rc = QApplication::exec();
    MessageUi::install(nullptr);
    return rc;
}
