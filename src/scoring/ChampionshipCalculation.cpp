/*
 * Works through the rounds of one championship inside a single RunCalculation call: for each round
 * it drops stale results, reads the rows, has the store score them and writes each score back.
 * Final results are written only after the last round, weighted by EffectiveWeights, and placing
 * follows them. The list of unwritten rows is shared by all rounds, so a failed write in one round
 * still reaches the steps after the loop.
 */
#include "scoring/ChampionshipCalculation.h"

#include "scoring/RankingCalculation.h"

#include <algorithm>

std::optional<ChampionshipWeights> EffectiveWeights(const ChampionshipHeader& header)
{
    // Clamping keeps the index into FaktorP below 4 and lets a negative count act as 0.
    const int vornoten = std::clamp(header.ANZ_VORNOTEN, 0, 2);
    const int umlaeufe = std::clamp(header.ANZ_UMLAEUFE, 0, 4);
    if (vornoten == 0 && umlaeufe == 0)
        return std::nullopt;

    // One missing factor discards the stored ones too: five filled factors and an empty sixth give
    // six times 1, not a mix.
    bool allRead = header.VORNOTE1_FAKTOR && header.VORNOTE2_FAKTOR;
    for (const auto& faktor : header.UMLAUF_FAKTOR)
        allRead = allRead && faktor;

    ChampionshipWeights w;
    if (allRead) {
        w.FaktorV1 = *header.VORNOTE1_FAKTOR;
        w.FaktorV2 = *header.VORNOTE2_FAKTOR;
        for (std::size_t i = 0; i < 4; ++i)
            w.FaktorP[i] = *header.UMLAUF_FAKTOR[i];
    }
    else {
        w.FaktorV1 = w.FaktorV2 = 1;
        w.FaktorP = {1, 1, 1, 1};
    }
    if (vornoten < 2)
        w.FaktorV2 = 0;
    if (vornoten < 1)
        w.FaktorV1 = 0;
    // With umlaeufe at 2 the entries at index 2 and 3 become 0, even where a factor is stored for
    // them.
    for (int i = umlaeufe; i < 4; ++i)
        w.FaktorP[static_cast<std::size_t>(i)] = 0;
    return w;
}

QString ChampionshipStatusText(int art, const ChampionshipRoundRow& row)
{
    return ParticipantStatusText(art, row.VORNAME, row.NAME, row.NAME2, row.VEREIN, row.VEREIN2);
}

ChampionshipCalculation::ChampionshipCalculation(ChampionshipStore& store,
                                                 CalculationTransaction& transaction, StatusBar& statusBar)
    : m_store(store), m_transaction(transaction), m_statusBar(statusBar)
{
}

ChampionshipCalculation::Result ChampionshipCalculation::run(int folgenId, bool Silent)
{
    Result result;
    RunCalculation(m_transaction, [&](std::exception_ptr& writeFailure) {
        const std::optional<ChampionshipHeader> championship = m_store.readChampionship(folgenId);
        // Without a championship the work ends here, and result keeps found at false and its
        // counts at 0.
        if (!championship)
            return true;
        result.found = true;
        const int art = championship->PRUEFUNGSART_ID;
        const int umlaeufe = std::clamp(championship->ANZ_UMLAEUFE, 0, 4);

        StatusSlotScope statusScope(m_statusBar, StatusPrio, Silent);
        m_statusBar.StatusProgressMax(0, StatusPrio);
        m_statusBar.StatusProgressPosition(0, StatusPrio);
        bool progressMaxSet = false;
        std::vector<qint64> notWritten;

        for (int round = 1; round <= umlaeufe; ++round) {
            const auto competitions = championship->UMLAUF_PR[static_cast<std::size_t>(round - 1)];
            // A result the participant no longer has an entry for would otherwise stay in the final
            // result, since only participants with an entry are computed below.
            m_store.dropStaleRoundResults(folgenId, round, competitions);
            const std::vector<ChampionshipRoundRow> rows = m_store.roundRows(folgenId, competitions);
            // The total is taken from the first round's row count, as later rounds have not been
            // read yet: 5 rows and 3 rounds give 16, the extra step being the final results.
            if (!Silent && !progressMaxSet) {
                m_statusBar.StatusProgressMax(static_cast<int>(rows.size()) * umlaeufe + 1, StatusPrio);
                progressMaxSet = true;
            }
            for (std::size_t k = 0; k < rows.size(); ++k) {
                const ChampionshipRoundRow& row = rows[k];
                if (!Silent) {
                    m_statusBar.StatusProgressStep(StatusPrio);
                    m_statusBar.StatusTextSet(ChampionshipStatusText(art, row), StatusPrio);
                }
                const JudgeScoresResult scores = m_store.scores(row, art);
                bool unchanged = true; // false: changed by another station since it was read
                const bool written = WriteCalculatedRow(m_transaction, writeFailure, [&] {
                    // The score was read before this write, so the store reports whether the row
                    // still matched. A row changed meanwhile is neither counted as written nor
                    // listed in notWritten.
                    unchanged = m_store.writeRoundResult(folgenId, round, row.DATEN_ID, scores.finalScore);
                });
                if (!written) {
                    // This row and the ones the round's loop no longer reaches stay to be recomputed.
                    for (std::size_t rest = k; rest < rows.size(); ++rest)
                        notWritten.push_back(rows[rest].DATEN_ID);
                    // Leaves this round only. A row that stays unwritten in several rounds is
                    // listed in notWritten more than once.
                    break;
                }
                if (unchanged)
                    ++result.roundResultsWritten;
            }
        }

        if (!Silent) {
            m_statusBar.StatusProgressStep(StatusPrio);
            m_statusBar.StatusTextSet(QStringLiteral("Rechne Ergebnisse"), StatusPrio);
        }
        result.finalResults = m_store.writeFinalResults(folgenId, EffectiveWeights(*championship));
        // Has to follow writeFinalResults, so that the mark set here is not touched by that call.
        for (qint64 datenId : notWritten)
            m_store.keepChanged(folgenId, datenId);

        if (result.finalResults > 0) {
            if (!Silent)
                m_statusBar.StatusTextSet(QStringLiteral("Platzieren"), StatusPrio);
            m_store.place(folgenId);
            result.placed = true;
        }
        return true;
    });
    return result;
}
