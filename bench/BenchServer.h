#pragma once

#include "PrivateFirebirdServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <cstdio>

// What the database benchmarks share: a copy of the base database the build made and a private
// server on a free port. Each benchmark defines NUVIK_BASE_DB.

// Copies the base database to path, readable by its owner only; says why on failure.
inline bool CopyBaseDatabase(const QString& path)
{
    if (!QFile::copy(QStringLiteral(NUVIK_BASE_DB), path)) {
        std::fprintf(stderr, "no base database at %s\n", NUVIK_BASE_DB);
        return false;
    }
    QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

// Starts the prepared server on the first free port from firstPort (spread by process id, so two
// benchmarks running at once do not meet); says why on failure.
inline bool StartBenchServer(PrivateFirebirdServer& server, int firstPort)
{
    const int base = firstPort + static_cast<int>(QCoreApplication::applicationPid() % 1000) * 10;
    for (int port = base; port < base + 100; ++port) {
        const auto r = server.start(port, 15000);
        if (r == PrivateFirebirdServer::Started)
            return true;
        if (r != PrivateFirebirdServer::PortTaken)
            break;
    }
    std::fprintf(stderr, "server did not start: %s\n", qPrintable(server.lastError()));
    return false;
}
