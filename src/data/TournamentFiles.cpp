#include "data/TournamentFiles.h"

#include "common/CommonRoutines.h"
#include "data/Backups.h"
#include "data/DataMod.h"
#include "data/Migration.h"
#include "data/OperationJournal.h"
#include "data/Statement.h"
#include "data/TournamentDatabaseCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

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
const QString TournamentFiles::MeldungKeinPlatz =
    QStringLiteral("Im Datenordner ist nicht genug Platz für dieses Turnier.||Benötigt: %1, frei: %2.||||Die "
                   "Datei kann daher nicht geöffnet werden.");

const QString TournamentFiles::StepExtracted = QStringLiteral("entpackt");
const QString TournamentFiles::StepReplaced = QStringLiteral("ersetzt");
const QString TournamentFiles::StepOldCopyKept = QStringLiteral("Altkopie");
const QString TournamentFiles::StepArchiveGrows = QStringLiteral("Archiv waechst");

namespace {
const QString sqlNeueDaten =
    QStringLiteral("execute procedure NEUEDATEN(:IPFERDEBEIBEHALTEN, :ILFBEIBEHALTEN)");
const QString& oldCopyName = OperationJournal::OldCopyName;
// This server's on-disk structure.
constexpr int currentOds = 12;
// A version line is a few characters; a message shows no more of one than this.
constexpr int versionExcerptLength = 20;

QString dataSize(qint64 bytes)
{
    return QLocale(QLocale::German, QLocale::Germany)
        .formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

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

QString TournamentFiles::VersionExcerpt(const QString& versionLine)
{
    QString shown;
    for (const QChar c : versionLine.left(versionExcerptLength))
        shown += c.isPrint() ? c : QChar(u'?');
    return versionLine.size() > versionExcerptLength ? shown + QStringLiteral("...") : shown;
}

void TournamentFiles::step(const QString& name)
{
    if (reached)
        reached(name);
}

bool TournamentFiles::ownDatabase(const QString& file)
{
    const auto outcome = m_dm.CheckDatabase(file);
    if (outcome && outcome->result == TournamentDatabaseCheck::Result::Own)
        return true;
    QFile::remove(file);
    return false;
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

bool TournamentFiles::privateCopy(const QString& from, const QString& to) const
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray tmpl =
        QFile::encodeName(QDir(m_dm.DataDir).filePath(QStringLiteral("~NUVIK.FDB."))) + "XXXXXX";
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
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
    if (!ok || !renameOver(path, to)) {
        QFile::remove(path);
        return false;
    }
    return true;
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
    const QString incoming = m_dm.IncomingDatabase();
    OperationJournal journal(m_dm.DataDir);
    journal.begin(OperationJournal::Open, {incoming, incoming + QStringLiteral(".neu")});

    // The working database stays as it was: the file's copy goes, the message is shown.
    const auto stop = [&](const QString& text, OpenResult result) {
        QFile::remove(incoming);
        error(text);
        connect();
        journal.end();
        return result;
    };
    const auto refuse = [&](const QString& text) { return stop(text, OpenResult::Refused); };
    const auto fail = [&](const QString& text) { return stop(text, OpenResult::Failed); };
    QString versionLine;
    if (!TournamentArchive::readVersion(file, versionLine))
        return refuse(MeldungVersionspruefung);
    const TournamentArchive::Format format = TournamentArchive::formatOf(versionLine);
    if (format == TournamentArchive::Format::Unknown)
        return refuse(MeldungFalscheVersion + QLatin1Char('"') + VersionExcerpt(versionLine) +
                      QLatin1Char('"') + QStringLiteral(")||und ") + MeldungFalscheVersionEnde);
    const bool migration = format == TournamentArchive::Format::Older;
    if (migration) {
        m_feedback.busy(false);
        const ModalResult answer = AskYesNo(FrageMigrieren);
        m_feedback.busy(true);
        if (answer != mrYes) {
            connect();
            journal.end();
            return OpenResult::Refused;
        }
    }

    // The tournament arrives in a file of its own; the working database is replaced only by a
    // complete copy that holds nothing but the program's own code.
    const TournamentArchive::Extraction x = TournamentArchive::extractDatabase(file, m_dm.DataDir, freeSpace);
    switch (x.result) {
    case TournamentArchive::Extracted:
        break;
    case TournamentArchive::NoDatabase:
    case TournamentArchive::Damaged:
        return refuse(MeldungBeschaedigt);
    case TournamentArchive::TooLarge:
        return fail(MeldungKeinPlatz.arg(dataSize(x.size), dataSize(x.free)));
    case TournamentArchive::Failed:
        return fail(MeldungUnbekannterFehler);
    }
    if (!renameOver(x.file, incoming)) {
        QFile::remove(x.file);
        return fail(MeldungUnbekannterFehler);
    }
    step(StepExtracted);
    if (migration) {
        if (!TournamentArchive::isFirebirdDatabase(incoming) || !migrate(incoming))
            return fail(MeldungMigrationFehlgeschlagen);
    }
    if (!TournamentArchive::isFirebirdDatabase(incoming, currentOds) || !ownDatabase(incoming))
        return refuse(MeldungBeschaedigt);
    // Without the copy of the working database there would be no way back.
    if (!TournamentArchive::isFirebirdDatabase(openCopy(), currentOds))
        return fail(MeldungUnbekannterFehler);
    journal.step(OperationJournal::Replacing);
    if (!replaceWorkingDatabase(incoming, migration ? 1 : 3))
        return fail(MeldungUnbekannterFehler);
    step(StepReplaced);
    if (!connect()) {
        error(migration ? MeldungMigrationFehlgeschlagen : MeldungUnbekannterFehler);
        BackupEinspielen(openCopy(), true);
        journal.end();
        return OpenResult::Failed;
    }
    journal.end();
    return migration ? OpenResult::Migrated : OpenResult::Opened;
}

bool TournamentFiles::DatenSpeichern(const QString& file)
{
    Busy busy(m_feedback);
    m_feedback.statusText(StatusSpeichern);
    m_dm.DisConnecten(false);
    OperationJournal journal(m_dm.DataDir);
    journal.begin(OperationJournal::Save, {TournamentArchive::partialPrefix(file) + QLatin1Char('*')});
    bool growing = false;
    const auto progress = [&] {
        if (!growing) {
            growing = true;
            step(StepArchiveGrows);
        }
    };
    TournamentArchive::WriteResult result = TournamentArchive::WriteFailed;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        // A database the server still holds could be read torn: it counts as not readable.
        result = m_dm.Server().holdsFile(workingDatabase())
                     ? TournamentArchive::DatabaseUnreadable
                     : TournamentArchive::write(file, workingDatabase(), progress);
        if (result != TournamentArchive::DatabaseUnreadable)
            break;
        if (attempt == 1)
            m_dm.ExecuteGfixShut();
        else if (attempt == 2)
            restartServer();
    }
    const bool saved = result == TournamentArchive::Written;
    journal.end();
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
    const QString incoming = m_dm.IncomingDatabase();
    OperationJournal journal(m_dm.DataDir);
    if (fromOpenCopy) {
        // Undoing an open: should this stop halfway, the next start brings the copy back itself.
        journal.begin(OperationJournal::Open, {incoming});
        journal.step(OperationJournal::Replacing);
    }
    else {
        journal.begin(OperationJournal::Restore, {incoming});
    }
    bool restored = false;
    // The copy is made and checked first; the working database is replaced by one rename. The
    // copy made before an open is the program's own working database from a moment ago; a backup
    // file may come from anywhere and must hold nothing but the program's own code.
    const bool copied = TournamentArchive::isFirebirdDatabase(file, currentOds) &&
                        privateCopy(file, incoming) &&
                        TournamentArchive::isFirebirdDatabase(incoming, currentOds) &&
                        (fromOpenCopy || ownDatabase(incoming));
    if (copied) {
        if (fromOpenCopy) {
            restored = replaceWorkingDatabase(incoming, 1);
        }
        else {
            const QString oldCopy = QDir(m_dm.DataDir).filePath(oldCopyName);
            QFile::remove(oldCopy);
            // The old copy is a second name of the working database, so the working database is
            // never missing: the restored copy takes its name in one rename. Where the file system
            // has no second names, the old database is renamed aside first and the note in the
            // data folder lets the next start finish the restore.
            bool kept = false;
            if (!m_dm.Server().holdsFile(workingDatabase())) {
                kept = ::link(QFile::encodeName(workingDatabase()).constData(),
                              QFile::encodeName(oldCopy).constData()) == 0;
                if (!kept) {
                    journal.step(OperationJournal::OldKept);
                    kept = renameOver(workingDatabase(), oldCopy);
                }
            }
            if (kept) {
                step(StepOldCopyKept);
                journal.step(OperationJournal::Replacing);
                restored = renameOver(incoming, workingDatabase());
                if (!restored && !QFileInfo::exists(workingDatabase()))
                    renameOver(oldCopy, workingDatabase());
            }
        }
    }
    QFile::remove(incoming);
    if (restored)
        step(StepReplaced);
    journal.end();
    if (!restored)
        error(MeldungBackupFehler);
    connect();
    return restored;
}
