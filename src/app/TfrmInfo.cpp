/*
 * Runs the version bookkeeping once on construction and shows its result in a fixed-size window
 * that a mouse press closes. The constructor fills m_versions before it builds the labels, since
 * the version line is taken from m_versions.label(). A later change of the database version goes
 * through setDBVersion, which keeps record and label in step.
 */
#include "app/TfrmInfo.h"

#include "app/DialogFrame.h"
#include "app/ProgramIcons.h"
#include "common/CommonRoutines.h"

#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>

TfrmInfo::TfrmInfo(const QString& fileVersion, int dbVersion, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_versions(VersionBookkeeping::run(fileVersion, dbVersion, AppPath()))
{
    setObjectName(QStringLiteral("frmInfo"));
    setWindowTitle(QStringLiteral("Info..."));
    DialogFrame::setBackground(*this, 14680061);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(20, 16, 24, 16);
    auto* icon = new QLabel(this);
    icon->setPixmap(ProgramIcons::programIcon(64));
    // The icon spans rows 0 to 3 beside the four text lines; the contact block follows in row 4.
    grid->addWidget(icon, 0, 0, 4, 1, Qt::AlignTop);

    auto* title = new QLabel(QStringLiteral("NUVIK 2025"), this);
    QFont f = title->font();
    f.setPointSize(18);
    f.setBold(true);
    title->setFont(f);
    title->setStyleSheet(QStringLiteral("color: #1f4e8c;"));
    grid->addWidget(title, 0, 1);
    lblVersion = new QLabel(m_versions.label(), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    grid->addWidget(lblVersion, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Netzwerkversion - Server"), this), 2, 1);
    const QString years = QStringLiteral("© 2003 - %1 Dorlan Software").arg(QDate::currentDate().year());
    grid->addWidget(new QLabel(years, this), 3, 1);
    auto* contact = new QLabel(QStringLiteral("Dorlan Software\nInternet: www.dorlan-software.de\n"
                                              "Support: support@dorlan-software.de"),
                               this);
    contact->setStyleSheet(QStringLiteral("color: #444;"));
    grid->addWidget(contact, 4, 1);
    // Clicks on the labels reach the window, which closes on any click.
    for (QLabel* l : findChildren<QLabel*>())
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Taken last, because sizeHint() depends on the labels already in the grid.
    setFixedSize(sizeHint());
}

// Accepting the event stops it from going on to a parent widget; the dialog then ends with the
// result Accepted.
void TfrmInfo::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    accept();
}

// The stored number and the text change; the bookkeeping is not run again.
void TfrmInfo::setDBVersion(int version)
{
    m_versions.DBVersion = version;
    lblVersion->setText(m_versions.label());
}
