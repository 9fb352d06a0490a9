#pragma once

#include <QCoreApplication>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// Ports of the benchmarks' servers: below Linux's ephemeral range (32768 up), from which every
// outgoing connection of the host takes its local port, and below the tests' ports (21000 up).
// Spread by process id in blocks of ten, so two benchmarks running at once do not meet.
inline int BenchPortBase()
{
    return 11000 + static_cast<int>(QCoreApplication::applicationPid() % 900) * 10;
}

// True when no socket of this host, listening or connected, holds the TCP port.
inline bool BenchPortFree(int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    const bool free = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return free;
}

// The first free port from port on, within 100.
inline int FreeBenchPort(int port)
{
    for (int p = port; p < port + 100; ++p)
        if (BenchPortFree(p))
            return p;
    return 0;
}
