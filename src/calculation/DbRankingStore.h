#pragma once

#include "calculation/EntryScoreReader.h"
#include "scoring/CalculationStore.h"

#include <QHash>

#include <array>
#include <map>
#include <memory>
#include <vector>

class Connection;
class Statement;
class Transaction;
struct RankingRead;
struct StoredRankingRows;

// The round column of a ranking row the detail query joins the entry by.
enum class RankingRound { First, Second, Third };

// The detail query of one round of a ranking: the ranking rows (P) with their participant (D), the
// entry in the round's competition (N), the competition (Pr), its sheet (B) and the entry's horse
// (Pf). Parameters: Rangfolgen_ID; with onlyToRecompute the rows changed or with a start state; with
// oneParticipant also Daten_ID and Pos, the ranking row's participant and vaulter position.
QString RangfolgeDetailSQL(RankingRound round, bool onlyToRecompute, bool oneParticipant);

// Rankings read ahead together, for a caller that calculates several one after the other, each in a
// transaction of its own: their headers, their rows and the entries of the rows to recompute come in
// one read (in a reader transaction of its own) instead of one per ranking. The calculation writes a
// row only while its record version is the one read, so a row that a station changes after this
// read keeps its flag for the next calculation, as after a read of its own.
class RankingsReadAhead {
public:
    static constexpr std::size_t MaxRankings = 50;

    // At most MaxRankings ids; a ranking that does not exist is not read.
    RankingsReadAhead(Connection& connection, const std::vector<int>& ids);
    ~RankingsReadAhead();
    RankingsReadAhead(const RankingsReadAhead&) = delete;
    RankingsReadAhead& operator=(const RankingsReadAhead&) = delete;

    // A ranking read, taken out: each is taken once; nothing for one not read.
    std::unique_ptr<RankingRead> take(int folgenId);
    std::shared_ptr<const EntryScoreReader::Entries> entries() const { return m_entries; }

private:
    std::map<int, std::unique_ptr<RankingRead>> m_rankings;
    std::shared_ptr<EntryScoreReader::Entries> m_entries;
};

// The ranking calculation's reads and writes in one transaction. With readAhead, readRanking() takes
// a ranking read there (and reads one that is not there itself).
class DbRankingStore : public RankingStore {
public:
    // How writeAndPlace() takes back a pass that failed half way: to a savepoint set before it, or,
    // in a transaction of the calculation's own that holds nothing written before the pass, by
    // rolling the transaction back (retaining), which spares the savepoint's two round trips.
    enum class PassUndo { Savepoint, TransactionRollback };

    explicit DbRankingStore(Transaction& transaction, RankingsReadAhead* readAhead = nullptr,
                            PassUndo passUndo = PassUndo::Savepoint);
    ~DbRankingStore() override;

    std::optional<RankingHeader> readRanking(int folgenId) override;
    std::vector<RankingDetailRow> rowsToRecompute(int folgenId, bool withNames) override;
    std::vector<RankingDetailRow> roundRows(int folgenId, int round, qint64 datenId, int pos) override;
    JudgeScoresResult scores(const RankingDetailRow& row, int art, int richterAnzahl) override;
    void writeRows(const std::vector<RankingRowValues>& rows, std::size_t& written) override;
    void place(int folgenId) override;
    void writeAndPlace(int folgenId, const std::vector<RankingRowValues>& rows) override;

private:
    Transaction& m_transaction;
    EntryScoreReader m_entries;
    RankingsReadAhead* m_readAhead;
    PassUndo m_passUndo;
    // The write of n rows at once, prepared once per n.
    Statement& writeStatement(std::size_t n);
    void bindRow(Statement& q, std::size_t n, const RankingRowValues& values);

    std::unique_ptr<Statement> m_round2, m_round3;
    // The rows to recompute, read together with their entries by readRanking().
    std::vector<RankingDetailRow> m_round1;
    int m_round1Of = 0;
    std::map<std::size_t, std::unique_ptr<Statement>> m_write;

    // writeAndPlace(): the rows of a ranking as they stand, and the writes of n rows at once.
    // Rows written per statement (more per statement cost the server more per row).
    static constexpr std::array<int, 5> BlockSizes{1, 2, 4, 8, 16};
    Statement& blockStatement(int n, bool compact);
    enum class SavepointStep { Set, Undo, Release };
    Statement& savepointStatement(SavepointStep step);
    std::array<std::unique_ptr<Statement>, 3> m_savepoint;
    std::unique_ptr<Statement> m_storedRows;
    // The rows of the ranking readRanking() read, as they stood, for writeAndPlace() of the same
    // ranking (taken by it); otherwise writeAndPlace() reads them itself.
    std::unique_ptr<StoredRankingRows> m_ahead;
    std::unique_ptr<StoredRankingRows> readStoredRows(int folgenId);
    // The record versions of the rows last read, for writeRows().
    QHash<int, qint64> m_versions;
    void rememberVersions(const StoredRankingRows& rows);
    std::map<std::pair<int, bool>, std::unique_ptr<Statement>> m_block;
};
