/*
 * Checks the sheet families against a second, independent definition: lists of identifier ranges
 * written out by hand. families() pairs each set or predicate with its ranges, and the first test
 * compares the two for every identifier from -20 to 1100 and a few far outside. The other tests
 * pin down identifiers at the edges and in overlaps, and the rule that user sheets belong to the
 * general family alone.
 */
#include "scoring/SheetFamilies.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

namespace {

// A closed range: both ends belong to it, and a single identifier is written with first equal to
// last.
struct Span {
    int first;
    int last;
};

bool inSpans(int id, const std::vector<Span>& spans)
{
    for (const Span& s : spans)
        if (id >= s.first && id <= s.last)
            return true;
    return false;
}

// One family under test. The std::function lets sets, asked through contains, and plain predicate
// functions go through the same loop. A new family needs an entry in families() to be covered by
// the loops.
struct Family {
    const char* name;
    std::function<bool(int)> test;
    std::vector<Span> members; // written out by hand from the family definitions
};

std::vector<Family> families()
{
    return {
        {"BoegenMitRundung",
         [](int id) { return BoegenMitRundung.contains(id); },
         {{110, 127}, {130, 130}, {146, 146}}},
        {"KuerBoegenMitRundung",
         [](int id) { return KuerBoegenMitRundung.contains(id); },
         {{117, 123}, {125, 125}, {127, 127}, {130, 130}, {146, 146}}},
        {"PflichtBoegenMitRundung",
         [](int id) { return PflichtBoegenMitRundung.contains(id); },
         {{110, 116}}},
        {"TechnikBoegenMitRundung",
         [](int id) { return TechnikBoegenMitRundung.contains(id); },
         {{124, 124}, {126, 126}}},
        {"ArtisticBoegenFEI",
         [](int id) { return ArtisticBoegenFEI.contains(id); },
         {{117, 127}, {130, 130}, {146, 146}}},
        {"IstTechnikBogen", IstTechnikBogen, {{124, 124}, {126, 126}, {344, 346}, {349, 349}}},
        {"IstTechnikBogenVier", IstTechnikBogenVier, {{126, 126}, {344, 344}, {346, 346}}},
        {"IstKuerBogen",
         IstKuerBogen,
         {{117, 123}, {125, 125}, {127, 127}, {130, 130}, {146, 146}, {250, 299}, {320, 343}, {347, 348}}},
        {"IstBereichOhneTechnikprogramm",
         IstBereichOhneTechnikprogramm,
         {{250, 299}, {320, 399}, {420, 449}}},
        {"IstTechnikprogramm", IstTechnikprogramm, {{300, 319}, {400, 419}}},
        {"IstBereich250", IstBereich250, {{250, 349}}},
        {"IstTechnikBogenBereich250", IstTechnikBogenBereich250, {{344, 346}, {349, 349}}},
        {"IstKuerBereich250", IstKuerBereich250, {{250, 343}, {347, 348}}},
        {"IstKuerBereich250OhneTechnikprogramm",
         IstKuerBereich250OhneTechnikprogramm,
         {{250, 299}, {320, 343}, {347, 348}}},
        {"IstTechnikprogrammBereich250", IstTechnikprogrammBereich250, {{300, 319}}},
        {"IstKuerMitHSGrenze", IstKuerMitHSGrenze, {{258, 258}, {260, 261}, {301, 303}}},
        {"IstArtisticEinzelnote", IstArtisticEinzelnote, {{301, 302}}},
        {"IstArtisticMax2", IstArtisticMax2, {{258, 258}, {260, 261}, {303, 303}}},
        {"IstBereich350", IstBereich350, {{350, 449}}},
        {"IstBereich350OhneTechnikprogramm", IstBereich350OhneTechnikprogramm, {{350, 399}, {420, 449}}},
        {"IstTechnikprogrammBereich350", IstTechnikprogrammBereich350, {{400, 419}}},
        {"IstBereich250bis449", IstBereich250bis449, {{250, 449}}},
        {"IstAllgemeinerBogen",
         IstAllgemeinerBogen,
         {{INT_MIN, 109}, {128, 129}, {131, 145}, {147, 249}, {450, INT_MAX}}},
    };
}

} // namespace

TEST(SheetFamilies, EveryFamilyAndPredicateHoldsExactlyItsMembers)
{
    // The extremes matter for IstAllgemeinerBogen, whose ranges are open at both ends and are
    // written with INT_MIN and INT_MAX.
    std::vector<int> ids{INT_MIN, -1000, INT_MAX, 99999};
    for (int id = -20; id <= 1100; ++id)
        ids.push_back(id);
    for (const Family& family : families())
        for (int id : ids)
            EXPECT_EQ(family.test(id), inSpans(id, family.members)) << family.name << " " << id;
}

TEST(SheetFamilies, EdgeCasesOfTheFamilies)
{
    // Identifiers in the gaps between the rounding sheets: 127 and 130 are members, 128 and 129
    // are not. A single range from 110 to 146 would wrongly take them in.
    for (int id : {128, 129, 131, 145, 147, 151}) {
        EXPECT_FALSE(BoegenMitRundung.contains(id)) << id;
        EXPECT_FALSE(ArtisticBoegenFEI.contains(id)) << id;
        EXPECT_TRUE(IstAllgemeinerBogen(id)) << id;
    }
    EXPECT_TRUE(BoegenMitRundung.contains(124) && TechnikBoegenMitRundung.contains(124) &&
                ArtisticBoegenFEI.contains(124));
    EXPECT_FALSE(KuerBoegenMitRundung.contains(124));
    EXPECT_FALSE(IstTechnikBogenVier(124));
    EXPECT_TRUE(IstTechnikBogenVier(126) && TechnikBoegenMitRundung.contains(126));

    // Families overlap: 300 is in four at once, yet the two predicates that leave out the
    // technical programme must refuse it.
    EXPECT_TRUE(IstTechnikprogramm(300) && IstTechnikprogrammBereich250(300) && IstBereich250(300) &&
                IstBereich250bis449(300));
    EXPECT_FALSE(IstBereichOhneTechnikprogramm(300));
    EXPECT_FALSE(IstKuerBereich250OhneTechnikprogramm(300));

    EXPECT_TRUE(IstTechnikBogen(345) && IstTechnikBogenBereich250(345));
    EXPECT_FALSE(IstTechnikBogenVier(345));

    // The last identifier of the 350 range and the first one after it, which is general again.
    EXPECT_TRUE(IstBereich350OhneTechnikprogramm(449));
    EXPECT_TRUE(IstAllgemeinerBogen(450));

    // 301 falls into the gap 300 .. 319 that the freestyle family leaves out, and 320 is the first
    // identifier behind it.
    EXPECT_FALSE(IstKuerBogen(301));
    EXPECT_TRUE(IstKuerBogen(250));
    EXPECT_TRUE(IstKuerBogen(320));
}

// Exactly one family may claim each identifier. As IstAllgemeinerBogen is also true, that one must
// be the general family, and the others are ruled out without being named.
TEST(SheetFamilies, UserSheetsAndNegativeIdentifiersAreOnlyGeneral)
{
    for (int id : {1000, 1001, 5000, -1, -151}) {
        int members = 0;
        for (const Family& family : families())
            members += family.test(id) ? 1 : 0;
        EXPECT_EQ(members, 1) << id;
        EXPECT_TRUE(IstAllgemeinerBogen(id)) << id;
    }
}
