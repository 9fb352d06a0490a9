#pragma once

#include "calculation/EntryScoreReader.h"
#include "data/Connection.h"
#include "data/Statement.h"
#include "data/Transaction.h"

#include <QElapsedTimer>

// The floor of the ranking benchmarks: what a recalculation of every ranking row to recalculate
// (flagged or with a start state) cannot do without. It reads the competitions of those rows once
// (their columns are the same for every entry of a competition), the entries with their judge
// rows, and writes every one of those rows once, committed with the database's forced writes.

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
// finds the same rows), in one transaction committed at the end.
inline const char* const RankingFloorWrite =
    "UPDATE RANGFOLGENDETAIL P SET P.ENDNOTE = P.ENDNOTE"
    " WHERE P.GEAENDERT = '1' OR EXISTS (SELECT 1 FROM NOTEN N WHERE N.DATEN_ID = P.DATEN_ID"
    "  AND N.PRUEFUNG_ID = P.PRUEFUNG_ID AND N.STATUS_ID > 0)";

struct RankingFloor {
    qint64 readMs = 0, writeMs = 0;
    qint64 competitions = 0, judgeRows = 0;
    qint64 ms() const { return readMs + writeMs; }
};

// Reads and writes the floor once; the old versions of the written rows are read away afterwards,
// so that the work measured next does not clean up after the floor.
inline RankingFloor MeasureRankingFloor(Connection& connection)
{
    RankingFloor f;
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
        tr.executeImmediate(QString::fromLatin1(RankingFloorWrite));
        tr.commit();
    }
    f.writeMs = t.elapsed();
    {
        Transaction tr(connection, TransactionParams::reader());
        Statement sweep(tr, QStringLiteral("SELECT COUNT(*) FROM RANGFOLGENDETAIL"));
        sweep.execute();
        sweep.next();
    }
    return f;
}
