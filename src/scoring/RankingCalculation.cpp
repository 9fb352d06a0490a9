/*
 * Recalculates the rows of one ranking and then assigns the places. run reads the header and the
 * rows, lets computeRow work out each row in memory and writes only afterwards, first in a single
 * pass with the placing and, if that fails in its own transaction, in batches. For rankings judged
 * in split rounds, computeRow fetches the later rounds and JoinSplitRounds merges them.
 * RoundScores ties these steps together with a fixed layout: slots 0 to 5 hold the judges, 6 the
 * final score and 7 the horse score.
 */
#include "scoring/RankingCalculation.h"

#include "scoring/Rounding.h"

#include <algorithm>
#include <cstddef>

namespace {

// Tells whether two rounds are averaged equally instead of by weight. The later sheet comes first
// in the arguments. Sheets 346 and 349 as the second round are enough alone; the others need their
// partner, so 251 after 349 is averaged but 251 after 346 is not.
bool isMeanSheetPair(int sheet2, int sheet1)
{
    if (sheet2 == 346 || sheet2 == 349)
        return true;
    return (sheet2 == 251 && sheet1 == 349) || (sheet2 == 257 && sheet1 == 346) ||
           (sheet2 == 351 && sheet1 == 349) || (sheet2 == 357 && sheet1 == 346);
}

} // namespace

RoundScores RoundScores::of(const JudgeScoresResult& result, int sheetId, double gewichtung)
{
    RoundScores r;
    // computeRow unpacks these slots by the same numbers, so a change of layout must be made in
    // both places.
    for (std::size_t i = 0; i < 6; ++i)
        r.values[i] = result.judgeScore[i];
    r.values[6] = result.finalScore;
    r.values[7] = result.horseScore;
    r.sheetId = sheetId;
    r.GEWICHTUNG = gewichtung;
    return r;
}

// Each slot is joined on its own, so the final score comes from the rounds' final scores and is
// not worked out again from the joined judges' scores.
std::array<double, 8> JoinSplitRounds(const RoundScores& r1, const RoundScores& r2, const RoundScores* r3)
{
    std::array<double, 8> joined{};
    for (std::size_t i = 0; i < joined.size(); ++i) {
        // A third round takes precedence over sheets and weights: all three count equally. With
        // two rounds the weights are percentages: 7.5 at 60 and 8.0 at 40 give 4.5 + 3.2 = 7.7.
        // Weights that do not add up to 100 are not scaled.
        if (r3)
            joined[i] = Abschneiden(3, (r1.values[i] + r2.values[i] + r3->values[i]) / 3);
        else if (isMeanSheetPair(r2.sheetId, r1.sheetId))
            joined[i] = Abschneiden(3, (r1.values[i] + r2.values[i]) / 2);
        else
            joined[i] =
                Abschneiden(3, r1.GEWICHTUNG * r1.values[i] / 100 + r2.GEWICHTUNG * r2.values[i] / 100);
    }
    return joined;
}

QString ParticipantStatusText(int art, const QString& vorname, const QString& name, const QString& name2,
                              const QString& verein, const QString& verein2)
{
    const QString rechne = QStringLiteral("Rechne ");
    switch (art) {
    case 1:
        return rechne + verein;
    case 2:
        return rechne + vorname + QStringLiteral(" ") + name + QStringLiteral(" - ") + verein;
    case 3:
        return rechne + name + QStringLiteral(" / ") + name2 + QStringLiteral(" - ") + verein +
               QStringLiteral(" / ") + verein2;
    default:
        return rechne;
    }
}

// Kinds 4 and 5 take their names from the vaulter and horse columns of the row. Kind 4 borrows the
// layout for individuals, and the remaining kinds pass through unchanged.
QString RankingStatusText(int art, const RankingDetailRow& row)
{
    if (art == 4)
        return ParticipantStatusText(2, row.VoltiVorname, row.VoltiName, {}, row.VEREIN, {});
    if (art == 5)
        return QStringLiteral("Rechne ") + row.Pferd + QStringLiteral(" - ") + row.VEREIN;
    return ParticipantStatusText(art, row.VORNAME, row.NAME, row.NAME2, row.VEREIN, row.VEREIN2);
}

RankingCalculation::RankingCalculation(RankingStore& store, CalculationTransaction& transaction,
                                       StatusBar& statusBar)
    : m_store(store), m_transaction(transaction), m_statusBar(statusBar)
{
}

RankingRowValues RankingCalculation::computeRow(const RankingHeader& ranking, const RankingDetailRow& row)
{
    // The compulsory values are those of the last round that had an entry.
    JudgeScoresResult last = m_store.scores(row, ranking.ART_ID, ranking.RICHTERANZAHL);
    const RoundScores r1 = RoundScores::of(last, row.BEWERTUNGSBOGEN_ID, row.GEWICHTUNG);
    std::array<double, 8> values = r1.values;

    // Without split judging the values of the first round stand as they are, and Abschneiden is
    // not applied here.
    if (ranking.GETEILTESRICHTEN) {
        // A later round of the same participant and, for best compulsory, the same vaulter.
        auto laterRound = [&](int round) {
            const std::vector<RankingDetailRow> later =
                m_store.roundRows(ranking.ID, round, row.DATEN_ID, row.POS);
            // Exactly one row must match. With none or several the round joins as a default
            // RoundScores, and last keeps the round before it.
            if (later.size() != 1)
                return RoundScores{};
            // This overwrites the captured variable on purpose, which is why round 2 must be
            // fetched before round 3.
            last = m_store.scores(later.front(), ranking.ART_ID, ranking.RICHTERANZAHL);
            return RoundScores::of(last, later.front().BEWERTUNGSBOGEN_ID, later.front().GEWICHTUNG);
        };
        const RoundScores r2 = laterRound(2);
        if (ranking.threeRounds()) {
            const RoundScores r3 = laterRound(3);
            values = JoinSplitRounds(r1, r2, &r3);
        }
        else {
            values = JoinSplitRounds(r1, r2, nullptr);
        }
    }

    RankingRowValues write;
    write.RID = row.RID;
    for (std::size_t i = 0; i < 6; ++i)
        write.Richter[i] = values[i];
    write.Endnote = values[6];
    write.Pferdenote = values[7];
    // Both compulsory values bypass the joining and come unweighted from a single round.
    write.Pflicht = last.compulsoryTotal;
    write.PflichtJe = last.compulsoryValue;

    return write;
}

RankingCalculation::Result RankingCalculation::run(int folgenId, bool Silent)
{
    Result result;
    RunCalculation(m_transaction, [&](std::exception_ptr& writeFailure) {
        const std::optional<RankingHeader> ranking = m_store.readRanking(folgenId);
        // found stays false, which lets the caller tell an unknown ranking from one without rows
        // to recompute.
        if (!ranking)
            return false;
        result.found = true;
        const int art = ranking->ART_ID;

        const std::vector<RankingDetailRow> rows = m_store.rowsToRecompute(folgenId, !Silent);
        StatusSlotScope statusScope(m_statusBar, StatusPrio, Silent);
        if (!Silent) {
            m_statusBar.StatusProgressMax(static_cast<int>(rows.size()), StatusPrio);
            m_statusBar.StatusProgressPosition(0, StatusPrio);
        }

        // Row by row in batches, each batch one round trip; stops at the first row that cannot be
        // written (it and the rows after it keep their flags for the next run).
        auto writeInOrder = [&](const std::vector<RankingRowValues>& computed) {
            // The upper bound is clipped to the list, so the last batch may be smaller.
            for (std::size_t first = 0; first < computed.size(); first += WriteBatch) {
                const std::vector<RankingRowValues> batch(
                    computed.begin() + static_cast<std::ptrdiff_t>(first),
                    computed.begin() +
                        static_cast<std::ptrdiff_t>(std::min(first + WriteBatch, computed.size())));
                std::size_t written = 0;
                const bool complete = WriteCalculatedRow(m_transaction, writeFailure,
                                                         [&] { m_store.writeRows(batch, written); });
                // Added before the check for completeness, so rows written ahead of the failing
                // one in the same batch still count.
                result.rowsComputed += static_cast<int>(written);
                if (!complete)
                    return;
            }
        };

        std::vector<RankingRowValues> computed;
        computed.reserve(rows.size());
        for (const RankingDetailRow& row : rows) {
            if (!Silent) {
                m_statusBar.StatusProgressStep(StatusPrio);
                m_statusBar.StatusTextSet(RankingStatusText(art, row), StatusPrio);
            }
            // Nothing has been written while this loop runs, so a failure here would lose the
            // finished rows without the handler below. In a transaction owned by someone else
            // nothing is written and the error just goes on.
            try {
                computed.push_back(computeRow(*ranking, row));
            }
            catch (...) {
                // The rows computed before it are written first, as each would have been at once.
                if (m_transaction.isOwn())
                    writeInOrder(computed);
                throw;
            }
        }
        // With nothing to recompute the existing places are left alone, and placed stays false.
        if (rows.empty())
            return true;

        if (!Silent)
            m_statusBar.StatusTextSet(QStringLiteral("Platzieren"), StatusPrio);
        // Values and places together write each row once. That pass is all or nothing; when it
        // fails in a transaction of its own, the rows are written one after the other up to the one
        // that cannot be, and the rest is placed as it stands.
        try {
            m_store.writeAndPlace(folgenId, computed);
            // Set only after the call returns, so a failed pass leaves the result untouched and
            // writeInOrder counts from 0.
            result.rowsComputed = static_cast<int>(computed.size());
            result.placed = true;
            return true;
        }
        catch (...) {
            // Writing row by row is an option only in a transaction of its own; otherwise the
            // owner gets the exception and decides.
            if (!m_transaction.isOwn())
                throw;
        }
        writeInOrder(computed);
        // Runs even when writeInOrder stopped early, so rowsComputed can be smaller than the
        // number of rows although placed is true.
        m_store.place(folgenId);
        result.placed = true;
        return true;
    });
    return result;
}
