/*
 * Turns the judge rows of one entry into a rounded score per judge position and passes them on to
 * be combined. For each position the judge's row is looked up, a formula is picked by the kind of
 * competition and the judge's horse role, and the rounded value lands in the slot position - 1. A
 * position without a row keeps the default of its slot. The combination runs after the loop
 * because it reads the filled arrays as a whole.
 */
#include "scoring/JudgeScores.h"

#include "scoring/Combination.h"
#include "scoring/JudgeFormulas.h"
#include "scoring/Rounding.h"
#include "scoring/ScoreCalculationError.h"
#include "scoring/SheetFamilies.h"

namespace {

// Searches by the stored position, so the rows may come in any order; of two rows with the same
// RICHTER the first one counts.
const JudgeRow* rowOfPosition(const EntryScoreInput& input, int position)
{
    for (const JudgeRow& judge : input.judges)
        if (judge.RICHTER == position)
            return &judge;
    return nullptr;
}

// Kind 4: the mean of one vaulter's compulsory marks.
double compulsoryMean(const CompetitionSheetRow& row, const JudgeRow& judge, int voltiPosition)
{
    double sum = 0;
    for (int e = 1; e <= row.ANZ_UEB_PFLICHT; ++e)
        sum += judge.NOTE(e, voltiPosition);
    // Marks 6, 7 and 8 give 21 / 3 = 7. With a count of 0 the loop adds nothing and the division
    // raises the error.
    return checkedDivide(sum, row.ANZ_UEB_PFLICHT, "ANZ_UEB_PFLICHT");
}

// Kind 5 for a judge without the horse role: the parts of the sheet titled as horse scores.
double horsePartsMean(const CompetitionSheetRow& row, const JudgeRow& judge)
{
    PferdenoteSumme sum;
    PferdenoteSammeln(row.SCHW_TITEL, judge.SCHW, row.SCHW_FAKTOR, sum);
    PferdenoteSammeln(row.GEST_TITEL, judge.GEST, row.GEST_FAKTOR, sum);
    PferdenoteSammeln(row.AUSF_TITEL, judge.AUSF, row.AUSF_FAKTOR, sum);
    PferdenoteSammeln(row.EIND_TITEL, judge.EIND, row.EIND_FAKTOR, sum);
    PferdenoteSammeln(row.PFERDENOTE_TITEL, judge.PFERDENOTE, row.PFERDENOTE_FAKTOR, sum);
    PferdenoteSammeln(row.ZUSATZNOTE_TITEL, judge.ZUSATZNOTE, row.ZUSATZNOTE_FAKTOR, sum);
    PferdenoteSammeln(row.ZUSATZNOTE2_TITEL, judge.ZUSATZNOTE2, row.ZUSATZNOTE2_FAKTOR, sum);
    // When no title matches, both sums are still 0 and mittel() returns 0 without dividing.
    return sum.mittel();
}

} // namespace

JudgeScoresResult RichterNotenRechnen(int Voltis, const EntryScoreInput& input, int voltiPosition, int art,
                                      int richterAnzahl, int startStatus)
{
    JudgeScoresResult result;
    // Tested before art, so an entry excluded by its start state returns the default result even
    // when art is unknown.
    if (startStatus != 0 && startStatus != 6)
        return result;
    if (art < 1 || art > 5)
        throw ScoreCalculationError(
            QStringLiteral("Die Note kann nicht berechnet werden: unbekannte Art %1.").arg(art));

    const CompetitionSheetRow& row = input.entry;
    const int id = row.BEWERTUNGSBOGEN_ID;
    for (int position = 1; position <= richterAnzahl && position <= 6; ++position) {
        const JudgeRow* judge = rowOfPosition(input, position);
        if (!judge)
            continue;
        const bool horseJudge = IstPferdeRichter(position, row);
        double v;
        if (art == 4)
            v = horseJudge ? 0.0 : compulsoryMean(row, *judge, voltiPosition);
        else if (art == 5)
            v = horseJudge ? PferdenoteFEIRechnen(row, *judge) : horsePartsMean(row, *judge);
        else {
            // horseScore is set for kinds 1 to 3 only and holds the unrounded value; with several
            // horse judges the one at the highest position stays.
            v = JudgeScoreByRole(row, *judge, art, Voltis);
            if (horseJudge)
                result.horseScore = v;
        }
        const auto index = static_cast<std::size_t>(position - 1);
        result.judgeScore[index] = RundenNachBogen(id, 3, v);
        if (!horseJudge && IstBereich350(id))
            result.compulsoryValue[index] = RundenNachBogen(id, 3, v);
    }

    const CombinationResult combined = EndnoteRechnen(row, art, result.judgeScore, result.compulsoryValue);
    result.finalScore = combined.finalScore;
    result.compulsoryTotal = combined.compulsoryTotal;
    return result;
}
