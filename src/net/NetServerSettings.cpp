/*
 * Turns stored settings into the ports and address the network server binds to. Refused ports
 * leave messages for the caller; an address is accepted only if it is a wildcard or belongs to
 * this computer.
 */
#include "net/NetServerSettings.h"

#include "common/SettingsStore.h"

#include <QHostInfo>
#include <QNetworkInterface>

namespace {
const QString section = QStringLiteral("Netzwerk");

quint16 ReadPort(const QString& name, quint16 def, QStringList& refused)
{
    QString message;
    const int value = SettingsStore::readIntInRange(section, name, def, 1, 65535, message);
    if (!message.isEmpty())
        refused << message;
    return static_cast<quint16>(value);
}
} // namespace

NetServerSettings NetServerSettings::FromSettingsStore(QStringList* refused)
{
    NetServerSettings s;
    QStringList messages;
    s.udpPort = ReadPort(QStringLiteral("UDPPort"), s.udpPort, messages);
    s.tcpPort = ReadPort(QStringLiteral("TCPPort"), s.tcpPort, messages);
    // Replaces the caller's list, so earlier entries are lost and an empty list means both ports
    // were accepted.
    if (refused)
        *refused = messages;
    return s;
}

std::optional<QHostAddress> NetServerSettings::ResolveListenAddress(const QString& text)
{
    const QString name = text.trimmed();
    if (name.isEmpty())
        return std::nullopt;
    QList<QHostAddress> candidates;
    if (const QHostAddress literal(name); !literal.isNull()) {
        // Wildcards belong to no interface, so the ownership check below would reject them.
        if (literal == QHostAddress(QHostAddress::AnyIPv4) || literal == QHostAddress(QHostAddress::AnyIPv6))
            return literal;
        candidates.append(literal);
    }
    else {
        // Blocks until the lookup ends; a failed one leaves no candidates and so gives nullopt.
        candidates = QHostInfo::fromName(name).addresses();
    }
    const QList<QHostAddress> own = QNetworkInterface::allAddresses();
    std::optional<QHostAddress> found;
    for (const QHostAddress& a : candidates) {
        if (!own.contains(a))
            continue;
        // One address serves both servers; discovery works over IPv4, so that one comes first.
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            return a;
        if (!found)
            found = a;
    }
    return found;
}

QString NetServerSettings::AddressRefusedMessage(const QString& text)
{
    return QStringLiteral("Die Netzwerk-Adresse \"%1\" ist keine Adresse dieses Rechners.||"
                          "Der Netzwerk-Server wird nicht gestartet.")
        .arg(text.left(100));
}
