#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// One e-mail as it goes over SMTP: headers with display names and subject encoded for mail
// (RFC 2047), the text as UTF-8 in Base64, an optional attachment (Base64, its name per
// RFC 2231). Names and addresses that carry control characters could add headers or recipients
// of their own; they are refused before anything is built.
struct MailMessage {
    QString fromName;
    QString fromAddress;
    QString toName;
    QString toAddress;
    QString subject;
    QString body;
    QString attachmentName; // empty: no attachment
    QByteArray attachment;

    // Empty when the message can be sent, else what is wrong with it (German, for the user).
    QString problem() const;
    QByteArray toMime(const QDateTime& date) const;

    static bool hasControlCharacters(const QString& text);
    // One address "local@domain" without blanks, brackets or control characters.
    static bool plausibleAddress(const QString& address);
    // A header value: plain ASCII as it is, otherwise UTF-8 encoded words.
    static QByteArray encodeHeader(const QString& text);
    // "Name <address>", the name quoted or encoded as needed.
    static QByteArray mailbox(const QString& name, const QString& address);
};
