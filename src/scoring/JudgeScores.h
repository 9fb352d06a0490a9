#pragma once

#include "scoring/ScoreRows.h"

// Computes every judge position of one entry in one competition and combines them: the scores the
// rankings and championships work with. input holds what the caller read for the entry (its
// competition-and-sheet columns and the NOTENRICHTER rows that exist); the other arguments are the
// caller's: Voltis divides the compulsory-only formula, voltiPosition picks the vaulter for kind 4,
// art is 1 group, 2 individual, 3 pas de deux, 4 best compulsory or 5 best horse, richterAnzahl the
// positions to compute (1 .. richterAnzahl) and startStatus the entry's NOTEN.STATUS_ID.
//
// An entry whose start state is neither 0 nor 6 scores 0 throughout; a caller may skip reading its
// rows. A position without a row scores 0. The combination takes the sheet, the judge count and the
// weights from input.entry, also when the last judge position has no row of its own.
// Raises ScoreCalculationError when a divisor of the entry or its sheet is 0.
JudgeScoresResult RichterNotenRechnen(int Voltis, const EntryScoreInput& input, int voltiPosition, int art,
                                      int richterAnzahl, int startStatus);
