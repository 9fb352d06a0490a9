#pragma once

#include "scoring/CalculationStore.h"
#include "scoring/StatusBar.h"

// Brings one championship up to date: computes each changed participant's result in every round
// (and every participant whose entry has a start state), recomputes the weighted final result of
// every row and has the database place the rows whenever final results were recomputed.
//
// Only the pre-scores and rounds the championship counts carry weight (ANZ_VORNOTEN, ANZ_UMLAEUFE);
// a championship that counts neither gets final results of 0.
//
// Failures: an error while writing a round result ends that round's loop. With a transaction of its
// own the next rounds, the final results and the placing still run, the rows whose result was not
// written keep their changed flag, the transaction is committed and then the write's error is
// rethrown. In the caller's transaction any error takes the calculation back to where it began and
// is rethrown.
class ChampionshipCalculation {
public:
    struct Result {
        bool found = false;
        int roundResultsWritten = 0;
        int finalResults = 0; // rows whose final result was recomputed
        bool placed = false;
    };

    ChampionshipCalculation(ChampionshipStore& store, CalculationTransaction& transaction,
                            StatusBar& statusBar);

    Result run(int folgenId, bool Silent);

    static constexpr int StatusPrio = 3;

private:
    ChampionshipStore& m_store;
    CalculationTransaction& m_transaction;
    StatusBar& m_statusBar;
};

// The weights of the final result: a weight without value makes all six 1 (as they stand for a new
// championship); then pre-scores beyond ANZ_VORNOTEN and rounds beyond ANZ_UMLAEUFE weigh 0. Empty
// when the championship counts neither pre-scores nor rounds.
std::optional<ChampionshipWeights> EffectiveWeights(const ChampionshipHeader& header);

// "Rechne ..." for one row, by the championship's kind.
QString ChampionshipStatusText(int art, const ChampionshipRoundRow& row);
