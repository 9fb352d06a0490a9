#include "SampleEntries.h"
#include "scoring/JudgeFormulas.h"
#include "scoring/JudgeScores.h"
#include "scoring/SheetFamilies.h"

#include <gtest/gtest.h>

#include <cmath>

// Generated entries on every sheet family, kind and judge role: every score stays a finite number with
// at most three decimals within what the sheet allows, and every shown value is a finite number.

namespace {

bool hasThreeDecimals(double x)
{
    return std::fabs(x * 1000 - std::round(x * 1000)) < 1e-6;
}

// A single artistic mark less deductions may fall below 0 (sheets 301, 302), down to -10.
double lowestScore(int sheetId)
{
    return IstArtisticEinzelnote(sheetId) ? -10.0 : 0.0;
}

} // namespace

TEST(ScoreSweep, GeneratedEntriesStayWithinTheirSheetsBounds)
{
    std::mt19937 random(20250605);
    int scoredJudges = 0;
    for (int round = 0; round < 60; ++round)
        for (int sheetId : sampleSheetIds())
            for (int art = 1; art <= 5; ++art) {
                const SampleEntry sample = randomEntry(random, sheetId, art);
                const JudgeScoresResult r =
                    RichterNotenRechnen(sample.voltis, sample.input, sample.voltiPosition, art,
                                        sample.input.entry.RICHTERANZAHL, 0);
                const double low = lowestScore(sheetId);
                for (std::size_t i = 0; i < 6; ++i) {
                    for (double score : {r.judgeScore[i], r.compulsoryValue[i]}) {
                        ASSERT_TRUE(std::isfinite(score)) << sheetId << " kind " << art;
                        EXPECT_GE(score, low) << sheetId << " kind " << art << " judge " << i + 1;
                        EXPECT_LE(score, 10.0) << sheetId << " kind " << art << " judge " << i + 1;
                        EXPECT_TRUE(hasThreeDecimals(score)) << sheetId << " " << score;
                    }
                }
                for (double score : {r.finalScore, r.compulsoryTotal, r.horseScore}) {
                    ASSERT_TRUE(std::isfinite(score)) << sheetId << " kind " << art;
                    EXPECT_GE(score, low) << sheetId << " kind " << art;
                    EXPECT_LE(score, 10.0) << sheetId << " kind " << art;
                }
                EXPECT_TRUE(hasThreeDecimals(r.finalScore)) << sheetId << " " << r.finalScore;
                scoredJudges += static_cast<int>(sample.input.judges.size());

                // The score-entry windows' path: unrounded scores and every shown value are numbers.
                if (art <= 3)
                    for (const JudgeRow& judge : sample.input.judges) {
                        DisplayValues shown;
                        const double score =
                            JudgeScoreByRole(sample.input.entry, judge, art, sample.voltis, &shown);
                        ASSERT_TRUE(std::isfinite(score)) << sheetId;
                        EXPECT_GE(score, low - 1e-9) << sheetId;
                        EXPECT_LE(score, 10.0 + 1e-9) << sheetId;
                        for (const auto& [name, value] : shown.entries())
                            ASSERT_TRUE(std::isfinite(value)) << sheetId << " " << name.toStdString();
                    }
            }
    EXPECT_GT(scoredJudges, 10000);
}
