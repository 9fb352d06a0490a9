#pragma once

#include "net/NetServerSettings.h"
#include "net/StationConnection.h"
#include "net/TClient.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <vector>

class DatabaseLogin;
class QSocketNotifier;
class QTcpServer;
class QUdpSocket;
class StationConnection;

// The server of the multi-user mode: answers discovery datagrams, accepts the stations' TCP
// connections, keeps one record per station, supervises them by heartbeat, hands out the
// database's login data, relays data jobs and chat, and asks the stations to release the database
// before the main program replaces or saves it.
//
// Everything runs on the thread that owns the server (the GUI thread): the sockets report through
// the event loop, so each station's lines are handled one after the other in arrival order, and
// what the overview window shows leaves through the signals below.
class NetworkServer : public QObject {
    Q_OBJECT
public:
    // Longest log text; longer ones are cut and end in an ellipsis.
    static constexpr int MaxLogTextLength = 200;

    explicit NetworkServer(NetServerSettings settings = {}, QObject* parent = nullptr);
    ~NetworkServer() override;

    // --- Life cycle ---

    // The first start: the address list, then the UDP and the TCP server and the supervision.
    // False when a server cannot listen (its port is taken); the other one still runs.
    bool Start();
    // Orders every station off (job 12) and waits for them, up to stopWaitMs + stopExtraWaitMs
    // after the good-bye wait, keeping the event loop running; then stops listening. With
    // stations signed on the office is told first, unless the program is asked to end from
    // outside (the update program, the session), where no one may be there to answer a box.
    enum class StopNotice { Warning, None };
    void StopTCPServer(StopNotice notice = StopNotice::Warning);
    void StopUDPServer();
    bool TcpActive() const;
    bool UdpActive() const;
    // The ports actually listened on (the settings may ask the system to choose).
    quint16 TcpPort() const;
    quint16 UdpPort() const;
    // The server's addresses as sent to a discovering station.
    QStringList IPs() const { return m_ips; }

    // Raises the soft limit of open files to the hard limit, so that a weekend of stations does
    // not run out of descriptors; called once at program start.
    static void RaiseOpenFilesLimit();
    // Connections held at most (see NetServerSettings::maxConnections).
    int MaxConnections() const { return m_maxConnections; }
    int ConnectionCount() const { return m_connectionCount; }

    // --- What the data module and the main window set ---

    // The data module (not owned; may be none: then the database counts as not connected).
    void SetDatabaseLogin(const DatabaseLogin* login) { m_login = login; }
    // The database may be handed out: the data module is connected and no hand-over runs.
    bool AllowOpen() const { return m_allowOpen; }
    void SetAllowOpen(bool allow) { m_allowOpen = allow; }
    // The main program's version; a station with another version gets no login data.
    QString Version() const { return m_version; }
    void SetVersion(const QString& version) { m_version = version; }
    // The server's own chat name.
    QString Nickname() const { return m_nickname; }
    void SetNickname(const QString& nickname);
    // The overview window's log filters ("Log Heartbeats unterdrücken", "Log Datentransfer
    // unterdrücken"): both suppressed until the window says otherwise.
    void SetLogHeartbeats(bool log) { m_logHeartbeats = log; }
    void SetLogDataTransfers(bool log) { m_logDataTransfers = log; }
    // Losses are counted for the main window only while the overview window is hidden.
    void SetWindowVisible(bool visible) { m_windowVisible = visible; }
    int TimeOuts() const { return m_timeOuts; }
    void SetTimeOuts(int value);

    // --- Sending ---

    // Job line to every signed-on station that is not lost, except NichtAn; with NurMitDB only
    // to stations that have the database open. Job 3 gets ";" and the Firebird port, and a
    // station waiting for its login data gets job 2 instead.
    void SendJobToAllClients(int Job, const QString& msg, const StationConnection* NichtAn, bool NurMitDB);
    void SendMsgToAllClients(const QString& msg, bool NurMitDB, const StationConnection* NichtAn);
    void SendJobToClientName(const QString& ClientName, int Job, const QString& msg);
    // A chat message of this workplace (text as on the wire) to the station of that name, logged.
    void SendChat(const QString& ClientName, const QString& text);
    // Sends the nickname list to every station that is not lost: once per short interval, and
    // to a station only when its list changed since the last one it got.
    void CirculateNicknames();
    // What all stations hold unsent together.
    qint64 UnsentBytes() const { return m_unsentTotal.bytes; }

    // --- Counting and listing ---

    int ConnectedClientsCount() const;
    int ConnectedDBClientsCount() const;
    int LostClientsCount() const;
    QString ConnectedDBClientsCommaList() const;
    // Nicknames of the stations with the database open or not known, in sign-on order.
    QStringList ConnectedDBClientNames() const;
    // "Verbundene Clients: " + stations with the database + "/" + signed-on stations.
    QString ClientCountText() const;
    // The signed-on stations in sign-on order, then the old ones (copies).
    QList<TClient> Clients() const;
    QList<TClient> OldClients() const;
    // The overview window's lines: the signed-on stations in sign-on order, then the old ones.
    QStringList ClientLines() const;
    static QString ClientLine(const TClient& client, bool old);
    // True when name is the server's nickname or that of another signed-on station than self,
    // compared as the nickname rules compare names (case, invisible characters ...).
    bool NicknameInUse(const QString& name, const StationConnection* self = nullptr) const;
    // True when a signed-on station other than self has this name (the server renaming itself).
    bool NicknameTakenByStation(const QString& name, const StationConnection* self = nullptr) const;
    int PendingDBClientsCount() const { return static_cast<int>(m_pendingDBClients.size()); }

    // --- The overview window's buttons ---

    // Orders the signed-on stations at these positions off (job 12, then closed after the
    // good-bye wait), from the last to the first.
    void ForceSignOff(QList<int> positions);
    // Forgets the old record with this name and address; true when there was one.
    bool RemoveOldClient(const QString& name, const QString& address);
    // Every station's loss count, signed on or old, back to 0.
    void ResetTimeOuts();

signals:
    // A log line; clientName is set when the line concerns a signed-on station.
    void Display(const QString& message, const QString& clientName);
    // A station's line in the client list changed, or stations came or went.
    void ClientListChanged();
    // The client count text ("Verbundene Clients: ..."), a few tens of ms after it changed.
    void ClientCountChanged(const QString& text);
    // The main window's chat user list: the names of the stations that are not lost.
    void ChatUsersChanged(const QStringList& names);
    // A chat message to the server's nickname; lines in the order they were written.
    void ChatMessageReceived(const QString& sender, const QStringList& lines);
    // A station's data job: the main program's windows concerned must refresh.
    void DataJobReceived(int job, const QString& payload);
    // A station reports unsaved changes of the tournament (job 23).
    void StationChangedData();
    // A station closed the database (job 5); the hand-over dialog refills its list.
    void StationClosedDatabase();
    // A signed-on station went away without good-bye (the main window may beep).
    void ClientLostWarning();
    void TimeOutsChanged(int timeOuts);

private:
    void AcceptWaiting();
    void AddConnection(int fd);
    void PauseAccepting();
    void LineReceived(StationConnection* c, const QString& line);
    void ConnectionClosed(StationConnection* c);
    void SignOn(StationConnection* c, const QString& identifier);
    void GoodBye(StationConnection* c);
    // The jobs a signed-on station may send.
    void HandleJob(StationConnection* c, TClient& r, int job, const QString& p, const QString& line);
    void HandleVersion(StationConnection* c, const QString& p);
    void HandleNickname(StationConnection* c, TClient& r, const QString& p);
    void HandleHeartbeat(StationConnection* c, TClient& r);
    void HandleChat(StationConnection* c, TClient& r, const QString& p);
    void HandleDataJob(StationConnection* c, int job, const QString& line);
    void ReadDatagrams();
    void SendNicknameLists();
    struct NicknameRound {
        QList<StationConnection*> stations;
        // Job 53 with the server's name and every station's, encoded; station i's entry (a comma
        // and its name) runs from entryStart[i] to entryStart[i + 1].
        QByteArray line;
        QList<qsizetype> entryStart;
        quint64 change = 0; // the last change of the names it holds
    };
    // The names in the lists changed: by one station renaming itself (its own list stays as it
    // was), or for everyone (by = nullptr: stations came or went, the server renamed itself).
    void NamesChanged(const StationConnection* by);
    // Whether the list a station got last differs from this round's list for it.
    bool ListDiffers(StationConnection* c, const NicknameRound& round, qsizetype index) const;
    void SendNicknameSlice(const std::shared_ptr<const NicknameRound>& round, qsizetype from);
    // The signed-on stations' names in their compared form, with how many stations hold each.
    void CountName(const QString& name, int delta);
    void KeepUnsentBounded();
    void ResumeAcceptingWhenFree();
    void CheckClients();

    void SendToClient(StationConnection* c, const QString& line);
    void SendEncodedToClient(StationConnection* c, const QByteArray& bytes);
    // A line that goes ahead of what still waits for the station (see StationConnection::SendAhead).
    void SendAheadToClient(StationConnection* c, const QString& line);
    // A send found the connection closed: the station counts as lost.
    void MarkLost(StationConnection* c);
    void SendJobToClient(StationConnection* c, int job, const QString& text);
    void SendLoginData(StationConnection* c);
    void UpdateClientLine(bool circulate);
    void ShowClientCount();
    void RemoveClient(StationConnection* c);
    void MoveClientToContext(StationConnection* from, StationConnection* to);
    void DisconnectClient(StationConnection* c, bool goodBye);
    void SayGoodByeToAll();
    void CountLoss(TClient& r);
    void Log(const QString& message, const TClient* r = nullptr);
    TClient* Record(const StationConnection* c) const;
    StationConnection* FindContextByGUID(const QString& identifier) const;
    StationConnection* FindContextByName(const QString& name) const;
    int FirebirdPort() const;
    bool DatabaseConnected() const;

    NetServerSettings m_settings;
    ConnectionPoller m_poller;
    std::unique_ptr<QTcpServer> m_tcpServer;
    std::unique_ptr<QSocketNotifier> m_acceptNotifier;
    std::unique_ptr<QUdpSocket> m_udpServer;
    QTimer m_checkClients;
    QTimer m_acceptRetry;
    QTimer m_nicknameTimer;
    QTimer m_countTimer;
    QString m_shownCount; // the text ClientCountChanged last gave
    bool m_listRound = false;
    bool m_listAgain = false;
    // Every rename is checked against every station's name: the names are kept counted by their
    // compared form, so the check does not go through all stations.
    QHash<QString, int> m_nameKeyCount;
    // The list each station got last: of which round, at which place it stood in it.
    struct SentList {
        std::shared_ptr<const NicknameRound> round;
        qsizetype index = 0;
    };
    QHash<StationConnection*, SentList> m_lastNicknameList;
    // Changes of the names are numbered: the last one, the station that made it (none: a change
    // for everyone), and the last one that station's own list saw.
    quint64 m_nameChange = 0;
    const StationConnection* m_nameChangedBy = nullptr;
    quint64 m_nameChangeForChanger = 0;
    QStringList m_chatUsers; // what ChatUsersChanged gave last
    UnsentTotal m_unsentTotal;
    QTimer m_boundCheck;
    QTimer m_heapTrim;
    bool m_bounding = false;
    int m_maxConnections = 0;
    int m_connectionCount = 0;
    bool m_acceptPaused = false; // at the most connections, or after the system gave no descriptor
    bool m_noDescriptor = false; // the last accept failed: only the retry wait resumes
    const DatabaseLogin* m_login = nullptr;

    // Connections that have not signed on, with their provisional records.
    QHash<StationConnection*, std::shared_ptr<TClient>> m_newClients;
    // Signed-on stations; m_connectedClientList keeps their sign-on order.
    QHash<StationConnection*, std::shared_ptr<TClient>> m_connectedClients;
    QList<StationConnection*> m_connectedClientList;
    QHash<StationConnection*, QElapsedTimer> m_lastHeartbeats;
    QList<StationConnection*> m_pendingDBClients;
    // Stations that disconnected, in the order they went, by identifier.
    std::vector<std::shared_ptr<TClient>> m_oldClients;

    QStringList m_ips;
    QString m_version;
    QString m_nickname = QStringLiteral("Server");
    bool m_allowOpen = false;
    bool m_shutDown = false;
    bool m_logHeartbeats = false;
    bool m_logDataTransfers = false;
    bool m_windowVisible = false;
    int m_timeOuts = 0;
};
