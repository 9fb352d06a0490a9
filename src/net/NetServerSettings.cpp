#include "NetServerSettings.h"

#include "SettingsStore.h"

namespace {
const QString section = QStringLiteral("Netzwerk");

quint16 ReadPort(const QString& name, quint16 def)
{
    const int value = SettingsStore::readInt(section, name, def);
    return value > 0 && value <= 65535 ? static_cast<quint16>(value) : def;
}
} // namespace

NetServerSettings NetServerSettings::FromSettingsStore()
{
    NetServerSettings s;
    s.udpPort = ReadPort(QStringLiteral("UDPPort"), s.udpPort);
    s.tcpPort = ReadPort(QStringLiteral("TCPPort"), s.tcpPort);
    return s;
}
