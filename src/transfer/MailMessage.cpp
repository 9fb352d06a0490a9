/*
 * Builds the full text of one mail: headers first, then a Base64 body alone or a multipart with an
 * attachment. toMime joins what the helpers return, and they pass on plain ASCII without checking
 * it. Nor does it call problem() itself, so that has to be asked first and must come back empty: a
 * line break in a plain name would otherwise start a new header line.
 */
#include "transfer/MailMessage.h"

#include <QLocale>
#include <QUrl>
#include <QUuid>

bool MailMessage::hasControlCharacters(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || u == 0x2028 || u == 0x2029)
            return true;
    }
    return false;
}

bool MailMessage::plausibleAddress(const QString& address)
{
    if (address.isEmpty() || hasControlCharacters(address))
        return false;
    for (const QChar c : address) {
        if (c.isSpace() || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('"') ||
            c == QLatin1Char(',') || c == QLatin1Char(';') || c == QLatin1Char('\\'))
            return false;
    }
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    return at > 0 && at == address.lastIndexOf(QLatin1Char('@')) && at < address.size() - 1;
}

// Stops at the first fault. The body is not checked because toMime sends it as Base64, where a
// control character cannot touch the headers.
QString MailMessage::problem() const
{
    if (!plausibleAddress(fromAddress) || hasControlCharacters(fromName))
        return QStringLiteral("Der Absender ist keine gültige E-Mail-Adresse.");
    if (hasControlCharacters(subject))
        return QStringLiteral("Der Betreff enthält Steuerzeichen.");
    if (hasControlCharacters(toName))
        return QStringLiteral("Der Name enthält Steuerzeichen.");
    if (!plausibleAddress(toAddress))
        return QStringLiteral("Die E-Mail-Adresse ist ungültig.");
    if (hasControlCharacters(attachmentName))
        return QStringLiteral("Der Name des Anhangs enthält Steuerzeichen.");
    return {};
}

namespace {
bool isPlainAscii(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() > 0x7e)
            return false;
    return true;
}

// Encoded words of at most 75 characters, split between characters, joined by folding.
QByteArray encodedWords(const QString& text)
{
    QByteArray out;
    QString chunk;
    const auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toUtf8().toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString next = text.at(i);
        // A surrogate pair moves as one unit; half of one has no UTF-8 form and would be lost.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size())
            next += text.at(++i);
        // 45 bytes become 60 Base64 characters, and with the 12 around them a word has 72, within
        // the 75 allowed. With 22 two-byte letters in the chunk (44 bytes) the next would make 46,
        // so the chunk is written out first.
        if ((chunk + next).toUtf8().size() > 45)
            flush();
        chunk += next;
    }
    flush();
    return out;
}

QByteArray base64Lines(const QByteArray& data)
{
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    out.reserve(b64.size() + b64.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b64.size(); i += 76)
        out += b64.mid(i, 76) + "\r\n";
    return out;
}
} // namespace

QByteArray MailMessage::encodeHeader(const QString& text)
{
    if (isPlainAscii(text))
        return text.toLatin1();
    return encodedWords(text);
}

QByteArray MailMessage::mailbox(const QString& name, const QString& address)
{
    const QByteArray addr = "<" + address.toUtf8() + ">";
    if (name.isEmpty())
        return addr;
    if (!isPlainAscii(name))
        return encodedWords(name) + " " + addr;
    QString quoted = name;
    // Backslashes go first: done second, this step would double the ones put before quotes, and
    // a"b would come out as a\\"b, ending the quoted string early.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return "\"" + quoted.toLatin1() + "\" " + addr;
}

QByteArray MailMessage::toMime(const QDateTime& date) const
{
    const QString domain = fromAddress.section(QLatin1Char('@'), 1);
    QByteArray m;
    // The offset in minutes, its sign taken separately: -210 gives "-", 03 and 30, so -0330.
    const int offset = date.offsetFromUtc() / 60;
    m += "Date: " + QLocale::c().toString(date, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")).toLatin1() +
         QStringLiteral("%1%2%3")
             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
             .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
             .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0'))
             .toLatin1() +
         "\r\n";
    m += "From: " + mailbox(fromName, fromAddress) + "\r\n";
    m += "To: " + mailbox(toName, toAddress) + "\r\n";
    m += "Subject: " + encodeHeader(subject) + "\r\n";
    m += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@" +
         QUrl::toAce(domain) + ">\r\n";
    m += "MIME-Version: 1.0\r\n";
    // This block brings its own headers and blank line, so it serves both as the rest of a simple
    // message and as the first part of a multipart.
    const QByteArray text =
        "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
        base64Lines(body.toUtf8());
    if (attachmentName.isEmpty()) {
        m += text;
        return m;
    }
    // Base64 contains neither hyphen nor underscore, so no encoded line can look like this
    // boundary.
    const QByteArray boundary = "=_" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    m += "--" + boundary + "\r\n" + text;
    // A quote or a non-ASCII letter does not fit the plain form; ä.pdf becomes
    // filename*=UTF-8''%C3%A4.pdf.
    const QByteArray name = isPlainAscii(attachmentName) && !attachmentName.contains(QLatin1Char('"'))
                                ? "filename=\"" + attachmentName.toLatin1() + "\""
                                : "filename*=UTF-8''" + QUrl::toPercentEncoding(attachmentName);
    m += "--" + boundary +
         "\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n" +
         "Content-Disposition: attachment; " + name + "\r\n\r\n" + base64Lines(attachment);
    m += "--" + boundary + "--\r\n";
    return m;
}
