// Recalculates every ranking of a large generated tournament with every row flagged, and compares
// that with the floor: reading the same rows (their competitions once, the entries with their judge
// rows) and writing each of them once, committed ranking by ranking (and, beside it, with one commit for
// all). Prints both and their ratio, for the first
// calculation (the places are set for the first time), for a recalculation with every row flagged
// again, and for one with drop rule 1 on every competition; beside each the pages the server wrote to the
// database and what those forced writes cost on this disk. The tournament generator fills a copy of the base
// database through the stored procedures the program calls; a private Firebird server in a temporary folder
// serves it.
//
//     bench_ranking [competitions participants entries]

#include "BenchServer.h"
#include "RankingFloor.h"
#include "TournamentGenerator.h"
#include "calculation/Calculations.h"
#include "calculation/DbCalculationTransaction.h"
#include "calculation/DbRankingStore.h"
#include "calculation/EntryScoreReader.h"
#include "data/PrivateFirebirdServer.h"
#include "data/Statement.h"
#include "data/Transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Where the time of a calculation goes: each step of the store and of the transaction, summed.
struct Timings {
    qint64 header = 0, rows = 0, rounds = 0, scores = 0, writes = 0, place = 0, writeAndPlace = 0,
           commits = 0;
};

template <typename F> auto timed(qint64& sum, F&& f)
{
    QElapsedTimer t;
    t.start();
    auto r = f();
    sum += t.nsecsElapsed();
    return r;
}

class TimedStore : public RankingStore {
public:
    // rowByRow: the one pass is refused, so the calculation writes the rows one after the other
    // and then places them (as it did before it had the one pass).
    TimedStore(RankingStore& inner, Timings& t, bool rowByRow = false)
        : m_inner(inner), m_t(t), m_rowByRow(rowByRow)
    {
    }
    std::optional<RankingHeader> readRanking(int id) override
    {
        return timed(m_t.header, [&] { return m_inner.readRanking(id); });
    }
    std::vector<RankingDetailRow> rowsToRecompute(int id, bool withNames) override
    {
        return timed(m_t.rows, [&] { return m_inner.rowsToRecompute(id, withNames); });
    }
    std::vector<RankingDetailRow> roundRows(int id, int round, qint64 d, int pos) override
    {
        return timed(m_t.rounds, [&] { return m_inner.roundRows(id, round, d, pos); });
    }
    JudgeScoresResult scores(const RankingDetailRow& row, int art, int n) override
    {
        return timed(m_t.scores, [&] { return m_inner.scores(row, art, n); });
    }
    void writeRows(const std::vector<RankingRowValues>& rows, std::size_t& written) override
    {
        timed(m_t.writes, [&] {
            m_inner.writeRows(rows, written);
            return 0;
        });
    }
    void place(int id) override
    {
        timed(m_t.place, [&] {
            m_inner.place(id);
            return 0;
        });
    }
    void writeAndPlace(int id, const std::vector<RankingRowValues>& rows) override
    {
        if (m_rowByRow)
            throw std::runtime_error("row by row");
        timed(m_t.writeAndPlace, [&] {
            m_inner.writeAndPlace(id, rows);
            return 0;
        });
    }

private:
    RankingStore& m_inner;
    Timings& m_t;
    bool m_rowByRow;
};

class TimedTransaction : public CalculationTransaction {
public:
    TimedTransaction(CalculationTransaction& inner, Timings& t) : m_inner(inner), m_t(t) {}
    bool isOwn() const override { return m_inner.isOwn(); }
    void begin() override
    {
        timed(m_t.commits, [&] {
            m_inner.begin();
            return 0;
        });
    }
    void rowWritten() override
    {
        timed(m_t.commits, [&] {
            m_inner.rowWritten();
            return 0;
        });
    }
    void rowFailed() override { m_inner.rowFailed(); }
    void finish() override
    {
        timed(m_t.commits, [&] {
            m_inner.finish();
            return 0;
        });
    }
    void abandon() noexcept override { m_inner.abandon(); }

private:
    CalculationTransaction& m_inner;
    Timings& m_t;
};

// The pages the server has written to the database file so far. The database is written with forced
// writes, so every page written is a synchronous write to the disk.
qint64 pageWrites(Connection& connection)
{
    Transaction tr(connection, TransactionParams::reader());
    Statement q(tr, QStringLiteral("SELECT MON$PAGE_WRITES FROM MON$IO_STATS WHERE MON$STAT_GROUP = 0"));
    q.execute();
    return q.next() ? q.field(0).toInt64() : 0;
}

// What one synchronous write of a database page (16 KiB) costs on this disk: the physical unit of a
// forced page write, measured beside the database.
double forcedPageWriteMs(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_DSYNC, 0600);
    if (fd < 0)
        return 0;
    const std::vector<char> page(16384, 'x');
    constexpr int Pages = 200;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < Pages; ++i)
        if (::pwrite(fd, page.data(), page.size(), static_cast<off_t>(i % 16) * 16384) < 0)
            break;
    const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6 / Pages;
    ::close(fd);
    QFile::remove(path);
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    const int competitions = a.size() > 3 ? a[1].toInt() : 300;
    const int participants = a.size() > 3 ? a[2].toInt() : 3000;
    const int entries = a.size() > 3 ? a[3].toInt() : 10000;

    QTemporaryDir tmp;
    const QString db = tmp.filePath(QStringLiteral("NUVIK.FDB"));
    if (!CopyBaseDatabase(db))
        return 1;

    ServerSettings settings;
    settings.instanceDir = tmp.filePath(QStringLiteral("instance"));
    PrivateFirebirdServer server(settings);
    server.prepareInstance();
    if (!StartBenchServer(server))
        return 1;
    Connection connection;
    connection.open(server.connectParams(db));
    TournamentGenerator(connection).generate({competitions, participants, entries}, 4711);

    QList<int> rankings;
    int rowCount = 0;
    {
        Transaction tr(connection);
        tr.executeImmediate(QStringLiteral("UPDATE RANGFOLGENDETAIL SET GEAENDERT = '1'"));
        Statement q(
            tr,
            QStringLiteral("SELECT ID, (SELECT COUNT(*) FROM RANGFOLGENDETAIL D WHERE D.RANGFOLGEN_ID = R.ID)"
                           " FROM RANGFOLGEN R ORDER BY ID"));
        q.execute();
        while (q.next()) {
            rankings << q.field(0).toInt();
            rowCount += q.field(1).toInt();
        }
        tr.commit();
    }

    const RankingFloor rankingFloor = MeasureRankingFloor(connection);
    const double pageWriteMs = forcedPageWriteMs(tmp.filePath(QStringLiteral("pages.tmp")));
    QElapsedTimer t;

    // Every row flagged again, committed, before each run.
    auto flagAll = [&] {
        Transaction tr(connection);
        tr.executeImmediate(QStringLiteral("UPDATE RANGFOLGENDETAIL SET GEAENDERT = '1'"));
        tr.commit();
    };
    NoStatusBar statusBar;
    // The time of work and the pages written meanwhile.
    struct Run {
        qint64 ms = 0, pages = 0;
    };
    auto measured = [&](auto&& work) {
        const qint64 before = pageWrites(connection);
        t.restart();
        work();
        const qint64 ms = t.elapsed();
        return Run{ms, pageWrites(connection) - before};
    };
    auto againFlagged = [&](auto&& work) {
        flagAll();
        return measured(work);
    };

    // As the ranking selection runs it: every ranking in a transaction of its own, committed as it
    // goes, the rows of a few rankings read ahead together (the next few in the background).
    int computed = 0;
    const Run own = measured([&] {
        for (const RankingCalculation::Result& r : RangfolgenRechnen(connection, rankings, true, statusBar))
            computed += r.rowsComputed;
    });
    // The same again with every row flagged.
    const Run again = againFlagged([&] { RangfolgenRechnen(connection, rankings, true, statusBar); });
    // The same work in one transaction of the caller: the calculation without the disk's commits.
    const Run one = againFlagged([&] {
        Transaction tr(connection, TransactionParams::window());
        for (int id : rankings)
            RangfolgeRechnen(connection, id, true, &tr, false, statusBar);
        tr.commit();
    });
    // Each ranking read on its own, as a window calculates the one it shows.
    const Run alone = againFlagged([&] {
        for (int id : rankings)
            RangfolgeRechnen(connection, id, true, nullptr, false, statusBar);
    });

    // The steps of the own transactions, run again (each read ahead before its rankings are
    // calculated, not in the background); then the same with the rows written one after the other
    // and placed afterwards, as before the one pass.
    auto stepsRun = [&](Timings& steps, bool rowByRow) {
        return againFlagged([&] {
            for (qsizetype first = 0; first < rankings.size();
                 first += static_cast<qsizetype>(RankingsReadAhead::MaxRankings)) {
                const QList<int> some =
                    rankings.mid(first, static_cast<qsizetype>(RankingsReadAhead::MaxRankings));
                std::unique_ptr<RankingsReadAhead> readAhead;
                timed(steps.header, [&] {
                    readAhead = std::make_unique<RankingsReadAhead>(
                        connection, std::vector<int>(some.begin(), some.end()));
                    return 0;
                });
                for (int id : some) {
                    DbCalculationTransaction transaction(connection, nullptr);
                    DbRankingStore store(transaction.transaction(), readAhead.get(),
                                         DbRankingStore::PassUndo::TransactionRollback);
                    TimedStore timedStore(store, steps, rowByRow);
                    TimedTransaction timedTransaction(transaction, steps);
                    RankingCalculation(timedStore, timedTransaction, statusBar).run(id, true);
                }
            }
        });
    };
    Timings steps, rowByRowSteps;
    const Run stepped = stepsRun(steps, false);
    const Run rowByRow = stepsRun(rowByRowSteps, true);

    // Drop rule 1 on every competition (three judges each): the placing strikes a judge in every row.
    {
        Transaction tr(connection);
        tr.executeImmediate(QStringLiteral("UPDATE PRUEFUNGEN SET STREICHUNG_ID = 1"));
        tr.commit();
    }
    RangfolgenRechnen(connection, rankings, true, statusBar);
    const Run drop = againFlagged([&] { RangfolgenRechnen(connection, rankings, true, statusBar); });

    std::printf("tournament: %d competitions, %d participants, %d entries; %lld rankings with %d rows\n",
                competitions, participants, entries, static_cast<long long>(rankings.size()), rowCount);
    PrintRankingFloor(rankingFloor);
    std::printf("a forced page write (16 KiB, synchronous) on this disk: %.3f ms\n", pageWriteMs);
    auto variant = [&](const char* what, const Run& run) {
        std::printf("%s: %lld ms, ", what, static_cast<long long>(run.ms));
        PrintRankingRatios(run.ms, rankingFloor);
        std::printf("; %lld pages written (%.0f ms of forced writes)\n", static_cast<long long>(run.pages),
                    static_cast<double>(run.pages) * pageWriteMs);
    };
    std::printf("every ranking recalculated and placed (%d rows):\n", computed);
    variant("  first calculation, each ranking in its own transaction", own);
    variant("  again, every row flagged, each ranking in its own transaction", again);
    variant("  again, every row flagged, in one transaction of the caller", one);
    variant("  again, each ranking in its own transaction and read on its own", alone);
    auto ms = [](qint64 ns) { return static_cast<long long>(ns / 1000000); };
    auto printSteps = [&](const Timings& s) {
        std::printf(
            "  its steps: rankings and rows read ahead %lld ms, rows to recompute %lld ms, later rounds %lld "
            "ms,"
            " scores %lld ms, rows written and placed in one pass %lld ms (row by row %lld ms, placing alone "
            "%lld ms),"
            " start and commits %lld ms\n",
            ms(s.header), ms(s.rows), ms(s.rounds), ms(s.scores), ms(s.writeAndPlace), ms(s.writes),
            ms(s.place), ms(s.commits));
    };
    variant("  again, each ranking in its own transaction, in steps (nothing read in the background)",
            stepped);
    printSteps(steps);
    variant("  the same with the rows written one after the other, then placed", rowByRow);
    printSteps(rowByRowSteps);
    variant("  again with drop rule 1 on every competition, each in its own transaction", drop);
    connection.close();
    server.stop();
    return 0;
}
