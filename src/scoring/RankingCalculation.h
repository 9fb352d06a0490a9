#pragma once

#include "scoring/CalculationStore.h"
#include "scoring/StatusBar.h"

#include <array>

// Brings one ranking up to date: recomputes its changed rows and the rows whose entry has a start
// state, joins the rounds of split judging, writes the judges' scores, the final score and the
// compulsory values, clears the flags and has the database place the rows.
//
// Failures: an error while writing a row ends the loop. With a transaction of its own the rows
// written before stay committed, the failing row keeps its changed flag, the placing still runs and
// the own transaction is committed; then the write's error is rethrown, so the caller learns that
// the ranking is not complete. In the caller's transaction any error (a write, a score that cannot
// be computed, the placing) takes the calculation back to where it began and is rethrown; the
// caller decides about its transaction.
class RankingCalculation {
public:
    struct Result {
        bool found = false; // the ranking exists
        int rowsComputed = 0;
        bool placed = false;
    };

    RankingCalculation(RankingStore& store, CalculationTransaction& transaction, StatusBar& statusBar);

    // Silent: no status text and no progress.
    Result run(int folgenId, bool Silent);

    // Priority of the status bar slot the calculations use.
    static constexpr int StatusPrio = 3;
    // Rows handed to the store at once.
    static constexpr std::size_t WriteBatch = 32;

private:
    // The values of one row: its round 1, joined with rounds 2 and 3 under split judging.
    RankingRowValues computeRow(const RankingHeader& ranking, const RankingDetailRow& row);

    RankingStore& m_store;
    CalculationTransaction& m_transaction;
    StatusBar& m_statusBar;
};

// The scores of one round of a ranking row, as the joining of split judging sees them: the judges,
// the final score and the horse score, the round's sheet and weight. A round without an entry has
// everything 0.
struct RoundScores {
    std::array<double, 8> values{}; // judge A .. F, final score, horse score
    int sheetId = 0;
    double GEWICHTUNG = 0;

    static RoundScores of(const JudgeScoresResult& result, int sheetId, double gewichtung);
};

// Split judging: the values of two or three rounds joined into one. Two rounds are the plain mean
// when round 2 is judged on a sheet that repeats round 1 (346, 349, or the pairs of round 2 / round 1
// 251/349, 257/346, 351/349, 357/346), otherwise weighed by the sheets' GEWICHTUNG; three rounds are
// the mean of the three (a missing round counting 0). Each value is cut to three decimals.
std::array<double, 8> JoinSplitRounds(const RoundScores& r1, const RoundScores& r2, const RoundScores* r3);

// "Rechne ..." for a participant of kind 1 group (club), 2 individual (first name, name, club) or
// 3 pas de deux (both names, both clubs).
QString ParticipantStatusText(int art, const QString& vorname, const QString& name, const QString& name2,
                              const QString& verein, const QString& verein2);

// "Rechne ..." for one row, by the ranking's kind (4: the vaulter at the row's position, 5: the horse).
QString RankingStatusText(int art, const RankingDetailRow& row);
