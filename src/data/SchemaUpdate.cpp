#include "SchemaUpdate.h"

#include "CommonRoutines.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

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

// Windows-1252 differs from Latin-1 only in 0x80..0x9F.
QString decodeWindows1252(const QByteArray& bytes)
{
    static const char16_t high[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                      0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        text.append(b >= 0x80 && b < 0xA0 ? QChar(high[b - 0x80]) : QChar(b));
    }
    return text;
}

QString decodeScript(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder dec(QStringDecoder::Utf16LE);
        return dec.decode(bytes.mid(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder dec(QStringDecoder::Utf16BE);
        return dec.decode(bytes.mid(2));
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return decodeWindows1252(bytes);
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

    QStringList lines;
    bool ok = ReadScriptLines(scriptPath(n), lines) && lines.size() >= 2;
    if (ok) {
        bool isNumber = false;
        const int declared = lines.at(1).trimmed().toInt(&isNumber);
        ok = isNumber && declared == n;
    }
    // A wrong version line runs nothing of the file and shows only the closing message.
    if (ok) {
        try {
            lines.remove(0, 2);
            QString collected;
            QString terminator = QStringLiteral(";");
            m_progress.startProgress(int(lines.size()));
            for (int i = 0; i < lines.size(); ++i) {
                const QString& line = lines.at(i);
                m_progress.stepProgress();
                if (i % 10 == 0)
                    m_progress.processMessages();
                const QString upper = line.toUpper();
                if (upper == kNeuerGdb) {
                    if (AskYesNo(ExpandLineBreaks(kAskNewBaseData)) != mrYes)
                        break; // the statements so far still run and the version is recorded
                    m_progress.showAction(kMsgNewBaseData);
                }
                else if (upper == kUmlaute) {
                    m_db.repairUmlauts();
                }
                else if (upper == kSetTermCaret) {
                    executeCollected(collected, terminator);
                    terminator = kCaret;
                }
                else if (terminator == kCaret && line == kCaret) {
                    executeCollected(collected, terminator);
                }
                else if (upper == kSetTermSemicolon) {
                    executeCollected(collected, terminator);
                    terminator = QStringLiteral(";");
                }
                else if (upper == kCommit) {
                    executeCollected(collected, terminator);
                }
                else {
                    collected += line;
                    collected += QLatin1Char('\n');
                }
            }
            executeCollected(collected, terminator);
            m_db.writeVersion(n);
            applied = true;
        }
        catch (const std::exception&) {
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

void SchemaUpdate::executeCollected(QString& collected, const QString& terminator)
{
    const QStringList statements = SplitStatements(collected, terminator);
    collected.clear();
    m_db.executeBlock(statements);
}

bool SchemaUpdate::ReadScriptLines(const QString& path, QStringList& lines)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString text = decodeScript(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    lines = text.split(QLatin1Char('\n'));
    // A last line break ends the last line; it does not start an empty one.
    if (!lines.isEmpty() && lines.last().isEmpty() && text.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    return true;
}

QStringList SchemaUpdate::SplitStatements(const QString& text, const QString& terminator)
{
    QStringList result;
    QString current;
    bool meaningful = false; // the piece holds more than blanks and comments
    const int n = int(text.size());
    int i = 0;
    auto finish = [&]() {
        if (meaningful)
            result << current.trimmed();
        current.clear();
        meaningful = false;
    };
    while (i < n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Quoted text or identifier; a doubled quote stays inside.
            int j = i + 1;
            while (j < n) {
                if (text.at(j) == c) {
                    if (j + 1 < n && text.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            current += text.mid(i, j - i + 1);
            meaningful = true;
            i = j + 1;
        }
        else if (c == QLatin1Char('-') && i + 1 < n && text.at(i + 1) == QLatin1Char('-')) {
            const int end = text.indexOf(QLatin1Char('\n'), i);
            const int stop = end < 0 ? n : end;
            current += text.mid(i, stop - i);
            i = stop;
        }
        else if (c == QLatin1Char('/') && i + 1 < n && text.at(i + 1) == QLatin1Char('*')) {
            const int end = text.indexOf(QStringLiteral("*/"), i + 2);
            const int stop = end < 0 ? n : end + 2;
            current += text.mid(i, stop - i);
            i = stop;
        }
        else if (!terminator.isEmpty() && text.mid(i, terminator.size()) == terminator) {
            finish();
            i += int(terminator.size());
        }
        else {
            if (!c.isSpace())
                meaningful = true;
            current += c;
            ++i;
        }
    }
    finish();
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
