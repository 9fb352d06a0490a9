#pragma once

#include "scoring/DisplayValues.h"
#include "scoring/ScoreRows.h"

#include <array>

// The per-judge score formulas. Each takes the entry's competition-and-sheet row and one judge's row and
// returns that judge's score, unrounded where the formula leaves it so. When display is given, the
// routine also writes the intermediate values the score-entry windows show beside the marks; the
// ranking path passes none. Unguarded divisors of 0 raise ScoreCalculationError.

// The competition's role flags of a judge position 1 .. 6 (PFERDERICHTERA .. F, ARTISTICRICHTERA .. F).
bool IstPferdeRichter(int position, const CompetitionSheetRow& row);
bool IstArtisticRichter(int position, const CompetitionSheetRow& row);

// National score: compulsory part per vaulter, weighted parts, divided by END_FAKTOR, optional deduction.
double LPONoteRechnen(const CompetitionSheetRow& row, const JudgeRow& judge, int art,
                      DisplayValues* display = nullptr);

// Horse score: gaits 60 %, vaulting ability and lunging (25/15 % on rounding sheets, else 20/20 %).
double PferdenoteFEIRechnen(const CompetitionSheetRow& row, const JudgeRow& judge,
                            DisplayValues* display = nullptr);

// Artistic score, by sheet family.
double ArtisticNoteRechnen(const CompetitionSheetRow& row, const JudgeRow& judge,
                           DisplayValues* display = nullptr);

// Sum of up to five artistic parts NOTE11 .. NOTE51, each weight × mark capped at cap; parts 4 and 5
// count only with a weight above 0; less ABZUG, at least 0.
double ArtisticSummeRechnen(const JudgeRow& judge, double cap, const std::array<double, 5>& weights,
                            DisplayValues* display = nullptr);

// Compulsory-only score of the rounding family: mean over vaulters, then over exercises.
double PflichtNoteRechnen(const CompetitionSheetRow& row, const JudgeRow& judge, int anzahlUebungen,
                          int voltis, DisplayValues* display = nullptr);

// Freestyle score: difficulty and execution weighted by SCHW_FAKTOR and AUSF_FAKTOR.
double KuerNoteRechnen(const CompetitionSheetRow& row, const JudgeRow& judge,
                       DisplayValues* display = nullptr);

struct Schwierigkeit {
    double note = 0;  // the difficulty score D
    int elements = 0; // elements entered (the execution divides by them)
};
// Difficulty from the element counts per class. hsGrenze: HS elements count outside SCHWNOTEN, at most
// 5 on sheets 258 and 303 and 10 on the others; mitX: X elements add to the element count.
Schwierigkeit SchwierigkeitRechnen(const CompetitionSheetRow& row, const JudgeRow& judge, bool hsGrenze,
                                   bool mitX, DisplayValues* display = nullptr);

// Execution: 10 less the mean deduction per element, less abzug, at least 0.
double AusfuehrungRechnen(const CompetitionSheetRow& row, const JudgeRow& judge, int elements, double abzug,
                          DisplayValues* display = nullptr);

// Running sum of the sheet parts that make up a non-horse judge's best-horse score.
struct PferdenoteSumme {
    double summe = 0;
    double faktoren = 0;
    // The weighted mean; the plain sum when no factor above 0 was collected.
    double mittel() const { return faktoren > 0 ? summe / faktoren : summe; }
};
// Adds one part when its title contains "Pferdenote" (case-sensitive).
void PferdenoteSammeln(const QString& titel, double wert, double faktor, PferdenoteSumme& summe);

// Technique score: five technique exercises and the execution of the additional ones, by 4 or 6.
double TechnikNoteRechnen(const CompetitionSheetRow& row, const JudgeRow& judge,
                          DisplayValues* display = nullptr);
double TechnikAusfuehrungRechnen(const CompetitionSheetRow& row, const JudgeRow& judge,
                                 DisplayValues* display = nullptr);

// Technical-programme score: artistic, difficulty and execution weighted by the sheet's factors.
double TechnikprogrammNoteRechnen(const CompetitionSheetRow& row, const JudgeRow& judge, bool hsGrenze,
                                  DisplayValues* display = nullptr);

// The formula of one judge (position judge.RICHTER) on an entry of kind 1 to 3, chosen by the judge's
// role and the sheet in the order the ranking and the score-entry windows share: horse judge, artistic
// judge, compulsory-only, freestyle, technique, technical programme, national. voltis is the vaulter
// count the compulsory-only formula divides by.
double JudgeScoreByRole(const CompetitionSheetRow& row, const JudgeRow& judge, int art, int voltis,
                        DisplayValues* display = nullptr);
