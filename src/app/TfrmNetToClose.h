#pragma once

#include "forms/TfrmBasisDlg.h"

class NetworkServer;
class QLabel;
class QListWidget;
class QPushButton;

// Shown while the main window waits for the stations to close the database before a tournament
// is created, opened, restored or saved: the stations that still have it open, and a way out.
class TfrmNetToClose : public TfrmBasisDlg {
    Q_OBJECT
public:
    // abort receives the user's cancel (the main window's NetCloseAbort).
    TfrmNetToClose(NetworkServer& server, bool& abort, QWidget* parent = nullptr);

    void FillList();
    void btnAbbrechenClick();

    QLabel* lblInfo;
    QLabel* lblUsers;
    QListWidget* lbUsers;
    QPushButton* btnAbbrechen;

protected:
    void showEvent(QShowEvent* event) override;

private:
    NetworkServer& m_server;
    bool& m_abort;
};
