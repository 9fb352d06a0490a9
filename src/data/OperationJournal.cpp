/*
 * Writes the running operation, its step and its partial files as lines of key and value, and
 * reads them back at the next start to choose a course: bring back the backup copy, put a restored
 * or old database in place, or just clean up. begin() fills the members and step() changes one of
 * them; both rewrite the whole note, so begin() has to come first. recover() works from the note
 * on disk, not from these members, and sweeps the hidden files even when there is no note.
 */
#include "data/OperationJournal.h"

#include "data/Backups.h"
#include "data/TournamentArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

// This name starts with the hidden prefix, so the sweep in recover() would match the note as well;
// the note must be read before that. The old copy's name lacks the prefix and survives the sweep.
const QString OperationJournal::FileName = QStringLiteral("~NUVIK_Vorgang.txt");
const QString OperationJournal::OldCopyName = QStringLiteral("NUVIK_Alt.FDB");

namespace {
const QString workingName = QStringLiteral("NUVIK.FDB");
// The hidden files of the data folder that only ever hold work in progress.
const QString hiddenPrefix = QStringLiteral("~NUVIK");
// This server's on-disk structure.
constexpr int currentOds = 12;

// Both tables are indexed by the enum values, so their order must follow Operation and Step. The
// words also stand in notes on disk: a changed word makes parse() take the fallback for a note
// written earlier.
const char* const operationNames[] = {"Oeffnen", "Backup", "Speichern"};
const char* const stepNames[] = {"begonnen", "Altkopie", "Ersetzen"};

// POSIX rename replaces an existing target in one step, where QFile::rename would refuse. Both
// paths must lie on the same file system.
bool renameOver(const QString& from, const QString& to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

template <typename E, std::size_t N> E parse(const QString& text, const char* const (&names)[N], E fallback)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (text == QLatin1String(names[i]))
            return static_cast<E>(i);
    }
    return fallback;
}
} // namespace

OperationJournal::OperationJournal(QString dataDir) : m_dataDir(std::move(dataDir)) {}

QString OperationJournal::file(const QString& name) const
{
    return QDir(m_dataDir).filePath(name);
}

void OperationJournal::begin(Operation operation, const QStringList& partials)
{
    m_operation = operation;
    m_step = Started;
    m_partials = partials;
    write();
}

void OperationJournal::step(Step step)
{
    m_step = step;
    write();
}

void OperationJournal::end()
{
    QFile::remove(file(FileName));
}

// QSaveFile writes to a temporary file and renames it on commit, so a crash here leaves the
// previous note or the new one, not half of one.
void OperationJournal::write()
{
    QStringList lines{QStringLiteral("Vorgang=") + QLatin1String(operationNames[m_operation]),
                      QStringLiteral("Schritt=") + QLatin1String(stepNames[m_step])};
    for (const QString& p : std::as_const(m_partials))
        lines << QStringLiteral("Teil=") + p;
    QSaveFile f(file(FileName));
    if (f.open(QIODevice::WriteOnly)) {
        f.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        // Without the note an interrupted operation cannot be undone, but the operation itself
        // is still sound: it replaces files only by renames.
        f.commit();
    }
}

void OperationJournal::removePartial(const QString& pattern, QStringList& log)
{
    if (!pattern.endsWith(QLatin1Char('*'))) {
        if (QFile::remove(pattern))
            log << QStringLiteral("Teildatei entfernt: ") + pattern;
        return;
    }
    // For "/d/~NUVIK*" the folder is "/d" and the names must begin with "~NUVIK". The comparison
    // is literal, so a star elsewhere in the pattern has no special meaning.
    const QFileInfo prefix(pattern.chopped(1));
    const QString begins = prefix.fileName();
    // A prefix without a name of its own would stand for the whole folder.
    if (begins.isEmpty())
        return;
    const QDir folder(prefix.absolutePath());
    for (const QFileInfo& fi : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (fi.fileName().startsWith(begins) && QFile::remove(fi.absoluteFilePath()))
            log << QStringLiteral("Teildatei entfernt: ") + fi.absoluteFilePath();
    }
}

QStringList OperationJournal::recover()
{
    QStringList log;
    QFile note(file(FileName));
    if (note.open(QIODevice::ReadOnly)) {
        // These defaults match neither repair branch below, so an empty note or one with unknown
        // words leads to cleaning up alone.
        Operation op = Save;
        Step step = Started;
        QStringList partials;
        for (const QString& line : QString::fromUtf8(note.readAll()).split(QLatin1Char('\n'))) {
            const QString key = line.section(QLatin1Char('='), 0, 0);
            // Everything after the first equals sign is the value, so "Teil=/a=b.FDB" gives back
            // the path "/a=b.FDB" whole.
            const QString value = line.section(QLatin1Char('='), 1);
            if (key == QLatin1String("Vorgang"))
                op = parse(value, operationNames, Save);
            else if (key == QLatin1String("Schritt"))
                step = parse(value, stepNames, Started);
            else if (key == QLatin1String("Teil") && !value.isEmpty())
                partials << value;
        }
        note.close();
        log << QStringLiteral("Unterbrochener Vorgang: %1, %2")
                   .arg(QLatin1String(operationNames[op]), QLatin1String(stepNames[step]));

        const QString working = file(workingName);
        if (op == Open && step == Replacing) {
            // The file of the open may already be the working database, maybe not yet
            // connected or checked to the end: the database from before the open comes back.
            const QString openCopy = file(Backups::OpenBackupName());
            // The backup is copied to a side file first and then renamed, so the backup itself
            // stays and the working database is never half written. A leftover side file has to go
            // because QFile::copy does not overwrite. If the rename fails, the final sweep removes
            // the side file by its prefix.
            const QString back = file(hiddenPrefix + QStringLiteral(".FDB.zurueck"));
            QFile::remove(back);
            if (TournamentArchive::isFirebirdDatabase(openCopy, currentOds) && QFile::copy(openCopy, back) &&
                renameOver(back, working))
                log << QStringLiteral("Die Datenbank von vor dem Öffnen ist wieder eingesetzt.");
            else
                log << QStringLiteral("Die Datenbank von vor dem Öffnen konnte nicht eingesetzt werden.");
        }
        else if (op == Restore && !QFileInfo::exists(working)) {
            // Stopped between putting the old database aside and putting the copy in place.
            const QString restored = partials.value(0);
            // The restored copy must be the first partial given to begin(). The noted step is not
            // consulted here: the absence of the working database decides.
            const QString oldCopy = file(OldCopyName);
            if (!restored.isEmpty() && TournamentArchive::isFirebirdDatabase(restored, currentOds) &&
                renameOver(restored, working))
                log << QStringLiteral("Das Backup ist eingespielt.");
            else if (TournamentArchive::isFirebirdDatabase(oldCopy, currentOds) &&
                     renameOver(oldCopy, working))
                log << QStringLiteral("Die Datenbank von vor dem Einspielen ist wieder eingesetzt.");
        }
        // This has to follow the repair, since the restored copy is itself listed as a partial
        // file. Once renamed into place it no longer has that name and is not deleted.
        for (const QString& p : std::as_const(partials))
            removePartial(p, log);
        // The note goes after the repair, so a crash during recovery lets the next start try
        // again.
        QFile::remove(file(FileName));
    }
    // Partial files of the data folder, whatever wrote them.
    removePartial(file(hiddenPrefix + QLatin1Char('*')), log);
    return log;
}
