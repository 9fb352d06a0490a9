/*
 * Lists the stations that still have the database open and lets the user break off the wait. Each
 * showing fills the list, clears the shared abort flag and calls SetAllowOpen(false) on the
 * server; while the window is visible, a StationClosedDatabase signal fills the list again.
 * Cancelling sets the flag and calls SetAllowOpen(true), but does not close the window itself:
 * that is left to whoever watches the flag.
 */
#include "app/TfrmNetToClose.h"

#include "app/DialogFrame.h"
#include "net/NetworkServer.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

TfrmNetToClose::TfrmNetToClose(NetworkServer& server, bool& abort, QWidget* parent)
    : TfrmBasisDlg(parent), m_server(server), m_abort(abort)
{
    // CustomizeWindowHint switches off the default title bar buttons and only the title is put
    // back, so the title bar offers no close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setObjectName(QStringLiteral("TfrmNetToClose"));
    setWindowTitle(QStringLiteral("Netzwerk schließen"));
    DialogFrame::setBackground(*this, 16579838);
    auto* grid = new QGridLayout(this);
    lblInfo = new QLabel(QStringLiteral("Sie müssen warten,\nbis alle User im Netz\nsich aus dem Netz-\nwerk "
                                        "ausgeklinkt\nhaben."),
                         this);
    lblUsers = new QLabel(QStringLiteral("User, die das Netzwerk\nnoch nicht geschlossen\nhaben:"), this);
    lbUsers = new QListWidget(this);
    lbUsers->setObjectName(QStringLiteral("lbUsers"));
    btnAbbrechen = new QPushButton(QStringLiteral("&Abbrechen"), this);
    btnAbbrechen->setObjectName(QStringLiteral("btnAbbrechen"));
    grid->addWidget(lblInfo, 0, 0, Qt::AlignTop);
    grid->addWidget(lblUsers, 0, 1, Qt::AlignTop);
    grid->addWidget(lbUsers, 1, 1);
    grid->addWidget(btnAbbrechen, 2, 1, Qt::AlignRight);
    connect(btnAbbrechen, &QPushButton::clicked, this, &TfrmNetToClose::btnAbbrechenClick);
    // A hidden dialog can skip the signal because showEvent fills the list anyway.
    connect(&m_server, &NetworkServer::StationClosedDatabase, this, [this] {
        if (isVisible())
            FillList();
    });
    FormCreate();
}

void TfrmNetToClose::FillList()
{
    lbUsers->clear();
    lbUsers->addItems(m_server.ConnectedDBClientNames());
}

void TfrmNetToClose::showEvent(QShowEvent* event)
{
    TfrmBasisDlg::showEvent(event);
    FillList();
    // The flag outlives a showing: left set by an earlier cancel, it would end this wait at once.
    m_abort = false;
    // Stations that pass the version check meanwhile wait for their login data.
    m_server.SetAllowOpen(false);
    btnAbbrechen->setFocus();
}

void TfrmNetToClose::btnAbbrechenClick()
{
    // The main window's waiting timer sees the flag, closes this dialog and frees the database.
    m_abort = true;
    m_server.SetAllowOpen(true);
}
