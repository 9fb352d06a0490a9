#pragma once

#include <QString>

#include <optional>

// The echo request ("ping") to a host, on an unprivileged ICMP socket. Such a socket is only
// allowed where the system's ping group range lets the user in; elsewhere there is no answer at
// all (nullopt) and the caller tries another way.
class EchoProbe {
public:
    virtual ~EchoProbe() = default;
    // True when an echo reply arrived within the time, false when none did or the host is unknown.
    virtual std::optional<bool> echo(const QString& host, int packetSize, int timeoutMs) const;
};
