#pragma once

#include "scoring/DisplayValues.h"
#include "scoring/ScoreRows.h"

#include <QString>
#include <QVariant>

#include <array>
#include <functional>
#include <optional>

// The scores a score-entry window shows while the scorer types: one judge's score with the
// values beside the marks, and the entry's combined result. Both come from the score engine
// with the same inputs the ranking uses, so the window never shows a result the ranking would
// not give.
namespace NoteneingabeRechnung {

// Reads a column of the current row by name; NULL or a missing column reads as 0.
using Spalte = std::function<QVariant(const QString& name)>;

// The entry's competition and judging-sheet columns of the window's main query.
CompetitionSheetRow Bewertung(const Spalte& entry);
// One judge row of NOTENRICHTER (position richter).
JudgeRow Richter(const Spalte& judge, int richter);

struct RichterNote {
    double endnote = 0;  // the judge's score, unrounded
    DisplayValues werte; // Summe1, Div1, CalcSchw ... as the routine wrote them
};

// The judge's score for entry kind art (1 group, 2 individual, 3 pas de deux); nothing when
// the position lies beyond the competition's judges. A divisor of 0 on the sheet gives 0.
std::optional<RichterNote> RichterNoteRechnen(const CompetitionSheetRow& entry, const JudgeRow& judge,
                                              int art);

// The combined result of one entry from the judge rows it has now (typed, not yet saved ones
// included). Computed from nothing but these rows, so a position without a row counts 0 and
// never keeps what another entry had. A judge count without a rule of combination gives 0.
double ErgebnisRechnen(const CompetitionSheetRow& entry, const std::vector<JudgeRow>& judges, int art);

} // namespace NoteneingabeRechnung
