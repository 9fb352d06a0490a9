/*
 * Feeds hand-filled sheet and judge rows to the scoring formulas and checks the returned score
 * together with the intermediate fields written to an optional display object. The sheet id
 * selects the family, which settles weights, caps and whether thousandths are rounded (R3) or cut
 * (T3). The tests go from single parts such as compulsories, horse and difficulty to the scores
 * composed of them, and end with the choice of formula by judge role and sheet. Many tests keep
 * altering the same row between checks, so the order of their statements matters.
 */
#include "scoring/JudgeFormulas.h"
#include "TestRows.h"
#include "scoring/ScoreCalculationError.h"
#include "scoring/SheetFamilies.h"

#include <gtest/gtest.h>

#include <initializer_list>

// Expected values are worked out by hand from the formulas; EXPECT_EQ where the routine ends in a cut
// or a rounding, EXPECT_NEAR where it returns a plain sum.

namespace {

// Wide enough for binary rounding noise in a sum, yet far below the 0.001 step in which scores are
// cut or rounded.
constexpr double eps = 1e-9;

// The national group sheet of the worked example below.
CompetitionSheetRow nationalGroupSheet()
{
    CompetitionSheetRow row = sheet(1);
    row.VOLTIS = 2;
    row.ANZ_UEB_PFLICHT = 2;
    row.PFLICHT_FAKTOR = 1.5;
    row.SCHW_FAKTOR = 1.5;
    row.GEST_FAKTOR = 1.5;
    row.AUSF_FAKTOR = 3;
    row.EIND_FAKTOR = 1;
    row.ZUSATZNOTE_FAKTOR = 1;
    row.PFERDENOTE_FAKTOR = 1;
    row.END_FAKTOR = 18.5;
    row.PFLICHT_ANTEIL = 11.5;
    // Switches the deduction on. With 0 the judge's ABZUG is ignored and neither VorlEnd nor
    // CalcAbzug is written.
    row.MITABZUG = 1;
    return row;
}

JudgeRow nationalGroupMarks()
{
    JudgeRow judge;
    judge.RICHTER = 2;
    column(judge, 1, {7.0, 8.0}); // vaulter 1, exercises 1 and 2
    column(judge, 2, {6.5, 7.5}); // vaulter 2
    judge.SCHW = 7.0;
    judge.GEST = 6.0;
    judge.AUSF = 6.5;
    judge.EIND = 5.0;
    judge.ZUSATZNOTE = 5.0;
    judge.PFERDENOTE = 7.5;
    judge.ABZUG = 0.5;
    return judge;
}

} // namespace

TEST(LPONoteRechnen, GroupScoreWithCompulsoriesPartsAndDeduction)
{
    // C = T3(1.5 * 29 / 2) = 21.75; K = 10.5 + 9 + 19.5 + 5 + 5 + 7.5 = 56.5;
    // E = T3(78.25 / 18.5 = 4.2297...) = 4.229; D = T3(0.5 * 11.5 / 18.5 = 0.3108...) = 0.31.
    DisplayValues shown;
    const double score = LPONoteRechnen(nationalGroupSheet(), nationalGroupMarks(), 1, &shown);
    EXPECT_NEAR(score, 3.919, eps);

    // The fields sum the 2 x 2 marks both ways: Summe1 is exercise 1 over the vaulters, 7.0 + 6.5
    // = 13.5, while SummePflicht1 is vaulter 1 over the exercises, 7.0 + 8.0 = 15. PrintSummeKuer
    // is 10.5 + 9 + 19.5 + 5 = 44, and with 12.5 for the other parts and 21.75 for the
    // compulsories it gives 78.25.
    const struct {
        const char* field;
        double value;
    } expected[] = {
        {"Summe1", 13.5},        {"Div1", 6.75},           {"Summe2", 15.5},
        {"Div2", 7.75},          {"SummePflicht1", 15.0},  {"DivPflicht1", 7.5},
        {"SummePflicht2", 14.0}, {"DivPflicht2", 7.0},     {"SummePflicht", 21.75},
        {"CalcSchw", 10.5},      {"CalcGest", 9.0},        {"CalcAusf", 19.5},
        {"CalcEind", 5.0},       {"CalcZusatznote", 5.0},  {"CalcZusatznote2", 0},
        {"CalcPferdenote", 7.5}, {"PrintSummeKuer", 44.0}, {"PrintSummeSonstiges", 12.5},
        {"SummeGesamt", 78.25},  {"VorlEnd", 4.229},       {"CalcAbzug", 0.31},
        {"Endnote", 3.919},
    };
    for (const auto& e : expected) {
        // Presence is checked separately from the value because a field such as CalcZusatznote2
        // must be written even when it is 0.
        EXPECT_TRUE(shown.contains(QString::fromLatin1(e.field))) << e.field;
        EXPECT_NEAR(shown.value(QString::fromLatin1(e.field)), e.value, eps) << e.field;
    }
}

TEST(LPONoteRechnen, ImpressionCountsToTheOtherPartsOutsideGroups)
{
    DisplayValues shown;
    LPONoteRechnen(nationalGroupSheet(), nationalGroupMarks(), 2, &shown);
    // The 5.0 for EIND moves from one subtotal to the other, 44 - 5 = 39 and 12.5 + 5 = 17.5, so
    // both variants still add up to 56.5.
    EXPECT_NEAR(shown.value(QStringLiteral("PrintSummeKuer")), 39.0, eps);
    EXPECT_NEAR(shown.value(QStringLiteral("PrintSummeSonstiges")), 17.5, eps);
}

TEST(LPONoteRechnen, EdgeCases)
{
    // With the divisor and the weight at 1, the single mark of 2.0 passes through unchanged and
    // each later difference comes from the case under test.
    CompetitionSheetRow row = sheet(1);
    row.VOLTIS = 1;
    row.SCHW_FAKTOR = 1;
    row.END_FAKTOR = 1;
    row.PFLICHT_ANTEIL = 1;
    JudgeRow judge;
    judge.SCHW = 2.0;

    // Without deduction: no preliminary score and no deduction shown.
    DisplayValues shown;
    EXPECT_EQ(LPONoteRechnen(row, judge, 2, &shown), 2.0);
    EXPECT_FALSE(shown.contains(QStringLiteral("VorlEnd")));
    EXPECT_FALSE(shown.contains(QStringLiteral("CalcAbzug")));

    // A deduction larger than the score gives 0, not a negative score.
    row.MITABZUG = 1;
    judge.ABZUG = 3.0;
    EXPECT_EQ(LPONoteRechnen(row, judge, 2), 0.0);

    // 8.7 stays 8.7 through the thousandths cut.
    CompetitionSheetRow single = sheet(1);
    single.VOLTIS = 1;
    single.ANZ_UEB_PFLICHT = 1;
    single.PFLICHT_FAKTOR = 1;
    single.END_FAKTOR = 1;
    JudgeRow compulsory;
    // The nearest double to 8.7 lies just below it, so a cut that took the stored value literally
    // would give 8.699.
    compulsory.setNOTE(1, 1, 8.7);
    EXPECT_EQ(LPONoteRechnen(single, compulsory, 2), 8.7);

    // No vaulters: the compulsory part is 0, the per-exercise quotients too.
    CompetitionSheetRow noVaulters = nationalGroupSheet();
    noVaulters.VOLTIS = 0;
    // With the deduction off, the 0.5 in the marks must not lower the result.
    noVaulters.MITABZUG = 0;
    DisplayValues empty;
    EXPECT_EQ(LPONoteRechnen(noVaulters, nationalGroupMarks(), 1, &empty), 3.054); // T3(56.5 / 18.5)
    EXPECT_EQ(empty.value(QStringLiteral("Div1")), 0.0);
    EXPECT_EQ(empty.value(QStringLiteral("SummePflicht")), 0.0);

    // END_FAKTOR 0 is refused with a message, not an infinite score.
    CompetitionSheetRow noDivisor = nationalGroupSheet();
    noDivisor.END_FAKTOR = 0;
    EXPECT_THROW(LPONoteRechnen(noDivisor, nationalGroupMarks(), 1), ScoreCalculationError);
    // EXPECT_THROW does not hand over the exception, so the call is repeated to read its message.
    // This block alone would pass if nothing were thrown, hence the check before it.
    try {
        LPONoteRechnen(noDivisor, nationalGroupMarks(), 1);
    }
    catch (const ScoreCalculationError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Die Note kann nicht berechnet werden: Division durch 0 (END_FAKTOR)."));
    }
}

TEST(LPONoteRechnen, MarksOutsideTheScoreTableAreAnError)
{
    CompetitionSheetRow row = nationalGroupSheet();
    row.VOLTIS = 13;
    EXPECT_THROW(LPONoteRechnen(row, nationalGroupMarks(), 1), ScoreCalculationError);
    // Back to a valid vaulter count, so that the second throw can only come from the ten
    // exercises.
    row.VOLTIS = 2;
    row.ANZ_UEB_PFLICHT = 10;
    EXPECT_THROW(LPONoteRechnen(row, nationalGroupMarks(), 1), ScoreCalculationError);
}

namespace {
// One row serves both horse formulas. The national one reads the ability score from NOTE71, the
// rounding family builds it from column 4, and both take the deductions from columns 2 and 3.
JudgeRow horseMarks()
{
    JudgeRow judge;
    column(judge, 1, {7, 7.5, 8, 6.5, 7, 8, 7.0, 8.0}); // gaits, NOTE71 ability, NOTE81 lunging
    column(judge, 2, {0.5, 0.5, 0, 0, 0});              // ability deductions
    column(judge, 3, {1.0, 0, 0, 0, 0});                // lunging deductions
    column(judge, 4, {8.0, 7.0, 6.0});                  // ability parts of the rounding family
    return judge;
}
} // namespace

TEST(PferdenoteFEIRechnen, NationalWeightsSixtyTwentyTwenty)
{
    // A = 0.1 * 44 = 4.4; B = 7 - 1 = 6, T3(1.2); C = T3(0.2 * (8 - 1)) = 1.4.
    DisplayValues shown;
    // The six marks 7, 7.5, 8, 6.5, 7 and 8 add up to 44, and the three weighted parts give 4.4 +
    // 1.2 + 1.4 = 7.0.
    EXPECT_NEAR(PferdenoteFEIRechnen(sheet(350), horseMarks(), &shown), 7.0, eps);
    EXPECT_NEAR(shown.value(QStringLiteral("Div1")), 0.7, eps);
    EXPECT_NEAR(shown.value(QStringLiteral("Div6")), 0.8, eps);
    EXPECT_NEAR(shown.value(QStringLiteral("SummePflicht")), 4.4, eps);
    // The gait part is divided by its weight again, which puts it back on the scale of the marks:
    // 4.4 / 0.6 is about 7.333.
    EXPECT_NEAR(shown.value(QStringLiteral("SummeTechnik")), 4.4 / 0.6, eps);
    // Deduction sums are displayed with a negative sign, here -(0.5 + 0.5).
    EXPECT_NEAR(shown.value(QStringLiteral("Summe1")), -1.0, eps);
    EXPECT_NEAR(shown.value(QStringLiteral("Summe2")), 6.0, eps);
    EXPECT_NEAR(shown.value(QStringLiteral("Div7")), 1.2, eps);
    EXPECT_NEAR(shown.value(QStringLiteral("Summe3")), -1.0, eps);
    EXPECT_NEAR(shown.value(QStringLiteral("Summe4")), 7.0, eps);
    EXPECT_NEAR(shown.value(QStringLiteral("Div8")), 1.4, eps);
    // This field belongs to the ability score built from parts, so the national formula must leave
    // it out.
    EXPECT_FALSE(shown.contains(QStringLiteral("SummePflichtKuer")));
}

TEST(PferdenoteFEIRechnen, RoundingFamilyWeightsSixtyTwentyFiveFifteen)
{
    // B0 = R3(4 + 1.75 + 1.5) = 7.25; B = 6.25, R3(1.5625) = 1.563; C = R3(0.15 * 7) = 1.05.
    DisplayValues shown;
    // The parts 8, 7 and 6 weigh 0.5, 0.25 and 0.25, giving 4 + 1.75 + 1.5. After the deduction of
    // 1, a quarter of 6.25 is 1.5625, which this family rounds up to 1.563 where a cut would give
    // 1.562.
    EXPECT_NEAR(PferdenoteFEIRechnen(sheet(118), horseMarks(), &shown), 4.4 + 1.563 + 1.05, eps);
    EXPECT_NEAR(shown.value(QStringLiteral("DivPflicht1")), 4.0, eps);
    EXPECT_NEAR(shown.value(QStringLiteral("DivPflicht2")), 1.75, eps);
    EXPECT_NEAR(shown.value(QStringLiteral("DivPflicht3")), 1.5, eps);
    EXPECT_NEAR(shown.value(QStringLiteral("SummePflichtKuer")), 7.25, eps);
    EXPECT_NEAR(shown.value(QStringLiteral("Technik")), 6.25, eps);
    EXPECT_EQ(shown.value(QStringLiteral("Div7")), 1.563);
    EXPECT_EQ(shown.value(QStringLiteral("Div8")), 1.05);
}

TEST(PferdenoteFEIRechnen, DeductionsAboveTheAbilityScoreLeaveNothingOfIt)
{
    JudgeRow judge = horseMarks();
    judge.setNOTE(7, 1, 2.0);
    column(judge, 2, {1.5, 1.5, 0, 0, 0}); // 3 > 2
    column(judge, 3, {9.0, 0, 0, 0, 0});   // more than the lunging score
    DisplayValues shown;
    // Each part stops at 0 on its own: 2 - 3 and 8 - 9 both count as 0. If the negative values
    // were carried on, 0.2 * -1 twice would pull the gait score of 4.4 down to 4.0.
    EXPECT_NEAR(PferdenoteFEIRechnen(sheet(350), judge, &shown), 4.4, eps);
    EXPECT_EQ(shown.value(QStringLiteral("Summe2")), 0.0);
    EXPECT_EQ(shown.value(QStringLiteral("Div7")), 0.0);
    EXPECT_EQ(shown.value(QStringLiteral("Summe4")), 0.0);
}

TEST(ArtisticNoteRechnen, EveryBranch)
{
    CompetitionSheetRow row;
    row.ART1_FAKTOR = 20;
    row.ART2_FAKTOR = 40;
    row.ART3_FAKTOR = 10;
    row.ART4_FAKTOR = 30;

    // Technique sheet of six: M = R3(42.1 / 6) = 7.017; S = 1.6 + 2.8068 + 0.7 + 1.8 = 6.9068.
    JudgeRow technique;
    column(technique, 1, {6, 7, 8, 9, 5, 7.1});
    // These three marks take the first, third and fourth weight, and the mean M of column 1 takes
    // the second: 8 * 0.2, 7.017 * 0.4, 7 * 0.1 and 6 * 0.3.
    column(technique, 2, {8, 7, 6});
    technique.ABZUG = 0.5;
    row.BEWERTUNGSBOGEN_ID = 124;
    DisplayValues shown;
    EXPECT_NEAR(ArtisticNoteRechnen(row, technique, &shown), 6.4068, eps);
    EXPECT_NEAR(shown.value(QStringLiteral("SummePflicht")), 42.1, eps);
    // M is rounded before it is weighted, so Div2 is 0.4 * 7.017 = 2.8068 and not 0.4 * 7.01666.
    EXPECT_EQ(shown.value(QStringLiteral("DivPflicht1")), 7.017);
    EXPECT_NEAR(shown.value(QStringLiteral("Div1")), 1.6, eps);
    EXPECT_NEAR(shown.value(QStringLiteral("Div2")), 2.8068, eps);
    EXPECT_NEAR(shown.value(QStringLiteral("Div3")), 0.7, eps);
    EXPECT_NEAR(shown.value(QStringLiteral("Div4")), 1.8, eps);
    EXPECT_NEAR(shown.value(QStringLiteral("VorlEnd")), 6.9068, eps);

    // Technique sheet of four: NOTE51 and NOTE61 do not count; M = R3(30 / 4) = 7.5.
    row.BEWERTUNGSBOGEN_ID = 126;
    // The sum is now 6 + 7 + 8 + 9 = 30. Passing nullptr for the display is allowed and does not
    // affect the score.
    EXPECT_NEAR(ArtisticNoteRechnen(row, technique, nullptr), 1.6 + 3.0 + 0.7 + 1.8 - 0.5, eps);

    // Freestyle sheet of the rounding family: weights in per cent, each part at most 10.
    JudgeRow freestyle;
    column(freestyle, 1, {8, 7, 6, 9, 10});
    freestyle.ABZUG = 1;
    CompetitionSheetRow fei = sheet(118);
    fei.ART1_FAKTOR = 25;
    fei.ART2_FAKTOR = 25;
    fei.ART3_FAKTOR = 20;
    fei.ART4_FAKTOR = 15;
    fei.ART5_FAKTOR = 15;
    EXPECT_NEAR(ArtisticNoteRechnen(fei, freestyle), 2 + 1.75 + 1.2 + 1.35 + 1.5 - 1, eps);
    fei.ART5_FAKTOR = 0; // a fifth part without weight is left out
    DisplayValues four;
    EXPECT_NEAR(ArtisticNoteRechnen(fei, freestyle, &four), 2 + 1.75 + 1.2 + 1.35 - 1, eps);
    // A part without weight must not appear as a field at all, rather than appear as 0.
    EXPECT_FALSE(four.contains(QStringLiteral("Div5")));
    EXPECT_TRUE(four.contains(QStringLiteral("Div4")));
    fei.ART1_FAKTOR = 200; // 2 * 8 = 16 is capped at 10
    EXPECT_NEAR(ArtisticNoteRechnen(fei, freestyle), 10 + 1.75 + 1.2 + 1.35 - 1, eps);

    // Single mark: may go below 0.
    JudgeRow single;
    single.setNOTE(1, 1, 2.0);
    single.ABZUG = 3.0;
    EXPECT_NEAR(ArtisticNoteRechnen(sheet(301), single), -1.0, eps);
    EXPECT_NEAR(ArtisticNoteRechnen(sheet(302), single), -1.0, eps);

    // Points of at most 2 each, all five parts.
    JudgeRow points;
    // The 2.5 and the 3.0 are each capped at 2, so the sum is 1.5 + 2 + 1 + 2 + 0.5 = 7, less 0.3.
    column(points, 1, {1.5, 2.5, 1.0, 3.0, 0.5});
    points.ABZUG = 0.3;
    for (int id : {258, 260, 261, 303})
        EXPECT_NEAR(ArtisticNoteRechnen(sheet(id), points), 6.7, eps) << id;

    // Range 250: three weighted parts, never below 0.
    CompetitionSheetRow national = sheet(250);
    national.ART1_FAKTOR = 50;
    national.ART2_FAKTOR = 25;
    national.ART3_FAKTOR = 25;
    // The fourth weight is set high on purpose: if the mark 9 counted, it would add 9 points. The
    // expected 7.25 is 4 + 1.5 + 1.75 from the first three parts.
    national.ART4_FAKTOR = 100;
    JudgeRow three;
    column(three, 1, {8, 6, 7, 9});
    EXPECT_NEAR(ArtisticNoteRechnen(national, three), 7.25, eps);
    // 7.25 - 8 would be negative. This range stops at 0, unlike the single-mark sheets above.
    three.ABZUG = 8;
    EXPECT_EQ(ArtisticNoteRechnen(national, three), 0.0);

    // Any other sheet has no artistic score.
    EXPECT_EQ(ArtisticNoteRechnen(sheet(1), three), 0.0);
    EXPECT_EQ(ArtisticNoteRechnen(sheet(350), three), 0.0);
}

TEST(PflichtNoteRechnen, MeanOverVaultersThenOverExercises)
{
    // S = 21.5 + 20.7 = 42.2; P = R3(14.0666) = 14.067; R3(7.0335) = 7.034.
    JudgeRow judge;
    // Each column is one vaulter with two exercises, so Summe1 runs across the columns: 7.0 + 6.5
    // + 8.0 = 21.5.
    column(judge, 1, {7.0, 7.5});
    column(judge, 2, {6.5, 6.0});
    column(judge, 3, {8.0, 7.2});
    DisplayValues shown;
    // The rounding happens twice, after dividing by the vaulters and again after dividing by the
    // exercises. A single division, 42.2 / 6 = 7.0333, would give 7.033, so the two steps must not
    // be merged.
    EXPECT_EQ(PflichtNoteRechnen(sheet(112), judge, 2, 3, &shown), 7.034);
    EXPECT_NEAR(shown.value(QStringLiteral("Summe1")), 21.5, eps);
    EXPECT_NEAR(shown.value(QStringLiteral("Summe2")), 20.7, eps);
    EXPECT_NEAR(shown.value(QStringLiteral("SummeGesamt")), 42.2, eps);
    EXPECT_EQ(shown.value(QStringLiteral("SummePflicht")), 14.067);

    // Both counts are divisors and 0 is refused for either. LPONoteRechnen differs here: it treats
    // 0 vaulters as an empty compulsory part.
    EXPECT_THROW(PflichtNoteRechnen(sheet(112), judge, 2, 0, nullptr), ScoreCalculationError);
    EXPECT_THROW(PflichtNoteRechnen(sheet(112), judge, 0, 3, nullptr), ScoreCalculationError);
}

namespace {
CompetitionSheetRow difficultySheet(int id, int counted)
{
    CompetitionSheetRow row = sheet(id);
    // SCHWNOTEN is how many elements may score; the four values after it are the points for one
    // element of each class.
    row.SCHWNOTEN = counted;
    row.SCHWHS = 1.0;
    row.SCHWS = 0.9;
    row.SCHWM = 0.6;
    row.SCHWL = 0.3;
    return row;
}
} // namespace

TEST(SchwierigkeitRechnen, HSElementsAndTheElementLimit)
{
    JudgeRow twelve;
    // Only HS elements are entered, so the note consists of the HS points alone and shows directly
    // which limit applied.
    twelve.ANZAHLHS = 12;
    const struct {
        int id;
        int counted;
        double multiHS;
    } cases[] = {
        {258, 8, 5},  // at most 5 HS on 258 and 303, outside the limit
        {303, 8, 5},  //
        {260, 8, 10}, // at most 10 on the other sheets with an HS limit
        {301, 0, 10}, //
        {250, 8, 8},  // elsewhere HS count against the element limit
        {118, 12, 10},
    };
    for (const auto& c : cases) {
        DisplayValues shown;
        // The HS flag is derived from the sheet id. Sheet 301 reaches 10 although its element
        // limit is 0, because its HS elements stand outside that limit, while sheet 118 admits all
        // 12 and is stopped by the 10-point cap.
        const Schwierigkeit d = SchwierigkeitRechnen(difficultySheet(c.id, c.counted), twelve,
                                                     IstKuerMitHSGrenze(c.id), false, &shown);
        EXPECT_EQ(shown.value(QStringLiteral("MultiHS")), c.multiHS) << c.id;
        EXPECT_EQ(d.note, c.multiHS) << c.id;
        // The element count stays as entered, whatever the limits did to the points, because the
        // execution score divides by it.
        EXPECT_EQ(d.elements, 12) << c.id;
    }
}

TEST(SchwierigkeitRechnen, ClassesFillTheLimitInOrder)
{
    JudgeRow judge;
    judge.ANZAHLHS = 1;
    judge.ANZAHLS = 3;
    judge.ANZAHLM = 4;
    judge.ANZAHLL = 2;
    judge.ANZAHLX = 2;

    // Without HS limit: 1 + 3 + 3 + 0 of 7; 1 + 2.7 + 1.8 = 5.5.
    DisplayValues shown;
    // The fourth argument decides whether X elements are counted: 1 + 3 + 4 + 2 + 2 = 12 here with
    // them. They bring no points in either case.
    Schwierigkeit d = SchwierigkeitRechnen(difficultySheet(250, 7), judge, false, true, &shown);
    EXPECT_NEAR(d.note, 5.5, eps);
    EXPECT_EQ(d.elements, 12);
    EXPECT_EQ(shown.value(QStringLiteral("MaxAnzahlHS")), 1);
    EXPECT_EQ(shown.value(QStringLiteral("MaxAnzahlS")), 3);
    EXPECT_EQ(shown.value(QStringLiteral("MaxAnzahlM")), 3);
    EXPECT_EQ(shown.value(QStringLiteral("MaxAnzahlL")), 0);
    EXPECT_EQ(shown.value(QStringLiteral("Elements")), 12);
    EXPECT_NEAR(shown.value(QStringLiteral("MultiS")), 2.7, eps);
    EXPECT_NEAR(shown.value(QStringLiteral("MultiM")), 1.8, eps);
    EXPECT_NEAR(shown.value(QStringLiteral("CalcSchw")), 5.5, eps);

    // With HS limit the HS element is outside the 4: 1 HS, then 3 S, 1 M, 0 L.
    judge.ANZAHLHS = 7;
    d = SchwierigkeitRechnen(difficultySheet(258, 4), judge, true, false, &shown);
    EXPECT_EQ(shown.value(QStringLiteral("MaxAnzahlHS")), 5);
    EXPECT_EQ(shown.value(QStringLiteral("MaxAnzahlS")), 3);
    EXPECT_EQ(shown.value(QStringLiteral("MaxAnzahlM")), 1);
    EXPECT_EQ(shown.value(QStringLiteral("MaxAnzahlL")), 0);
    // 7 + 3 + 4 + 2 = 16: the X elements are left out this time, and all seven HS elements count
    // although only five of them score.
    EXPECT_EQ(d.elements, 16);
    EXPECT_NEAR(d.note, 5 + 2.7 + 0.6, eps);

    // Points stop at 10: 5 HS, then S fill only what is left.
    CompetitionSheetRow rich = difficultySheet(258, 10);
    rich.SCHWS = 2.0;
    d = SchwierigkeitRechnen(rich, judge, true, false, &shown);
    // Three S elements at 2.0 would be worth 6, but after 5 HS points only 5 remain. M is left
    // with nothing.
    EXPECT_EQ(shown.value(QStringLiteral("MultiS")), 5.0);
    EXPECT_EQ(shown.value(QStringLiteral("MultiM")), 0.0);
    EXPECT_EQ(d.note, 10.0);
}

TEST(AusfuehrungRechnen, MeanDeductionPerElement)
{
    JudgeRow judge;
    judge.AUSF = 12.4;
    DisplayValues shown;
    // 12.4 spread over 8 elements is a mean deduction of 1.55. CalcAusf holds the value before the
    // separate deduction of 0.5, CalcAusfKuer the one after it.
    EXPECT_NEAR(AusfuehrungRechnen(sheet(118), judge, 8, 0.5, &shown), 7.95, eps); // R3(10 - 1.55)
    EXPECT_EQ(shown.value(QStringLiteral("CalcAusf")), 8.45);
    EXPECT_NEAR(shown.value(QStringLiteral("CalcAusfKuer")), 7.95, eps);

    judge.AUSF = 10;
    // Sheet 250 cuts: 10 - 10 / 3 becomes 6.666, where rounding would give 6.667 and a final
    // 5.667.
    EXPECT_NEAR(AusfuehrungRechnen(sheet(250), judge, 3, 1, nullptr), 5.666, eps); // T3(6.666...) - 1
    EXPECT_EQ(AusfuehrungRechnen(sheet(250), judge, 0, 0, nullptr), 0.0);          // no elements
    judge.AUSF = 100;
    EXPECT_EQ(AusfuehrungRechnen(sheet(250), judge, 5, 0, nullptr), 0.0); // 10 - 20 is not below 0
    judge.AUSF = 1;
    EXPECT_EQ(AusfuehrungRechnen(sheet(250), judge, 1, 9.5, nullptr), 0.0); // deduction above the score
}

TEST(KuerNoteRechnen, DifficultyAndExecutionWeighted)
{
    JudgeRow judge;
    judge.ANZAHLS = 4;
    judge.ANZAHLM = 4;
    judge.ANZAHLL = 2;
    judge.ANZAHLX = 3;
    judge.AUSF = 15;
    judge.ABZUG = 0.5;
    CompetitionSheetRow fei = sheet(118);
    fei.SCHWNOTEN = 10;
    fei.SCHWS = 1.0;
    fei.SCHWM = 0.7;
    fei.SCHWL = 0.4;
    fei.SCHW_FAKTOR = 0.3;
    fei.AUSF_FAKTOR = 0.7;

    // D = 4 + 2.8 + 0.8 = 7.6; X does not count: E = R3(10 - 1.5) - 0.5 = 8; R3(2.28 + 5.6) = 7.88.
    DisplayValues shown;
    // The ten scoring elements just fill the limit. The mean deduction is 15 / 10 = 1.5, and the
    // weighted parts are 0.3 * 7.6 = 2.28 and 0.7 * 8 = 5.6.
    EXPECT_EQ(KuerNoteRechnen(fei, judge, &shown), 7.88);
    EXPECT_NEAR(shown.value(QStringLiteral("SummeKuer")), 7.88, eps);
    EXPECT_EQ(shown.value(QStringLiteral("Elements")), 10);

    // Range 250 counts X: E = T3(10 - 15 / 13) - 0.5 = 8.346; T3((7.6 + 2 * 8.346) / 3) = 8.097.
    CompetitionSheetRow national = fei;
    // The marks stay the same; the new id switches to counting X and to cutting, so the deduction
    // of 15 is spread over 13 elements instead of 10.
    national.BEWERTUNGSBOGEN_ID = 250;
    national.SCHW_FAKTOR = 1;
    national.AUSF_FAKTOR = 2;
    EXPECT_EQ(KuerNoteRechnen(national, judge, &shown), 8.097);
    EXPECT_EQ(shown.value(QStringLiteral("Elements")), 13);

    // The national score is divided by the sum of the two factors, so both at 0 leave no divisor
    // and the call must throw.
    national.SCHW_FAKTOR = 0;
    national.AUSF_FAKTOR = 0;
    EXPECT_THROW(KuerNoteRechnen(national, judge), ScoreCalculationError);
}

TEST(TechnikNoteRechnen, FiveExercisesAndTheAdditionalOnes)
{
    JudgeRow judge;
    column(judge, 1, {7, 8, 6, 7.5, 8.5});
    judge.ANZAHLL = 3;
    judge.AUSF = 2.5;
    judge.ABZUG = 0.5;

    // a = R3(0.8333) = 0.833, x = 9.167, less 0.5 = 8.667; R3((37 + 8.667) / 6 = 7.61116) = 7.611.
    DisplayValues shown;
    // The five marks add up to 37 and the execution joins them as a sixth mark, hence the division
    // by 6. The mean deduction 2.5 / 3 is rounded before it is subtracted from 10.
    EXPECT_EQ(TechnikNoteRechnen(sheet(124), judge, &shown), 7.611);
    EXPECT_EQ(shown.value(QStringLiteral("CalcAusf")), 0.833);
    EXPECT_EQ(shown.value(QStringLiteral("Elements")), 3);
    EXPECT_NEAR(shown.value(QStringLiteral("VorlEndKuer")), 9.167, eps);
    EXPECT_NEAR(shown.value(QStringLiteral("VorlEnd")), 8.667, eps);
    EXPECT_NEAR(shown.value(QStringLiteral("SummePflicht")), 45.667, eps);

    // Sheets of four divide by 4: three of five marks, (22.5 + 8.667) / 4 = 7.79175.
    column(judge, 1, {7, 8, 0, 7.5, 0});
    EXPECT_EQ(TechnikNoteRechnen(sheet(126), judge), 7.792);
    // The same 7.79175 ends as 7.792 on sheet 126 and as 7.791 here, so this pair tells rounding
    // from cutting.
    EXPECT_EQ(TechnikNoteRechnen(sheet(344), judge), 7.791); // national sheets cut

    // Without L elements the mean deduction is 10 and the execution 0.
    judge.ANZAHLL = 0;
    // The deduction of 0.5 is still set, so this also shows that the execution does not fall below
    // 0.
    EXPECT_EQ(TechnikAusfuehrungRechnen(sheet(124), judge), 0.0);
    EXPECT_EQ(TechnikNoteRechnen(sheet(126), judge), 5.625); // 22.5 / 4
}

TEST(TechnikprogrammNoteRechnen, ArtisticDifficultyAndExecution)
{
    CompetitionSheetRow row = sheet(301);
    row.SCHWNOTEN = 2;
    row.SCHWHS = 1.0;
    row.SCHWS = 0.5;
    row.GEST_FAKTOR = 1;
    row.SCHW_FAKTOR = 1;
    row.AUSF_FAKTOR = 2;
    JudgeRow judge;
    judge.setNOTE(1, 1, 7.5);
    // ABZUG lowers the artistic part here, while ABZUGKUER further down lowers the execution; the
    // different amounts show up if the two are mixed up.
    judge.ABZUG = 0.5;
    judge.ANZAHLHS = 3;
    judge.ANZAHLS = 2;
    judge.ANZAHLX = 1;
    judge.AUSF = 6;
    judge.ABZUGKUER = 1;

    // G = 7.5 - 0.5 = 7; D = 3 + 1 = 4; E = T3(10 - 6 / 6) - 1 = 8; T3((7 + 4 + 16) / 4) = 6.75.
    DisplayValues shown;
    // The three HS elements stand outside the limit of two, which the two S elements fill. All six
    // elements, X included, share the deduction of 6, and the divisor 4 is the sum of the factors
    // 1 + 1 + 2.
    EXPECT_EQ(TechnikprogrammNoteRechnen(row, judge, true, &shown), 6.75);
    EXPECT_NEAR(shown.value(QStringLiteral("CalcGest")), 7, eps);
    EXPECT_NEAR(shown.value(QStringLiteral("SummeKuer")), 27, eps);
    EXPECT_NEAR(shown.value(QStringLiteral("CalcSchw")), 4, eps);
    EXPECT_EQ(shown.value(QStringLiteral("CalcAusf")), 9.0);
    EXPECT_EQ(shown.value(QStringLiteral("CalcAusfKuer")), 8.0);

    // The artistic part keeps its own compulsory fields out of the technical-programme display.
    CompetitionSheetRow technique = row;
    // On sheet 124 the artistic part takes the technique branch, which writes SummePflicht and
    // DivPflicht1 when it is called directly. VorlEnd must still come through.
    technique.BEWERTUNGSBOGEN_ID = 124;
    DisplayValues artistic;
    TechnikprogrammNoteRechnen(technique, judge, false, &artistic);
    EXPECT_TRUE(artistic.contains(QStringLiteral("VorlEnd")));
    EXPECT_FALSE(artistic.contains(QStringLiteral("SummePflicht")));
    EXPECT_FALSE(artistic.contains(QStringLiteral("DivPflicht1")));

    row.GEST_FAKTOR = row.SCHW_FAKTOR = row.AUSF_FAKTOR = 0;
    EXPECT_THROW(TechnikprogrammNoteRechnen(row, judge, true), ScoreCalculationError);
}

TEST(JudgeScoreByRole, RoleFirstThenSheetFamily)
{
    // Each formula leaves a field of its own in the display.
    const struct {
        int id;
        int horse;
        int artistic;
        const char* mark;       // written by the chosen formula
        // Some marks are not unique: SummeGesamt is written by both the compulsory-only and the
        // national formula. Only the absence of PrintSummeKuer shows that sheet 112 took the
        // former.
        const char* notWritten; // written by the formula that would come next
    } cases[] = {
        {1, 1, 0, "SummeTechnik", "PrintSummeKuer"},  // horse judge, whatever the sheet
        {118, 1, 1, "SummeTechnik", "VorlEnd"},       // horse before artistic
        {118, 0, 1, "VorlEnd", "SummeKuer"},          // artistic judge
        {112, 0, 0, "SummeGesamt", "PrintSummeKuer"}, // compulsory-only
        {118, 0, 0, "SummeKuer", "CalcGest"},         // freestyle
        {250, 0, 0, "SummeKuer", "CalcGest"},         //
        {320, 0, 0, "SummeKuer", "CalcGest"},         //
        {347, 0, 0, "SummeKuer", "CalcGest"},         //
        {124, 0, 0, "VorlEndKuer", "SummeKuer"},      // technique
        {344, 0, 0, "VorlEndKuer", "SummeKuer"},      //
        {345, 0, 0, "VorlEndKuer", "SummeKuer"},      //
        {300, 0, 0, "CalcGest", "PrintSummeKuer"},    // technical programme
        {301, 0, 0, "CalcGest", "PrintSummeKuer"},    //
        {1, 0, 0, "PrintSummeKuer", "SummeKuer"},     // national
        {128, 0, 0, "PrintSummeKuer", "SummeKuer"},   //
        {350, 0, 0, "PrintSummeKuer", "SummeKuer"},   //
        {400, 0, 0, "PrintSummeKuer", "SummeKuer"},   //
        {1000, 0, 0, "PrintSummeKuer", "SummeKuer"},  //
    };
    for (const auto& c : cases) {
        CompetitionSheetRow row = sheet(c.id);
        row.VOLTIS = 1;
        row.ANZ_UEB_PFLICHT = 1;
        // The factors serve as divisors in several formulas, so they are set to 1 to keep any of
        // them from throwing before its fields can be checked.
        row.END_FAKTOR = row.SCHW_FAKTOR = row.GEST_FAKTOR = row.AUSF_FAKTOR = 1;
        row.PFERDERICHTERC = c.horse;
        row.ARTISTICRICHTERC = c.artistic;
        JudgeRow judge;
        // The role flags set above belong to position C, so the judge must be number 3 for them to
        // apply.
        judge.RICHTER = 3;
        DisplayValues shown;
        JudgeScoreByRole(row, judge, 2, 1, &shown);
        EXPECT_TRUE(shown.contains(QString::fromLatin1(c.mark))) << c.id << " " << c.mark;
        EXPECT_FALSE(shown.contains(QString::fromLatin1(c.notWritten))) << c.id << " " << c.notWritten;

        // The role flags of another position do not apply.
        judge.RICHTER = 2;
        // A fresh object is needed, because fields left by the first call would look as if this
        // call had written them.
        DisplayValues other;
        JudgeScoreByRole(row, judge, 2, 1, &other);
        // Without a role flag the sheet alone decides and the same mark is rightly written again,
        // so its absence is only required for the rows that set one.
        if (c.horse || c.artistic) {
            EXPECT_FALSE(other.contains(QString::fromLatin1(c.mark))) << c.id;
        }
    }
}
