#pragma once

#include "scoring/ScoreRows.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <exception>
#include <optional>
#include <vector>

// What the ranking and championship calculations read and write, as the calculation sees it. The
// database implementation (data/) holds the SQL; the calculation classes hold the logic, so which
// rows are taken, how rounds are joined and weighed and what is written is the same whatever
// reads the rows.

// The transaction a calculation runs in. With the caller's transaction the calculation is one unit
// in it: begin() marks a savepoint and abandon() goes back to it, so after a failure the caller's
// transaction holds none of the calculation (and still all of the caller's own work). With a
// transaction of its own the written rows are committed (retaining) as the calculation goes, so
// other stations see the rows as they are finished, and finish() commits the rest.
class CalculationTransaction {
public:
    virtual ~CalculationTransaction() = default;
    virtual bool isOwn() const = 0;
    // Own: start. Caller's: savepoint.
    virtual void begin() = 0;
    // After a row was written. Own: commit retaining (at once or together with the next rows).
    // Caller's: nothing.
    virtual void rowWritten() = 0;
    // After a row's write failed (the failed write left nothing). Own: the rows written before it are
    // committed. Caller's: nothing.
    virtual void rowFailed() = 0;
    // The calculation is complete. Own: commit. Caller's: release the savepoint.
    virtual void finish() = 0;
    // The calculation ends in an error (or has nothing to do). Own: the rows written so far stay
    // committed, as each would have been at once. Caller's: back to the savepoint. Never throws: the
    // error that ended the calculation is what the caller gets.
    virtual void abandon() noexcept = 0;
};

// Runs one calculation in its transaction: begin, the body, finish. The body returns false when the
// calculation is to leave nothing behind (abandon instead of finish). An error of the body abandons
// the calculation and reaches the caller. A write failure the body recorded (with a transaction of
// its own the calculation goes on after one) is rethrown after finish, so the caller learns of it.
template <typename Body> void RunCalculation(CalculationTransaction& transaction, Body&& body)
{
    std::exception_ptr writeFailure;
    transaction.begin();
    try {
        if (!body(writeFailure)) {
            transaction.abandon();
            return;
        }
    }
    catch (...) {
        transaction.abandon();
        throw;
    }
    transaction.finish();
    if (writeFailure)
        std::rethrow_exception(writeFailure);
}

// Writes one row (or a batch) of a calculation. Returns true when it was written. In the caller's
// transaction a failure is rethrown; with an own transaction it is recorded in writeFailure (the
// first one) and false is returned, so the loop can end and the rest of the calculation still run.
template <typename Write>
bool WriteCalculatedRow(CalculationTransaction& transaction, std::exception_ptr& writeFailure, Write&& write)
{
    try {
        write();
    }
    catch (...) {
        if (!transaction.isOwn())
            throw;
        transaction.rowFailed();
        if (!writeFailure)
            writeFailure = std::current_exception();
        return false;
    }
    transaction.rowWritten();
    return true;
}

// ---- rankings ----

// The columns of RANGFOLGEN the calculation reads.
struct RankingHeader {
    int ID = 0;
    int ART_ID = 0; // 1 group, 2 individual, 3 pas de deux, 4 best compulsory, 5 best horse
    int RICHTERANZAHL = 0;
    bool GETEILTESRICHTEN = false; // the rounds of split judging are joined
    int PRUEFUNG_ID3 = 0;          // 0 when empty: two rounds
    bool threeRounds() const { return PRUEFUNG_ID3 > 0; }
};

// One row of the detail query of one round: a ranking row (RANGFOLGENDETAIL) with the participant's
// entry in that round's competition, the competition's sheet and the names the status bar shows.
struct RankingDetailRow {
    int RID = 0;         // RANGFOLGENDETAIL.ID
    qint64 DATEN_ID = 0; // the participant
    int POS = 0;         // vaulter position (best compulsory)
    int PRUEFUNG_ID = 0; // the round's competition
    int VOLTIS = 0;
    int STATUS_ID = 0;
    int BEWERTUNGSBOGEN_ID = 0;
    double GEWICHTUNG = 0; // weight of the round in per cent

    // For the status bar.
    QString VEREIN, VEREIN2, NAME, NAME2, VORNAME, Pferd;
    QString VoltiVorname, VoltiName; // V + POS and N + POS of the entry (best compulsory)
};

// The values one recalculated ranking row gets.
struct RankingRowValues {
    int RID = 0;
    std::array<double, 6> Richter{}; // RICHTERA .. RICHTERF
    double Endnote = 0;
    double Pferdenote = 0;
    double Pflicht = 0;
    std::array<double, 6> PflichtJe{}; // PFLICHTA .. PFLICHTF
};

class RankingStore {
public:
    virtual ~RankingStore() = default;
    virtual std::optional<RankingHeader> readRanking(int folgenId) = 0;
    // Round 1: the rows whose flag is set or whose entry has a start state, in query order; the
    // names for the status bar only withNames (otherwise empty).
    virtual std::vector<RankingDetailRow> rowsToRecompute(int folgenId, bool withNames) = 0;
    // Round 2 or 3 of one ranking row: the rows of the same participant and vaulter position with
    // their entry in that round's competition (none when the participant has no such entry).
    virtual std::vector<RankingDetailRow> roundRows(int folgenId, int round, qint64 datenId, int pos) = 0;
    // RichterNotenRechnen over the judge rows of the entry (row.DATEN_ID, row.PRUEFUNG_ID).
    virtual JudgeScoresResult scores(const RankingDetailRow& row, int art, int richterAnzahl) = 0;
    // Writes the rows in order: their values, drop flags and changed flags cleared. written counts
    // the rows written; when one fails, the rows before it stay written, it and the rest are not,
    // and its error is thrown.
    virtual void writeRows(const std::vector<RankingRowValues>& rows, std::size_t& written) = 0;
    // PLATZIEREN.
    virtual void place(int folgenId) = 0;
    // The rows' values and the placing of the whole ranking in one pass, so each row of the ranking
    // is written at most once, and not at all when it already holds its result: the rows as
    // writeRows() leaves them, placed as place() does. All or nothing: when it fails, nothing of it
    // stays and its error is thrown.
    virtual void writeAndPlace(int folgenId, const std::vector<RankingRowValues>& rows) = 0;
};

// ---- championships ----

// The columns of MEISTERSCHAFTEN the calculation reads. A weight without value is empty.
struct ChampionshipHeader {
    int ID = 0;
    int PRUEFUNGSART_ID = 0; // 1 group, 2 individual, 3 pas de deux
    int ANZ_VORNOTEN = 0;
    int ANZ_UMLAEUFE = 0;
    std::array<std::array<int, 3>, 4> UMLAUF_PR{}; // [round - 1][0 .. 2]: UMLAUFr_PR1 .. PR3, 0 = none
    std::optional<double> VORNOTE1_FAKTOR, VORNOTE2_FAKTOR;
    std::array<std::optional<double>, 4> UMLAUF_FAKTOR;
};

// The six weights of the final result: pre-score 1 and 2, round 1 .. 4.
struct ChampionshipWeights {
    double FaktorV1 = 0, FaktorV2 = 0;
    std::array<double, 4> FaktorP{};
    double sum() const { return FaktorV1 + FaktorV2 + FaktorP[0] + FaktorP[1] + FaktorP[2] + FaktorP[3]; }
};

// A championship row to recompute in one round, with its entry (the one of the round's competitions
// with the highest id).
struct ChampionshipRoundRow {
    qint64 DATEN_ID = 0;
    int PRUEFUNG_ID = 0;
    int VOLTIS = 0;
    int STATUS_ID = 0;
    int RICHTERANZAHL = 0; // the competition's

    // For the status bar.
    QString VEREIN, VEREIN2, NAME, NAME2, VORNAME;
};

class ChampionshipStore {
public:
    virtual ~ChampionshipStore() = default;
    virtual std::optional<ChampionshipHeader> readChampionship(int id) = 0;
    // The rows whose flag is set or whose entry has a start state, with their entry among the round's
    // competitions (0 = none).
    virtual std::vector<ChampionshipRoundRow> roundRows(int id, const std::array<int, 3>& competitions) = 0;
    // RichterNotenRechnen over the judge rows of the entry.
    virtual JudgeScoresResult scores(const ChampionshipRoundRow& row, int art) = 0;
    // A row that another station changed since readChampionship (a score saved flags it again) is
    // left as it is by writeRoundResult, dropStaleRoundResults and writeFinalResults: it keeps its
    // changed flag, and the next calculation takes it.
    //
    // PRUEFUNG1 .. PRUEFUNG4 of one row. Throws when the write fails; false when the row was changed
    // since.
    virtual bool writeRoundResult(int id, int round, qint64 datenId, double ergebnis) = 0;
    // The rows to recompute that have no entry among the round's competitions (the round was given
    // other competitions, or the entry is gone) lose the result they still hold for that round:
    // PRUEFUNG1 .. PRUEFUNG4 becomes 0. Returns the rows changed.
    virtual int dropStaleRoundResults(int id, int round, const std::array<int, 3>& competitions) = 0;
    // The weighted final result of every row, every changed flag cleared; returns the rows changed.
    // Without weights (the championship counts neither pre-scores nor rounds) the final results are 0.
    virtual int writeFinalResults(int id, const std::optional<ChampionshipWeights>& weights) = 0;
    // Sets the changed flag of one row again (its round result could not be written).
    virtual void keepChanged(int id, qint64 datenId) = 0;
    // PLATZIEREN_MEISTERSCHAFT.
    virtual void place(int id) = 0;
};
