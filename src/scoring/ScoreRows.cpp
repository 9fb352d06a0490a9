/*
 * Keeps a judge's marks in one flat array and checks row and column before each access.
 */
#include "scoring/ScoreRows.h"

#include "scoring/ScoreCalculationError.h"

namespace {
std::size_t cellIndex(int e, int v)
{
    if (e < 1 || e > JudgeRow::maxRow || v < 1 || v > JudgeRow::maxColumn)
        throw ScoreCalculationError(
            QStringLiteral("Die Note kann nicht berechnet werden: Das Notenfeld NOTE%1%2 gibt es nicht.")
                .arg(e)
                .arg(v));
    // Rows follow one another, twelve cells each: NOTE11 is 0, NOTE21 is 12, NOTE912 is 107.
    return static_cast<std::size_t>((e - 1) * JudgeRow::maxColumn + (v - 1));
}
} // namespace

double JudgeRow::NOTE(int e, int v) const
{
    return notes_[cellIndex(e, v)];
}

void JudgeRow::setNOTE(int e, int v, double value)
{
    notes_[cellIndex(e, v)] = value;
}
