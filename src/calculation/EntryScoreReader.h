#pragma once

#include "data/Statement.h"
#include "scoring/ScoreRows.h"

#include <QHash>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class Transaction;

// Reads what the score engine needs of entries: the NOTEN, PRUEFUNGEN and BEWERTUNGSBOEGEN columns
// of an entry and the NOTENRICHTER rows of its judge positions. One entry at a time (one query for all
// its judges), or the entries of a ranking's rows to recompute at once, so a ranking of hundreds of
// rows costs one read instead of one per row.
class EntryScoreReader {
public:
    // Entries read ahead, by participant and competition.
    using Entries = QHash<QPair<qint64, int>, EntryScoreInput>;

    explicit EntryScoreReader(Transaction& transaction);
    ~EntryScoreReader();

    // The entry of participant datenId in competition pruefungId with its judge rows 1 .. richterAnzahl;
    // empty when the entry does not exist.
    std::optional<EntryScoreInput> readEntry(qint64 datenId, int pruefungId, int richterAnzahl);

    // "SELECT " + the entry and judge columns this reader takes + extraColumns (", ..." or empty) +
    // fromAndWhere, which joins NOTEN N, PRUEFUNGEN Pr, BEWERTUNGSBOEGEN B and NOTENRICHTER NR (the
    // benchmark reads its floor with it).
    static QString selectEntries(const char* extraColumns, const char* fromAndWhere);

    // Reads entries ahead into entries (which keeps what it held: several reads add up) in two
    // selects, so that the competition and sheet columns, the same for every entry of a
    // competition, do not come again with every judge row of every entry: competitions, made by
    // selectCompetitions() (fromAndWhere joins PRUEFUNGEN Pr and, outer, BEWERTUNGSBOEGEN B; one row
    // per competition), then judgeRows, made by selectJudgeRows() (fromAndWhere joins NOTEN N and
    // NOTENRICHTER NR; one row per entry and judge position; a row without an entry, N outer joined,
    // is only handed to eachRow). eachCompetition and eachRow see every row, for the caller's extra
    // columns.
    static void readAhead(Entries& entries, Statement& competitions, Statement& judgeRows,
                          const std::function<void(const Statement&)>& eachCompetition,
                          const std::function<void(const Statement&)>& eachRow);
    static QString selectCompetitions(const char* extraColumns, const char* fromAndWhere);
    static QString selectJudgeRows(const char* extraColumns, const char* fromAndWhere);

    // Entries read ahead (in this transaction or another), served by cached() from now on.
    void share(std::shared_ptr<const Entries> entries);
    // An entry read ahead, or nothing.
    const EntryScoreInput* cached(qint64 datenId, int pruefungId) const;

private:
    // Fill input from the current row of q, from column first on: the entry (entry columns, then
    // competition columns), the competition columns alone, a judge row.
    static void readEntryColumns(const Statement& q, CompetitionSheetRow& entry);
    static void readCompetitionColumns(const Statement& q, int first, CompetitionSheetRow& entry);
    static bool readJudgeColumns(const Statement& q, int first, JudgeRow& judge);
    static void takeJudge(EntryScoreInput& input, const Statement& q, int first);

    Transaction& m_transaction;
    std::unique_ptr<Statement> m_single;
    std::shared_ptr<const Entries> m_shared;
};

// RichterNotenRechnen over the database: reads the judge rows of the entry of participant datenId in
// competition pruefungId in the caller's transaction and computes them with the score engine. An entry
// whose start state is neither 0 nor 6 is not read and scores 0; so does an entry that does not exist.
JudgeScoresResult RichterNotenRechnen(int Voltis, int pruefungId, qint64 datenId, int voltiPosition, int art,
                                      int richterAnzahl, int startStatus, Transaction& transaction);

// The same with a reader whose statement is prepared once (the calculations call it for every row).
JudgeScoresResult RichterNotenRechnen(EntryScoreReader& reader, int Voltis, int pruefungId, qint64 datenId,
                                      int voltiPosition, int art, int richterAnzahl, int startStatus);

// Column values as the score rows keep them: NULL reads 0, a flag text "1" reads 1.
int IntOf(const Value& v);
double DoubleOf(const Value& v);
