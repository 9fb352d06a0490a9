#pragma once

#include "data/Backups.h"
#include "data/CalculationService.h"
#include "data/Connection.h"
#include "data/FbError.h"
#include "data/PrivateFirebirdServer.h"
#include "data/TournamentDatabaseCheck.h"
#include "data/Transaction.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// The program's data module (one instance, DataMod): finds the data folder and the working
// database "NUVIK.FDB", starts the program's private Firebird server, tests and opens the one
// connection FBConnection that every window uses, reconnects after a lost connection, disconnects
// on request and writes the start-up log "startup_prot.txt". Backups and error messages are
// delegated to Backups and DbErrorHandler.
//
//     TDataMod dm;             // sets DataMod
//     dm.DataModuleCreate();   // locate, back up, start the server, connect
//     if (dm.StartFailure) ...end the program...
//     Transaction tr(dm.FBConnection, TransactionParams::window());
//
// Work of other modules that must run inside every connect (update scripts, lookups, event data)
// is added to AfterConnect; work before a disconnect (closing lookups) to BeforeDisconnect.
// A lost connection is found by the call that fails on it; the reconnect then runs from the event
// loop, right after that call has unwound.
//
// Settings (section "Firebird"): ServerProgram, IsqlProgram, GfixProgram, NbackupProgram, Home,
// InstanceDir (default: "firebird" beside the settings file), FirstPort (3023), LastPort (3050),
// BaseDatabase (the program folder's "NUVIK.FDB": what the program's own code is); a port
// setting that is no port is named in a message and the whole default range is used.
//
// The private server opens no database file but the working database and the files a tournament
// or backup copy passes through before it becomes the working database (IncomingDatabase); such
// a file must hold nothing but the program's own code (CheckDatabase).
// Section "Support": EMail, Telefon for the connect message.
class TDataMod : public QObject {
    Q_OBJECT
public:
    explicit TDataMod(QObject* parent = nullptr);
    ~TDataMod() override;

    // --- Fields ---
    QString DataDir;      // the data folder, always ending in "/"
    QString DatabaseName; // DataDir + "NUVIK.FDB"
    bool StartFailure = false;
    bool DBErfolgreichGeoeffnet = false;
    bool blControlledDisconnect = false;
    bool blFBServerStarted = false;
    QStringList slStartupProtokoll;
    int FDBVersion = 0;

    // --- Components ---
    Connection FBConnection;
    Transaction FBTransaction;       // update scripts; closes by commit-retaining
    Transaction FBExecTransaction;   // procedure calls and versions; closes by commit
    Transaction FBLookupTransaction; // lookup queries; closes by commit

    // The folder dialog of DatenbankDateiSuchen ("NUVIK-Datendatei (*.FDB)"): the picked file, or
    // an empty text when the user cancels. The window layer installs a real dialog; without one the
    // search is cancelled.
    std::function<QString(const QString& filter)> dlgDataDir;
    // The options dialog's backup settings, or nothing while that dialog does not exist.
    std::function<std::optional<BackupOptions>()> BackupOptionsFromDialog;
    // Run in order inside every successful connect; each may set StartFailure (or throw, which
    // sets it), which skips the rest.
    QList<std::function<void()>> AfterConnect;
    // Run before every disconnect, errors ignored.
    QList<std::function<void()>> BeforeDisconnect;
    // Called with the chosen port right before the server is started on it. Tests use it to take
    // the port in that moment, as another program on the machine may.
    std::function<void(int port)> BeforeServerStart;

    // --- Operations ---
    void DataModuleCreate();
    bool DatenbankDateiSuchen();
    // Makes the working database in DataDir from the base database of the program folder; false
    // when there is none or it cannot be copied.
    bool ArbeitsdatenbankAnlegen();
    bool Connecten();
    void DisConnecten(bool MitClose);
    bool FirebirdServerStart(const QString& Port);
    void FirebirdServerShutDown();
    void ProtokollSchreiben(const QString& Ort, const QString& Eintrag);
    void AutoBackupErstellen(bool blOeffnen);
    // Forces the database into single-user shutdown; it is brought online again by the next Connecten.
    void ExecuteGfixShut();
    void FBFehlerBehandlung(const FbError& E, bool blEdit);
    void AutoUpdateStarten(bool blMitClose);
    // Brings ranking / championship FolgenID up to date with the calculations the program set
    // (see CalculationService): in MyTransaction when given, else in a transaction of its own.
    // Throws the calculation's errors, and std::logic_error when no calculations were set.
    void RangfolgeRechnen(int FolgenID, bool Silent, Transaction* MyTransaction = nullptr,
                          bool NoUpload = false);
    // Several rankings, each in a transaction of its own, their rows read ahead together.
    void RangfolgenRechnen(const QList<int>& FolgenIDs, bool Silent);
    void MeisterschaftRechnen(int FolgenID, bool Silent, Transaction* MyTransaction = nullptr,
                              bool NoUpload = false);
    // The calculations (not owned), set by the program's wire(); nullptr takes them back.
    void SetCalculations(CalculationService* calculations) { m_calculations = calculations; }

    // The port of the private server (the one last tried, kept after a stop so a restart can use
    // it again): what stations are given.
    int Port() const { return m_port; }
    // The file a tournament or backup copy arrives in before it becomes the working database.
    QString IncomingDatabase() const;
    // Whether a database file in the data folder holds only the program's own code, read once
    // from the base database brought up to date by the update scripts; the time limit cancels
    // the server's work when reading the file does not end. What was found goes to the start-up
    // log. Nothing when the program's own code could not be read.
    std::optional<TournamentDatabaseCheck::Outcome> CheckDatabase(const QString& file);
    static constexpr int CheckTimeLimitMs = 30000;
    // The administrator password of the private server.
    QString AdminPassword() const;
    // Parameters for a connection as SYSDBA to DatabaseName on server ("127.0.0.1" for ours) and port.
    ConnectParams ConnectionParams(const QString& server, int port) const;
    PrivateFirebirdServer& Server() { return *m_server; }

    static const QString ConnectMessage;
    // The connect message with the support's e-mail and telephone lines that are set.
    static QString ConnectMessageWithSupport();
    // A connect whose follow-up work (lookups, event data) failed.
    static const QString FehlerBeimOeffnen;
    static const QString LocalServer; // "127.0.0.1"
    static constexpr int DefaultFirstPort = 3023;
    static constexpr int DefaultLastPort = 3050;

signals:
    // The network server's AllowOpen: stations may be given the database.
    void AllowOpenChanged(bool allowOpen);

private:
    CalculationService& calculations() const;
    CalculationService* m_calculations = nullptr;
    void FBConnectionAfterConnect();
    void FBConnectionAfterDisconnect();
    void connectionLost();
    bool copyDatabase(const QString& from, const QString& to);
    void bringOnlineIfShut();
    bool runTool(const QString& program, const QStringList& args, bool withCredentials);
    // The private server's ports from the settings; a refused setting is told once per run.
    std::pair<int, int> ServerPortRange();

    const TournamentDatabaseCheck::Reference* ownCode();
    QString referenceDatabase() const;
    QStringList servedDatabases() const;
    // What an operation the program did not live to end left in the data folder: finished or
    // undone, its partial files removed, before the working database is looked for.
    void recoverInterruptedOperation(const QString& dataDir);

    std::unique_ptr<PrivateFirebirdServer> m_server;
    std::unique_ptr<TournamentDatabaseCheck::Reference> m_ownCode;
    // Read by the network server's connection threads; written on the GUI thread only.
    std::atomic<int> m_port = 0;
    bool m_lastStartPortTaken = false;
    bool m_portRangeReported = false;
    bool m_shutPending = false;
    bool m_reconnectQueued = false;
};

// The one data module of the program (null while none exists).
extern TDataMod* DataMod;

// A separate short connection to DatabaseName on server and port as SYSDBA; a failure is written
// to the start-up log ("Verbindungstest", "Fehler: " + message) and gives false.
bool TestDBConnection(const QString& server, int port);
