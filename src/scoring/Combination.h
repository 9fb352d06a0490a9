#pragma once

#include "scoring/ScoreRows.h"

#include <array>

// Combines the scores of judges A .. F of one entry into its final score and compulsory total.
// row gives BEWERTUNGSBOGEN_ID, RICHTERANZAHL (N) and the judge-table weights KUERAUSF_FAKTOR,
// KUEREND_FAKTOR, KUERSCHW_FAKTOR; art is 1 group, 2 individual, 3 pas de deux, 4 best compulsory,
// 5 best horse; J are the judges' scores and P their compulsory values (index 0 = position A).
// A judge count without a rule gives 0. Dividing by a judge count of 0 raises ScoreCalculationError.
CombinationResult EndnoteRechnen(const CompetitionSheetRow& row, int art, const std::array<double, 6>& J,
                                 const std::array<double, 6>& P);
