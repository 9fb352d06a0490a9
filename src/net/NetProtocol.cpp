/*
 * Converts between the values the program works with and the text that stations exchange. An
 * outgoing job goes through BuildJobLine and EncodeLine; a received line, already cut from its
 * line end, goes to ParseJobLine, or to GoesToOtherStations when only its routing matters. The
 * other functions find and announce the server's addresses and pack lists or chat lines into one
 * payload. The functions keep no state between calls.
 */
#include "net/NetProtocol.h"

#include "common/CommonRoutines.h"

#include <QHostAddress>
#include <QNetworkInterface>

#include <algorithm>

namespace NetProtocol {

QByteArray BuildJobLine(int job, const QString& payload)
{
    // Job 52 with payload "A|Hi" becomes "052A|Hi" and the line end.
    return EncodeLine(Format3(job) + payload);
}

QByteArray EncodeLine(const QString& line)
{
    return line.toUtf8() + "\r\n";
}

std::optional<JobLine> ParseJobLine(const QString& line)
{
    // Only three plain digits make a job number: no sign, no blank, no fourth digit.
    if (line.size() < 3)
        return std::nullopt;
    // The comparison admits ASCII digits only; QChar::isDigit would also accept digits of other
    // scripts.
    for (int i = 0; i < 3; ++i)
        if (line[i] < u'0' || line[i] > u'9')
            return std::nullopt;
    // "0521" gives job 52 with payload "1"; a line of just three digits gives an empty payload.
    return JobLine{Prefix3ToInt(line), line.mid(3)};
}

bool IsDataJob(int job)
{
    return job >= NetJob::FirstDataJob && job <= NetJob::LastDataJob;
}

bool GoesToOtherStations(const QString& line)
{
    // Called for every received line: the job number is read without copying the payload.
    if (line.size() < 3)
        return false;
    int job = 0;
    for (int i = 0; i < 3; ++i) {
        if (line[i] < u'0' || line[i] > u'9')
            return false;
        // "071x" builds 0, 7, 71 and is passed on as a data job; "007" ends at 7 and is not.
        job = job * 10 + (line[i].unicode() - u'0');
    }
    return IsDataJob(job) || job == NetJob::Chat;
}

QString JobText(int job)
{
    // The data job range is wider than this list: 66, for example, is a data job but has no text.
    switch (job) {
    case 62:
        return QStringLiteral("Neue Daten zu den Pferden");
    case 63:
        return QStringLiteral("Neue Daten zu den Longenführern");
    case 64:
        return QStringLiteral("Neue Daten zu den Durchgängen");
    case 65:
        return QStringLiteral("Neue Daten zu den Kassenposten");
    case 71:
    case 78:
        return QStringLiteral("Neue Daten zu den Teilnehmern");
    case 72:
        return QStringLiteral("Neue Daten zu den Startlisten");
    case 73:
        return QStringLiteral("Neue Noten (Gruppen)");
    case 74:
        return QStringLiteral("Neue Noten (Einzel)");
    case 75:
        return QStringLiteral("Neue Noten (PdD)");
    case 76:
        return QStringLiteral("Neue Daten zu den Ranglisten");
    case 77:
        return QStringLiteral("Neue Daten zu den Meisterschaften");
    default:
        return {};
    }
}

QStringList LocalIPAddresses()
{
    // The interfaces, not the host name: on Debian the host name resolves to 127.0.1.1 only.
    QStringList result;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& iface : interfaces) {
        const auto flags = iface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            const QString text = ip.toString();
            // An address found on two interfaces is listed once. With no usable interface the list
            // stays empty.
            if (!text.startsWith(QLatin1String("127.")) && !result.contains(text))
                result.append(text);
        }
    }
    return result;
}

QStringList DiscoveryAddresses(const QHostAddress& listenAddress)
{
    // Qt treats the three wildcard addresses as different values, so each is compared.
    if (listenAddress == QHostAddress(QHostAddress::AnyIPv4) ||
        listenAddress == QHostAddress(QHostAddress::AnyIPv6) ||
        listenAddress == QHostAddress(QHostAddress::Any))
        return LocalIPAddresses();
    return {listenAddress.toString()};
}

bool IsDiscoveryRequest(const QByteArray& datagram)
{
    // The comparison is exact: even a trailing line feed makes the datagram something else.
    return datagram == DiscoveryRequest;
}

QByteArray DiscoveryAnswer(const QStringList& addresses)
{
    return addresses.join(u',').toUtf8();
}

QString CommaText(const QStringList& items)
{
    QStringList parts;
    parts.reserve(items.size());
    for (const QString& item : items) {
        // An empty entry needs quotes because a list holding just one empty entry would otherwise
        // look like an empty list. The entries a b, an empty one and x"y become "a b","","x""y".
        const bool quote = item.isEmpty() || std::any_of(item.begin(), item.end(), [](QChar c) {
                               return c.unicode() <= u' ' || c == u'"' || c == u',';
                           });
        if (quote)
            parts.append(u'"' + QString(item).replace(u'"', QLatin1String("\"\"")) + u'"');
        else
            parts.append(item);
    }
    return parts.join(u',');
}

QStringList ParseCommaText(const QString& text)
{
    QStringList items;
    int i = 0;
    const int n = static_cast<int>(text.size());
    // Each pass reads one entry and moves past the next comma or to the end, so the loop always
    // advances.
    while (i < n) {
        while (i < n && text[i] == u' ')
            ++i;
        QString item;
        if (i < n && text[i] == u'"') {
            ++i;
            while (i < n) {
                if (text[i] == u'"') {
                    // A doubled quote stands for one quote inside the entry, and a single one
                    // closes it: "x""y",z gives x"y and z. Without a closing quote the entry runs
                    // to the end of the text.
                    if (i + 1 < n && text[i + 1] == u'"') {
                        item.append(u'"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item.append(text[i++]);
            }
        }
        else {
            while (i < n && text[i] != u',' && text[i].unicode() > u' ')
                item.append(text[i++]);
        }
        items.append(item);
        // Whatever stands between the end of an entry and the next comma is skipped.
        while (i < n && text[i] != u',')
            ++i;
        if (i < n)
            ++i; // the comma
    }
    return items;
}

QString ChatTextFromLines(const QStringList& lines)
{
    QString text;
    // Each line gets its own BEL, the last one too: the lines a, b become b BEL a BEL, and no
    // lines give an empty text.
    for (auto it = lines.crbegin(); it != lines.crend(); ++it)
        text += *it + ChatLineEnd;
    return text;
}

QStringList ChatLinesFromText(const QString& text)
{
    // Splitting b BEL a BEL gives b, a and an empty piece; dropping that and reversing restores a,
    // b. An empty text still splits into one empty piece, so removeLast has something to remove
    // and the result is an empty list.
    QStringList pieces = text.split(ChatLineEnd);
    pieces.removeLast(); // after the last BEL: dropped (empty when the text ends with BEL)
    std::reverse(pieces.begin(), pieces.end());
    return pieces;
}

} // namespace NetProtocol
