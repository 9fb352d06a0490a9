#pragma once

#include "transfer/MailClient.h"

#include <QList>
#include <QString>

#include <functional>

class QuerySource;

// One contact person of the participants and what became of the mail to them.
struct MailRecipient {
    enum class State { Offen, Gesendet, Ungueltig, Fehler };
    QString name;  // ANSPRECHPARTNER
    QString email; // EMAIL as stored
    State state = State::Offen;
    QString meldung; // why it was refused or failed
};

// What the serial e-mail dialog holds.
struct SerienEmailDaten {
    QString smtpServer;
    QString pop3Server;
    QString benutzer;
    QString passwort;
    QString absenderName;
    QString absenderEmail;
    QString anhang; // file name, empty: none
    QString betreff;
    QString text;
    bool mitAbruf = false; // check the mailbox first
    bool mitLogin = false; // SMTP login with user and password
};

// The serial e-mail without its window: one message per distinct contact person and address of
// the participants, the placeholder "%Name%" replaced by the contact's name. Every recipient
// keeps its result; a message the server refuses does not stop the others, and sending again
// serves only those not yet served.
class SerienEmail {
public:
    static const QString RecipientsSql;
    static const QString StatusVerbinden;

    // What the run needs of the program: the status text (slot 4 of the main window) and the
    // question whether user and password may go unencrypted to a server that offers no
    // encryption (asked once per server; the answer is kept).
    struct Feedback {
        std::function<void(const QString&)> statusText;
        std::function<void()> statusReset;
        std::function<bool(const QString& host)> allowPlainLogin;
        std::function<void(const MailRecipient&)> recipientDone;
    };

    // Reads the recipients on a transaction of their own, rolled back afterwards however the
    // read ends. Names and addresses with control characters are marked refused at once.
    static QList<MailRecipient> readRecipients(QuerySource& transaction);

    static QString textFor(const QString& text, const QString& name);
    static QString plainAddress(const QString& email);

    // Sends to every recipient that is Offen or Fehler. Raises TransferError when the connection,
    // the login or the mailbox check fails (the recipients not reached stay as they were), and
    // MailSetupError when the sender, subject or attachment cannot be used.
    static void send(QList<MailRecipient>& recipients, const SerienEmailDaten& daten,
                     const Feedback& feedback);

    // The servers the user allowed a login without encryption ("SerienEmail"/"OhneVerschluesselung").
    static bool plainLoginAllowed(const QString& host);
    static void allowPlainLogin(const QString& host);
    static QString caFile();

    static int count(const QList<MailRecipient>& recipients, MailRecipient::State state);
};

class MailSetupError : public std::runtime_error {
public:
    explicit MailSetupError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};
