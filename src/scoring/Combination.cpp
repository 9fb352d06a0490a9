/*
 * Turns the scores of up to six judges into one result by picking a formula from the kind of
 * ranking, then from the sheet's family, then from the number of judges. EndnoteRechnen does the
 * first choice and hands over to entryScore, bestCompulsory or bestHorse, which test the sheet
 * families in a fixed order and end in a plain truncated mean. Sheets in BoegenMitRundung are
 * rounded, the other families are truncated, both to three decimals.
 */
#include "scoring/Combination.h"

#include "scoring/Rounding.h"
#include "scoring/ScoreCalculationError.h"
#include "scoring/SheetFamilies.h"

namespace {

double R3(double x)
{
    return Runden(3, x);
}
double T3(double x)
{
    return Abschneiden(3, x);
}

// T3 of the plain mean of the first n values.
double truncatedMean(const std::array<double, 6>& values, int n)
{
    // Keeps the loop inside the six array elements; a count of 0 passes this test and is caught by
    // checkedDivide below.
    if (n > 6)
        throw ScoreCalculationError(
            QStringLiteral("Die Note kann nicht berechnet werden: %1 Richter sind nicht möglich.").arg(n));
    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum += values[static_cast<std::size_t>(i)];
    return T3(checkedDivide(sum, n, "RICHTERANZAHL"));
}

// Uses the judges other than A and D in the sheet families with their own rule; only the final
// fallback averages the first n scores, A included.
double bestCompulsory(int id, int n, const std::array<double, 6>& J)
{
    const double J2 = J[1], J3 = J[2], J4 = J[3], J5 = J[4], J6 = J[5];
    if (BoegenMitRundung.contains(id)) {
        double s = 0;
        if (n == 4)
            s = J2 + J3 + J4;
        else if (n == 6)
            s = J2 + J5 + R3((J3 + J6) / 2);
        // C and F count as one score, so the divisor is 3 for six judges as well: B 7, E 8, C 6
        // and F 7 give 7 + 8 + 6.5 = 21.5, and 7.167 after rounding. Any other count leaves s at
        // 0.
        return R3(s / 3);
    }
    if (IstTechnikprogrammBereich350(id))
        return J2;
    if (IstBereich350OhneTechnikprogramm(id)) {
        if (n == 3)
            return T3((J2 + J3) / 2);
        if (n == 4)
            return T3((J2 + J3 + J4) / 3);
        if (n == 6)
            return T3((J2 + J3 + J5 + J6) / 4);
        return 0;
    }
    return truncatedMean(J, n);
}

// The counterpart of bestCompulsory: it takes position A, averaged with D when there are six
// judges.
double bestHorse(int id, int n, const std::array<double, 6>& J)
{
    const double J1 = J[0], J4 = J[3];
    if (BoegenMitRundung.contains(id)) {
        if (n == 4)
            return J1;
        if (n == 6)
            return R3((J1 + J4) / 2);
        return 0;
    }
    if (IstTechnikprogramm(id))
        return J1;
    if (IstBereichOhneTechnikprogramm(id)) {
        if (n == 3 || n == 4)
            return J1;
        if (n == 6)
            return T3((J1 + J4) / 2);
        return 0;
    }
    return truncatedMean(J, n);
}

CombinationResult entryScore(const CompetitionSheetRow& row, const std::array<double, 6>& J,
                             const std::array<double, 6>& P)
{
    const int id = row.BEWERTUNGSBOGEN_ID;
    const int n = row.RICHTERANZAHL;
    const double KA = row.KUERAUSF_FAKTOR, KE = row.KUEREND_FAKTOR, KS = row.KUERSCHW_FAKTOR;
    const double J1 = J[0], J2 = J[1], J3 = J[2], J4 = J[3], J5 = J[4], J6 = J[5];
    CombinationResult result;

    if (BoegenMitRundung.contains(id)) {
        // Four judges count once each; with six, A pairs with D and C with F.
        double s = 0;
        if (n == 4)
            s = J1 + J2 + J3 + J4;
        else if (n == 6)
            s = R3((J1 + J4) / 2) + J2 + R3((J3 + J6) / 2) + J5;
        // The divisor stays 4 with six judges because two pairs were each reduced to one rounded
        // mean before.
        result.finalScore = R3(s / 4);
        if (PflichtBoegenMitRundung.contains(id)) {
            double c = 0;
            if (n == 4)
                c = J2 + J3 + J4;
            else if (n == 6)
                c = J2 + J5 + R3((J3 + J6) / 2);
            // Position A, and with six judges also D, is left out of the compulsory total, as in
            // bestCompulsory.
            result.compulsoryTotal = R3(c / 3);
        }
        return result;
    }
    if (IstTechnikprogrammBereich350(id)) {
        // The factors act as percentages: J1 = 8 at 40 and J2 = 7 at 60 give (320 + 420) / 100 =
        // 7.4.
        result.finalScore = T3((J1 * KA + J2 * KE) / 100);
        result.compulsoryTotal = J2;
        return result;
    }
    if (IstTechnikprogrammBereich250(id)) {
        result.finalScore = T3((J1 * KA + J2 * KE) / 100);
        return result;
    }
    if (IstBereich350OhneTechnikprogramm(id)) {
        double M = 0;
        double A = 0;
        if (n == 3) {
            M = (J2 + J3) / 2;
            A = J1;
        }
        else if (n == 4) {
            M = (J2 + J3 + J4) / 3;
            A = J1;
        }
        else if (n == 6) {
            M = (J2 + J3 + J5 + J6) / 4;
            A = (J1 + J4) / 2;
        }
        // M enters the final score untruncated and is cut only for the compulsory total, so
        // recomputing the score from compulsoryTotal can differ in the last decimal.
        result.finalScore = T3((A * KA + M * KE) / 100);
        result.compulsoryTotal = T3(M);
        return result;
    }
    // The technical programmes of this range have already returned above, so this branch must stay
    // behind that test.
    if (IstBereich250(id)) {
        double s = 0;
        if (n == 3)
            s = J1 * KA + J2 * KE + J3 * KS;
        else if (n == 4)
            s = J1 * KA + (J2 + J4) / 2 * KE + J3 * KS;
        else if (n == 6)
            s = (J1 + J4) / 2 * KA + (J2 + J5) / 2 * KE + (J3 + J6) / 2 * KS;
        result.finalScore = T3(s / 100);
        return result;
    }
    result.finalScore = truncatedMean(J, n);
    // The only place where P is read; the other families derive the compulsory total from J or
    // leave it at 0.
    result.compulsoryTotal = truncatedMean(P, n);
    return result;
}

} // namespace

CombinationResult EndnoteRechnen(const CompetitionSheetRow& row, int art, const std::array<double, 6>& J,
                                 const std::array<double, 6>& P)
{
    switch (art) {
    case 1:
    case 2:
    case 3:
        return entryScore(row, J, P);
    case 4:
        return {bestCompulsory(row.BEWERTUNGSBOGEN_ID, row.RICHTERANZAHL, J), 0};
    case 5:
        return {bestHorse(row.BEWERTUNGSBOGEN_ID, row.RICHTERANZAHL, J), 0};
    default:
        return {}; // no rule for any other kind: both stay 0
    }
}
