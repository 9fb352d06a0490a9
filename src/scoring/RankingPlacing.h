#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// The placing of a ranking, as the database's PLATZIEREN does it, computed from the rows the
// calculation holds: the drop rule of the row's competition, the divisions and the places overall
// and per judge. The ranking calculation uses it to write each row once with its values and its
// places; PLATZIEREN stays the database's own placing for everyone else, and both give the same rows.

// A text flag column (STREICHENA .. F): '0', '1', or no value.
using FlagValue = std::optional<QChar>;

// One row of a ranking as the placing reads it.
struct PlacingInput {
    int RID = 0;
    bool placed = false;   // its entry has start state 0 (only those get places)
    bool dropRule = false; // its competition strikes the highest and the lowest judge
    std::optional<double> Endnote;
    std::array<std::optional<double>, 6> Richter; // judge A .. F
    std::array<FlagValue, 6> Streichen;           // as they stand (a recomputed row: all '0')
};

// What the placing leaves in the row.
struct PlacingResult {
    std::optional<double> Endnote;      // after the drop rule
    std::array<FlagValue, 6> Streichen; // after the drop rule
    std::optional<int> Abteilung;       // the division of a placed row; none: the row keeps its own
    std::optional<int> Platz;
    std::array<std::optional<int>, 6> PlatzJe; // per judge, up to the ranking's judge count
};

// The drop rule with n judges (3 or more): the highest judge (the first of equals) and the lowest
// (the last of equals; another one when it is the highest) are struck, and the final score is the
// mean of the others, cut to three decimals. Below three judges nothing is struck and the final
// score stays.
struct DropResult {
    double Endnote = 0;
    std::array<bool, 6> struck{};
};
DropResult ApplyDropRule(int judges, double endnote, const std::array<std::optional<double>, 6>& richter);

// The server's ROUND(x, 3) of a score, as the whole number of thousandths the places compare.
std::int64_t ThousandthsOf(double x);

// Places the rows of one ranking. judges: the ranking's judge count (0 .. 6); divisions: its
// number of divisions (1 or more). The placed rows are dealt to the divisions in turn, by final
// score (ties by row id); in each division the places go by final score and by each judge's score
// on three decimals, ties sharing a place (1, 2, 2, 4), rows without a score last. The result is
// in the order of the rows given.
std::vector<PlacingResult> PlaceRanking(const std::vector<PlacingInput>& rows, int judges, int divisions);

// Whether a ranking printout strikes through the score of the judge at position (1 .. 6): its
// drop flag is "1", and judge A is struck only when the ranking has other judges, every other
// judge only within the ranking's judge count.
bool GestrichenGedruckt(int position, int judges, const QString& streichen);
