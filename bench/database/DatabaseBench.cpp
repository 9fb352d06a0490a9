// Prints how long it takes to build the base database from its scripts and to load a large
// tournament (300 competitions, 3,000 participants, 10,000 entries with judge rows, scores, start
// lists, rankings and championship rows) through the stored procedures: once inside the engine
// (embedded, one procedure call) and once as the program does it, statement by statement over a
// connection to a private server. Private temporary folder.
//
//     bench_database [competitions participants entries]

#include "BenchServer.h"
#include "TournamentGenerator.h"
#include "data/Connection.h"
#include "data/PrivateFirebirdServer.h"
#include "data/Statement.h"
#include "data/Transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

// Both paths are fixed when the program is built: QStringLiteral accepts nothing but a string
// literal, so the two macros have to expand to quoted text.
const QString kDbDir = QStringLiteral(NUVIK_DB_SOURCE_DIR);
const QString kIsql = QStringLiteral(NUVIK_ISQL_PROGRAM);

// Runs one program to its end and reports success only when it started, did not crash and returned
// exit code 0. The program's output is held back and goes to stderr on failure, so a good run
// leaves nothing on the console but the figures.
bool runProcess(const QString& program, const QStringList& args, const QString& lockDir,
                const QByteArray& input = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Points Firebird's lock files into the caller's folder, so that the embedded engine does not
    // depend on the system-wide lock directory and its permissions.
    env.insert(QStringLiteral("FIREBIRD_LOCK"), lockDir);
    env.insert(QStringLiteral("ISQL"), kIsql);
    p.setProcessEnvironment(env);
    // With the channels merged, the one readAll() below also gets the error text, in its place
    // between the normal output.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted())
        return false;
    if (!input.isEmpty())
        p.write(input);
    // Ends the child's standard input. isql without -i reads statements until end of input, so
    // without this line it would go on waiting and the unlimited wait below would not return.
    p.closeWriteChannel();
    // -1 lifts the default limit of 30 seconds, which building or loading a large database may
    // exceed.
    p.waitForFinished(-1);
    const QByteArray out = p.readAll();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s\n", out.constData());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    // The sizes count only when all three are given: a[0] is the program itself, so three
    // arguments make a size of 4. A call with just "50 500" has size 3 and runs with the defaults.
    const int competitions = a.size() > 3 ? a[1].toInt() : 300;
    const int participants = a.size() > 3 ? a[2].toInt() : 3000;
    const int entries = a.size() > 3 ? a[3].toInt() : 10000;

    QTemporaryDir tmp;
    QDir(tmp.path()).mkpath(QStringLiteral("lock"));
    const QString lock = tmp.filePath(QStringLiteral("lock"));
    const QString db = tmp.filePath(QStringLiteral("NUVIK.FDB"));

    // The order of the names is the order in which the build script receives them, after the path
    // of the new database. The same list builds client.fdb further down, so both loads begin from
    // the same content.
    QStringList scripts;
    for (const char* s :
         {"01_schema.sql", "02_procedures.sql", "03_triggers.sql", "04_basedata.sql", "05_sheets.sql"})
        scripts << kDbDir + QLatin1Char('/') + QLatin1String(s);

    QElapsedTimer t;
    t.start();
    if (!runProcess(kDbDir + QStringLiteral("/make_base_db.sh"), QStringList{db} + scripts, lock))
        return 1;
    const qint64 buildMs = t.elapsed();
    std::printf("base database NUVIK.FDB built from its scripts: %lld ms\n", static_cast<long long>(buildMs));

    // Runs the tournament script before the timer is restarted, so it does not count towards the
    // load. The database is named by its plain path without a host, which keeps the work in the
    // embedded engine. With -bail isql stops at the first error and returns a non-zero code, which
    // runProcess turns into false.
    if (!runProcess(kIsql,
                    {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-user"),
                     QStringLiteral("SYSDBA"), QStringLiteral("-i"),
                     kDbDir + QStringLiteral("/tools/testturnier.sql"), db},
                    lock))
        return 1;
    // With the default sizes the text begins "EXECUTE PROCEDURE TESTTURNIER_ERZEUGEN(300, 3000,
    // 10000, 4711);". The COMMIT belongs to it, so the measured time includes making the rows
    // permanent.
    const QByteArray call =
        QStringLiteral("EXECUTE PROCEDURE TESTTURNIER_ERZEUGEN(%1, %2, %3, 4711);\nCOMMIT;\n")
            .arg(competitions)
            .arg(participants)
            .arg(entries)
            .toUtf8();
    // The figure covers the whole isql run: starting the process, attaching to the database, the
    // procedure and the commit.
    t.restart();
    if (!runProcess(kIsql,
                    {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-user"),
                     QStringLiteral("SYSDBA"), db},
                    lock, call))
        return 1;
    const qint64 loadMs = t.elapsed();
    // Entries per second from milliseconds: 10,000 entries in 2,500 ms give 4,000. A time of 0 ms
    // prints 0 instead of dividing by it.
    std::printf("large tournament (%d competitions, %d participants, %d entries with judge rows, scores, "
                "start lists, rankings): %lld ms (%.0f entries/s)\n",
                competitions, participants, entries, static_cast<long long>(loadMs),
                loadMs > 0 ? entries * 1000.0 / double(loadMs) : 0.0);

    // The block contains semicolons of its own, at which isql would cut it apart, so the
    // terminator is ^ while the block is read and then goes back to the semicolon that ends
    // COMMIT.
    const QByteArray place =
        QByteArrayLiteral("SET TERM ^ ;\nEXECUTE BLOCK AS DECLARE VARIABLE I INTEGER; BEGIN FOR SELECT ID "
                          "FROM RANGFOLGEN INTO :I DO "
                          "EXECUTE PROCEDURE PLATZIEREN(:I); END^\nSET TERM ; ^\nCOMMIT;\n");
    t.restart();
    if (!runProcess(kIsql,
                    {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-user"),
                     QStringLiteral("SYSDBA"), db},
                    lock, place))
        return 1;
    std::printf("placing every ranking of it (PLATZIEREN): %lld ms\n", static_cast<long long>(t.elapsed()));

    // The same tournament through a private server, call by call from the client.
    ServerSettings settings;
    settings.instanceDir = tmp.filePath(QStringLiteral("instance"));
    PrivateFirebirdServer server(settings);
    server.prepareInstance();
    if (!StartBenchServer(server))
        return 1;
    // A second database is built from the scripts because NUVIK.FDB already holds the tournament
    // loaded above. Building it is not part of the client's figure.
    const QString clientDb = tmp.filePath(QStringLiteral("client.fdb"));
    QFile::remove(clientDb);
    if (!runProcess(kDbDir + QStringLiteral("/make_base_db.sh"), QStringList{clientDb} + scripts, lock))
        return 1;
    Connection c;
    c.open(server.connectParams(clientDb));
    // Restarted after open(), so connecting is left out here, while the isql figures include their
    // start and attach. The sizes and the last argument, 4711, are those of the procedure call
    // above.
    t.restart();
    TournamentGenerator(c).generate({competitions, participants, entries}, 4711);
    const qint64 clientMs = t.elapsed();
    std::printf("the same tournament over a connection to the private server: %lld ms (%.0f entries/s)\n",
                static_cast<long long>(clientMs), clientMs > 0 ? entries * 1000.0 / double(clientMs) : 0.0);
    // The connection is closed while its server still runs; stopping the server first would cut it
    // off.
    c.close();
    server.stop();
    return 0;
}
