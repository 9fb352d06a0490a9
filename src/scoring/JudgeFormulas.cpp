/*
 * Computes one judge's score from the marks on the judge row and the factors on the competition
 * sheet. JudgeScoreByRole is the dispatcher: it looks at the judge's role first, then at the
 * sheet's family, and falls back to LPONoteRechnen. The freestyle and technical programme routines
 * chain SchwierigkeitRechnen into AusfuehrungRechnen, because the execution is averaged over the
 * element count found there. Routines also report intermediate values through an optional
 * DisplayValues pointer, which never influences the score.
 */
#include "scoring/JudgeFormulas.h"

#include "scoring/Rounding.h"
#include "scoring/ScoreCalculationError.h"
#include "scoring/SheetFamilies.h"

#include <algorithm>
#include <initializer_list>

namespace {

double R3(double x)
{
    return Runden(3, x);
}
double T3(double x)
{
    return Abschneiden(3, x);
}
double RNB3(const CompetitionSheetRow& row, double x)
{
    return RundenNachBogen(row.BEWERTUNGSBOGEN_ID, 3, x);
}

// The national formula cuts its thousandths on the product rounded to double first.
double cutThousandths(double x)
{
    // For example 7.3456 becomes 7345.6, is cut to 7345 and returns as 7.345.
    return Abschneiden(0, x * 1000.0) / 1000.0;
}

double positiveOrZero(double x)
{
    // A NaN also fails the comparison and becomes 0.
    return x > 0 ? x : 0.0;
}

void show(DisplayValues* display, const char* name, double value)
{
    // The null check here lets the routines call show without testing display themselves.
    if (display)
        display->set(QString::fromLatin1(name), value);
}

void show(DisplayValues* display, const char* prefix, int number, double value)
{
    if (display)
        display->set(prefix, number, value);
}

// Passes a routine's display values on, all but the named ones: the technical programme shows the
// artistic part without the compulsory fields of the technique sheets.
class FilteredDisplay {
public:
    explicit FilteredDisplay(DisplayValues* target) : m_target(target) {}
    // Hands out the buffer only when there is a target, so a routine run without display also
    // skips its display work.
    DisplayValues* sink() { return m_target ? &m_buffer : nullptr; }
    // Has to be called after the routine has filled the sink; values that are not flushed never
    // reach the target. Names are compared in full, so skipping "DivPflicht1" leaves "DivPflicht2"
    // alone.
    void flushExcept(std::initializer_list<const char*> skipped)
    {
        if (!m_target)
            return;
        for (const auto& [name, value] : m_buffer.entries())
            if (std::none_of(skipped.begin(), skipped.end(),
                             [&](const char* s) { return name == QLatin1String(s); }))
                m_target->set(name, value);
    }

private:
    DisplayValues* m_target;
    DisplayValues m_buffer;
};

// Picks the flag that belongs to judge position 1 to 6. Any other position gives 0 and therefore
// no role.
int roleFlag(int position, int a, int b, int c, int d, int e, int f)
{
    switch (position) {
    case 1:
        return a;
    case 2:
        return b;
    case 3:
        return c;
    case 4:
        return d;
    case 5:
        return e;
    case 6:
        return f;
    default:
        return 0;
    }
}

} // namespace

bool IstPferdeRichter(int position, const CompetitionSheetRow& r)
{
    return roleFlag(position, r.PFERDERICHTERA, r.PFERDERICHTERB, r.PFERDERICHTERC, r.PFERDERICHTERD,
                    r.PFERDERICHTERE, r.PFERDERICHTERF) == 1;
}

bool IstArtisticRichter(int position, const CompetitionSheetRow& r)
{
    return roleFlag(position, r.ARTISTICRICHTERA, r.ARTISTICRICHTERB, r.ARTISTICRICHTERC, r.ARTISTICRICHTERD,
                    r.ARTISTICRICHTERE, r.ARTISTICRICHTERF) == 1;
}

// Adds the compulsory part and the weighted single marks, divides by END_FAKTOR and takes off the
// deduction if the sheet has one. With compulsory 15, parts 20 and END_FAKTOR 5 the preliminary
// score is 7.0; ABZUG 1 with PFLICHT_ANTEIL 2 removes 2 / 5 = 0.4, which leaves 6.6.
double LPONoteRechnen(const CompetitionSheetRow& row, const JudgeRow& judge, int art, DisplayValues* display)
{
    const int voltis = row.VOLTIS;
    const int uebungen = row.ANZ_UEB_PFLICHT;

    double sum = 0;
    for (int e = 1; e <= uebungen; ++e)
        for (int v = 1; v <= voltis; ++v)
            sum += judge.NOTE(e, v);
    // The sum is divided by the vaulters only, not by the exercises: marks adding up to 45 for 6
    // vaulters with a factor of 2 give 15. Without vaulters the part is 0 instead of a division by
    // zero.
    const double compulsory = voltis >= 1 ? cutThousandths(row.PFLICHT_FAKTOR * sum / voltis) : 0.0;

    const double calcSchw = judge.SCHW * row.SCHW_FAKTOR;
    const double calcGest = judge.GEST * row.GEST_FAKTOR;
    const double calcAusf = judge.AUSF * row.AUSF_FAKTOR;
    const double calcEind = judge.EIND * row.EIND_FAKTOR;
    const double calcZusatznote = judge.ZUSATZNOTE * row.ZUSATZNOTE_FAKTOR;
    const double calcZusatznote2 = judge.ZUSATZNOTE2 * row.ZUSATZNOTE2_FAKTOR;
    const double calcPferdenote = judge.PFERDENOTE * row.PFERDENOTE_FAKTOR;
    const double parts =
        calcSchw + calcGest + calcAusf + calcEind + calcZusatznote + calcZusatznote2 + calcPferdenote;

    // An END_FAKTOR of 0 raises an error here, even when all marks are 0.
    const double preliminary =
        cutThousandths(checkedDivide(compulsory + parts, row.END_FAKTOR, "END_FAKTOR"));
    double result = preliminary;
    double deduction = 0;
    if (row.MITABZUG == 1) {
        // The deduction is cut to thousandths on its own before it is subtracted; cutting only the
        // difference could change the last decimal.
        deduction =
            cutThousandths(checkedDivide(judge.ABZUG * row.PFLICHT_ANTEIL, row.END_FAKTOR, "END_FAKTOR"));
        result = positiveOrZero(preliminary - deduction);
    }

    // Repeats the sums per exercise and per vaulter for the window only; result is already final
    // at this point.
    if (display) {
        for (int e = 1; e <= uebungen; ++e) {
            double perExercise = 0;
            for (int v = 1; v <= voltis; ++v)
                perExercise += judge.NOTE(e, v);
            show(display, "Summe", e, perExercise);
            show(display, "Div", e, voltis >= 1 ? cutThousandths(perExercise / voltis) : 0.0);
        }
        for (int v = 1; v <= voltis; ++v) {
            double perVaulter = 0;
            for (int e = 1; e <= uebungen; ++e)
                perVaulter += judge.NOTE(e, v);
            show(display, "SummePflicht", v, perVaulter);
            // Without exercises DivPflicht stays unwritten, whereas Div above is written as 0 when
            // there are no vaulters.
            if (uebungen > 0)
                show(display, "DivPflicht", v, cutThousandths(perVaulter / uebungen));
        }
        // The name without a number is a field of its own beside SummePflicht1, SummePflicht2 and
        // so on.
        show(display, "SummePflicht", compulsory);
        show(display, "CalcSchw", calcSchw);
        show(display, "CalcGest", calcGest);
        show(display, "CalcAusf", calcAusf);
        show(display, "CalcEind", calcEind);
        show(display, "CalcZusatznote", calcZusatznote);
        show(display, "CalcZusatznote2", calcZusatznote2);
        show(display, "CalcPferdenote", calcPferdenote);
        // The EIND part belongs to this sum for art 1 and to the next one otherwise, so the two
        // sums together always make up parts.
        show(display, "PrintSummeKuer", calcSchw + calcGest + calcAusf + (art == 1 ? calcEind : 0.0));
        show(display, "PrintSummeSonstiges",
             calcZusatznote + calcZusatznote2 + calcPferdenote + (art == 1 ? 0.0 : calcEind));
        show(display, "SummeGesamt", compulsory + parts);
        if (row.MITABZUG == 1) {
            show(display, "VorlEnd", preliminary);
            show(display, "CalcAbzug", deduction);
        }
        show(display, "Endnote", result);
    }
    return result;
}

// Adds three weighted blocks whose weights total 1: six gait marks at 0.1 each, then ability and
// lunging at 0.25 and 0.15 on rounding sheets or 0.2 each on the others. With every mark at 8 and
// no deductions a rounding sheet gives 4.8 + 2.0 + 1.2 = 8.0.
double PferdenoteFEIRechnen(const CompetitionSheetRow& row, const JudgeRow& j, DisplayValues* display)
{
    const double gaits =
        0.1 * (j.NOTE(1, 1) + j.NOTE(2, 1) + j.NOTE(3, 1) + j.NOTE(4, 1) + j.NOTE(5, 1) + j.NOTE(6, 1));
    const double abilityDeductions = j.NOTE(1, 2) + j.NOTE(2, 2) + j.NOTE(3, 2) + j.NOTE(4, 2) + j.NOTE(5, 2);
    const double lungingDeductions = j.NOTE(1, 3) + j.NOTE(2, 3) + j.NOTE(3, 3) + j.NOTE(4, 3) + j.NOTE(5, 3);
    // Deductions can use up the lunging mark but not reach into the other blocks.
    const double lunging = std::max(0.0, j.NOTE(8, 1) - lungingDeductions);

    const bool rounding = BoegenMitRundung.contains(row.BEWERTUNGSBOGEN_ID);
    double ability0 = 0;
    double ability;
    double abilityWeighted;
    double lungingWeighted;
    if (rounding) {
        // Rounding sheets build the ability mark from three marks in column 4; the others take it
        // directly from NOTE(7, 1). The weights 0.5, 0.25 and 0.25 add up to 1, so 8, 6 and 7 give
        // 4 + 1.5 + 1.75 = 7.25.
        ability0 = R3(0.5 * j.NOTE(1, 4) + 0.25 * j.NOTE(2, 4) + 0.25 * j.NOTE(3, 4));
        ability = positiveOrZero(ability0 - abilityDeductions);
        abilityWeighted = R3(0.25 * ability);
        lungingWeighted = R3(0.15 * lunging);
    }
    else {
        ability = positiveOrZero(j.NOTE(7, 1) - abilityDeductions);
        abilityWeighted = T3(0.2 * ability);
        lungingWeighted = T3(0.2 * lunging);
    }

    if (display) {
        for (int e = 1; e <= 6; ++e)
            show(display, "Div", e, 0.1 * j.NOTE(e, 1));
        show(display, "SummePflicht", gaits);
        // Dividing by 0.6 undoes the weighting and shows the mean of the six gait marks.
        show(display, "SummeTechnik", gaits / 0.6);
        // Deductions are shown with a minus sign, although they are kept as positive sums for the
        // calculation.
        show(display, "Summe1", -abilityDeductions);
        show(display, "Summe2", ability);
        show(display, "Div7", abilityWeighted);
        show(display, "Summe3", -lungingDeductions);
        show(display, "Summe4", lunging);
        show(display, "Div8", lungingWeighted);
        if (rounding) {
            show(display, "DivPflicht1", 0.5 * j.NOTE(1, 4));
            show(display, "DivPflicht2", 0.25 * j.NOTE(2, 4));
            show(display, "DivPflicht3", 0.25 * j.NOTE(3, 4));
            show(display, "SummePflichtKuer", ability0);
            show(display, "Technik", ability);
        }
    }
    // The blocks are already rounded or truncated where needed; the total itself is not rounded
    // again.
    return gaits + abilityWeighted + lungingWeighted;
}

// Sums up to five weighted marks, each limited to cap on its own, then subtracts ABZUG down to 0
// at the lowest. With a cap of 2 and weights of 1 a mark of 3.5 adds only 2.
double ArtisticSummeRechnen(const JudgeRow& judge, double cap, const std::array<double, 5>& weights,
                            DisplayValues* display)
{
    double sum = 0;
    for (int k = 1; k <= 5; ++k) {
        const double weight = weights[static_cast<std::size_t>(k - 1)];
        // Parts 4 and 5 are optional: without a positive weight they are skipped and their Div
        // fields stay unwritten. Parts 1 to 3 are shown even when they weigh 0.
        if (k >= 4 && !(weight > 0))
            continue;
        const double part = std::min(cap, weight * judge.NOTE(k, 1));
        sum += part;
        show(display, "Div", k, part);
    }
    show(display, "VorlEnd", sum);
    return positiveOrZero(sum - judge.ABZUG);
}

// Selects the artistic formula by sheet family; the first match decides. Technique sheets put the
// mean of the technique marks in as the second weighted part, while the other families work on the
// marks in column 1 alone.
double ArtisticNoteRechnen(const CompetitionSheetRow& row, const JudgeRow& j, DisplayValues* display)
{
    const int id = row.BEWERTUNGSBOGEN_ID;
    if (TechnikBoegenMitRundung.contains(id)) {
        const bool vier = IstTechnikBogenVier(id);
        double technique = j.NOTE(1, 1) + j.NOTE(2, 1) + j.NOTE(3, 1) + j.NOTE(4, 1);
        if (!vier)
            technique += j.NOTE(5, 1) + j.NOTE(6, 1);
        // The mean is rounded before it is weighted. Six marks adding up to 45 give 7.5, and an
        // ART2_FAKTOR of 40 turns that into 3.0.
        const double mean = vier ? R3(technique / 4) : R3(technique / 6);
        const double p1 = j.NOTE(1, 2) * row.ART1_FAKTOR / 100;
        const double p2 = mean * row.ART2_FAKTOR / 100;
        const double p3 = j.NOTE(2, 2) * row.ART3_FAKTOR / 100;
        const double p4 = j.NOTE(3, 2) * row.ART4_FAKTOR / 100;
        const double sum = p1 + p2 + p3 + p4;
        if (display) {
            show(display, "SummePflicht", technique);
            show(display, "DivPflicht1", mean);
            show(display, "Div1", p1);
            show(display, "Div2", p2);
            show(display, "Div3", p3);
            show(display, "Div4", p4);
            show(display, "VorlEnd", sum);
        }
        // Unlike ArtisticSummeRechnen, this branch sets no upper limit on the single parts.
        return positiveOrZero(sum - j.ABZUG);
    }
    if (KuerBoegenMitRundung.contains(id))
        return ArtisticSummeRechnen(j, 10,
                                    {row.ART1_FAKTOR / 100, row.ART2_FAKTOR / 100, row.ART3_FAKTOR / 100,
                                     row.ART4_FAKTOR / 100, row.ART5_FAKTOR / 100},
                                    display);
    if (IstArtisticEinzelnote(id))
        return j.NOTE(1, 1) - j.ABZUG; // a single mark less deductions may go below 0
    if (IstArtisticMax2(id))
        return ArtisticSummeRechnen(j, 2, {1, 1, 1, 1, 1}, display);
    if (IstBereich250(id))
        return ArtisticSummeRechnen(
            j, 10, {row.ART1_FAKTOR / 100, row.ART2_FAKTOR / 100, row.ART3_FAKTOR / 100, 0, 0}, display);
    // A sheet in none of the families scores 0 and writes no display values.
    return 0;
}

// Divides in two steps, first by the vaulters and then by the exercises, and applies the sheet's
// rounding after each. A total of 252 for 6 vaulters gives 42, and 6 exercises give 7. Merging the
// steps would lose the intermediate rounding. A count of 0 raises an error, whereas LPONoteRechnen
// returns 0 for the compulsory part without vaulters.
double PflichtNoteRechnen(const CompetitionSheetRow& row, const JudgeRow& judge, int anzahlUebungen,
                          int voltis, DisplayValues* display)
{
    double sum = 0;
    for (int e = 1; e <= anzahlUebungen; ++e) {
        double perExercise = 0;
        for (int v = 1; v <= voltis; ++v)
            perExercise += judge.NOTE(e, v);
        sum += perExercise;
        show(display, "Summe", e, perExercise);
    }
    const double perVaulter = RNB3(row, checkedDivide(sum, voltis, "Anzahl der Voltigierer"));
    show(display, "SummeGesamt", sum);
    show(display, "SummePflicht", perVaulter);
    return RNB3(row, checkedDivide(perVaulter, anzahlUebungen, "ANZ_UEB_PFLICHT"));
}

// Fills the counted places in the order HS, S, M, L, then turns them into points with a ceiling of
// 10. Both the note and the element count are returned, since AusfuehrungRechnen needs the latter.
Schwierigkeit SchwierigkeitRechnen(const CompetitionSheetRow& row, const JudgeRow& j, bool hsGrenze,
                                   bool mitX, DisplayValues* display)
{
    const int counted = row.SCHWNOTEN;
    int nHS;
    int nS;
    int nM;
    int nL;
    if (hsGrenze) {
        const int id = row.BEWERTUNGSBOGEN_ID;
        // In this mode HS elements have their own limit and use up none of the SCHWNOTEN places.
        // With SCHWNOTEN 10 and 3 HS, 4 S, 5 M and 6 L it counts 3, 4, 5 and 1.
        nHS = std::min(j.ANZAHLHS, id == 258 || id == 303 ? 5 : 10);
        nS = std::min(j.ANZAHLS, counted);
        nM = std::min(j.ANZAHLM, counted - nS);
        nL = std::min(j.ANZAHLL, counted - nS - nM);
    }
    else {
        // Here HS elements take places as well, so the same 3, 4, 5 and 6 elements count as 3, 4,
        // 3 and 0.
        nHS = std::min(j.ANZAHLHS, counted);
        nS = std::min(j.ANZAHLS, counted - nHS);
        nM = std::min(j.ANZAHLM, counted - nHS - nS);
        nL = std::min(j.ANZAHLL, counted - nHS - nS - nM);
    }
    // Uses the judge's full counts, not the limited ones: elements beyond the limit earn no
    // difficulty but still enter the execution average. X elements are included only with mitX.
    const int elements = j.ANZAHLHS + j.ANZAHLS + j.ANZAHLM + j.ANZAHLL + (mitX ? j.ANZAHLX : 0);

    const double multiHS = std::min(10.0, nHS * row.SCHWHS);
    // Each class gets only what the classes before it left of the 10 points. If HS brings 6.5 and
    // S would bring 4.5, S is held to 3.5 and M and L to 0.
    const double multiS = std::min(nS * row.SCHWS, 10 - multiHS);
    const double multiM = std::min(nM * row.SCHWM, 10 - multiHS - multiS);
    const double multiL = std::min(nL * row.SCHWL, 10 - multiHS - multiS - multiM);
    const double difficulty = std::min(10.0, multiHS + multiS + multiM + multiL);

    if (display) {
        show(display, "MaxAnzahlHS", nHS);
        show(display, "MaxAnzahlS", nS);
        show(display, "MaxAnzahlM", nM);
        show(display, "MaxAnzahlL", nL);
        show(display, "Elements", elements);
        show(display, "MultiHS", multiHS);
        show(display, "MultiS", multiS);
        show(display, "MultiM", multiM);
        show(display, "MultiL", multiL);
        show(display, "CalcSchw", difficulty);
    }
    return {difficulty, elements};
}

// Spreads the summed deductions in AUSF over all elements and subtracts the mean from 10: 24 over
// 12 elements gives 8, and an abzug of 0.5 leaves 7.5. The caller chooses the deduction, ABZUG for
// the freestyle and ABZUGKUER for the technical programme.
double AusfuehrungRechnen(const CompetitionSheetRow& row, const JudgeRow& judge, int elements, double abzug,
                          DisplayValues* display)
{
    // Without elements the execution is 0, not 10, so an empty freestyle earns nothing.
    double execution = elements >= 1 ? RNB3(row, 10 - judge.AUSF / elements) : 0.0;
    if (execution < 0)
        execution = 0;
    const double result = positiveOrZero(execution - abzug);
    show(display, "CalcAusf", execution);
    show(display, "CalcAusfKuer", result);
    return result;
}

// Forms the weighted mean of difficulty and execution. Difficulty 6 with factor 1 and execution 8
// with factor 2 give 22 / 3, which is then rounded by the sheet's rule. If the two factors add up
// to 0, checkedDivide raises an error.
double KuerNoteRechnen(const CompetitionSheetRow& row, const JudgeRow& judge, DisplayValues* display)
{
    const int id = row.BEWERTUNGSBOGEN_ID;
    const Schwierigkeit difficulty =
        SchwierigkeitRechnen(row, judge, IstKuerMitHSGrenze(id), IstKuerBereich250(id), display);
    const double execution = AusfuehrungRechnen(row, judge, difficulty.elements, judge.ABZUG, display);
    const double weighted = difficulty.note * row.SCHW_FAKTOR + execution * row.AUSF_FAKTOR;
    show(display, "SummeKuer", weighted);
    return RNB3(row, checkedDivide(weighted, row.SCHW_FAKTOR + row.AUSF_FAKTOR, "SCHW_FAKTOR + AUSF_FAKTOR"));
}

void PferdenoteSammeln(const QString& titel, double wert, double faktor, PferdenoteSumme& summe)
{
    // Matches the word anywhere in the title, but only in this exact case.
    if (!titel.contains(QLatin1String("Pferdenote"), Qt::CaseSensitive))
        return;
    // Value and factor are added together so that both totals cover the same marks: 7.5 with
    // factor 2 adds 15 and 2.
    summe.summe += wert * faktor;
    summe.faktoren += faktor;
}

// Works like AusfuehrungRechnen but counts only L elements and limits the result at 0 after each
// subtraction. AUSF 12 over 5 elements is 2.4, which leaves 7.6, and an ABZUG of 0.6 makes it 7.0.
double TechnikAusfuehrungRechnen(const CompetitionSheetRow& row, const JudgeRow& judge,
                                 DisplayValues* display)
{
    // Without any L element the mean deduction is the full 10.
    const double meanDeduction = judge.ANZAHLL >= 1 ? RNB3(row, judge.AUSF / judge.ANZAHLL) : 10.0;
    const double fromTen = std::max(0.0, 10 - meanDeduction);
    const double result = std::max(0.0, fromTen - judge.ABZUG);
    if (display) {
        // CalcAusf holds the mean deduction here, while AusfuehrungRechnen stores the execution
        // score under the same name.
        show(display, "CalcAusf", meanDeduction);
        show(display, "Elements", judge.ANZAHLL);
        show(display, "VorlEndKuer", fromTen);
        show(display, "VorlEnd", result);
    }
    return result;
}

// Averages the exercise marks together with the execution score, which counts as one more
// exercise.
double TechnikNoteRechnen(const CompetitionSheetRow& row, const JudgeRow& j, DisplayValues* display)
{
    const double execution = TechnikAusfuehrungRechnen(row, j, display);
    const double sum = j.NOTE(1, 1) + j.NOTE(2, 1) + j.NOTE(3, 1) + j.NOTE(4, 1) + j.NOTE(5, 1) + execution;
    show(display, "SummePflicht", sum);
    // The sum covers all five cells on either kind of sheet, so dividing by 4 gives a mean only if
    // at most three of them are filled: 8, 7 and 7 plus execution 8 make 30 / 4 = 7.5.
    return IstTechnikBogenVier(row.BEWERTUNGSBOGEN_ID) ? RNB3(row, sum / 4) : RNB3(row, sum / 6);
}

// Combines artistic, difficulty and execution into a weighted mean: 7, 6 and 8 with the factors 1,
// 1 and 2 give 29 / 4 = 7.25. The result is truncated for every sheet, not rounded by the sheet's
// rule as in KuerNoteRechnen.
double TechnikprogrammNoteRechnen(const CompetitionSheetRow& row, const JudgeRow& judge, bool hsGrenze,
                                  DisplayValues* display)
{
    FilteredDisplay artisticDisplay(display);
    const double artistic = ArtisticNoteRechnen(row, judge, artisticDisplay.sink());
    artisticDisplay.flushExcept({"SummePflicht", "DivPflicht1"});
    const Schwierigkeit difficulty = SchwierigkeitRechnen(row, judge, hsGrenze, true, display);
    // ABZUGKUER is used because ABZUG has already been handled in the artistic part; passing ABZUG
    // here would deduct it twice.
    const double execution = AusfuehrungRechnen(row, judge, difficulty.elements, judge.ABZUGKUER, display);
    const double weighted =
        artistic * row.GEST_FAKTOR + difficulty.note * row.SCHW_FAKTOR + execution * row.AUSF_FAKTOR;
    show(display, "CalcGest", artistic);
    show(display, "SummeKuer", weighted);
    return T3(checkedDivide(weighted, row.SCHW_FAKTOR + row.GEST_FAKTOR + row.AUSF_FAKTOR,
                            "SCHW_FAKTOR + GEST_FAKTOR + AUSF_FAKTOR"));
}

// Role comes before sheet because judges with different roles share one sheet; a judge flagged for
// both roles is scored as a horse judge. Only the compulsory routine uses the voltis argument,
// while LPONoteRechnen reads row.VOLTIS and is the only one to use art.
double JudgeScoreByRole(const CompetitionSheetRow& row, const JudgeRow& judge, int art, int voltis,
                        DisplayValues* display)
{
    const int id = row.BEWERTUNGSBOGEN_ID;
    if (IstPferdeRichter(judge.RICHTER, row))
        return PferdenoteFEIRechnen(row, judge, display);
    if (IstArtisticRichter(judge.RICHTER, row))
        return ArtisticNoteRechnen(row, judge, display);
    if (PflichtBoegenMitRundung.contains(id))
        return PflichtNoteRechnen(row, judge, row.ANZ_UEB_PFLICHT, voltis, display);
    if (IstKuerBogen(id))
        return KuerNoteRechnen(row, judge, display);
    if (IstTechnikBogen(id))
        return TechnikNoteRechnen(row, judge, display);
    if (IstTechnikprogrammBereich250(id))
        return TechnikprogrammNoteRechnen(row, judge, IstKuerMitHSGrenze(id), display);
    // Reached when neither a role nor a sheet family applies, so a sheet number missing from the
    // families is scored by the national formula.
    return LPONoteRechnen(row, judge, art, display);
}
