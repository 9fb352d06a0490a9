#pragma once

#include "transfer/CurlEasy.h"

#include <QByteArray>
#include <QString>

#include <memory>

// A mail server as the office names it: "host", "host:port", or with the scheme
// ("smtps://host" for TLS from the first byte; port 465 and 995 mean that too). Without TLS from
// the start the connection is upgraded (STARTTLS/STLS) whenever the server offers it. User name
// and password go only over an encrypted connection unless plainLoginAllowed is set for this
// server; a server that offers no encryption then fails with useSslFailed().
struct MailServer {
    QString address;
    bool login = false;
    QString user;
    QString password;
    bool plainLoginAllowed = false;
    QString caFile; // certificates to trust instead of the system's (a company's own authority)
    long connectTimeoutSeconds = 30;
    long timeoutSeconds = 120;

    QString host() const;
};

class MailClient {
public:
    // True when the error says the server offered no encryption for a login.
    static bool useSslFailed(const TransferError& e);
    // True when the error concerns the connection or the login, not one message: the other
    // messages would fail the same way.
    static bool stopsTheRun(const TransferError& e);

    // Logs in to the POP3 mailbox and returns its message count.
    static int pop3MessageCount(const MailServer& server);
};

// An SMTP connection kept for many messages: libcurl reuses it from one message to the next
// and connects again when the server closed it.
class SmtpSession {
public:
    explicit SmtpSession(MailServer server);
    ~SmtpSession();
    SmtpSession(const SmtpSession&) = delete;
    SmtpSession& operator=(const SmtpSession&) = delete;

    void send(const QString& fromAddress, const QString& toAddress, const QByteArray& mime);

private:
    MailServer m_server;
    CurlEasy m_curl;
};
