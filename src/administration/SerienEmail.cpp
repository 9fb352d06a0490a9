/*
 * Sends one personalised mail per recipient over a shared SMTP session and records the outcome in
 * the recipient list. readRecipients supplies that list with unusable addresses already marked,
 * and send works through it after checking the common parts and, if requested, the POP3 mailbox.
 * Both server accesses go through withLoginRule, which may ask for permission to log in
 * unencrypted and remembers the answer per host in the settings. Errors of a single message stay
 * with its recipient, while connection and login errors end the run.
 */
#include "administration/SerienEmail.h"

#include "common/SettingsStore.h"
#include "forms/QuerySource.h"
#include "transfer/MailMessage.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

// The distinct applies to name and address together, so an address stored under two names appears
// twice.
const QString SerienEmail::RecipientsSql = QStringLiteral(
    "select distinct Ansprechpartner, Email from daten where email is not null and email <> ''");
const QString SerienEmail::StatusVerbinden = QStringLiteral("Stelle Verbindung zum Mail-Server her ...");

namespace {
const QString settingsKey = QStringLiteral("SerienEmail");

// Status text and the rest are released however the run ends.
struct StatusGuard {
    const SerienEmail::Feedback& feedback;
    ~StatusGuard()
    {
        if (feedback.statusReset)
            feedback.statusReset();
    }
};

MailServer serverFor(const QString& address, const SerienEmailDaten& d, bool login)
{
    MailServer s;
    s.address = address;
    s.login = login;
    s.user = d.benutzer;
    s.password = d.passwort;
    // The permission is looked up by host, so the address must be set before this line.
    s.plainLoginAllowed = SerienEmail::plainLoginAllowed(s.host());
    s.caFile = SerienEmail::caFile();
    return s;
}

// Runs an action on a server; when the server offers no encryption for the login, asks the
// user once whether the login may go unencrypted and tries again.
template <typename Action>
void withLoginRule(MailServer& server, const SerienEmail::Feedback& feedback, Action action)
{
    try {
        action(server);
    }
    catch (const TransferError& e) {
        // The first error is passed on unless it is about missing encryption, permission is not
        // yet given, and the user can be asked and agrees.
        if (!MailClient::useSslFailed(e) || server.plainLoginAllowed || !feedback.allowPlainLogin ||
            !feedback.allowPlainLogin(server.host()))
            throw;
        SerienEmail::allowPlainLogin(server.host());
        // The server is changed in the caller's object, so later recipients of the same run are
        // not asked about again.
        server.plainLoginAllowed = true;
        // This second attempt lies outside the try block, so its error goes straight to the
        // caller.
        action(server);
    }
}
} // namespace

QList<MailRecipient> SerienEmail::readRecipients(QuerySource& transaction)
{
    transaction.startTransaction();
    QueryResult result;
    try {
        result = transaction.select(RecipientsSql, {});
    }
    catch (...) {
        transaction.rollback();
        throw;
    }
    // Reading changes nothing, so the transaction ends with a rollback on success as well; the
    // rows are already held in result.
    transaction.rollback();
    QList<MailRecipient> list;
    for (const QVariantList& row : std::as_const(result.rows)) {
        MailRecipient r;
        r.name = row.value(0).toString();
        r.email = row.value(1).toString();
        if (MailMessage::hasControlCharacters(r.name) ||
            !MailMessage::plausibleAddress(plainAddress(r.email))) {
            // Unusable recipients remain in the list with the reason, and send passes over them
            // because of this state.
            r.state = MailRecipient::State::Ungueltig;
            r.meldung = MailMessage::hasControlCharacters(r.name)
                            ? QStringLiteral("Der Name enthält Steuerzeichen.")
                            : QStringLiteral("Die E-Mail-Adresse ist ungültig.");
        }
        list.append(r);
    }
    return list;
}

QString SerienEmail::textFor(const QString& text, const QString& name)
{
    QString t = text;
    // QString::replace treats the replacement literally, so a name cannot smuggle in anything.
    t.replace(QStringLiteral("%NAME%"), name, Qt::CaseInsensitive);
    return t;
}

QString SerienEmail::plainAddress(const QString& email)
{
    QString a = email;
    a.remove(QStringLiteral("mailto:"), Qt::CaseInsensitive);
    return a.trimmed();
}

bool SerienEmail::plainLoginAllowed(const QString& host)
{
    // Whole entries are compared, ignoring case; permission for one host does not extend to its
    // subdomains.
    return SettingsStore::value(settingsKey, QStringLiteral("OhneVerschluesselung"))
        .toStringList()
        .contains(host, Qt::CaseInsensitive);
}

void SerienEmail::allowPlainLogin(const QString& host)
{
    QStringList hosts =
        SettingsStore::value(settingsKey, QStringLiteral("OhneVerschluesselung")).toStringList();
    // A host already listed in another spelling of upper and lower case is not added again.
    if (!hosts.contains(host, Qt::CaseInsensitive))
        hosts.append(host);
    SettingsStore::setValue(settingsKey, QStringLiteral("OhneVerschluesselung"), hosts);
}

QString SerienEmail::caFile()
{
    return SettingsStore::readString(settingsKey, QStringLiteral("Zertifikate"));
}

int SerienEmail::count(const QList<MailRecipient>& recipients, MailRecipient::State state)
{
    return int(std::count_if(recipients.begin(), recipients.end(),
                             [state](const MailRecipient& r) { return r.state == state; }));
}

void SerienEmail::send(QList<MailRecipient>& recipients, const SerienEmailDaten& d, const Feedback& feedback)
{
    MailMessage message;
    message.fromName = d.absenderName;
    message.fromAddress = d.absenderEmail.trimmed();
    message.subject = d.betreff;
    message.toAddress = QStringLiteral("x@y"); // checked per recipient below
    if (!d.anhang.isEmpty()) {
        // The attachment is read once, before any connection, and the same bytes go to each
        // recipient.
        QFile file(d.anhang);
        if (!file.open(QIODevice::ReadOnly))
            throw MailSetupError(
                QStringLiteral("Der Anhang \"%1\" kann nicht gelesen werden.").arg(d.anhang));
        message.attachment = file.readAll();
        message.attachmentName = QFileInfo(d.anhang).fileName();
    }
    // A problem found here ends the run before a server is contacted and before any recipient's
    // state changes.
    if (const QString problem = message.problem(); !problem.isEmpty())
        throw MailSetupError(problem);

    // Created after the setup checks, so statusReset runs only for a run that got as far as
    // showing a status.
    StatusGuard guard{feedback};
    const auto status = [&feedback] {
        if (feedback.statusText)
            feedback.statusText(StatusVerbinden);
    };
    status();

    if (d.mitAbruf) {
        // The mailbox access always logs in, whatever mitLogin says; that option governs SMTP
        // only. A failure here ends the run before the first mail.
        MailServer pop3 = serverFor(d.pop3Server, d, true);
        try {
            withLoginRule(pop3, feedback, [](const MailServer& s) { MailClient::pop3MessageCount(s); });
        }
        catch (const TransferError& e) {
            throw e.within(QStringLiteral("Das Postfach auf dem Mail-Server %1 konnte nicht geprüft werden")
                               .arg(pop3.address.trimmed()));
        }
    }

    MailServer smtp = serverFor(d.smtpServer, d, d.mitLogin);
    auto session = std::make_unique<SmtpSession>(smtp);
    // Remembers which permission the current session was built with, so that a change can be
    // noticed while sending.
    bool sessionPlain = smtp.plainLoginAllowed;
    for (MailRecipient& r : recipients) {
        // Recipients already sent to or found invalid are skipped, so calling send again with the
        // same list retries the failed ones and continues with the open ones.
        if (r.state != MailRecipient::State::Offen && r.state != MailRecipient::State::Fehler)
            continue;
        message.toName = r.name;
        message.toAddress = plainAddress(r.email);
        message.body = textFor(d.text, r.name);
        if (const QString problem = message.problem(); !problem.isEmpty()) {
            // Unlike Fehler, this state is not retried by a later call.
            r.state = MailRecipient::State::Ungueltig;
            r.meldung = problem;
            if (feedback.recipientDone)
                feedback.recipientDone(r);
            continue;
        }
        status();
        const QByteArray mime = message.toMime(QDateTime::currentDateTime());
        try {
            withLoginRule(smtp, feedback, [&](const MailServer& s) {
                // After the user agrees, the repeated action arrives with the flag true while
                // sessionPlain is still false, so a new session replaces the one built without
                // permission. From then on both agree and the session is reused.
                if (s.plainLoginAllowed != sessionPlain) {
                    session = std::make_unique<SmtpSession>(s);
                    sessionPlain = s.plainLoginAllowed;
                }
                session->send(message.fromAddress, message.toAddress, mime);
            });
            // Recorded at once, so the list still shows who was served if a later recipient's
            // error ends the run.
            r.state = MailRecipient::State::Gesendet;
            r.meldung.clear();
        }
        catch (const TransferError& e) {
            // The connection or the login: every other message would fail the same way.
            if (MailClient::stopsTheRun(e))
                throw e.within(
                    QStringLiteral("Die E-Mails konnten nicht über den Mail-Server %1 verschickt werden")
                        .arg(smtp.address.trimmed()));
            // Only errors confined to this message get here, and the loop goes on. When the run is
            // stopped instead, the current recipient keeps its previous state and recipientDone is
            // not called.
            r.state = MailRecipient::State::Fehler;
            r.meldung = e.within(QStringLiteral("Der Mail-Server %1 nimmt die Nachricht an %2 nicht an")
                                     .arg(smtp.address.trimmed(), message.toAddress))
                            .line();
        }
        if (feedback.recipientDone)
            feedback.recipientDone(r);
    }
}
