// The logic of the ranking and championship calculations over a store held in memory: how rounds are
// joined and weighed, which rows are written, when placing runs, and what a failing write does to the
// transaction. The same calculations over the database are tested in tests/data.
#include "scoring/ChampionshipCalculation.h"
#include "scoring/RankingCalculation.h"
#include "scoring/ScoreCalculationError.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <tuple>

namespace {

// The one judge value fills the whole array, so it makes no difference to a test which judge the
// code picks. Horse and compulsory scores stay 0 unless given.
JudgeScoresResult scoresOf(double judge, double final, double horse = 0, double compulsory = 0)
{
    JudgeScoresResult r;
    r.judgeScore.fill(judge);
    r.finalScore = final;
    r.horseScore = horse;
    r.compulsoryTotal = compulsory;
    return r;
}

// All positions get the same value, so one expected number checks the whole joined array. The
// weight is a percentage: 40 makes 7.123 count as 2.8492.
RoundScores round(double value, int sheet, double weight)
{
    RoundScores r;
    r.values.fill(value);
    r.sheetId = sheet;
    r.GEWICHTUNG = weight;
    return r;
}

// Records what the calculation does to its transaction.
struct LoggingTransaction : CalculationTransaction {
    // The own flag alone decides which way a failing write goes in these tests: with true the
    // calculation finishes what it has, with false it must abandon. The flag never changes, so a
    // test fixes the case when it builds the transaction.
    explicit LoggingTransaction(bool ownTransaction) : own(ownTransaction) {}
    bool isOwn() const override { return own; }
    void begin() override { log += "begin "; }
    void rowWritten() override { log += "written "; }
    void rowFailed() override { log += "failed "; }
    // The two closing calls add no trailing space, so a run's log ends in "finish" or "abandon"
    // and is compared as one exact string that also proves the order of the calls.
    void finish() override { log += "finish"; }
    void abandon() noexcept override { log += "abandon"; }
    bool own;
    std::string log;
};

// Texts are collected in order and the other calls only counted. StatusTextSet does not raise
// calls, so a test for silence has to look at both.
struct RecordingStatusBar : StatusBar {
    void StatusTextSet(const QString& text, int) override { texts << text; }
    void StatusTextReset(int) override { ++calls; }
    void StatusProgressMax(int, int) override { ++calls; }
    void StatusProgressPosition(int, int) override { ++calls; }
    void StatusProgressStep(int) override { ++calls; }
    QStringList texts;
    int calls = 0;
};

// Hands the calculation prepared rows and scores and keeps what it writes. The id and the flag
// passed to its reading methods are ignored, so a test fills in just the rows it wants recomputed.
// failAtRID and unscorableRID name the row at which writing or scoring throws; their default of -1
// matches no row the tests add.
struct MemoryRankingStore : RankingStore {
    std::optional<RankingHeader> header;
    std::vector<RankingDetailRow> round1;
    std::map<std::pair<int, int>, RankingDetailRow> later; // (round, RID of the round-1 row)
    std::map<std::tuple<qint64, int, int>, JudgeScoresResult>
        entryScores; // participant, competition, position
    std::vector<RankingRowValues> written;
    int failAtRID = -1;
    int placed = 0;
    std::vector<std::pair<int, int>> roundQueries; // (round, pos)

    std::optional<RankingHeader> readRanking(int) override { return header; }
    std::vector<RankingDetailRow> rowsToRecompute(int, bool) override { return round1; }
    std::vector<RankingDetailRow> roundRows(int, int round, qint64 datenId, int pos) override
    {
        // Noted before the search, so a query that finds nothing is recorded as well.
        roundQueries.emplace_back(round, pos);
        // A later round is found by way of the round-1 row: participant and position select that
        // row, and its RID with the round number is the key into later. For participant 500 at
        // position 2 with RID 11, round 2 is looked up under {2, 11}. No match gives an empty
        // list, which stands for a round without an entry.
        for (const auto& row : round1)
            if (row.DATEN_ID == datenId && row.POS == pos) {
                const auto it = later.find({round, row.RID});
                if (it != later.end())
                    return {it->second};
            }
        return {};
    }
    JudgeScoresResult scores(const RankingDetailRow& row, int, int) override
    {
        if (row.RID == unscorableRID)
            ScoreCalculationError::divisionByZero(QStringLiteral("ANZ_UEB_PFLICHT"));
        // at() throws std::out_of_range for a key that was not prepared. A test that adds a row to
        // later must therefore also enter its scores under that row's participant, competition and
        // position.
        return entryScores.at({row.DATEN_ID, row.PRUEFUNG_ID, row.POS});
    }
    int unscorableRID = -1;
    void writeRows(const std::vector<RankingRowValues>& rows, std::size_t& count) override
    {
        // The count is an output reference and is raised after each row, so it is still right when
        // an exception leaves the method. With rows 10, 11 and 12 and failAtRID 11, row 10 is
        // kept, count is 1 and row 12 is not reached.
        count = 0;
        for (const RankingRowValues& values : rows) {
            if (values.RID == failAtRID)
                throw std::runtime_error("lock conflict");
            written.push_back(values);
            ++count;
        }
    }
    void place(int) override { ++placed; }
    // All or nothing, as the database's one pass.
    void writeAndPlace(int, const std::vector<RankingRowValues>& rows) override
    {
        // The failing row is looked for before anything is stored. A throw therefore leaves
        // written and placed as they were, unlike writeRows, which keeps the rows before the
        // failure.
        for (const RankingRowValues& values : rows)
            if (values.RID == failAtRID)
                throw std::runtime_error("lock conflict");
        written.insert(written.end(), rows.begin(), rows.end());
        ++placed;
    }

    // Adds a round-1 row together with its scores, so the two cannot get out of step. The
    // compulsory total is half the score, 3.0 for a score of 6.0, which lets a test tell it from
    // the final score. Rows come back in the order they were added.
    void addRow(int rid, qint64 datenId, int pos, int competition, int sheet, double weight, double score)
    {
        RankingDetailRow row;
        row.RID = rid;
        row.DATEN_ID = datenId;
        row.POS = pos;
        row.PRUEFUNG_ID = competition;
        row.BEWERTUNGSBOGEN_ID = sheet;
        row.GEWICHTUNG = weight;
        row.VEREIN = QStringLiteral("RV Nord");
        round1.push_back(row);
        entryScores[{datenId, competition, pos}] = scoresOf(score, score, 0, score / 2);
    }
};

// Art and split judging choose the path through the calculation; the id and the four judges are
// fixed. The third competition stays 0 in these tests, so their runs join two rounds at most.
RankingHeader rankingHeader(int art, bool split, int pruefungId3 = 0)
{
    RankingHeader h;
    h.ID = 1;
    h.ART_ID = art;
    h.RICHTERANZAHL = 4;
    h.GETEILTESRICHTEN = split;
    h.PRUEFUNG_ID3 = pruefungId3;
    return h;
}

} // namespace

// Results are cut to three decimals, not rounded: 0.4 * 7.123 + 0.6 * 8.456 = 7.9228 gives 7.922.
// The plain-mean cases carry weights 40 and 60 on purpose, because weighing 7.0 and 8.001 would
// give 7.6 instead of 7.5. Three rounds are a plain mean too, here with weights of 0.
TEST(JoinSplitRounds, TwoAndThreeRoundsAreMeanOrWeighedBySheet)
{
    struct Case {
        const char* what;
        RoundScores r1, r2;
        std::optional<RoundScores> r3;
        double expected;
    };
    const Case cases[] = {
        {"round 1 on 349, round 2 on 251: plain mean", round(7.0, 349, 40), round(8.001, 251, 60), {}, 7.5},
        {"round 1 on 251, round 2 on 349: plain mean", round(7.0, 251, 40), round(8.001, 349, 60), {}, 7.5},
        {"round 2 on 346: plain mean", round(6.0, 1, 40), round(7.0, 346, 60), {}, 6.5},
        {"357 after 346: plain mean", round(6.0, 346, 40), round(7.0, 357, 60), {}, 6.5},
        {"weights 40 and 60", round(7.123, 251, 40), round(8.456, 252, 60), {}, 7.922},
        {"no round-2 entry: only round 1's share", round(7.123, 251, 40), RoundScores{}, {}, 2.849},
        {"three rounds", round(6.0, 1, 0), round(7.0, 1, 0), round(8.0, 1, 0), 7.0},
        {"three rounds, no round-3 entry", round(6.0, 1, 0), round(7.0, 1, 0), RoundScores{}, 4.333},
    };
    for (const Case& c : cases) {
        // A null pointer means two rounds. An empty RoundScores means a third round without an
        // entry, which still counts in the divisor: (6 + 7 + 0) / 3 = 4.333.
        const auto joined = JoinSplitRounds(c.r1, c.r2, c.r3 ? &*c.r3 : nullptr);
        for (double v : joined)
            EXPECT_DOUBLE_EQ(v, c.expected) << c.what;
    }
}

// The expected arrays hold the two pre-score weights first, then those of rounds 1 to 4. A weight
// beyond the counted number comes out as 0 although the header has 1 for it, and with nothing
// counted there are no weights at all.
TEST(EffectiveWeights, OnlyCountedPreScoresAndRoundsCarryWeight)
{
    ChampionshipHeader fresh; // a new championship's defaults: every weight 1
    fresh.VORNOTE1_FAKTOR = fresh.VORNOTE2_FAKTOR = 1.0;
    fresh.UMLAUF_FAKTOR = {1.0, 1.0, 1.0, 1.0};

    struct Case {
        const char* what;
        int vornoten, umlaeufe;
        bool missingWeight;
        std::optional<std::array<double, 6>> expected;
    };
    const Case cases[] = {
        {"two rounds, no pre-scores", 0, 2, false, std::array<double, 6>{0, 0, 1, 1, 0, 0}},
        {"one pre-score, three rounds", 1, 3, false, std::array<double, 6>{1, 0, 1, 1, 1, 0}},
        {"two pre-scores, four rounds", 2, 4, false, std::array<double, 6>{1, 1, 1, 1, 1, 1}},
        {"a weight without value", 0, 1, true, std::array<double, 6>{0, 0, 1, 0, 0, 0}},
        {"nothing counted", 0, 0, false, std::nullopt},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so the weight that is reset below does not stay missing in
        // the cases after it.
        ChampionshipHeader h = fresh;
        h.ANZ_VORNOTEN = c.vornoten;
        h.ANZ_UMLAEUFE = c.umlaeufe;
        h.UMLAUF_FAKTOR[0] = 3.0;
        // Round 4 is not counted in this case, yet its missing weight affects the rest: round 1 is
        // expected with weight 1, not with the 3 set above. One weight without value makes all the
        // counted ones fall back to 1.
        if (c.missingWeight)
            h.UMLAUF_FAKTOR[3].reset();
        const auto w = EffectiveWeights(h);
        ASSERT_EQ(w.has_value(), c.expected.has_value()) << c.what;
        if (!w)
            continue;
        auto e = *c.expected;
        if (!c.missingWeight && e[2] > 0)
            e[2] = 3.0; // the round-1 weight as set
        EXPECT_EQ((std::array<double, 6>{w->FaktorV1, w->FaktorV2, w->FaktorP[0], w->FaktorP[1],
                                         w->FaktorP[2], w->FaktorP[3]}),
                  e)
            << c.what;
    }
}

// An empty list of rows is a normal outcome: the ranking counts as found and the transaction is
// finished, not abandoned. Placing is skipped because no result changed.
TEST(RankingCalculationLogic, WithoutRowsToRecomputeNothingIsWrittenOrPlaced)
{
    MemoryRankingStore store;
    store.header = rankingHeader(2, false);
    LoggingTransaction tr(true);
    RecordingStatusBar bar;
    const auto result = RankingCalculation(store, tr, bar).run(1, false);
    EXPECT_TRUE(result.found);
    EXPECT_TRUE(store.written.empty());
    EXPECT_EQ(store.placed, 0);
    EXPECT_EQ(tr.log, "begin finish");
}

// The header stays empty, so the store reports no such ranking. The transaction has already begun
// by then and has to be closed by abandon; the caller learns of it from found, not from an
// exception.
TEST(RankingCalculationLogic, MissingRankingChangesNothing)
{
    MemoryRankingStore store;
    LoggingTransaction tr(true);
    NoStatusBar bar;
    EXPECT_FALSE(RankingCalculation(store, tr, bar).run(9, false).found);
    EXPECT_EQ(tr.log, "begin abandon");
}

// One participant has two rows that differ only in position, so joining by participant alone would
// mix them up. Sheet 349 in round 1 leads to the plain mean, which is why the weights can stay 0.
// The expected queries show one lookup per row with its own position, and none for a third round.
TEST(RankingCalculationLogic, BestCompulsoryWithSplitJudgingJoinsTheSameVaulterPosition)
{
    MemoryRankingStore store;
    store.header = rankingHeader(4, true);
    store.addRow(10, 500, 1, 1, 349, 0, 6.0);
    store.addRow(11, 500, 2, 1, 349, 0, 7.0);
    // Copies, since the competition and sheet are changed next and the round-1 rows must keep
    // theirs.
    RankingDetailRow r2pos1 = store.round1[0], r2pos2 = store.round1[1];
    r2pos1.PRUEFUNG_ID = r2pos2.PRUEFUNG_ID = 2;
    r2pos1.BEWERTUNGSBOGEN_ID = r2pos2.BEWERTUNGSBOGEN_ID = 251;
    store.later[{2, 10}] = r2pos1;
    store.later[{2, 11}] = r2pos2;
    // addRow entered scores for competition 1 only. These have a compulsory total of 0, against
    // 3.0 in round 1, so the last check can tell which round the value came from.
    store.entryScores[{500, 2, 1}] = scoresOf(8.0, 8.0);
    store.entryScores[{500, 2, 2}] = scoresOf(8.0, 8.0);

    LoggingTransaction tr(true);
    NoStatusBar bar;
    RankingCalculation(store, tr, bar).run(1, true);
    ASSERT_EQ(store.written.size(), 2u);
    EXPECT_DOUBLE_EQ(store.written[0].Endnote, 7.0); // (6 + 8) / 2, round 2 not 0
    EXPECT_DOUBLE_EQ(store.written[1].Endnote, 7.5);
    EXPECT_EQ(store.roundQueries, (std::vector<std::pair<int, int>>{{2, 1}, {2, 2}}));
    // The compulsory values are those of the last round that had an entry.
    EXPECT_DOUBLE_EQ(store.written[0].Pflicht, 0.0);
}

// In its own transaction the calculation saves what it can. Row 10 stays written, row 12 after the
// failure is not tried, and placing still runs once before the transaction is finished. Only then
// does the exception reach the caller, so a throw does not mean that nothing was stored.
TEST(RankingCalculationLogic, FailingWriteInOwnTransactionPlacesCommitsAndReports)
{
    MemoryRankingStore store;
    store.header = rankingHeader(2, false);
    store.addRow(10, 500, 0, 1, 1, 0, 6.0);
    store.addRow(11, 501, 0, 1, 1, 0, 7.0);
    store.addRow(12, 502, 0, 1, 1, 0, 8.0);
    store.failAtRID = 11;
    LoggingTransaction tr(true);
    NoStatusBar bar;
    EXPECT_THROW(RankingCalculation(store, tr, bar).run(1, false), std::runtime_error);
    ASSERT_EQ(store.written.size(), 1u);
    EXPECT_EQ(store.written[0].RID, 10);
    EXPECT_EQ(store.placed, 1);
    EXPECT_EQ(tr.log, "begin failed finish");
}

// A score that cannot be computed is treated differently from a failing write: even in its own
// transaction the calculation ends with abandon and without placing. Row 10 had been handed to the
// store before row 11 threw, hence the "written" in the log.
TEST(RankingCalculationLogic, ScoreThatCannotBeComputedEndsTheCalculationAfterWritingTheRowsBefore)
{
    MemoryRankingStore store;
    store.header = rankingHeader(2, false);
    store.addRow(10, 500, 0, 1, 1, 0, 6.0);
    store.addRow(11, 501, 0, 1, 1, 0, 7.0);
    store.addRow(12, 502, 0, 1, 1, 0, 8.0);
    store.unscorableRID = 11;
    LoggingTransaction tr(true);
    NoStatusBar bar;
    EXPECT_THROW(RankingCalculation(store, tr, bar).run(1, false), ScoreCalculationError);
    ASSERT_EQ(store.written.size(), 1u);
    EXPECT_EQ(store.written[0].RID, 10);
    EXPECT_EQ(store.placed, 0);
    EXPECT_EQ(tr.log, "begin written abandon");
}

// Here the transaction belongs to the caller, who may have other work in it. A failing write must
// not be followed by placing or finish; the calculation abandons and passes the exception on.
TEST(RankingCalculationLogic, FailingWriteInCallersTransactionGoesBackToTheStart)
{
    MemoryRankingStore store;
    store.header = rankingHeader(2, false);
    store.addRow(10, 500, 0, 1, 1, 0, 6.0);
    store.addRow(11, 501, 0, 1, 1, 0, 7.0);
    store.failAtRID = 11;
    LoggingTransaction tr(false);
    NoStatusBar bar;
    EXPECT_THROW(RankingCalculation(store, tr, bar).run(1, false), std::runtime_error);
    EXPECT_EQ(store.placed, 0);
    EXPECT_EQ(tr.log, "begin abandon");
}

TEST(RankingCalculationLogic, SilentShowsNothingAndWritesTheSame)
{
    // Builds a new store on each call, so the loud and the silent run start from equal data and
    // neither sees what the other wrote.
    auto make = [] {
        MemoryRankingStore store;
        store.header = rankingHeader(2, true);
        store.addRow(10, 500, 0, 1, 251, 40, 6.5);
        RankingDetailRow r2 = store.round1[0];
        r2.PRUEFUNG_ID = 2;
        r2.BEWERTUNGSBOGEN_ID = 252;
        r2.GEWICHTUNG = 60;
        store.later[{2, 10}] = r2;
        store.entryScores[{500, 2, 0}] = scoresOf(7.25, 7.25, 7.1, 3);
        // The names are set after r2 was copied, so the round-2 row has none. The status text with
        // "Anna Berg" can therefore only come from the round-1 row.
        store.round1[0].VORNAME = QStringLiteral("Anna");
        store.round1[0].NAME = QStringLiteral("Berg");
        return store;
    };
    MemoryRankingStore loud = make(), silent = make();
    LoggingTransaction tr1(true), tr2(true);
    RecordingStatusBar loudBar, silentBar;
    RankingCalculation(loud, tr1, loudBar).run(1, false);
    RankingCalculation(silent, tr2, silentBar).run(1, true);
    EXPECT_EQ(loudBar.texts,
              (QStringList{QStringLiteral("Rechne Anna Berg - RV Nord"), QStringLiteral("Platzieren")}));
    EXPECT_TRUE(silentBar.texts.isEmpty());
    EXPECT_EQ(silentBar.calls, 0);
    ASSERT_EQ(loud.written.size(), 1u);
    ASSERT_EQ(silent.written.size(), 1u);
    EXPECT_DOUBLE_EQ(loud.written[0].Endnote, 6.95); // T3(0.4 * 6.5 + 0.6 * 7.25)
    EXPECT_DOUBLE_EQ(silent.written[0].Endnote, loud.written[0].Endnote);
    EXPECT_DOUBLE_EQ(silent.written[0].Pferdenote, loud.written[0].Pferdenote);
    // Round 1 would have given 3.25, half of 6.5.
    EXPECT_DOUBLE_EQ(loud.written[0].Pflicht, 3.0); // from round 2, the last with an entry
}

namespace {

// Rounds are told apart by their first competition, and a competition without prepared rows gives
// an empty round. rowsInChampionship is the number writeFinalResults reports, on which placing
// depends. weightsUsed stays empty until that method is called, so it also shows whether a run got
// as far as the final results.
struct MemoryChampionshipStore : ChampionshipStore {
    std::optional<ChampionshipHeader> header;
    std::map<int, std::vector<ChampionshipRoundRow>> rowsOfRound; // by the round's first competition
    std::map<std::pair<int, qint64>, double> roundResults;
    std::optional<ChampionshipWeights> weightsUsed;
    int rowsInChampionship = 0;
    qint64 failFor = -1;
    std::vector<qint64> kept;
    std::vector<int> staleDropped; // the rounds
    int placed = 0;

    std::optional<ChampionshipHeader> readChampionship(int) override { return header; }
    std::vector<ChampionshipRoundRow> roundRows(int, const std::array<int, 3>& competitions) override
    {
        return rowsOfRound[competitions[0]];
    }
    JudgeScoresResult scores(const ChampionshipRoundRow& row, int) override
    {
        // The result carries its origin: participant 9 in competition 2 gets 2.009.
        return scoresOf(0, row.PRUEFUNG_ID + row.DATEN_ID / 1000.0);
    }
    bool writeRoundResult(int, int round, qint64 datenId, double ergebnis) override
    {
        if (datenId == failFor)
            throw std::runtime_error("lock conflict");
        roundResults[{round, datenId}] = ergebnis;
        return true;
    }
    int dropStaleRoundResults(int, int round, const std::array<int, 3>&) override
    {
        staleDropped.push_back(round);
        return 0;
    }
    int writeFinalResults(int, const std::optional<ChampionshipWeights>& weights) override
    {
        weightsUsed = weights;
        return rowsInChampionship;
    }
    void keepChanged(int, qint64 datenId) override { kept.push_back(datenId); }
    void place(int) override { ++placed; }
};

ChampionshipRoundRow championshipRow(qint64 datenId, int competition)
{
    ChampionshipRoundRow row;
    row.DATEN_ID = datenId;
    row.PRUEFUNG_ID = competition;
    return row;
}

// Competitions 1 and 2 are the two rounds. The pre-scores and the unused rounds 3 and 4 also have
// factor 1, so a weight counted by mistake would raise the sum above 2.
ChampionshipHeader twoRounds()
{
    ChampionshipHeader h;
    h.ID = 1;
    h.PRUEFUNGSART_ID = 2;
    h.ANZ_UMLAEUFE = 2;
    h.UMLAUF_PR[0] = {1, 0, 0};
    h.UMLAUF_PR[1] = {2, 0, 0};
    h.VORNOTE1_FAKTOR = h.VORNOTE2_FAKTOR = 1.0;
    h.UMLAUF_FAKTOR = {1.0, 1.0, 1.0, 1.0};
    return h;
}

} // namespace

// Round 2 is empty, but the final results are computed all the same and report two rows, which is
// enough for placing. The second store reports none, so placing is left out.
TEST(ChampionshipCalculationLogic, PlacingRunsWheneverFinalResultsWereRecomputed)
{
    // Rows changed only in round 1; round 2 has no entries yet.
    MemoryChampionshipStore store;
    store.header = twoRounds();
    store.rowsOfRound[1] = {championshipRow(7, 1), championshipRow(8, 1)};
    store.rowsInChampionship = 2;
    LoggingTransaction tr(true);
    NoStatusBar bar;
    const auto result = ChampionshipCalculation(store, tr, bar).run(1, false);
    EXPECT_EQ(result.roundResultsWritten, 2);
    EXPECT_EQ(store.placed, 1);
    ASSERT_TRUE(store.weightsUsed);
    EXPECT_DOUBLE_EQ(store.weightsUsed->sum(), 2.0); // the two rounds only, pre-scores not counted

    // A championship without rows has nothing to place.
    MemoryChampionshipStore empty;
    empty.header = twoRounds();
    LoggingTransaction tr2(true);
    ChampionshipCalculation(empty, tr2, bar).run(1, false);
    EXPECT_EQ(empty.placed, 0);
}

// Round 1 writes 7, fails at 8 and leaves out 9; round 2 writes 7 and 9. Participant 9 keeps its
// flag although round 2 succeeded, because its round-1 result is still missing and the next run
// has to pick it up. The exception is thrown only after the transaction has finished.
TEST(ChampionshipCalculationLogic, FailingWriteKeepsTheFlagsOfTheRowsNotWritten)
{
    MemoryChampionshipStore store;
    store.header = twoRounds();
    store.rowsOfRound[1] = {championshipRow(7, 1), championshipRow(8, 1), championshipRow(9, 1)};
    store.rowsOfRound[2] = {championshipRow(7, 2), championshipRow(9, 2)};
    store.rowsInChampionship = 3;
    store.failFor = 8;
    LoggingTransaction tr(true);
    NoStatusBar bar;
    EXPECT_THROW(ChampionshipCalculation(store, tr, bar).run(1, true), std::runtime_error);
    // Round 1 ends at the failing row; round 2, the final results and the placing still run.
    EXPECT_EQ(store.roundResults.size(), 3u);
    EXPECT_TRUE(store.roundResults.count({2, 9}));
    EXPECT_EQ(store.kept, (std::vector<qint64>{8, 9}));
    EXPECT_EQ(store.placed, 1);
    EXPECT_EQ(tr.log, "begin written failed written written finish");
}

// In the caller's transaction the first failure ends the run, so round 2 and the final results are
// not reached. The empty weightsUsed proves this; placed would be 0 anyway, as the store reports
// no rows.
TEST(ChampionshipCalculationLogic, FailingWriteInCallersTransactionGoesBackToTheStart)
{
    MemoryChampionshipStore store;
    store.header = twoRounds();
    store.rowsOfRound[1] = {championshipRow(7, 1), championshipRow(8, 1)};
    store.failFor = 8;
    LoggingTransaction tr(false);
    NoStatusBar bar;
    EXPECT_THROW(ChampionshipCalculation(store, tr, bar).run(1, false), std::runtime_error);
    EXPECT_EQ(store.placed, 0);
    EXPECT_FALSE(store.weightsUsed.has_value());
    EXPECT_EQ(tr.log, "begin written abandon");
}
