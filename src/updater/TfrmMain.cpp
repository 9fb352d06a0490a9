/*
 * Shows the update's progress in a small fixed window and drives the flow behind it. The
 * constructor builds the widgets and starts a one-shot timer; runFlow then runs the whole flow,
 * which reports back through the UpdateFlowUi methods. Closing is refused until the flow has
 * returned.
 */
#include "updater/TfrmMain.h"

#include "common/CommonRoutines.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace Zapfel {

const QString TfrmMain::Titel = QStringLiteral("NUVIK Auto-Update");

// m_flow keeps references to this window and to m_probe, so m_probe must stay declared before
// m_flow.
TfrmMain::TfrmMain(QStringList arguments, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_arguments(std::move(arguments)), m_flow(*this, m_probe, AppPath())
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(Titel);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xFE, 0xFC, 0xFC)); // the program's pale background
    setPalette(p);
    setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    lblUpdate = new QLabel(this);
    lblUpdate->setObjectName(QStringLiteral("lblUpdate"));
    QFont bold = lblUpdate->font();
    bold.setBold(true);
    lblUpdate->setFont(bold);
    lblBlink = new QLabel(this);
    lblBlink->setObjectName(QStringLiteral("lblBlink"));
    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setTextVisible(false);
    // An equal minimum and maximum makes Qt show a busy bar until a total is known.
    Progress->setRange(0, 0);
    lblKB = new QLabel(this);
    lblKB->setObjectName(QStringLiteral("lblKB"));
    btnAbbruch = new QPushButton(QStringLiteral("&Abbrechen"), this);
    btnAbbruch->setObjectName(QStringLiteral("btnAbbruch"));
    btnAbbruch->setEnabled(false);
    layout->addWidget(lblUpdate);
    layout->addWidget(lblBlink);
    layout->addWidget(Progress);
    layout->addWidget(lblKB);
    layout->addWidget(btnAbbruch, 0, Qt::AlignRight);
    setFixedSize(460, 190);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    connect(btnAbbruch, &QPushButton::clicked, this, &TfrmMain::btnAbbruchClick);
    tiStart.setInterval(500);
    tiStart.setSingleShot(true);
    connect(&tiStart, &QTimer::timeout, this, &TfrmMain::runFlow);
    tiStart.start();
}

void TfrmMain::runFlow()
{
    tiStart.stop();
    // Blocks until the update is over; clicks and repaints still arrive through the event loops
    // the flow runs inside.
    m_flow.run(m_arguments);
    // Must come before close(), or closeEvent would refuse this call too.
    m_closeRefused = false;
    close();
    emit finished();
}

// Only sets a flag; the flow keeps running until it next looks at it.
void TfrmMain::btnAbbruchClick()
{
    if (AskYesNo(UpdateFlow::FrageAbbrechen) == mrYes)
        m_flow.cancel();
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    // The update runs to its end (or to a cancelled download); the window is not closed under it.
    if (m_closeRefused)
        event->ignore();
    else
        event->accept();
}

void TfrmMain::setStatusText(const QString& text)
{
    lblBlink->setText(text);
}

void TfrmMain::setPhase(const QString& text)
{
    lblUpdate->setText(text);
}

void TfrmMain::setProgress(qint64 received, qint64 total)
{
    // Never shows more than the total; with an unknown total the received count is shown as it is.
    const qint64 shown = total > 0 ? qMin(received, total) : received;
    const QLocale locale;
    lblKB->setText(locale.toString(shown) + QStringLiteral(" von ") + locale.toString(total) +
                   QStringLiteral(" Bytes"));
    if (total > 0) {
        // The bar counts in kilobytes so that archives above 2 GB still fit its int range.
        Progress->setRange(0, int(total / 1024) + 1);
        // The maximum is one above the whole kilobytes so that it never becomes 0: 500 bytes give
        // a range of 0 to 1, not a busy bar.
        Progress->setValue(int(shown / 1024));
    }
}

void TfrmMain::setCancelEnabled(bool enabled)
{
    btnAbbruch->setEnabled(enabled);
}

} // namespace Zapfel
