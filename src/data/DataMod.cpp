#include "data/DataMod.h"

#include "data/DatenbankAktualisieren.h"
#include "data/FbSchemaUpdateDatabase.h"
#include "data/OperationJournal.h"
#include "data/TournamentArchive.h"

#include "common/CommonRoutines.h"
#include "common/SettingsStore.h"
#include "data/DbErrorHandler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QThread>
#include <QTime>
#include <QTimer>

#include <cstdio>
#include <stdexcept>

TDataMod* DataMod = nullptr;

namespace {
const QString fbSection = QStringLiteral("Firebird");
const QString databaseFile = QStringLiteral("NUVIK.FDB");
const QString startupLog = QStringLiteral("startup_prot.txt");
// Hidden work files of the data folder; the next start removes them when they are left over.
const QString incomingFile = QStringLiteral("~NUVIK_Neu.FDB");
const QString referenceFile = QStringLiteral("~NUVIK_Referenz.FDB");

QString setting(const QString& name, const QString& def)
{
    const QString v = SettingsStore::readString(fbSection, name);
    return v.isEmpty() ? def : v;
}

ServerSettings serverSettings()
{
    ServerSettings s;
    s.serverProgram = setting(QStringLiteral("ServerProgram"), s.serverProgram);
    s.isqlProgram = setting(QStringLiteral("IsqlProgram"), s.isqlProgram);
    s.firebirdHome = setting(QStringLiteral("Home"), s.firebirdHome);
    s.instanceDir = setting(QStringLiteral("InstanceDir"),
                            QDir(SettingsStore::directory()).filePath(QStringLiteral("firebird")));
    return s;
}

QString withSlash(QString dir)
{
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}
} // namespace

// The private server on this machine, by its IPv4 loopback address (not a name that may resolve
// to another address first).
const QString TDataMod::LocalServer = QStringLiteral("127.0.0.1");

const QString TDataMod::FehlerBeimOeffnen =
    QStringLiteral("Es ist ein Fehler beim Öffnen der Datenbank aufgetreten.");

const QString TDataMod::ConnectMessage = QStringLiteral(
    "Es konnte keine Verbindung zur Datenbank hergestellt werden.||||Wenn Sie NUVIK durch Doppelklick auf "
    "eine "
    "Turnierdatei||gestartet haben, beenden Sie NUVIK bitte, starten NUVIK||anschließend normal und öffnen "
    "dann die "
    "Turnierdatei.||||Wenn NUVIK bei Ihnen bisher funktioniert hat, starten Sie bitte||Ihren Rechner neu und "
    "versuchen Sie es dann erneut.||||Wenn Sie NUVIK auf Ihrem Rechner noch gar nicht starten "
    "konnten,||setzen Sie "
    "sich bitte mit dem Support in Verbindung:");

TDataMod::TDataMod(QObject* parent)
    : QObject(parent), FBTransaction(FBConnection, TransactionParams::window()),
      FBExecTransaction(FBConnection), FBLookupTransaction(FBConnection),
      m_server(std::make_unique<PrivateFirebirdServer>(serverSettings()))
{
    DataMod = this;
    FBConnection.setLostHandler([this] { connectionLost(); });
    // The update scripts run first in every connect (they may set StartFailure).
    AfterConnect << [this] { DatenbankAktualisieren(*this); };
}

TDataMod::~TDataMod()
{
    DisConnecten(true);
    if (DataMod == this)
        DataMod = nullptr;
}

void TDataMod::DataModuleCreate()
{
    blFBServerStarted = false;
    blControlledDisconnect = false;
    StartFailure = !DatenbankDateiSuchen();
    if (!StartFailure) {
        try {
            if (!Connecten())
                StartFailure = true;
        }
        catch (...) {
            // Whatever went wrong inside the connect, the program cannot start on it.
            StartFailure = true;
        }
    }
    if (StartFailure)
        DisConnecten(true);
}

bool TDataMod::DatenbankDateiSuchen()
{
    DataDir = SettingsStore::readString(QStringLiteral("Settings"), QStringLiteral("DataDirNeu"));
    if (DataDir.isEmpty())
        DataDir = DefaultDataDir();
    DataDir = withSlash(DataDir);
    DatabaseName = DataDir + databaseFile;
    recoverInterruptedOperation(DataDir);
    if (QFileInfo::exists(DatabaseName))
        return true;
    // A first start: the working database is made in the data folder from the base database of
    // the program folder, which itself never becomes the working database.
    if (ArbeitsdatenbankAnlegen())
        return true;
    ShowWarning(
        QStringLiteral("Die Datenbank-Datei NUVIK.FDB||konnte nicht gefunden werden.||||Bitte geben Sie "
                       "im folgenden Dialog||den richtigen Pfad an."));
    for (;;) {
        const QString picked =
            dlgDataDir ? dlgDataDir(QStringLiteral("NUVIK-Datendatei (*.FDB)")) : QString();
        if (picked.isEmpty())
            return false;
        // The folder counts, not the file that was picked; the program folder's base database is
        // no working database.
        const QString folder = withSlash(QFileInfo(picked).absolutePath());
        if (QFileInfo(folder).canonicalFilePath() == QFileInfo(AppPath()).canonicalFilePath())
            continue;
        DatabaseName = folder + databaseFile;
        recoverInterruptedOperation(folder);
        if (QFileInfo::exists(DatabaseName)) {
            DataDir = folder;
            SettingsStore::writeString(QStringLiteral("Settings"), QStringLiteral("DataDirNeu"), DataDir);
            return true;
        }
    }
}

bool TDataMod::ArbeitsdatenbankAnlegen()
{
    const QString base = AppPath() + databaseFile;
    if (!QFileInfo::exists(base) || !QDir().mkpath(DataDir))
        return false;
    // Copied beside its place and renamed there, so a start that breaks off leaves no half file
    // that the next start would take for the working database.
    const QString part = DatabaseName + QStringLiteral(".neu");
    QFile::remove(part);
    if (!QFile::copy(base, part) || !QFile::setPermissions(part, QFile::ReadOwner | QFile::WriteOwner) ||
        ::rename(QFile::encodeName(part).constData(), QFile::encodeName(DatabaseName).constData()) != 0) {
        QFile::remove(part);
        return false;
    }
    ProtokollSchreiben(QStringLiteral("Datenbank"),
                       QStringLiteral("Neue Datenbank aus der Grunddatenbank angelegt: ") + DatabaseName);
    return true;
}

void TDataMod::recoverInterruptedOperation(const QString& dataDir)
{
    const QStringList done = OperationJournal(dataDir).recover();
    // Written to the log once the data folder is known (the log lives there).
    const QString keep = DataDir;
    DataDir = dataDir;
    for (const QString& line : done)
        ProtokollSchreiben(QStringLiteral("Wiederherstellung"), line);
    DataDir = keep;
}

QString TDataMod::IncomingDatabase() const
{
    return DataDir + incomingFile;
}

QString TDataMod::referenceDatabase() const
{
    return DataDir + referenceFile;
}

QStringList TDataMod::servedDatabases() const
{
    // The migration restores beside the incoming file.
    return {DatabaseName, IncomingDatabase(), IncomingDatabase() + QStringLiteral(".neu"),
            referenceDatabase()};
}

const TournamentDatabaseCheck::Reference* TDataMod::ownCode()
{
    if (m_ownCode)
        return m_ownCode.get();
    const QString base = setting(QStringLiteral("BaseDatabase"), AppPath() + databaseFile);
    const QString copy = referenceDatabase();
    QFile::remove(copy);
    if (!TournamentArchive::isFirebirdDatabase(base, 12) || !QFile::copy(base, copy)) {
        ProtokollSchreiben(QStringLiteral("Dateiprüfung"),
                           QStringLiteral("Fehler: die Basisdatenbank fehlt: ") + base);
        return nullptr;
    }
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    try {
        Connection db;
        ConnectParams p = ConnectionParams(m_server->host(), m_port);
        p.database = copy;
        db.open(p);
        {
            // What a working database of this installation holds: the base database with every
            // update script of the program folder.
            Transaction script(db, TransactionParams::window());
            Transaction exec(db);
            FbSchemaUpdateDatabase updates(script, exec);
            SchemaUpdateProgress silent;
            SchemaUpdate(updates, silent, AppPath() + QStringLiteral("Updates/")).run();
        }
        m_ownCode = std::make_unique<TournamentDatabaseCheck::Reference>(
            TournamentDatabaseCheck::Reference::read(db));
        db.close();
    }
    catch (const FbError& e) {
        ProtokollSchreiben(QStringLiteral("Dateiprüfung"), QStringLiteral("Fehler: ") + e.message());
    }
    QFile::remove(copy);
    return m_ownCode && !m_ownCode->isEmpty() ? m_ownCode.get() : nullptr;
}

std::optional<TournamentDatabaseCheck::Outcome> TDataMod::CheckDatabase(const QString& file)
{
    if (!m_server->isRunning())
        return std::nullopt;
    const TournamentDatabaseCheck::Reference* own = ownCode();
    if (!own)
        return std::nullopt;
    ConnectParams p = ConnectionParams(m_server->host(), m_port);
    p.database = file;
    const TournamentDatabaseCheck::Outcome outcome = TournamentDatabaseCheck::run(p, *own, CheckTimeLimitMs);
    static const char* const results[] = {"eigene Datenbank", "fremder Inhalt", "Zeit überschritten",
                                          "nicht lesbar"};
    if (outcome.result != TournamentDatabaseCheck::Result::Own)
        ProtokollSchreiben(QStringLiteral("Dateiprüfung"),
                           QLatin1String(results[static_cast<int>(outcome.result)]) + QStringLiteral(": ") +
                               outcome.reason.left(200));
    return outcome;
}

QString TDataMod::AdminPassword() const
{
    return m_server->password();
}

ConnectParams TDataMod::ConnectionParams(const QString& server, int port) const
{
    ConnectParams p;
    p.host = server;
    p.port = port;
    p.database = DatabaseName;
    p.user = QStringLiteral("SYSDBA");
    p.password = AdminPassword();
    p.connectTimeoutSeconds = 5;
    return p;
}

std::pair<int, int> TDataMod::ServerPortRange()
{
    // Ports are read as the settings give them; one that is no port, or a range whose first port
    // lies above its last, is not used (a port number is never wrapped into another one): the
    // program's own range is, and the first connect says so, naming the setting.
    QString refusedFirst, refusedLast;
    int first = SettingsStore::readIntInRange(fbSection, QStringLiteral("FirstPort"), DefaultFirstPort, 1,
                                              65535, refusedFirst);
    int last = SettingsStore::readIntInRange(fbSection, QStringLiteral("LastPort"), DefaultLastPort, 1, 65535,
                                             refusedLast);
    QStringList refused;
    for (const QString& r : {refusedFirst, refusedLast})
        if (!r.isEmpty())
            refused << r;
    if (refused.isEmpty() && first > last)
        refused << QStringLiteral("Die Einstellungen „Firebird/FirstPort“ (%1) und „Firebird/LastPort“ (%2) "
                                  "ergeben keinen Bereich von Ports.||Stattdessen gelten %3 bis %4.")
                       .arg(first)
                       .arg(last)
                       .arg(DefaultFirstPort)
                       .arg(DefaultLastPort);
    if (!refused.isEmpty()) {
        first = DefaultFirstPort;
        last = DefaultLastPort;
        if (!m_portRangeReported) {
            m_portRangeReported = true;
            for (const QString& r : refused) {
                ProtokollSchreiben(QStringLiteral("Einstellungen"), r);
                ShowError(r);
            }
        }
    }
    return {first, last};
}

bool TDataMod::Connecten()
{
    DBErfolgreichGeoeffnet = false;
    bringOnlineIfShut();
    AutoBackupErstellen(false);

    const auto [firstPort, lastPort] = ServerPortRange();
    bool started = true;
    if (!(blFBServerStarted && m_server->isRunning())) {
        // The first free port of the range; the last one is used without a test. A port that
        // another program takes between the test and the server's bind is given up for the next.
        int port = firstPort;
        for (;;) {
            while (port < lastPort && PortInUse(static_cast<quint16>(port)))
                ++port;
            if (BeforeServerStart)
                BeforeServerStart(port);
            started = FirebirdServerStart(QString::number(port));
            if (started || !m_lastStartPortTaken || port >= lastPort)
                break;
            ++port;
        }
    }

    const QString server = m_server->host();
    if (started) {
        for (int i = 0; i < 5; ++i) {
            if (i > 0)
                WaitMs(500);
            if (TestDBConnection(server, m_port))
                break;
        }
    }
    else {
        // No server of ours listens: whatever holds the port is not ours and gets no login.
        ProtokollSchreiben(QStringLiteral("Verbindungstest"),
                           QStringLiteral("Fehler: ") +
                               (m_server->lastError().isEmpty()
                                    ? QStringLiteral("Firebird-Server nicht gestartet")
                                    : m_server->lastError()));
    }

    try {
        if (!started)
            throw FbError({}, 0, QString(), QStringLiteral("no server"));
        FBConnection.open(ConnectionParams(server, m_port));
    }
    catch (const FbError&) {
        ShowError(ConnectMessageWithSupport());
        return false;
    }
    FBConnectionAfterConnect();
    return true;
}

QString TDataMod::ConnectMessageWithSupport()
{
    // The support's lines follow an empty line; an installation without them ends the message.
    QStringList contact;
    for (const char* name : {"EMail", "Telefon"}) {
        const QString line =
            SettingsStore::readString(QStringLiteral("Support"), QLatin1String(name)).trimmed();
        if (!line.isEmpty())
            contact << line;
    }
    if (contact.isEmpty())
        return ConnectMessage;
    return ConnectMessage + QStringLiteral("||||") + contact.join(QStringLiteral("||"));
}

void TDataMod::FBConnectionAfterConnect()
{
    // Every connect decides anew: a failure left from an earlier connect must not skip the
    // update scripts and lookups of this one.
    StartFailure = false;
    for (const auto& step : AfterConnect) {
        if (StartFailure)
            break;
        try {
            step();
        }
        catch (...) {
            // The steps report the failures they expect themselves and do not throw; what
            // arrives here (a file that is no tournament database, a lost connection) is told
            // to the user with the data module's message, and the program cannot work on it.
            ShowError(FehlerBeimOeffnen);
            StartFailure = true;
        }
    }
    if (!StartFailure)
        DBErfolgreichGeoeffnet = true;
    emit AllowOpenChanged(true);
}

void TDataMod::FBConnectionAfterDisconnect()
{
    DBErfolgreichGeoeffnet = false;
}

void TDataMod::connectionLost()
{
    emit AllowOpenChanged(false);
    FBConnectionAfterDisconnect();
    if (m_reconnectQueued)
        return;
    // The loss is found inside a failing call; what follows runs once that call has unwound.
    m_reconnectQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_reconnectQueued = false;
        if (FBConnection.isOpen())
            return; // connected again meanwhile (a tournament was opened)
        // What hangs on the connection lets go of it as before a disconnect (the status line's
        // event data, the lookups), so the reconnect starts from a clean state.
        for (const auto& step : BeforeDisconnect) {
            try {
                step();
            }
            catch (...) {
                // The connection is gone; closing what used it may fail and must not stop the rest.
            }
        }
        if (!StartFailure && !blControlledDisconnect)
            Connecten();
    });
}

void TDataMod::DisConnecten(bool MitClose)
{
    blControlledDisconnect = true;
    try {
        if (FBTransaction.isActive())
            FBTransaction.end();
    }
    catch (const FbError&) {
        // Ending the transaction may fail on a broken connection; the disconnect goes on regardless.
    }
    if (FBConnection.isOpen()) {
        emit AllowOpenChanged(false);
        for (const auto& step : BeforeDisconnect) {
            try {
                step();
            }
            catch (...) {
                // Closing what hangs on the connection must not keep it open.
            }
        }
        FBConnection.close();
        FBConnectionAfterDisconnect();
    }
    if (MitClose && blFBServerStarted)
        FirebirdServerShutDown();
    blControlledDisconnect = false;
}

bool TDataMod::FirebirdServerStart(const QString& Port)
{
    m_lastStartPortTaken = false;
    if (blFBServerStarted)
        FirebirdServerShutDown();
    m_port = Port.toInt();
    if (!QFileInfo(m_server->settings().serverProgram).isExecutable()) {
        ShowError(QStringLiteral("Firebird-Server konnte nicht gefunden werden."));
        return false;
    }
    // Served: the working database and the files a tournament passes through on its way there.
    m_server->setDatabases(servedDatabases());
    try {
        m_server->prepareInstance();
    }
    catch (const ServerSetupError& e) {
        ProtokollSchreiben(QStringLiteral("Serverstart"),
                           QStringLiteral("Fehler: ") + QString::fromUtf8(e.what()));
        return false;
    }
    switch (m_server->start(m_port)) {
    case PrivateFirebirdServer::Started:
        blFBServerStarted = true;
        return true;
    case PrivateFirebirdServer::PortTaken:
        m_lastStartPortTaken = true;
        break;
    default:
        break;
    }
    ProtokollSchreiben(QStringLiteral("Serverstart"), QStringLiteral("Fehler: ") + m_server->lastError());
    return false;
}

void TDataMod::FirebirdServerShutDown()
{
    m_server->stop();
    blFBServerStarted = false;
    // The port stays known: a save's retry starts the server again on the same port.
}

void TDataMod::ProtokollSchreiben(const QString& Ort, const QString& Eintrag)
{
    slStartupProtokoll << QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) + QLatin1Char('|') + Ort +
                              QLatin1Char('|') + Eintrag;
    if (DataDir.isEmpty())
        return;
    QSaveFile f(DataDir + startupLog);
    if (f.open(QIODevice::WriteOnly | QIODevice::Text)) {
        f.write((slStartupProtokoll.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        f.commit(); // a log that cannot be written is no reason to stop the start
    }
}

void TDataMod::AutoBackupErstellen(bool blOeffnen)
{
    if (DataDir.isEmpty())
        return;
    Backups backups(DataDir,
                    [this](const QString& from, const QString& to) { return copyDatabase(from, to); });
    backups.AutoBackupErstellen(blOeffnen,
                                BackupOptionsFromDialog ? BackupOptionsFromDialog() : std::nullopt);
}

bool TDataMod::copyDatabase(const QString& from, const QString& to)
{
    if (!QFileInfo::exists(from) || QFileInfo::exists(to))
        return false;
    if (!(m_server->isRunning() && m_server->holdsFile(from)))
        return QFile::copy(from, to);
    // The server has the file open (stations attached, or it keeps it after a detach): a copy of
    // the file as it lies could be torn. Freeze it for the copy (writes go to the delta file in
    // the meantime) and mark the copy as an ordinary database afterwards.
    try {
        Connection c;
        c.open(ConnectionParams(m_server->host(), m_port));
        c.executeImmediate(QStringLiteral("ALTER DATABASE BEGIN BACKUP"));
        const bool copied = QFile::copy(from, to);
        c.executeImmediate(QStringLiteral("ALTER DATABASE END BACKUP"));
        if (!copied)
            return false;
    }
    catch (const FbError& e) {
        ProtokollSchreiben(QStringLiteral("Backup"), QStringLiteral("Fehler: ") + e.message());
        QFile::remove(to);
        return false;
    }
    if (!runTool(setting(QStringLiteral("NbackupProgram"), QStringLiteral("/usr/bin/nbackup")),
                 {QStringLiteral("-F"), to}, false)) {
        QFile::remove(to);
        return false;
    }
    return true;
}

bool TDataMod::runTool(const QString& program, const QStringList& args, bool withCredentials)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (withCredentials) {
        // A client of the server over the network, as the program itself is (the instance's
        // configuration is the server's, which opens no network connection of its own). The
        // credentials go through the environment, readable by this user only - never on the
        // command line.
        env.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
        env.insert(QStringLiteral("ISC_PASSWORD"), AdminPassword());
    }
    else {
        // A tool that works on a file itself, in the instance's configuration and locks.
        const QString instance = m_server->settings().instanceDir;
        env.insert(QStringLiteral("FIREBIRD"), instance);
        env.insert(QStringLiteral("FIREBIRD_LOCK"), instance + QStringLiteral("/lock"));
    }
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(5000);
        return false;
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void TDataMod::ExecuteGfixShut()
{
    const QString target =
        QStringLiteral("%1/%2:%3").arg(m_server->host()).arg(m_port.load()).arg(DatabaseName);
    if (runTool(setting(QStringLiteral("GfixProgram"), QStringLiteral("/usr/bin/gfix")),
                {QStringLiteral("-shut"), QStringLiteral("single"), QStringLiteral("-force"),
                 QStringLiteral("0"), target},
                true))
        m_shutPending = true;
}

void TDataMod::bringOnlineIfShut()
{
    // A forced shutdown serves one retry only; the database must not stay closed to everyone else.
    if (!m_shutPending || !m_server->isRunning())
        return;
    const QString target =
        QStringLiteral("%1/%2:%3").arg(m_server->host()).arg(m_port.load()).arg(DatabaseName);
    if (runTool(setting(QStringLiteral("GfixProgram"), QStringLiteral("/usr/bin/gfix")),
                {QStringLiteral("-online"), QStringLiteral("normal"), target}, true))
        m_shutPending = false;
}

void TDataMod::FBFehlerBehandlung(const FbError& E, bool blEdit)
{
    DbErrorHandler::FBFehlerBehandlung(E, blEdit);
}

CalculationService& TDataMod::calculations() const
{
    if (!m_calculations)
        throw std::logic_error(
            "TDataMod: no ranking and championship calculations were set (wire() sets them)");
    return *m_calculations;
}

void TDataMod::RangfolgeRechnen(int FolgenID, bool Silent, Transaction* MyTransaction, bool NoUpload)
{
    calculations().RangfolgeRechnen(FolgenID, Silent, MyTransaction, NoUpload);
}

void TDataMod::RangfolgenRechnen(const QList<int>& FolgenIDs, bool Silent)
{
    calculations().RangfolgenRechnen(FolgenIDs, Silent);
}

void TDataMod::MeisterschaftRechnen(int FolgenID, bool Silent, Transaction* MyTransaction, bool NoUpload)
{
    calculations().MeisterschaftRechnen(FolgenID, Silent, MyTransaction, NoUpload);
}

void TDataMod::AutoUpdateStarten(bool blMitClose)
{
    if (blMitClose) {
        QCoreApplication::quit();
        QThread::msleep(1000);
    }
    QProcess::startDetached(AppPath() + QStringLiteral("zapfel"), {QStringLiteral("2")}, AppPath(true));
}

bool TestDBConnection(const QString& server, int port)
{
    if (!DataMod)
        return false;
    try {
        Connection c;
        c.open(DataMod->ConnectionParams(server, port));
        c.close();
        return true;
    }
    catch (const FbError& e) {
        DataMod->ProtokollSchreiben(QStringLiteral("Verbindungstest"),
                                    QStringLiteral("Fehler: ") + e.message());
        return false;
    }
}
