/*
 * Paints a start window that stays current while the caller is busy and no event loop runs. The
 * constructor lays everything out at fixed coordinates, with the progress bar outside the initial
 * height. showNow brings the window up, showAktion enlarges it and sets the text, then
 * startProgress and step move the bar. The later updates call repaint() because a queued update
 * would wait for the event loop.
 */
#include "app/TfrmStartUp.h"

#include "app/DialogFrame.h"
#include "app/ProgramIcons.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

TfrmStartUp::TfrmStartUp(const QString& fileVersion, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmStartUp"));
    setFixedSize(330, 184);
    DialogFrame::setBackground(*this, 14680061);
    setStyleSheet(QStringLiteral("TfrmStartUp { border: 1px solid #8a8a6a; }"));

    auto* icon = new QLabel(this);
    icon->setPixmap(ProgramIcons::programIcon(48));
    icon->setGeometry(16, 20, 48, 48);

    lblProgramm = new QLabel(QStringLiteral("NUVIK 2025"), this);
    QFont big = lblProgramm->font();
    big.setPointSize(20);
    big.setBold(true);
    lblProgramm->setFont(big);
    lblProgramm->setStyleSheet(QStringLiteral("color: #1f4e8c;"));
    lblProgramm->setGeometry(80, 16, 240, 40);

    lblDateiversion = new QLabel(QStringLiteral("Version ") + fileVersion, this);
    lblDateiversion->setGeometry(82, 56, 240, 20);

    auto* maker = new QLabel(QStringLiteral("Dorlan Software"), this);
    maker->setStyleSheet(QStringLiteral("color: #555;"));
    maker->setGeometry(82, 76, 240, 20);

    lblAktion = new QLabel(QStringLiteral("Programm wird geladen ..."), this);
    lblAktion->setGeometry(16, 150, 300, 20);

    // Just below the visible area until update scripts run.
    ProgressBar = new QProgressBar(this);
    // The bar spans y 188 to 204: hidden at the initial height of 184, in full view at the 213
    // that showAktion sets.
    ProgressBar->setGeometry(16, 188, 298, 16);
    ProgressBar->setTextVisible(false);
}

void TfrmStartUp::showNow()
{
    // Without a primary screen the window keeps its default position.
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    show();
    raise();
    repaint();
    // Lets the window system's pending events through, but holds back clicks and keys during the
    // start.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmStartUp::showAktion(const QString& aktion)
{
    setFixedSize(330, 213);
    lblAktion->setText(aktion);
    repaint();
}

void TfrmStartUp::startProgress(int max)
{
    ProgressBar->setMaximum(max);
    ProgressBar->setValue(0);
    ProgressBar->repaint();
}

void TfrmStartUp::step()
{
    // Qt ignores values above the maximum: with max 3, a fourth step leaves the bar at 3.
    ProgressBar->setValue(ProgressBar->value() + 1);
    ProgressBar->repaint();
}
