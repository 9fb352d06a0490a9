#pragma once

#include "app/TfrmNetzwerkBasis.h"

#include <QTimer>

class NetworkServer;
class QListWidget;

// The network overview: the server's log, the list of client stations and the buttons that force
// stations off and reset their loss counters. Shown modally once at start while the servers start.
class TfrmNetzwerkServer : public TfrmNetzwerkBasis {
    Q_OBJECT
public:
    static const QString NicknameVergeben;
    static const QString FrageEinenAbmelden;
    static const QString FrageMehrereAbmelden;

    TfrmNetzwerkServer(NetworkServer& server, QWidget* parent = nullptr);
    ~TfrmNetzwerkServer() override;

    // The first start: 500 ms after the window is shown the servers start and the window closes.
    void startFirstStartTimer();
    bool serversStarted() const { return m_started; }

    void btnRemoveClientClick();
    void btnResetTimeOutsClick();
    void FillClientList();

    // The drawing colour and weight of a client line.
    static QColor lineColor(const QString& line, bool* bold);

    QLabel* lblClients;
    QListWidget* ClientListe;
    QPushButton* btnRemoveClient;
    QPushButton* btnResetTimeOuts;

protected:
    void btnSaveNicknameClick() override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    NetworkServer& m_server;
    QTimer m_fillTimer;
    bool m_firstStart = false;
    bool m_started = false;
};
