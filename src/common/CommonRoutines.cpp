/*
 * Helpers without a common object, of which the message boxes form the largest group: each of them
 * ends in box(), which completes a request and passes it to the current MessageUi, so the answer
 * depends on what is installed there. The only state that changes is the program folder override,
 * which has no lock and should be set before other threads ask for the path. Failures are reported
 * in different ways: the number parsers throw ConversionError, while TempFileName returns an empty
 * text.
 */
#include "common/CommonRoutines.h"

#include "common/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QThread>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The closing backslash belongs to the root, so cutting the root off leaves a key without a
// leading separator.
const QString registryRoot = QStringLiteral("\\Software\\Dorlan Software\\NUVIK 9.x\\");

// Empty means that the folder of the executable is used.
QString appPathOverride;

const QString capInfo = QStringLiteral("Info");
const QString capError = QStringLiteral("Fehler");
const QString capWarning = QStringLiteral("Warnung");
const QString capConfirm = QStringLiteral("Bitte bestätigen");
const QString capAttention = QStringLiteral("Achtung");
const QString btnOk = QStringLiteral("OK");
const QString btnYes = QStringLiteral("&Ja");
const QString btnNo = QStringLiteral("&Nein");
const QString btnCancel = QStringLiteral("&Abbruch");

// Expands "||" in the text, so callers pass it raw; the caption is taken as it is. Buttons and
// captions are matched by position.
ModalResult box(MessageIcon icon, const QString& caption, const QString& text, QList<ModalResult> buttons,
                QStringList captions, ModalResult defaultButton)
{
    MessageRequest r;
    r.icon = icon;
    r.caption = caption;
    r.text = ExpandLineBreaks(text);
    r.buttons = std::move(buttons);
    r.buttonCaptions = std::move(captions);
    r.defaultButton = defaultButton;
    // Escape: Cancel where there is one, else No, and OK in the boxes with only OK.
    if (r.buttons.contains(mrCancel))
        r.escapeButton = mrCancel;
    else if (r.buttons.contains(mrNo))
        r.escapeButton = mrNo;
    else
        r.escapeButton = mrOk;
    return MessageUi::current().show(r);
}

ModalResult okBox(MessageIcon icon, const QString& caption, const QString& text)
{
    return box(icon, caption, text, {mrOk}, {btnOk}, mrOk);
}

// Without a Cancel button Escape answers No, even when Yes is the default.
ModalResult yesNo(MessageIcon icon, const QString& caption, const QString& text, ModalResult def,
                  const QString& yes = btnYes, const QString& no = btnNo)
{
    return box(icon, caption, text, {mrYes, mrNo}, {yes, no}, def);
}
} // namespace

QString RegistryPath(const QString& subKey)
{
    return registryRoot + subKey;
}

// Cuts off the root in any letter case, then changes the separators and drops trailing ones: root
// + "TfrmPferde\viewX\" gives "TfrmPferde/viewX". A text without the root is only converted, so a
// finished key passes through unchanged.
QString RegistryKey(const QString& registryPath)
{
    QString k = registryPath;
    if (k.startsWith(registryRoot, Qt::CaseInsensitive))
        k = k.mid(registryRoot.size());
    k.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (k.endsWith(QLatin1Char('/')))
        k.chop(1);
    return k;
}

QString AppPath(bool withoutDelimiter)
{
    QString dir = appPathOverride.isEmpty() ? QCoreApplication::applicationDirPath() : appPathOverride;
    // Trailing slashes go first, so that exactly one is added at the end however the folder was
    // given. The size check keeps "/" from becoming empty.
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    if (dir == QLatin1String("/"))
        return dir;
    return withoutDelimiter ? dir : dir + QLatin1Char('/');
}

void SetAppPath(const QString& folder)
{
    appPathOverride = folder;
}

QString DefaultDataDir()
{
    return QDir::homePath() + QStringLiteral("/NUVIK_Data/");
}

QString ExpandLineBreaks(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The length is tested before the next character is read, so a single bar at the end of
        // the text is copied like any other character.
        if (text[i] == QLatin1Char('|') && i + 1 < text.size() && text[i + 1] == QLatin1Char('|')) {
            out += QLatin1String("\r\n");
            // Steps over the second bar so that it cannot form a pair with a third.
            ++i;
        }
        else {
            out += text[i];
        }
    }
    return out;
}

bool RegReadBool(const QString& section, const QString& name, bool def)
{
    // The default goes in as text, so a missing setting takes the same path as a stored one. An
    // unknown text such as "yes" also gives def.
    const QString v =
        SettingsStore::readString(section, name, def ? QStringLiteral("1") : QStringLiteral("0"));
    if (v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (v == QLatin1String("0") || v.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return def;
}

void RegWriteBool(const QString& section, const QString& name, bool value)
{
    SettingsStore::writeString(section, name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

ModalResult ShowInfo(const QString& text)
{
    return okBox(MessageIcon::Information, capInfo, text);
}
ModalResult ShowError(const QString& text)
{
    return okBox(MessageIcon::Error, capError, text);
}
ModalResult ShowWarning(const QString& text)
{
    return okBox(MessageIcon::Warning, capWarning, text);
}
ModalResult AskYesNo(const QString& text)
{
    return yesNo(MessageIcon::Question, capConfirm, text, mrYes);
}
// The default also decides when no window layer is installed: this variant then answers No where
// AskYesNo answers Yes.
ModalResult AskYesNoDefaultNo(const QString& text)
{
    return yesNo(MessageIcon::Question, capConfirm, text, mrNo);
}
// Escape returns mrCancel here, so callers have three results to handle.
ModalResult AskYesNoCancel(const QString& text)
{
    return box(MessageIcon::Question, capConfirm, text, {mrYes, mrNo, mrCancel}, {btnYes, btnNo, btnCancel},
               mrYes);
}
ModalResult AskWarningYesNo(const QString& text)
{
    return yesNo(MessageIcon::Warning, capAttention, text, mrYes);
}
ModalResult AskWarningYesNoDefaultNo(const QString& text)
{
    return yesNo(MessageIcon::Warning, capAttention, text, mrNo);
}
// Only the captions change; the result is still mrYes or mrNo.
ModalResult AskCustom(const QString& text, const QString& yesCaption, const QString& noCaption)
{
    return yesNo(MessageIcon::Question, capConfirm, text, mrYes, yesCaption, noCaption);
}

double StrToFloatAnySep(const QString& text)
{
    // Both signs become the decimal separator of the default locale: with a German one "3.5" is
    // read as "3,5". Grouped numbers are therefore refused, since "1.234,5" turns into "1,234,5".
    // An empty text throws too.
    const QLocale locale;
    const QString sep = locale.decimalPoint();
    QString t = text;
    t.replace(QLatin1Char('.'), sep);
    t.replace(QLatin1Char(','), sep);
    bool ok = false;
    const double v = locale.toDouble(t.trimmed(), &ok);
    if (!ok)
        throw ConversionError("'" + text.toStdString() + "' ist kein gültiger Gleitkommawert");
    return v;
}

QString Format3(int value)
{
    // The sign is written apart so that the zeros pad the digits alone, "-005" and not "0-5".
    // Widening to 64 bits lets the smallest int be negated without overflow.
    if (value < 0)
        return QLatin1Char('-') +
               QStringLiteral("%1").arg(-static_cast<qint64>(value), 3, 10, QLatin1Char('0'));
    return QStringLiteral("%1").arg(value, 3, 10, QLatin1Char('0'));
}

int Prefix3ToInt(const QString& text)
{
    // A shorter text is used whole: "7" gives 7, "0071" gives 7 from "007", and "12a" throws.
    const QString prefix = text.left(3);
    bool ok = false;
    const int v = prefix.toInt(&ok);
    if (!ok)
        throw ConversionError("'" + prefix.toStdString() + "' ist kein gültiger Integerwert");
    return v;
}

void WaitMs(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        // Recomputed in each round, because event handlers use up part of the time; a long one can
        // stretch the wait beyond ms. Handlers for user input run here as well, so the caller must
        // cope with being entered again.
        const int left = static_cast<int>(ms - timer.elapsed());
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, std::max(1, left));
        // processEvents returns early when nothing is pending; this pause keeps the loop from
        // using a full processor core. Without an application object it is the whole wait.
        QThread::msleep(1);
    }
}

bool PortInUse(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // IPv4 only. If no socket can be had, the port is reported as not in use.
    if (fd < 0)
        return false;
    // Lingering TIME_WAIT connections do not make a port busy; a listener does.
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    // Any failure to bind counts as in use, also a missing right to a low port number. The socket
    // is closed at once, so the answer describes only this moment.
    const bool inUse = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0;
    ::close(fd);
    return inUse;
}

namespace {
// A folder under the system's temporary folder that only this user can enter. Checked with
// lstat so that a folder (or link) planted by someone else is never used.
QString privateTempFolder()
{
    const QByteArray base = QDir::tempPath().toLocal8Bit();
    // One folder per user id, such as /tmp/nuvik-1000, shared by later calls. The result of mkdir
    // is ignored because the folder normally exists already; the checks below decide whether it is
    // used.
    const QByteArray dir = base + "/nuvik-" + QByteArray::number(::getuid());
    ::mkdir(dir.constData(), 0700);
    struct stat st {};
    // The mask 0077 covers all rights of group and others: mode 0700 passes, 0750 does not.
    if (::lstat(dir.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
        (st.st_mode & 0077) == 0)
        return QString::fromLocal8Bit(dir);
    // Taken by someone else: a fresh folder of our own instead.
    QByteArray tmpl = base + "/nuvik-XXXXXX";
    // mkdtemp writes the chosen name into the buffer and creates the folder with mode 0700. Each
    // call that gets here makes another folder.
    if (::mkdtemp(tmpl.data()))
        return QString::fromLocal8Bit(tmpl);
    return {};
}
} // namespace

QString TempFileName()
{
    const QString folder = privateTempFolder();
    if (folder.isEmpty())
        return {};
    QByteArray tmpl = (folder + QStringLiteral("/~tmXXXXXX")).toLocal8Bit();
    // mkstemp replaces the X's in the buffer and leaves the file open. Only the name is wanted, so
    // the descriptor is closed; the file stays, and removing it is up to the caller.
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0)
        return {};
    ::close(fd);
    return QString::fromLocal8Bit(tmpl);
}
