#pragma once

#include "net/NetProtocol.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <optional>

// Where the network server listens and how patient it is. The defaults are the program's; the
// settings store may move the ports ("Netzwerk"/"UDPPort", "TCPPort"), and tests shorten the times
// and listen on 127.0.0.1 with ports the system chooses (port 0).
struct NetServerSettings {
    QHostAddress listenAddress = QHostAddress(QHostAddress::AnyIPv4);
    quint16 udpPort = NetProtocol::DefaultUdpPort;
    quint16 tcpPort = NetProtocol::DefaultTcpPort;
    int checkIntervalMs = 20000;             // supervision of the stations
    int heartbeatTimeoutMs = 60000;          // silence after which a station counts as lost
    int signOnTimeoutMs = 60000;             // a connection that has not signed on by then is closed
    int goodByeWaitMs = 1000;                // between job 12 and closing a connection
    int stopWaitMs = 1000;                   // stop: first wait for the stations to go
    int stopExtraWaitMs = 13000;             // stop: further wait while some are still connected
    int maxLineBytes = 64 * 1024;            // longer lines are dropped
    qint64 maxUnsentBytes = 4 * 1024 * 1024; // a station that reads nothing is dropped beyond this
    int stallMs = 10000; // ... once it has taken nothing for this long; a reading station stays
    // What all stations together may hold unsent; beyond it the ones that read least go first.
    qint64 maxTotalUnsentBytes = 64 * 1024 * 1024;
    int nicknameIntervalMs = 500; // nickname lists go out at most once per interval, when changed
    int countIntervalMs = 50;     // the client count is shown this long after a change, once per burst
    // Connections held at most; beyond it new ones wait in the queue until one goes. 0: the
    // open-files limit less a reserve for the database, files and the program itself.
    int maxConnections = 0;
    int acceptRetryMs = 250; // after the system refused a connection (no descriptor free)

    // A port that is no whole number from 1 to 65535 is not used (the program's own is); refused
    // then gets a message for it that names the setting.
    static NetServerSettings FromSettingsStore(QStringList* refused = nullptr);

    // The address named by the "Netzwerk"/"Adresse" setting: an address or a host name that must
    // give an address of this computer (loopback included); "0.0.0.0" keeps every interface.
    // None when it gives no address of this computer: then nothing may listen.
    static std::optional<QHostAddress> ResolveListenAddress(const QString& text);
    // The message when the setting names no address of this computer.
    static QString AddressRefusedMessage(const QString& text);
};
