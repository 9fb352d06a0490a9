#pragma once

#include "NetProtocol.h"

#include <QHostAddress>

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

    static NetServerSettings FromSettingsStore();
};
