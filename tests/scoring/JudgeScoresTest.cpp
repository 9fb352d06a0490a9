/*
 * Builds competition sheets and judge rows in memory, runs them through RichterNotenRechnen and
 * compares the results with values worked out by hand. A call passes the number of vaulters, the
 * input, the vaulter's position, the kind of ranking, the number of judges and the start state.
 * The judge scores come first, and the final, horse and compulsory figures are then combined from
 * them. T3 in the notes means cut to three decimals and R3 means rounded to three decimals, and
 * the sheet id decides which of the two applies.
 */
#include "scoring/JudgeScores.h"
#include "TestRows.h"
#include "scoring/JudgeFormulas.h"
#include "scoring/ScoreCalculationError.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// Tolerance for the horse scores above 0. The other scores are compared exactly, so a cut or
// rounding in the wrong place fails even when it shifts only the last digit.
constexpr double eps = 1e-9;

// A national individual sheet whose score is the difficulty mark cut to thousandths.
EntryScoreInput nationalEntry(int judges, std::initializer_list<double> difficulty)
{
    EntryScoreInput input;
    input.entry.BEWERTUNGSBOGEN_ID = 1;
    input.entry.RICHTERANZAHL = judges;
    input.entry.VOLTIS = 1;
    // With both factors at 1, weighting and dividing leave the mark as it is, so 6.1 comes out as
    // 6.1.
    input.entry.SCHW_FAKTOR = 1;
    input.entry.END_FAKTOR = 1;
    // Positions count from 1 in list order, so index 0 is judge A. A list shorter than the judge
    // count leaves the later positions without a row.
    int position = 1;
    for (double d : difficulty) {
        JudgeRow judge = judgeAt(position++);
        judge.SCHW = d;
        input.judges.push_back(judge);
    }
    return input;
}

} // namespace

TEST(RichterNotenRechnen, StartStateDecidesWhetherTheEntryIsScored)
{
    const EntryScoreInput input = nationalEntry(3, {6.1, 6.4, 6.7});
    for (int state : {0, 6}) {
        const JudgeScoresResult r = RichterNotenRechnen(1, input, 1, 2, 3, state);
        EXPECT_EQ(r.judgeScore[0], 6.1) << state;
        EXPECT_EQ(r.judgeScore[2], 6.7) << state;
        // 19.2 / 3, the plain mean of the three judges.
        EXPECT_EQ(r.finalScore, 6.4) << state;
    }
    // Any other state scores 0 throughout, even where a divisor of 0 would stop the calculation.
    EntryScoreInput broken = input;
    broken.entry.END_FAKTOR = 0;
    for (int state : {1, 2, 5, 7, -1}) {
        const JudgeScoresResult r = RichterNotenRechnen(1, broken, 1, 2, 3, state);
        for (double score : r.judgeScore)
            EXPECT_EQ(score, 0) << state;
        EXPECT_EQ(r.finalScore, 0) << state;
        EXPECT_EQ(r.compulsoryTotal, 0) << state;
    }
}

TEST(RichterNotenRechnen, MissingPositionsScoreZeroAndTheCombinationStillUsesTheCompetition)
{
    EntryScoreInput input = nationalEntry(3, {6.1, 6.4, 6.7});
    input.judges.erase(input.judges.begin() + 1); // no row for B
    JudgeScoresResult r = RichterNotenRechnen(1, input, 1, 2, 3, 0);
    EXPECT_EQ(r.judgeScore[1], 0);
    // The missing judge adds 0 but still counts in the divisor: 12.8 / 3 = 4.2666, which rounding
    // would turn into 4.267.
    EXPECT_EQ(r.finalScore, 4.266); // T3(12.8 / 3)

    input.judges.pop_back(); // no row for C, the last position: the competition's count still holds
    r = RichterNotenRechnen(1, input, 1, 2, 3, 0);
    EXPECT_EQ(r.finalScore, 2.033); // T3(6.1 / 3)

    // Positions beyond the caller's judge count are not computed.
    r = RichterNotenRechnen(1, nationalEntry(3, {6.1, 6.4, 6.7}), 1, 2, 2, 0);
    EXPECT_EQ(r.judgeScore[2], 0);
    // The divisor is still RICHTERANZAHL, 3, although only two positions were computed. Dividing
    // by the caller's 2 would give 6.25.
    EXPECT_EQ(r.finalScore, 4.166); // T3(12.5 / 3)
}

TEST(RichterNotenRechnen, CompulsoryOnlySheetWithHorseJudge)
{
    EntryScoreInput input;
    CompetitionSheetRow& row = input.entry;
    row.BEWERTUNGSBOGEN_ID = 112;
    row.RICHTERANZAHL = 4;
    row.ANZ_UEB_PFLICHT = 2;
    row.VOLTIS = 5; // the caller's vaulter count divides, not the entry's
    row.PFERDERICHTERA = 1;

    // A: 4.2 + R3(0.25 * 7.25) + R3(0.15 * 8) = 4.2 + 1.813 + 1.2
    JudgeRow horse = judgeAt(1);
    column(horse, 1, {7, 7, 7, 7, 7, 7, 0, 8});
    column(horse, 4, {8, 7, 6});
    // B: R3(R3(42.2 / 3) / 2) = 7.034; C: 7; D: 8
    JudgeRow b = judgeAt(2);
    column(b, 1, {7.0, 7.5});
    column(b, 2, {6.5, 6.0});
    column(b, 3, {8.0, 7.2});
    JudgeRow c = judgeAt(3);
    JudgeRow d = judgeAt(4);
    for (int v = 1; v <= 3; ++v) {
        column(c, v, {7, 7});
        column(d, v, {8, 8});
    }
    input.judges = {d, horse, c, b}; // any order

    const JudgeScoresResult r = RichterNotenRechnen(3, input, 1, 1, 4, 0);
    EXPECT_EQ(r.judgeScore[0], 7.213);
    EXPECT_NEAR(r.horseScore, 7.213, eps);
    // B's marks sum to 14.5 + 12.5 + 15.2 = 42.2. Both roundings matter: 42.2 / 3 gives 14.067 and
    // half of that 7.0335, so 7.034, while a single rounding of 42.2 / 6 would give 7.033. The 3
    // is the vaulter count of the call and the 2 is ANZ_UEB_PFLICHT.
    EXPECT_EQ(r.judgeScore[1], 7.034);
    EXPECT_EQ(r.judgeScore[2], 7.0);
    EXPECT_EQ(r.judgeScore[3], 8.0);
    // The horse judge counts here like the others: 7.213 + 7.034 + 7 + 8 = 29.247.
    EXPECT_EQ(r.finalScore, 7.312);      // R3(29.247 / 4)
    // The horse judge is left out of both the sum and the divisor: 7.034 + 7 + 8 = 22.034 over
    // three judges.
    EXPECT_EQ(r.compulsoryTotal, 7.345); // R3(22.034 / 3)
    for (double p : r.compulsoryValue)
        EXPECT_EQ(p, 0);
}

TEST(RichterNotenRechnen, HorseScoreIsTheLastHorseJudgesForEntryKindsOnly)
{
    EntryScoreInput input;
    input.entry.BEWERTUNGSBOGEN_ID = 350;
    input.entry.RICHTERANZAHL = 4;
    input.entry.ANZ_UEB_PFLICHT = 1;
    input.entry.PFERDERICHTERA = 1;
    input.entry.PFERDERICHTERD = 1;
    // The whole weight lies on one part, so the final score shows directly which judge's score
    // went into it.
    input.entry.KUERAUSF_FAKTOR = 100;
    JudgeRow a = judgeAt(1);
    column(a, 1, {5, 5, 5, 5, 5, 5, 5}); // 3 + T3(1) = 4
    JudgeRow d = judgeAt(4);
    column(d, 1, {6, 6, 6, 6, 6, 6, 6}); // 3.6 + T3(1.2) = 4.8
    // B and C have no rows, so only the two horse judges deliver a score.
    input.judges = {a, d};

    JudgeScoresResult r = RichterNotenRechnen(1, input, 1, 2, 4, 0);
    // A and D are both horse judges, and the later position wins: 4.8 from D, not 4.0 from A and
    // not their mean.
    EXPECT_NEAR(r.horseScore, 4.8, eps);
    EXPECT_EQ(r.judgeScore[0], 4.0);
    EXPECT_EQ(r.judgeScore[3], 4.8);
    EXPECT_EQ(r.finalScore, 4.0); // A alone: T3(J1 * 100 / 100)
    // A horse judge gets no compulsory value, even on a sheet within 350 .. 449.
    EXPECT_EQ(r.compulsoryValue[0], 0);
    EXPECT_EQ(r.compulsoryValue[3], 0);

    // Kinds 4 and 5 leave horseScore at 0 with the same rows. Under kind 5 the horse result is
    // found in finalScore instead.
    r = RichterNotenRechnen(1, input, 1, 4, 4, 0);
    EXPECT_EQ(r.horseScore, 0);
    r = RichterNotenRechnen(1, input, 1, 5, 4, 0);
    EXPECT_EQ(r.horseScore, 0);
    EXPECT_EQ(r.finalScore, 4.0); // best horse on 350 with 4 judges: J1
}

TEST(RichterNotenRechnen, BestCompulsoryTakesOneVaultersMean)
{
    EntryScoreInput input;
    // A reference into the input, so the later changes to row reach the following calls without
    // rebuilding the entry.
    CompetitionSheetRow& row = input.entry;
    row.BEWERTUNGSBOGEN_ID = 350;
    row.RICHTERANZAHL = 3;
    row.ANZ_UEB_PFLICHT = 3;
    row.PFERDERICHTERA = 1;
    row.ARTISTICRICHTERC = 1; // an artistic judge gets the mean like any other
    JudgeRow a = judgeAt(1);
    column(a, 2, {9, 9, 9});
    JudgeRow b = judgeAt(2);
    // A column belongs to one vaulter. These low marks of vaulter 1 must not touch the result for
    // vaulter 2.
    column(b, 1, {1, 1, 1});
    column(b, 2, {7.0, 7.5, 8.2}); // 22.7 / 3 = 7.5666
    JudgeRow c = judgeAt(3);
    column(c, 2, {6.0, 6.5, 7.2}); // 19.7 / 3 = 6.5666
    input.judges = {a, b, c};

    JudgeScoresResult r = RichterNotenRechnen(2, input, 2, 4, 3, 0);
    EXPECT_EQ(r.judgeScore[0], 0); // the horse judge
    EXPECT_EQ(r.judgeScore[1], 7.566);
    EXPECT_EQ(r.judgeScore[2], 6.566);
    EXPECT_EQ(r.compulsoryValue[1], 7.566);
    EXPECT_EQ(r.compulsoryValue[2], 6.566);
    // Horse judge A scores 0 and is also taken out of the divisor, otherwise 14.132 would be
    // divided by 3.
    EXPECT_EQ(r.finalScore, 7.066); // T3((7.566 + 6.566) / 2)
    EXPECT_EQ(r.compulsoryTotal, 0);

    // The rounding family rounds the same means.
    row.BEWERTUNGSBOGEN_ID = 112;
    row.RICHTERANZAHL = 4;
    JudgeRow d = judgeAt(4);
    column(d, 2, {7, 7, 7});
    input.judges.push_back(d);
    r = RichterNotenRechnen(2, input, 2, 4, 4, 0);
    EXPECT_EQ(r.judgeScore[1], 7.567);
    EXPECT_EQ(r.judgeScore[2], 6.567);
    EXPECT_EQ(r.compulsoryValue[1], 0); // compulsory values only on 350 .. 449
    // 7.567 + 6.567 + 7 = 21.134 over the three judges without the horse role, and 7.0447 rounds
    // up to 7.045.
    EXPECT_EQ(r.finalScore, 7.045);     // R3(21.134 / 3)

    // The number of exercises divides each judge's sum, so 0 has to end in an exception and not in
    // an infinite score.
    row.ANZ_UEB_PFLICHT = 0;
    EXPECT_THROW(RichterNotenRechnen(2, input, 2, 4, 4, 0), ScoreCalculationError);
    row.ANZ_UEB_PFLICHT = 3;
    EXPECT_THROW(RichterNotenRechnen(2, input, 13, 4, 4, 0), ScoreCalculationError); // no vaulter 13
}

TEST(RichterNotenRechnen, BestHorseOfJudgesWithoutTheHorseRole)
{
    // The difficulty marks of 9 are there to be ignored: the title Schwierigkeit does not mark
    // them as a horse score.
    EntryScoreInput input = nationalEntry(2, {9, 9});
    CompetitionSheetRow& row = input.entry;
    row.PFERDENOTE_TITEL = QStringLiteral("Pferdenote Kür");
    row.PFERDENOTE_FAKTOR = 1;
    row.ZUSATZNOTE_TITEL = QStringLiteral("Pferdenote Pflicht");
    row.ZUSATZNOTE_FAKTOR = 1;
    row.GEST_TITEL = QStringLiteral("pferdenote"); // the title test minds the case
    row.GEST_FAKTOR = 1;
    row.SCHW_TITEL = QStringLiteral("Schwierigkeit");
    input.judges[0].PFERDENOTE = 7.0;
    input.judges[0].ZUSATZNOTE = 6.5;
    input.judges[0].GEST = 1.0;
    input.judges[1].PFERDENOTE = 8.0;
    input.judges[1].ZUSATZNOTE = 7.1;

    const JudgeScoresResult r = RichterNotenRechnen(1, input, 1, 5, 2, 0);
    // (7.0 + 6.5) / 2, divided by the sum of the two matching factors and not by END_FAKTOR. Had
    // the lower-case title matched, 14.5 / 3 would give 4.833.
    EXPECT_EQ(r.judgeScore[0], 6.75);
    EXPECT_EQ(r.judgeScore[1], 7.55);
    EXPECT_EQ(r.finalScore, 7.15); // T3(14.3 / 2)

    // Without a factor sum above 0 the collected sum stays undivided.
    PferdenoteSumme sum;
    PferdenoteSammeln(QStringLiteral("Pferdenote A"), 7, 2, sum);
    PferdenoteSammeln(QStringLiteral("Pferdenote B"), 5, -2, sum);
    PferdenoteSammeln(QStringLiteral("Gestaltung"), 9, 1, sum);
    // 7 * 2 + 5 * -2 = 4 with a factor sum of 0. The mark of 9 is not collected because of its
    // title.
    EXPECT_EQ(sum.mittel(), 4);
}

TEST(RichterNotenRechnen, DivisorsOfZeroAndUnknownKindsAreReported)
{
    EntryScoreInput input = nationalEntry(3, {6.1, 6.4, 6.7});
    input.entry.END_FAKTOR = 0;
    EXPECT_THROW(RichterNotenRechnen(1, input, 1, 2, 3, 0), ScoreCalculationError);

    // The competition's own judge count is the divisor, so 0 there throws although the call asks
    // for one judge.
    EntryScoreInput noJudges = nationalEntry(0, {6.1});
    EXPECT_THROW(RichterNotenRechnen(1, noJudges, 1, 2, 1, 0), ScoreCalculationError);

    // Kinds run from 1 to 5, and the values just outside on either side are refused.
    EXPECT_THROW(RichterNotenRechnen(1, nationalEntry(3, {6.1}), 1, 0, 3, 0), ScoreCalculationError);
    EXPECT_THROW(RichterNotenRechnen(1, nationalEntry(3, {6.1}), 1, 6, 3, 0), ScoreCalculationError);
}
