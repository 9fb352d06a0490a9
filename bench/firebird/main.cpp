// Prints what the private Firebird server costs: setting up an instance, the time from "start the
// server" to "first query answered", one connect and one round trip.
#include "BenchServer.h"
#include "data/Connection.h"
#include "data/PrivateFirebirdServer.h"
#include "data/Statement.h"
#include "data/Transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>

namespace {
// Taken from nanoseconds to keep the fraction: a round trip of 0.25 ms would read as 0 from
// elapsed(), which counts whole milliseconds.
double ms(const QElapsedTimer& t)
{
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// Returns the port, or 0 on failure, so callers can test it like a bool. The wait for one start is
// 3 seconds here instead of the default 15.
int startServer(PrivateFirebirdServer& server)
{
    return StartBenchServerPort(server, 3000);
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    ServerSettings settings;
    settings.instanceDir = dir.filePath(QStringLiteral("instance"));
    PrivateFirebirdServer server(settings);

    QElapsedTimer t;
    t.start();
    server.prepareInstance();
    std::printf("instance set-up (first use):        %8.1f ms\n", ms(t));

    // A database to query, made through a first server run.
    if (!startServer(server)) {
        std::fprintf(stderr, "server did not start: %s\n", qPrintable(server.lastError()));
        return 1;
    }
    const QString db = dir.filePath(QStringLiteral("bench.fdb"));
    // The first run serves to create the database and is then stopped, so that the next figure
    // begins with no server running and a database already in place.
    Connection::createDatabase(server.connectParams(db));
    server.stop();

    // This figure includes the search for a free port, the start, the connect, preparing the query
    // and fetching its row.
    t.restart();
    if (!startServer(server))
        return 1;
    Connection c;
    c.open(server.connectParams(db));
    {
        // The inner block ends the statement and then the transaction before the connection is
        // closed below.
        Transaction tr(c, TransactionParams::reader());
        Statement q(tr, QStringLiteral("select 1 from RDB$DATABASE"));
        q.execute();
        q.next();
    }
    std::printf("server start to first query answered: %6.1f ms\n", ms(t));
    c.close();

    const int connects = 20;
    t.restart();
    for (int i = 0; i < connects; ++i) {
        // A new Connection for each pass, destroyed at its end, so the mean holds the opening
        // together with whatever the destructor does.
        Connection x;
        x.open(server.connectParams(db));
    }
    std::printf("one connect (mean of %d):            %8.2f ms\n", connects, ms(t) / connects);

    c.open(server.connectParams(db));
    Transaction tr(c, TransactionParams::reader());
    // The statement is created once, outside the timed loop; a pass consists of setting the
    // parameter, executing, fetching one row and closing the cursor for the next execute.
    Statement q(tr, QStringLiteral("select cast(:x as integer) from RDB$DATABASE"));
    const int trips = 500;
    t.restart();
    for (int i = 0; i < trips; ++i) {
        q.param("x") = i;
        q.execute();
        q.next();
        q.close();
    }
    std::printf("one round trip (mean of %d):        %8.3f ms\n", trips, ms(t) / trips);
    // The transaction lives until the end of main, so it is committed here, while its connection
    // is still open.
    tr.commit();
    c.close();
    t.restart();
    server.stop();
    std::printf("server stop:                        %8.1f ms\n", ms(t));
    return 0;
}
