/*
 * Pins down the decimal arithmetic behind the scores: Abschneiden cuts towards zero, Runden rounds
 * half away from zero, and RundenNachBogen picks one of the two by the sheet id. Single cases
 * cover values whose binary form lies just beside the decimal one, and two loops run through whole
 * ranges of scores. Comparisons are exact, so a result must be the same double as the decimal
 * literal.
 */
#include "scoring/Rounding.h"
#include "scoring/ScoreCalculationError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
// n is the number of decimals to keep.
struct Case {
    int n;
    double x;
    double expected;
};
} // namespace

TEST(Rounding, AbschneidenCutsOnFifteenSignificantDigits)
{
    const Case cases[] = {
        {3, 8.7, 8.7},         // 8699.9999999999993 reads as 8700
        {3, 7.1235, 7.123},    //
        {3, 6.6666666, 6.666}, //
        {3, -1.2345, -1.234},  // toward zero
        {3, 9.9999, 9.999},    //
        {3, 20.7 / 3, 6.9},    // 6.8999999999999995 reads as 6.90000000000000
        {0, 7.9, 7},           //
        {0, -7.9, -7},         //
        {3, 0, 0},             //
        {1, 9.99, 9.9},        //
        {3, 123456789.1234, 123456789.123},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Abschneiden(c.n, c.x), c.expected) << c.n << " " << c.x;
}

TEST(Rounding, RundenRoundsHalfAwayFromZeroWithTheRuleAtOrBelowZero)
{
    const Case cases[] = {
        {3, 7.1235, 7.124}, // product 7123.4999999999999 rounds to 7123.5 in double
        {3, 9.9999, 10},    //
        {3, 2.0005, 2.001}, //
        {3, 1.2345, 1.235}, //
        {3, 7.6875, 7.688}, //
        {3, 6.35, 6.35},    //
        {0, 2.5, 3},        //
        {0, 2.4999, 2},     //
        // At or below 0 x * 1000 - 0.5 is cut without rounding in between: the stored value of -1.2345
        // lies just above it and stays at -1.234, where 1.2345 gives 1.235. -2.0005 is stored below.
        {3, -1.2345, -1.234},
        {3, -2.0005, -2.001},
        {3, -7.6875, -7.688},
        {0, -2.5, -3},
        {3, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Runden(c.n, c.x), c.expected) << c.n << " " << c.x;
}

TEST(Rounding, TinyResiduesAndHugeValuesNeverReadAsExponents)
{
    const double residue = 0.1 + 0.2 - 0.3; // 5.55e-17
    // Guards the case itself: if the sum came out as exactly 0, the next check would prove
    // nothing.
    ASSERT_GT(residue, 0);
    EXPECT_EQ(Abschneiden(3, residue), 0);
    EXPECT_EQ(Abschneiden(3, 5.55e-17), 0);
    // In exponent form this number's text begins with 1, so cutting the text at the wrong place
    // would give 1 instead of 0.
    EXPECT_EQ(Abschneiden(0, 1e-7), 0);
    EXPECT_EQ(Abschneiden(3, 0.0004), 0);
    // "1.5E16" cut at its separator would give 1.
    EXPECT_EQ(Abschneiden(0, 1.5e16), 1.5e16);
    // Lies beyond the range of a 64-bit integer, so a detour through such a type would not bring
    // it back.
    EXPECT_EQ(Abschneiden(0, 1e20), 1e20);
}

TEST(Rounding, ZeroResultsCarryNoSign)
{
    // -0.0 compares equal to 0.0, so an equality check would miss the sign that could later be
    // printed as -0. Hence signbit.
    for (double x : {-5.55e-17, -0.0004, -0.0, 0.0}) {
        EXPECT_FALSE(std::signbit(Abschneiden(3, x))) << x;
        EXPECT_FALSE(std::signbit(Runden(3, x))) << x;
    }
    EXPECT_FALSE(std::signbit(Runden(3, -0.0004)));
}

TEST(Rounding, EveryOneDecimalScoreSurvivesACutToOneDecimal)
{
    // Counts in whole tenths and divides, since adding 0.1 repeatedly would drift away from the
    // doubles that the decimal scores have.
    for (int tenths = 0; tenths <= 1000; ++tenths) {
        const double x = tenths / 10.0;
        EXPECT_EQ(Abschneiden(1, x), x) << x;
    }
}

TEST(Rounding, EveryThreeDecimalValueSurvivesCutAndRoundToThreeDecimals)
{
    for (int thousandths = 0; thousandths <= 100000; ++thousandths) {
        const double x = thousandths / 1000.0;
        // ASSERT ends the test at the first bad value, where EXPECT could report hundreds of
        // thousands of failures.
        ASSERT_EQ(Abschneiden(3, x), x) << x;
        ASSERT_EQ(Abschneiden(3, -x), -x) << -x;
        ASSERT_EQ(Runden(3, x), x) << x;
        ASSERT_EQ(Runden(3, -x), -x) << -x;
    }
}

TEST(Rounding, RundenNachBogenRoundsOnlyOnTheRoundingFamily)
{
    // Sheets 110 and 146 round while 128 between them cuts, so the family is not one unbroken
    // range of ids.
    EXPECT_EQ(RundenNachBogen(110, 3, 7.1235), 7.124);
    EXPECT_EQ(RundenNachBogen(146, 3, 7.1235), 7.124);
    EXPECT_EQ(RundenNachBogen(128, 3, 7.1235), 7.123);
    EXPECT_EQ(RundenNachBogen(1, 3, 7.1235), 7.123);
    EXPECT_EQ(RundenNachBogen(1000, 3, 7.1235), 7.123);
}

TEST(Rounding, ValuesThatAreNoNumberAreRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // None of these has decimal digits to cut, so an exception must stop them before they enter a
    // score.
    for (double x : {nan, inf, -inf}) {
        EXPECT_THROW(Abschneiden(3, x), ScoreCalculationError);
        EXPECT_THROW(Runden(3, x), ScoreCalculationError);
    }
}
