#include "TournamentFiles.h"

#include "Backups.h"
#include "CommonRoutines.h"
#include "DataMod.h"
#include "Migration.h"
#include "Statement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

const QString TournamentFiles::MeldungVersionspruefung = QStringLiteral(
    "Es konnte keine Versionsprüfung durchgeführt werden.||Die Datei kann daher nicht geöffnet werden.");
const QString TournamentFiles::MeldungFalscheVersion =
    QStringLiteral("Die Datei ist keine NUVIK Datei oder entspricht||nicht der Version 9.x (gefunden: ");
const QString TournamentFiles::MeldungFalscheVersionEnde =
    QStringLiteral("kann daher nicht geöffnet werden.");
const QString TournamentFiles::FrageMigrieren =
    QStringLiteral("Die Datei wurde mit einer früheren Version von NUVIK erstellt||und ist nicht mit dieser "
                   "Version von NUVIK "
                   "kompatibel.||Soll die Datei migriert werden? Sie kann dann nicht mehr mit||einer älteren "
                   "Version von NUVIK "
                   "geöffnet werden");
const QString TournamentFiles::MeldungBeschaedigt =
    QStringLiteral("Die Turnierdatei ist beschädigt und kann daher nicht geöffnet werden.");
const QString TournamentFiles::MeldungMigrationFehlgeschlagen = QStringLiteral(
    "Die Migration ist leider fehlgeschlagen, d.h. die alte Datei kann leider nicht geöffnet werden.");
const QString TournamentFiles::MeldungUnbekannterFehler =
    QStringLiteral("Beim Öffnen ist ein unbekannter Fehler aufgetreten!");
const QString TournamentFiles::MeldungSpeicherFehler = QStringLiteral(
    "Beim Speichern ist ein Fehler aufgetreten.||||Versuchen Sie ggf., das Turnier unter einem "
    "anderen Namen zu speichern.");
const QString TournamentFiles::MeldungFehler = QStringLiteral("Es sind Fehler aufgetreten!");
const QString TournamentFiles::MeldungBackupFehler =
    QStringLiteral("Das Backup konnte nicht eingespielt werden.");
const QString TournamentFiles::StatusSpeichern = QStringLiteral("Turnier wird gespeichert ...");

namespace {
const QString sqlNeueDaten =
    QStringLiteral("execute procedure NEUEDATEN(:IPFERDEBEIBEHALTEN, :ILFBEIBEHALTEN)");
const QString oldCopyName = QStringLiteral("NUVIK_Alt.FDB");
// This server's on-disk structure.
constexpr int currentOds = 12;

bool renameOver(const QString& from, const QString& to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// The hourglass for the length of a scope, put away for each message box.
class Busy {
public:
    explicit Busy(TournamentFilesFeedback& f) : m_f(f) { m_f.busy(true); }
    ~Busy() { m_f.busy(false); }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    TournamentFilesFeedback& m_f;
};
} // namespace

TournamentFiles::TournamentFiles(TDataMod& dm, TournamentFilesFeedback& feedback)
    : m_dm(dm), m_feedback(feedback)
{
    migrate = [this](const QString& database) {
        Migration m(Migration::Tools::fromSettings(database, m_dm.AdminPassword(),
                                                   m_dm.Server().settings().instanceDir));
        return m.MigrateDatabase();
    };
}

QString TournamentFiles::workingDatabase() const
{
    return m_dm.DatabaseName;
}

QString TournamentFiles::openCopy() const
{
    return QDir(m_dm.DataDir).filePath(Backups::OpenBackupName());
}

void TournamentFiles::error(const QString& text)
{
    m_feedback.busy(false);
    ShowError(text);
    m_feedback.busy(true);
}

bool TournamentFiles::connect()
{
    // A failure of an earlier connect must not stop this one's work after the connect.
    m_dm.StartFailure = false;
    const bool connected = m_dm.Connecten();
    return connected && !m_dm.StartFailure;
}

void TournamentFiles::restartServer()
{
    const int port = m_dm.Port();
    m_dm.FirebirdServerShutDown();
    m_dm.FirebirdServerStart(QString::number(port));
}

bool TournamentFiles::NeueDaten(bool pferdeBehalten, bool longenfuehrerBehalten)
{
    Busy busy(m_feedback);
    Transaction& tr = m_dm.FBExecTransaction;
    try {
        if (!tr.isActive())
            tr.start();
        Statement p(tr, sqlNeueDaten);
        p.param(QStringLiteral("IPFERDEBEIBEHALTEN")) =
            pferdeBehalten ? QStringLiteral("1") : QStringLiteral("0");
        p.param(QStringLiteral("ILFBEIBEHALTEN")) =
            longenfuehrerBehalten ? QStringLiteral("1") : QStringLiteral("0");
        p.execute();
        tr.commit();
        return true;
    }
    catch (const FbError& e) {
        try {
            if (tr.isActive())
                tr.rollback();
        }
        catch (const FbError&) {
            // The error that matters is the first one; it is shown below.
        }
        m_feedback.busy(false);
        m_dm.FBFehlerBehandlung(e, false);
        return false;
    }
}

QString TournamentFiles::privateCopy(const QString& from) const
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QByteArray tmpl =
        QFile::encodeName(QDir(m_dm.DataDir).filePath(QStringLiteral("~NUVIK.FDB."))) + "XXXXXX";
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0)
        return {};
    const QString path = QFile::decodeName(tmpl);
    QFile out;
    bool ok = out.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    while (ok) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = out.write(buffer.constData(), n) == n;
    }
    ok = ok && out.flush() && ::fsync(fd) == 0;
    out.close();
    if (!ok) {
        QFile::remove(path);
        return {};
    }
    return path;
}

bool TournamentFiles::replaceWorkingDatabase(const QString& file, int attempts)
{
    // The server must not hold the old file: it would go on working on it unseen. The first
    // retry shuts the database down, the second restarts the server.
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        if (!m_dm.Server().holdsFile(workingDatabase())) {
            if (renameOver(file, workingDatabase()))
                return true;
            break;
        }
        if (attempt == 1)
            m_dm.ExecuteGfixShut();
        else if (attempt == 2)
            restartServer();
    }
    QFile::remove(file);
    return false;
}

TournamentFiles::OpenResult TournamentFiles::DatenOeffnen(const QString& file)
{
    Busy busy(m_feedback);
    m_dm.DisConnecten(false);
    m_dm.AutoBackupErstellen(true);

    const auto refuse = [this](const QString& text) {
        error(text);
        connect();
        return OpenResult::Refused;
    };
    QString versionLine;
    if (!TournamentArchive::readVersion(file, versionLine))
        return refuse(MeldungVersionspruefung);
    const TournamentArchive::Format format = TournamentArchive::formatOf(versionLine);
    if (format == TournamentArchive::Format::Unknown)
        return refuse(MeldungFalscheVersion + QLatin1Char('"') + versionLine + QLatin1Char('"') +
                      QStringLiteral(")||und ") + MeldungFalscheVersionEnde);
    const bool migration = format == TournamentArchive::Format::Older;
    if (migration) {
        m_feedback.busy(false);
        const ModalResult answer = AskYesNo(FrageMigrieren);
        m_feedback.busy(true);
        if (answer != mrYes) {
            connect();
            return OpenResult::Refused;
        }
    }

    // The tournament arrives in a file of its own; the working database is replaced only by a
    // complete and checked copy.
    const TournamentArchive::Extraction x = TournamentArchive::extractDatabase(file, m_dm.DataDir, freeSpace);
    switch (x.result) {
    case TournamentArchive::Extracted:
        break;
    case TournamentArchive::NoDatabase:
    case TournamentArchive::Damaged:
        return refuse(MeldungBeschaedigt);
    case TournamentArchive::TooLarge:
    case TournamentArchive::Failed:
        error(MeldungUnbekannterFehler);
        connect();
        return OpenResult::Failed;
    }
    const auto fail = [&](const QString& text) {
        QFile::remove(x.file);
        error(text);
        connect();
        return OpenResult::Failed;
    };
    if (migration) {
        if (!TournamentArchive::isFirebirdDatabase(x.file) || !migrate(x.file))
            return fail(MeldungMigrationFehlgeschlagen);
    }
    if (!TournamentArchive::isFirebirdDatabase(x.file, currentOds)) {
        QFile::remove(x.file);
        return refuse(MeldungBeschaedigt);
    }
    // Without the copy of the working database there would be no way back.
    if (!TournamentArchive::isFirebirdDatabase(openCopy(), currentOds))
        return fail(MeldungUnbekannterFehler);
    if (!replaceWorkingDatabase(x.file, migration ? 1 : 3)) {
        error(MeldungUnbekannterFehler);
        connect();
        return OpenResult::Failed;
    }
    if (!connect()) {
        error(migration ? MeldungMigrationFehlgeschlagen : MeldungUnbekannterFehler);
        BackupEinspielen(openCopy(), true);
        return OpenResult::Failed;
    }
    return migration ? OpenResult::Migrated : OpenResult::Opened;
}

bool TournamentFiles::DatenSpeichern(const QString& file)
{
    Busy busy(m_feedback);
    m_feedback.statusText(StatusSpeichern);
    m_dm.DisConnecten(false);
    TournamentArchive::WriteResult result = TournamentArchive::WriteFailed;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        // A database the server still holds could be read torn: it counts as not readable.
        result = m_dm.Server().holdsFile(workingDatabase())
                     ? TournamentArchive::DatabaseUnreadable
                     : TournamentArchive::write(file, workingDatabase());
        if (result != TournamentArchive::DatabaseUnreadable)
            break;
        if (attempt == 1)
            m_dm.ExecuteGfixShut();
        else if (attempt == 2)
            restartServer();
    }
    const bool saved = result == TournamentArchive::Written;
    if (!saved) {
        m_feedback.statusText({});
        error(MeldungSpeicherFehler);
    }
    connect();
    return saved;
}

bool TournamentFiles::BackupEinspielen(const QString& file, bool fromOpenCopy)
{
    Busy busy(m_feedback);
    m_dm.DisConnecten(false);
    bool restored = false;
    // The copy is made and checked first; the working database is replaced by one rename.
    const QString copy =
        TournamentArchive::isFirebirdDatabase(file, currentOds) ? privateCopy(file) : QString();
    if (!copy.isEmpty() && TournamentArchive::isFirebirdDatabase(copy, currentOds)) {
        if (fromOpenCopy) {
            restored = replaceWorkingDatabase(copy, 1);
        }
        else {
            const QString oldCopy = QDir(m_dm.DataDir).filePath(oldCopyName);
            QFile::remove(oldCopy);
            if (m_dm.Server().holdsFile(workingDatabase()) || !renameOver(workingDatabase(), oldCopy)) {
                QFile::remove(copy);
            }
            else if (!renameOver(copy, workingDatabase())) {
                QFile::remove(copy);
                renameOver(oldCopy, workingDatabase());
            }
            else {
                restored = true;
            }
        }
    }
    else if (!copy.isEmpty()) {
        QFile::remove(copy);
    }
    if (!restored)
        error(MeldungBackupFehler);
    connect();
    return restored;
}
