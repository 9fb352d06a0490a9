#pragma once

#include "scoring/ScoreRows.h"

#include <random>
#include <vector>

// Generated entries for sweeps and the benchmark: marks of one decimal within 0 .. 10 and sheets whose
// factors keep every formula within 0 .. 10 (END_FAKTOR is the sheet editor's suggestion, the artistic
// weights and the judge-table weights add up to 100 %), on every sheet family and judge role.
struct SampleEntry {
    EntryScoreInput input;
    int art = 1;
    int voltis = 1;
    int voltiPosition = 1;
};

// One or two sheet identifiers of every family and every special identifier of the formulas.
const std::vector<int>& sampleSheetIds();

SampleEntry randomEntry(std::mt19937& random, int sheetId, int art);
