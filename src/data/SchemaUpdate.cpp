#include "data/SchemaUpdate.h"

#include "common/CommonRoutines.h"
#include "data/ScriptReader.h"
#include "data/StatementSplitter.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <exception>

namespace {

const QString kNeuerGdb = QStringLiteral("NEUER GDB");
const QString kUmlaute = QStringLiteral("UMLAUTE");
const QString kSetTermCaret = QStringLiteral("SET TERM ^ ;");
const QString kSetTermSemicolon = QStringLiteral("SET TERM ; ^");
const QString kCommit = QStringLiteral("COMMIT;");
const QString kCaret = QStringLiteral("^");

const QString kMsgUpdating = QStringLiteral("Datenbank auf Version %1 updaten ...");
const QString kMsgNewBaseData = QStringLiteral("Neuen Grunddatenbestand einspielen ...");
const QString kAskNewBaseData = QStringLiteral(
    "Es ist ein neuer Grunddatenbestand vorhanden.||Das Einspielen kann je nach Rechnerleistung ca. 15 "
    "Minuten dauern.||Bitte beachten Sie, dass ein nachträgliches Einspielen nicht möglich ist.||Sie "
    "müssen dann warten, bis ein neuer Grunddatenbestand vorhanden ist.||Nach dem Einspielen sollten Sie "
    "Ihr Turnier speichern.||||Möchten Sie den neuen Grunddatenbestand jetzt einspielen?");
const QString kMsgScriptError = QStringLiteral(
    "Ein notwendiges Datenbank-Update konnte nicht eingespielt||werden. Sollte das Problem dauerhaft "
    "auftreten, wenden Sie sich||bitte an den Support.");
const QString kMsgFileFailed = QStringLiteral("Beim Einspielen des Updates %1 ist ein Fehler aufgetreten.");
const QString kMsgTooOld =
    QStringLiteral("Sie benötigen ein Datenbank-Update.||Die Datenbank-Version muss %1 oder höher betragen.");

// A COMMIT or ROLLBACK written as a statement, and isql's own commands, which are not SQL.
bool matches(const QString& statement, const QString& pattern)
{
    const QRegularExpression re(QStringLiteral("^\\s*") + pattern + QStringLiteral("\\s*$"),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(statement).hasMatch();
}

bool isIsqlCommand(const QString& s)
{
    return matches(
        s, QStringLiteral("SET\\s+(SQL\\s+DIALECT|NAMES|AUTODDL|BAIL|ECHO|STATS|PLAN|LIST|COUNT)\\b.*"));
}

} // namespace

SchemaUpdate::SchemaUpdate(SchemaUpdateDatabase& database, SchemaUpdateProgress& progress,
                           QString updatesFolder)
    : m_db(database), m_progress(progress), m_folder(std::move(updatesFolder))
{
    if (!m_folder.isEmpty() && !m_folder.endsWith(QLatin1Char('/')))
        m_folder += QLatin1Char('/');
}

QString SchemaUpdate::scriptPath(int n) const
{
    return m_folder + QStringLiteral("nuvik") + QString::number(n) + QStringLiteral(".upd");
}

void SchemaUpdate::readVersion()
{
    m_version = m_db.readVersion();
}

bool SchemaUpdate::run()
{
    readVersion();
    for (;;) {
        const int n = m_version + 1;
        if (!QFileInfo::exists(scriptPath(n)))
            break;
        if (!applyFile(n))
            break;
    }
    m_progress.resetStatus();
    if (m_version < MinimumVersion) {
        ShowError(ExpandLineBreaks(kMsgTooOld.arg(MinimumVersion)));
        return false;
    }
    return true;
}

bool SchemaUpdate::applyFile(int n)
{
    bool applied = false;
    try {
        m_db.beginFile();
    }
    catch (const std::exception&) {
        ShowError(kMsgFileFailed.arg(n));
        return false;
    }
    m_progress.showAction(kMsgUpdating.arg(n));

    // The script is read a line at a time: a base-data script of any size stays in bounded memory.
    ScriptReader reader;
    QString first, second;
    bool ok = reader.open(scriptPath(n)) && reader.nextLine(first) && reader.nextLine(second);
    if (ok) {
        bool isNumber = false;
        const int declared = second.trimmed().toInt(&isNumber);
        ok = isNumber && declared == n;
    }
    // A wrong version line runs nothing of the file and shows only the closing message.
    if (ok) {
        try {
            // A run that was cut off (a crash, a power cut) has recorded how far its committed
            // blocks got; those lines are not run again, or a CREATE would fail for ever after.
            const int done = m_db.readProgress(n);
            StatementSplitter splitter;
            bool commitPending = false;
            m_progress.startProgress(reader.lineCount() - 2);
            QString line;
            for (int i = 0; reader.nextLine(line); ++i) {
                m_progress.stepProgress();
                if (i % 10 == 0)
                    m_progress.processMessages();
                const QString upper = line.toUpper();
                if (i < done) {
                    // Only the terminator matters for what follows.
                    if (upper == kSetTermCaret)
                        splitter.setTerminator(kCaret);
                    else if (upper == kSetTermSemicolon)
                        splitter.setTerminator(QStringLiteral(";"));
                    continue;
                }
                const auto endBlock = [&] {
                    runStatements(splitter.finish(), commitPending);
                    m_db.commitBlock(n, i + 1);
                    commitPending = false;
                };
                if (upper == kNeuerGdb) {
                    if (AskYesNo(ExpandLineBreaks(kAskNewBaseData)) != mrYes)
                        break; // the statements so far still run and the version is recorded
                    m_progress.showAction(kMsgNewBaseData);
                }
                else if (upper == kUmlaute) {
                    // The repair commits on its own: what ran before it is recorded first, and
                    // the repair once it is done (it would find nothing to do a second time).
                    const bool between = splitter.empty();
                    if (between)
                        m_db.commitBlock(n, i);
                    m_db.repairUmlauts();
                    if (between)
                        m_db.commitBlock(n, i + 1);
                    commitPending = commitPending && !between;
                }
                else if (upper == kSetTermCaret) {
                    endBlock();
                    splitter.setTerminator(kCaret);
                }
                else if (splitter.terminator() == kCaret && line == kCaret) {
                    endBlock();
                }
                else if (upper == kSetTermSemicolon) {
                    endBlock();
                    splitter.setTerminator(QStringLiteral(";"));
                }
                else if (upper == kCommit) {
                    endBlock();
                }
                else {
                    runStatements(splitter.addLine(line), commitPending);
                    // A COMMIT statement ends the block once its line holds no begun statement.
                    if (commitPending && splitter.empty()) {
                        m_db.commitBlock(n, i + 1);
                        commitPending = false;
                    }
                }
            }
            runStatements(splitter.finish(), commitPending);
            m_db.writeVersion(n);
            applied = true;
        }
        catch (const std::exception&) {
            try {
                m_db.rollbackBlock();
            }
            catch (const std::exception&) {
                // The connection may be gone; the box below says the update failed either way.
            }
            ShowError(ExpandLineBreaks(kMsgScriptError));
        }
    }
    try {
        m_db.endFile();
    }
    catch (const std::exception&) {
        applied = false;
    }
    if (!applied) {
        // The version stays at the last file applied, so a failed update cannot pass the
        // minimum check or show a version the database does not have.
        ShowError(kMsgFileFailed.arg(n));
        return false;
    }
    m_version = n;
    return true;
}

void SchemaUpdate::runStatements(const QStringList& statements, bool& commitPending)
{
    for (const QString& s : statements) {
        if (matches(s, QStringLiteral("COMMIT(\\s+WORK)?")))
            commitPending = true;
        else if (matches(s, QStringLiteral("ROLLBACK(\\s+WORK)?"))) {
            m_db.rollbackBlock();
            commitPending = false;
        }
        else if (!isIsqlCommand(s))
            m_db.executeStatement(s);
    }
}

bool SchemaUpdate::ReadScriptLines(const QString& path, QStringList& lines)
{
    ScriptReader reader;
    if (!reader.open(path))
        return false;
    lines.clear();
    QString line;
    while (reader.nextLine(line))
        lines << line;
    return true;
}

QStringList SchemaUpdate::SplitStatements(const QString& text, const QString& terminator)
{
    StatementSplitter splitter;
    splitter.setTerminator(terminator);
    QStringList result;
    for (const QString& line : text.split(QLatin1Char('\n')))
        result << splitter.addLine(line);
    result << splitter.finish();
    return result;
}

QString SchemaUpdate::RepairUmlautText(const QString& text)
{
    QString s = text;
    s.replace(QStringLiteral("Ã¶"), QStringLiteral("ö"));
    s.replace(QStringLiteral("Ã¤"), QStringLiteral("ä"));
    s.replace(QStringLiteral("Ã¼"), QStringLiteral("ü"));
    s.replace(QStringLiteral("ÃŸ"), QStringLiteral("ß"));
    return s;
}
