/*
 * Checks which score panels a sheet and judge role bring up, and the labels that go with the
 * technique sheets. The panel test turns the flags of the result into a string of x and -, so one
 * comparison covers the panels that must be hidden as well as the one that must be visible. The
 * label test ties the divisor text to the sheet number.
 */
#include "scoring/FeiLayout.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(FeiPanelWahl, PanelsBySheetAndJudgeRole)
{
    struct Fall {
        int art, sheet;
        bool horse, artistic;
        const char* panels; // horse, artistic, comp, technique, tech, techArtistic
    };
    // The sheet number alone does not decide: sheet 124 gives no panel for kind 3 but the
    // technique panel for kind 2. A role flag replaces the sheet's own panel, as sheet 118 shows
    // with its three rows.
    const Fall faelle[] = {
        {1, 112, false, false, "--x---"},  {1, 118, false, false, "---x--"},
        {1, 118, true, false, "x-----"},   {1, 118, false, true, "-x----"},
        {3, 146, false, false, "---x--"},  {3, 124, false, false, "------"},
        {2, 124, false, false, "----x-"},  {2, 126, false, true, "-----x"},
        {2, 125, false, true, "-x----"},   {2, 116, false, false, "--x---"},
        {2, 130, false, false, "---x--"},  {2, 1000, false, false, "------"},
        {1, 1000, false, false, "------"}, {2, 124, true, false, "x-----"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message()
                     << "kind " << f.art << " sheet " << f.sheet << " H " << f.horse << " A " << f.artistic);
        const FeiPanels p = FeiPanelWahl(f.art, f.sheet, f.horse, f.artistic);
        std::string got;
        for (bool v : {p.pnlHorseScore, p.pnlArtisticScore, p.pnlCompScore, p.pnlTechniqueScore,
                       p.pnlTechScore, p.pnlTechArtisticScore})
            got += v ? 'x' : '-';
        EXPECT_EQ(got, f.panels);
        // The name list must hold one entry for each visible panel, so a panel without a name
        // would be noticed here.
        EXPECT_EQ(FeiPanelNamen(p).size(), std::count(got.begin(), got.end(), 'x'));
    }
    // The two role flags do not exclude each other: with both set, both panels are named, the
    // horse panel first.
    EXPECT_EQ(FeiPanelNamen(FeiPanelWahl(2, 126, true, true)),
              (QStringList{QStringLiteral("pnlHorseScore"), QStringLiteral("pnlTechArtisticScore")}));
}

TEST(FeiLayout, TechniqueLabels)
{
    // A value of exactly 0 counts as no score and hides pnlDoD, while 0.3 switches the label.
    EXPECT_EQ(FeiTechnikAnpassen(0).lblDoDScore, QStringLiteral("No Score"));
    EXPECT_FALSE(FeiTechnikAnpassen(0).pnlDoD);
    EXPECT_EQ(FeiTechnikAnpassen(0.3).lblDoDScore, QStringLiteral("Score"));
    EXPECT_EQ(FeiTechnikDivisor(126), QStringLiteral("/ 4 ="));
    EXPECT_EQ(FeiTechnikDivisor(344), QStringLiteral("/ 4 ="));
    EXPECT_EQ(FeiTechnikDivisor(124), QStringLiteral("/ 6 ="));
    // The fifth and sixth marks and the divisor must change together: sheet 126 hides them and
    // divides by 4, sheet 124 shows them and divides by 6.
    EXPECT_FALSE(FeiTechArtisticAnpassen(126).s5s6);
    EXPECT_EQ(FeiTechArtisticAnpassen(126).lblT1, QStringLiteral("/ 4 ="));
    EXPECT_TRUE(FeiTechArtisticAnpassen(124).s5s6);
    EXPECT_EQ(FeiTechArtisticAnpassen(124).lblT1, QStringLiteral("/ 6 ="));
}
