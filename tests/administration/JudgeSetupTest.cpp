/*
 * Checks with tables of fixed cases how a sheet number, a rule set and a judge count lead to the
 * judge counts on offer, the positions of horse and artistic judges, and the label texts. Each row
 * holds the inputs first and the expected results after them, so a new case is one more row. The
 * tested functions take plain values and return plain results, and the tests share no state and
 * can run in any order.
 */
#include "administration/JudgeSetup.h"

#include <gtest/gtest.h>

using namespace JudgeSetup;

TEST(JudgeSetup, TheSheetDecidesWhichJudgeCountsAreOffered)
{
    // The rows include neighbours where the answer changes: sheet 127 offers only 4 judges, while
    // 128 offers 1 to 4 and falls back to 3.
    const struct {
        int sheet;
        QStringList offered;
        bool choosable;
        int fallback;
    } cases[] = {
        {110, {"4"}, false, 4},
        {127, {"4"}, false, 4},
        {146, {"4"}, false, 4},
        {252, {"3", "4", "6"}, true, 3},
        {399, {"3", "4", "6"}, true, 3},
        {305, {"2"}, false, 2},
        {410, {"2"}, false, 2},
        {1, {"1", "2", "3", "4"}, true, 3},
        {128, {"1", "2", "3", "4"}, true, 3},
        {420, {"1", "2", "3", "4"}, true, 3},
        {1005, {"1", "2", "3", "4"}, true, 3},
    };
    for (const auto& c : cases) {
        const Counts got = RichteranzahlFuer(c.sheet);
        EXPECT_EQ(got.offered, c.offered) << c.sheet;
        EXPECT_EQ(got.choosable, c.choosable) << c.sheet;
        EXPECT_EQ(got.fallback, c.fallback) << c.sheet;
    }
}

TEST(JudgeSetup, HorseAndArtisticJudgesFollowRuleSetSheetAndCount)
{
    // Positions flagged as a string of A..F, "-" for none.
    const auto flags = [](const std::array<bool, 6>& f) {
        // Index 0 becomes A and index 5 becomes F, so flags at 0 and 3 read "AD".
        QString s;
        for (int i = 0; i < 6; ++i)
            if (f[static_cast<size_t>(i)])
                s += QChar(u'A' + i);
        return s.isEmpty() ? QStringLiteral("-") : s;
    };
    // The number of judges and the flagged positions are separate expectations, because neither
    // can be worked out from the other in every row.
    const struct {
        const char* lpo;
        int sheet, count;
        int pferde;
        const char* pferd;
        int artistic;
        const char* art;
    } cases[] = {
        {"1", 352, 6, 2, "AD", 0, "-"}, // compulsory range: no composition judge
        {"1", 252, 6, 2, "AD", 2, "CF"}, {"1", 252, 3, 1, "A", 1, "C"},
        {"1", 305, 2, 1, "A", 0, "-"}, // technical programme
        {"1", 1, 3, 0, "-", 0, "-"},     {"2", 120, 4, 1, "A", 1, "C"},
        {"2", 1005, 3, 2, "A", 0, "-"}, // two horse judges counted, one flagged
        {"2", 118, 6, 2, "AD", 2, "CF"}, {"2", 111, 4, 1, "A", 0, "-"},
        {"0", 252, 6, 0, "-", 0, "-"},   {"0", 120, 4, 0, "-", 0, "-"},
    };
    for (const auto& c : cases) {
        const Roles r = SpezialRichter(QString::fromLatin1(c.lpo), c.sheet, c.count);
        SCOPED_TRACE(testing::Message() << c.lpo << "/" << c.sheet << "/" << c.count);
        EXPECT_EQ(r.pferdeRichter, c.pferde);
        EXPECT_EQ(flags(r.pferd), QString::fromLatin1(c.pferd));
        EXPECT_EQ(r.artisticRichter, c.artistic);
        EXPECT_EQ(flags(r.artistic), QString::fromLatin1(c.art));
    }
}

TEST(JudgeSetup, LabelsFollowTheRuleSet)
{
    // Positions count from 0: index 0 is shown as 1 under rule set 2, and index 5 as the letter F
    // under rule set 1.
    EXPECT_EQ(PositionLabel(QStringLiteral("2"), 0), QStringLiteral("Nr. 1"));
    EXPECT_EQ(PositionLabel(QStringLiteral("1"), 5), QStringLiteral("bei F"));
    EXPECT_EQ(ArtisticCountLabel(QStringLiteral("2")), QStringLiteral("bzw. Artistik"));
    EXPECT_EQ(ArtisticCountLabel(QStringLiteral("0")), QStringLiteral("bzw. Gestaltung"));
    EXPECT_EQ(ArtisticColumnLabel(QStringLiteral("2")), QStringLiteral("Artistik-Richter"));
    EXPECT_EQ(ArtisticColumnLabel(QStringLiteral("1")), QStringLiteral("Gest.-Richter"));
}
