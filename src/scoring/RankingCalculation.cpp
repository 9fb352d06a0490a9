#include "RankingCalculation.h"

#include "Rounding.h"

namespace {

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
    for (std::size_t i = 0; i < 6; ++i)
        r.values[i] = result.judgeScore[i];
    r.values[6] = result.finalScore;
    r.values[7] = result.horseScore;
    r.sheetId = sheetId;
    r.GEWICHTUNG = gewichtung;
    return r;
}

std::array<double, 8> JoinSplitRounds(const RoundScores& r1, const RoundScores& r2, const RoundScores* r3)
{
    std::array<double, 8> joined{};
    for (std::size_t i = 0; i < joined.size(); ++i) {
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

    if (ranking.GETEILTESRICHTEN) {
        // A later round of the same participant and, for best compulsory, the same vaulter.
        auto laterRound = [&](int round) {
            const std::vector<RankingDetailRow> later =
                m_store.roundRows(ranking.ID, round, row.DATEN_ID, row.POS);
            if (later.size() != 1)
                return RoundScores{};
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
    write.Pflicht = last.compulsoryTotal;
    write.PflichtJe = last.compulsoryValue;

    return write;
}

RankingCalculation::Result RankingCalculation::run(int folgenId, bool Silent)
{
    Result result;
    RunCalculation(m_transaction, [&](std::exception_ptr& writeFailure) {
        const std::optional<RankingHeader> ranking = m_store.readRanking(folgenId);
        if (!ranking)
            return false;
        result.found = true;
        const int art = ranking->ART_ID;

        const std::vector<RankingDetailRow> rows = m_store.rowsToRecompute(folgenId);
        StatusSlotScope statusScope(m_statusBar, StatusPrio, Silent);
        if (!Silent) {
            m_statusBar.StatusProgressMax(static_cast<int>(rows.size()), StatusPrio);
            m_statusBar.StatusProgressPosition(0, StatusPrio);
        }

        // Rows are written in batches: one round trip for many rows.
        std::vector<RankingRowValues> pending;
        bool writing = true;
        auto flush = [&] {
            std::size_t written = 0;
            writing =
                WriteCalculatedRow(m_transaction, writeFailure, [&] { m_store.writeRows(pending, written); });
            result.rowsComputed += static_cast<int>(written);
            pending.clear();
        };

        for (const RankingDetailRow& row : rows) {
            if (!Silent) {
                m_statusBar.StatusProgressStep(StatusPrio);
                m_statusBar.StatusTextSet(RankingStatusText(art, row), StatusPrio);
            }

            RankingRowValues write;
            try {
                write = computeRow(*ranking, row);
            }
            catch (...) {
                // The rows computed before it are written first, as each would have been at once.
                if (m_transaction.isOwn() && !pending.empty())
                    flush();
                throw;
            }
            pending.push_back(write);
            if (pending.size() == WriteBatch)
                flush();
            // A row that cannot be written keeps its flag for the next run, and so do the rows after it.
            if (!writing)
                break;
        }
        if (writing && !pending.empty())
            flush();

        if (!rows.empty()) {
            if (!Silent)
                m_statusBar.StatusTextSet(QStringLiteral("Platzieren"), StatusPrio);
            m_store.place(folgenId);
            result.placed = true;
        }
        return true;
    });
    return result;
}
