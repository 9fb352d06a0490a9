#pragma once

#include "BenchPorts.h"
#include "data/PrivateFirebirdServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <cstdio>

// What the database benchmarks share: a copy of the base database the build made and a private
// server on a free port. A benchmark that copies the base database defines NUVIK_BASE_DB.

#ifdef NUVIK_BASE_DB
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
#endif

// Starts the prepared server on the first free port from BenchPortBase(). A port taken between
// the test and the server's bind (the server then never listens) is left for the next one, a few
// times; says why on failure.
inline int StartBenchServerPort(PrivateFirebirdServer& server, int waitMs = 15000)
{
    const int base = BenchPortBase();
    int failures = 0;
    for (int port = base; port < base + 100 && failures < 3; ++port) {
        if (!BenchPortFree(port))
            continue;
        const auto r = server.start(port, waitMs);
        if (r == PrivateFirebirdServer::Started)
            return port;
        if (r == PrivateFirebirdServer::ProgramMissing)
            break;
        if (r == PrivateFirebirdServer::Failed)
            ++failures;
    }
    std::fprintf(stderr, "server did not start: %s\n", qPrintable(server.lastError()));
    return 0;
}

inline bool StartBenchServer(PrivateFirebirdServer& server)
{
    return StartBenchServerPort(server) != 0;
}
