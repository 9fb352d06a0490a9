#pragma once

#include "Connection.h"
#include "EntryScoreReader.h"
#include "Statement.h"
#include "Transaction.h"

#include <QElapsedTimer>

// The floor of the ranking benchmarks: every entry of every ranking row to recalculate (flagged or
// with a start state) with its judge rows, read in one query. What a recalculation cannot do
// without: read the rows once.
inline const char* const RankingFloorFrom =
    " FROM RANGFOLGENDETAIL P"
    " JOIN RANGFOLGEN R ON R.ID = P.RANGFOLGEN_ID"
    " JOIN NOTEN N ON N.DATEN_ID = P.DATEN_ID AND N.PRUEFUNG_ID = P.PRUEFUNG_ID"
    " JOIN PRUEFUNGEN Pr ON Pr.ID = N.PRUEFUNG_ID"
    " JOIN BEWERTUNGSBOEGEN B ON B.ID = Pr.BEWERTUNGSBOGEN_ID"
    " LEFT JOIN NOTENRICHTER NR ON NR.DATEN_ID = N.DATEN_ID AND NR.PRUEFUNG_ID = N.PRUEFUNG_ID"
    "  AND NR.RICHTER BETWEEN 1 AND R.RICHTERANZAHL"
    " WHERE P.GEAENDERT = '1' OR N.STATUS_ID > 0";

// Reads the floor query once; returns the milliseconds and counts the rows read into rows.
inline qint64 RankingFloorMs(Connection& connection, qint64* rows)
{
    QElapsedTimer t;
    t.start();
    Transaction tr(connection, TransactionParams::reader());
    Statement q(tr, EntryScoreReader::selectEntries("", RankingFloorFrom));
    q.execute();
    qint64 n = 0;
    while (q.next())
        ++n;
    if (rows)
        *rows = n;
    return t.elapsed();
}
