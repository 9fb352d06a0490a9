#pragma once

#include "calculation/EntryScoreReader.h"
#include "data/Connection.h"
#include "data/Statement.h"
#include "data/Transaction.h"

#include <QElapsedTimer>

#include <cstdio>

// The floor of the ranking benchmarks: what a recalculation of every ranking row to recalculate
// (flagged or with a start state) cannot do without. It reads the competitions of those rows once
// (their columns are the same for every entry of a competition), the entries with their judge
// rows, and writes every one of those rows once, committed with the database's forced writes.
//
// Written two ways: all rows with one commit, and ranking by ranking with a commit after each. The
// program finishes each ranking with a commit of its own, so that the other stations see it as soon
// as it is done; a commit forces the pages it changed to the disk, so one commit per ranking is the
// least that path can do, and the floor its figures stand beside. The one-commit floor is printed
// beside it, as what the same rows cost when nobody waits for any ranking but the last.

// The rows to recalculate, joined to their entries and judge rows.
inline const char* const RankingFloorRows =
    " FROM RANGFOLGENDETAIL P"
    " JOIN RANGFOLGEN R ON R.ID = P.RANGFOLGEN_ID"
    " JOIN NOTEN N ON N.DATEN_ID = P.DATEN_ID AND N.PRUEFUNG_ID = P.PRUEFUNG_ID"
    " LEFT JOIN NOTENRICHTER NR ON NR.DATEN_ID = N.DATEN_ID AND NR.PRUEFUNG_ID = N.PRUEFUNG_ID"
    "  AND NR.RICHTER BETWEEN 1 AND R.RICHTERANZAHL"
    " WHERE P.GEAENDERT = '1' OR N.STATUS_ID > 0";

// The competitions of those rows, each once.
inline const char* const RankingFloorCompetitions =
    " FROM PRUEFUNGEN Pr"
    " LEFT JOIN BEWERTUNGSBOEGEN B ON B.ID = Pr.BEWERTUNGSBOGEN_ID"
    " WHERE EXISTS (SELECT 1 FROM RANGFOLGENDETAIL P"
    "  JOIN NOTEN N ON N.DATEN_ID = P.DATEN_ID AND N.PRUEFUNG_ID = P.PRUEFUNG_ID"
    "  WHERE P.PRUEFUNG_ID = Pr.ID AND (P.GEAENDERT = '1' OR N.STATUS_ID > 0))";

// Every one of those rows written once (with what it holds, so the work measured after the floor
// finds the same rows).
inline const char* const RankingFloorWritten =
    "UPDATE RANGFOLGENDETAIL P SET P.ENDNOTE = P.ENDNOTE"
    " WHERE (P.GEAENDERT = '1' OR EXISTS (SELECT 1 FROM NOTEN N WHERE N.DATEN_ID = P.DATEN_ID"
    "  AND N.PRUEFUNG_ID = P.PRUEFUNG_ID AND N.STATUS_ID > 0))";
// The same for one ranking.
inline QString RankingFloorWriteOne()
{
    return QLatin1String(RankingFloorWritten) + QStringLiteral(" AND P.RANGFOLGEN_ID = :ID");
}

struct RankingFloor {
    qint64 readMs = 0;
    // All rows with one commit; ranking by ranking, a commit after each.
    qint64 writeOnceMs = 0, writeEachMs = 0;
    qint64 competitions = 0, judgeRows = 0, rankings = 0;
    // The floor of the path: every ranking committed on its own.
    qint64 ms() const { return readMs + writeEachMs; }
    qint64 oneCommitMs() const { return readMs + writeOnceMs; }
};

namespace RankingFloorDetail {

// The old versions of the rows just written read away, so that the work measured next does not
// clean up after the floor.
inline void sweep(Connection& connection)
{
    Transaction tr(connection, TransactionParams::reader());
    Statement q(tr, QStringLiteral("SELECT COUNT(*) FROM RANGFOLGENDETAIL"));
    q.execute();
    q.next();
}

} // namespace RankingFloorDetail

// Reads the floor once and writes it both ways.
inline RankingFloor MeasureRankingFloor(Connection& connection)
{
    RankingFloor f;
    QList<int> rankings;
    {
        Transaction tr(connection, TransactionParams::reader());
        Statement q(
            tr, QStringLiteral("SELECT DISTINCT P.RANGFOLGEN_ID FROM RANGFOLGENDETAIL P"
                               " JOIN NOTEN N ON N.DATEN_ID = P.DATEN_ID AND N.PRUEFUNG_ID = P.PRUEFUNG_ID"
                               " WHERE P.GEAENDERT = '1' OR N.STATUS_ID > 0"));
        q.execute();
        while (q.next())
            rankings << q.field(0).toInt();
    }
    f.rankings = rankings.size();
    QElapsedTimer t;
    t.start();
    {
        Transaction tr(connection, TransactionParams::reader());
        Statement c(tr, EntryScoreReader::selectCompetitions("", RankingFloorCompetitions));
        c.execute();
        while (c.next())
            ++f.competitions;
        Statement q(tr, EntryScoreReader::selectJudgeRows("", RankingFloorRows));
        q.execute();
        while (q.next())
            ++f.judgeRows;
    }
    f.readMs = t.elapsed();
    t.restart();
    {
        Transaction tr(connection);
        tr.executeImmediate(QString::fromLatin1(RankingFloorWritten));
        tr.commit();
    }
    f.writeOnceMs = t.elapsed();
    RankingFloorDetail::sweep(connection);
    t.restart();
    {
        // The cheapest commit there is after each ranking: one transaction, committed retaining.
        Transaction tr(connection);
        Statement q(tr, RankingFloorWriteOne());
        for (int id : rankings) {
            q.paramAt(0) = Value(id);
            q.execute();
            tr.commitRetaining();
        }
        tr.commit();
    }
    f.writeEachMs = t.elapsed();
    RankingFloorDetail::sweep(connection);
    return f;
}

// Both floors, in the words the benchmarks print them with.
inline void PrintRankingFloor(const RankingFloor& f)
{
    std::printf("floor, the rows to recalculate read (%lld competitions once, %lld entry and judge rows) and"
                " written once, ranking by ranking with a commit after each of the %lld rankings: %lld ms"
                " (read %lld ms, written %lld ms)\n",
                static_cast<long long>(f.competitions), static_cast<long long>(f.judgeRows),
                static_cast<long long>(f.rankings), static_cast<long long>(f.ms()),
                static_cast<long long>(f.readMs), static_cast<long long>(f.writeEachMs));
    std::printf("one-commit floor, the same rows read and written once with one commit for all: %lld ms"
                " (written %lld ms)\n",
                static_cast<long long>(f.oneCommitMs()), static_cast<long long>(f.writeOnceMs));
}

// "3.10 x floor (5.20 x one-commit floor)".
inline void PrintRankingRatios(qint64 ms, const RankingFloor& f)
{
    auto ratio = [ms](qint64 floorMs) { return floorMs > 0 ? double(ms) / double(floorMs) : 0.0; };
    std::printf("%6.2f x floor (%.2f x one-commit floor)", ratio(f.ms()), ratio(f.oneCommitMs()));
}
