#pragma once

#include "calculation/EntryScoreReader.h"
#include "scoring/CalculationStore.h"

#include <array>
#include <map>
#include <memory>

class Statement;
class Transaction;

// The championship calculation's reads and writes in one transaction.
class DbChampionshipStore : public ChampionshipStore {
public:
    explicit DbChampionshipStore(Transaction& transaction);
    ~DbChampionshipStore() override;

    std::optional<ChampionshipHeader> readChampionship(int id) override;
    std::vector<ChampionshipRoundRow> roundRows(int id, const std::array<int, 3>& competitions) override;
    JudgeScoresResult scores(const ChampionshipRoundRow& row, int art) override;
    bool writeRoundResult(int id, int round, qint64 datenId, double ergebnis) override;
    int dropStaleRoundResults(int id, int round, const std::array<int, 3>& competitions) override;
    int writeFinalResults(int id, const std::optional<ChampionshipWeights>& weights) override;
    void keepChanged(int id, qint64 datenId) override;
    void place(int id) override;

private:
    Transaction& m_transaction;
    EntryScoreReader m_entries;
    std::array<std::unique_ptr<Statement>, 4> m_writeRound;
    std::array<std::unique_ptr<Statement>, 2> m_writeFinal; // without, with weights
    // Each row's record version as readChampionship found it, or as the calculation's own last write
    // of the row left it; a row with another version was changed since by someone else.
    std::map<qint64, qint64> m_versions;
};
