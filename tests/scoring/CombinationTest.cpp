/*
 * Checks how the judges' scores of one entry become its final score and compulsory total. The
 * sheet id selects a family of rules, the kind of competition and the number of judges select the
 * rule within it, and a combination without a rule gives 0. Each test holds a table of cases for
 * one kind or family and passes them to check, which calls EndnoteRechnen and compares both
 * results. In the worked sums, R3 rounds to three decimals and T3 cuts after the third.
 */
#include "scoring/Combination.h"
#include "scoring/ScoreCalculationError.h"

#include <gtest/gtest.h>

// Every branch of the combination, expected values worked out by hand. Unused positions carry 9.999
// so a judge that must not count would show.

namespace {

using Scores = std::array<double, 6>;
constexpr double x = 9.999;

// The three factors are percentages. Left at 0 they stand for a sheet without weights, which
// matters only to the rules that use them.
CompetitionSheetRow row(int id, int judges, double ka = 0, double ke = 0, double ks = 0)
{
    CompetitionSheetRow r;
    r.BEWERTUNGSBOGEN_ID = id;
    r.RICHTERANZAHL = judges;
    r.KUERAUSF_FAKTOR = ka;
    r.KUEREND_FAKTOR = ke;
    r.KUERSCHW_FAKTOR = ks;
    return r;
}

struct Case {
    const char* what;
    CompetitionSheetRow row;
    int art;
    Scores J;
    Scores P;
    double finalScore;
    double compulsoryTotal;
};

void check(const Case& c)
{
    const CombinationResult r = EndnoteRechnen(c.row, c.art, c.J, c.P);
    EXPECT_NEAR(r.finalScore, c.finalScore, 1e-12) << c.what;
    EXPECT_NEAR(r.compulsoryTotal, c.compulsoryTotal, 1e-12) << c.what;
}

const Scores none{};

} // namespace

// The horse judge is left out: position 1, and with six judges position 4 as well. On the rounding
// family six judges give (6 + 6.4 + 6.35) / 3 = 6.25, where 6.35 is the mean of positions 3 and 6.
// Cases without a rule have 7 everywhere, so a score that slipped in would show.
TEST(EndnoteRechnen, BestCompulsory)
{
    const Case cases[] = {
        {"rounding, 4 judges", row(112, 4), 4, {x, 6.1, 6.2, 6.4, x, x}, none, 6.233, 0}, // R3(18.7 / 3)
        {"rounding, 6 judges", row(118, 6), 4, {x, 6, 6.2, x, 6.4, 6.5}, none, 6.25, 0},  // 6 + 6.4 + 6.35
        {"rounding, 2 judges", row(118, 2), 4, {7, 7, 7, 7, 7, 7}, none, 0, 0},
        {"rounding, 5 judges", row(118, 5), 4, {7, 7, 7, 7, 7, 7}, none, 0, 0},
        {"technical programme 350", row(400, 6), 4, {x, 7.123, x, x, x, x}, none, 7.123, 0},
        {"350, 3 judges", row(350, 3), 4, {x, 6.5, 7.0, x, x, x}, none, 6.75, 0},
        {"350, 4 judges", row(350, 4), 4, {x, 6.5, 7.0, 7.2, x, x}, none, 6.9, 0},     // 20.7 / 3
        {"350, 6 judges", row(449, 6), 4, {x, 6.5, 7.0, x, 7.3, 6.1}, none, 6.725, 0}, // 26.9 / 4
        {"350, 5 judges", row(350, 5), 4, {7, 7, 7, 7, 7, 7}, none, 0, 0},
        {"general, 3 judges", row(1, 3), 4, {6.123, 6.456, 6.789, x, x, x}, none, 6.456, 0},
        {"general, 1 judge", row(1000, 1), 4, {6.123, x, x, x, x, x}, none, 6.123, 0},
        {"range 250 is general here", row(250, 2), 4, {6.1, 6.2, x, x, x, x}, none, 6.15, 0},
    };
    for (const Case& c : cases)
        check(c);
}

// Position 1 alone counts, or its mean with position 4 when there are six judges. The same pair,
// 7.301 and 7.6, gives 7.451 on sheet 118 and 7.45 on sheet 420, which pins down where rounding
// ends and cutting begins.
TEST(EndnoteRechnen, BestHorse)
{
    const Case cases[] = {
        {"rounding, 4 judges", row(118, 4), 5, {7.3, x, x, x, x, x}, none, 7.3, 0},
        {"rounding, 6 judges", row(118, 6), 5, {7.301, x, x, 7.6, x, x}, none, 7.451, 0}, // R3(7.4505)
        {"rounding, 3 judges", row(118, 3), 5, {7.3, 7, 7, 7, 7, 7}, none, 0, 0},
        {"technical programme 250", row(300, 6), 5, {7.3, x, x, x, x, x}, none, 7.3, 0},
        {"technical programme 350", row(419, 3), 5, {7.3, x, x, x, x, x}, none, 7.3, 0},
        {"250, 3 judges", row(250, 3), 5, {7.3, x, x, x, x, x}, none, 7.3, 0},
        {"350, 4 judges", row(350, 4), 5, {7.3, x, x, x, x, x}, none, 7.3, 0},
        {"350, 6 judges", row(420, 6), 5, {7.301, x, x, 7.6, x, x}, none, 7.45, 0}, // T3(7.4505)
        {"250, 2 judges", row(250, 2), 5, {7.3, 7, 7, 7, 7, 7}, none, 0, 0},
        {"general, 2 judges", row(1, 2), 5, {7.3, 7.6, x, x, x, x}, none, 7.45, 0},
    };
    for (const Case& c : cases)
        check(c);
}

// With six judges, positions 1 and 4 and positions 3 and 6 are averaged first, so four values
// enter the mean. The compulsory total leaves out the horse score and appears on sheets 110 and
// 112, not on 118 and 146.
TEST(EndnoteRechnen, EntryScoreOnTheRoundingFamily)
{
    const Case cases[] = {
        {"4 judges", row(118, 4), 1, {7.0, 7.5, 8.0, 8.25, x, x}, none, 7.688, 0}, // R3(30.75 / 4)
        // R3(7.25) + 7.2 + R3(8.125) + 7.3 = 29.875; R3(7.46875)
        {"6 judges", row(146, 6), 2, {7.0, 7.2, 8.0, 7.5, 7.3, 8.25}, none, 7.469, 0},
        {"compulsory, 4 judges", row(112, 4), 3, {7.0, 7.5, 8.0, 8.25, x, x}, none, 7.688, 7.917}, // R3(23.75
                                                                                                   // / 3)
        // c = 7.2 + 7.3 + 8.125 = 22.625; R3(7.541666)
        {"compulsory, 6 judges", row(110, 6), 1, {7.0, 7.2, 8.0, 7.5, 7.3, 8.25}, none, 7.469, 7.542},
        {"2 judges", row(112, 2), 1, {7, 7, 7, 7, 7, 7}, none, 0, 0},
    };
    for (const Case& c : cases)
        check(c);
}

// In the 350 range, M is the mean of the judges after the first. It enters the final score uncut:
// 6.9666 gives 6.975, while the cut 6.966 would give 6.974. In the 250 range, positions 1, 2 and 3
// each have their own weight and further judges are averaged into them, so missing weights give 0.
TEST(EndnoteRechnen, EntryScoreOnTheInternationalRanges)
{
    const Case cases[] = {
        // (7 * 30 + 8 * 70) / 100
        {"technical programme 350", row(400, 2, 30, 70), 1, {7.0, 8.0, x, x, x, x}, none, 7.7, 8.0},
        {"technical programme 250", row(319, 2, 30, 70), 2, {7.0, 8.0, x, x, x, x}, none, 7.7, 0},
        // M = 6.8, A = 7: (175 + 510) / 100
        {"350, 3 judges", row(350, 3, 25, 75), 2, {7.0, 6.5, 7.1, x, x, x}, none, 6.85, 6.8},
        // M = 20.9 / 3 = 6.9666: (175 + 522.5) / 100
        {"350, 4 judges", row(399, 4, 25, 75), 2, {7.0, 6.5, 7.1, 7.3, x, x}, none, 6.975, 6.966},
        // A = 7.2, M = 27.8 / 4 = 6.95: (180 + 521.25) / 100 = 7.0125
        {"350, 6 judges", row(449, 6, 25, 75), 2, {7.0, 6.5, 7.1, 7.4, 6.9, 7.3}, none, 7.012, 6.95},
        {"350, 5 judges", row(350, 5, 25, 75), 2, {7, 7, 7, 7, 7, 7}, none, 0, 0},
        // (175 + 400 + 150) / 100
        {"250, 3 judges", row(250, 3, 25, 50, 25), 3, {7, 8, 6, x, x, x}, none, 7.25, 0},
        // (175 + 7.7 * 50 + 150) / 100
        {"250, 4 judges", row(299, 4, 25, 50, 25), 3, {7, 8, 6, 7.4, x, x}, none, 7.1, 0},
        // (7.2 * 25 + 7.8 * 50 + 6.2 * 25) / 100
        {"250, 6 judges", row(344, 6, 25, 50, 25), 1, {7, 8, 6, 7.4, 7.6, 6.4}, none, 7.25, 0},
        {"250, 5 judges", row(250, 5, 25, 50, 25), 1, {7, 7, 7, 7, 7, 7}, none, 0, 0},
        {"250, missing weights", row(250, 3), 1, {7, 8, 6, x, x, x}, none, 0, 0},
    };
    for (const Case& c : cases)
        check(c);
}

// The final score is the mean of the first array and the compulsory total that of the second, both
// cut to three decimals. Sheet 450 lies just past the 350 range and is general again.
TEST(EndnoteRechnen, EntryScoreOnTheGeneralFamily)
{
    const Case cases[] = {
        {"3 judges", row(1, 3), 2, {6.123, 6.456, 6.789, x, x, x}, {5.1, 5.2, 5.4, x, x, x}, 6.456, 5.233},
        {"1 judge", row(128, 1), 1, {6.123, x, x, x, x, x}, {5.1, x, x, x, x, x}, 6.123, 5.1},
        {"6 judges", row(450, 6), 3, {6, 6.1, 6.2, 6.3, 6.4, 6.6}, none, 6.266, 0}, // T3(37.6 / 6)
        {"user sheet", row(1000, 2), 1, {6.1, 6.2, x, x, x, x}, none, 6.15, 0},
    };
    for (const Case& c : cases)
        check(c);
}

TEST(EndnoteRechnen, KindsWithoutRuleGiveNothing)
{
    for (int art : {0, 6, -1})
        check({"unknown kind", row(1, 3), art, {7, 7, 7, 7, 7, 7}, {7, 7, 7, 7, 7, 7}, 0, 0});
}

// The count is the divisor and also the number of positions read from an array of six, so only 1
// to 6 can work.
TEST(EndnoteRechnen, AJudgeCountOfZeroOrAboveSixIsAnErrorWhereTheMeanDividesByIt)
{
    for (int art : {1, 4, 5}) {
        EXPECT_THROW(EndnoteRechnen(row(1, 0), art, none, none), ScoreCalculationError) << art;
        EXPECT_THROW(EndnoteRechnen(row(1, 7), art, none, none), ScoreCalculationError) << art;
    }
    // Where no mean over the judges is taken, a count of 0 just finds no rule.
    EXPECT_EQ(EndnoteRechnen(row(118, 0), 1, none, none).finalScore, 0);
    EXPECT_EQ(EndnoteRechnen(row(350, 0), 2, none, none).finalScore, 0);
}
