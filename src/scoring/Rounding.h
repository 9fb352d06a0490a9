#pragma once

// The three rounding routines behind every score with three decimals. n is the number of decimals
// (0 or 3 in the formulas). A value that is not a finite number raises ScoreCalculationError.

// Truncation toward zero to n decimals. The product x * 10^n is taken in extended precision and cut
// on its decimal text of 15 significant digits, so 8.7 stays 8.7 (8699.9999999999993 reads as 8700)
// and 7.1235 gives 7.123. The text never takes exponent form: a residue such as 5.55e-17 gives 0.
double Abschneiden(int n, double x);

// Rounding half away from zero to n decimals. Above 0 the product x * 10^n is rounded to double
// before 0.5 is added (so 1.2345, stored as 1.23449999..., gives 1.235); at or below 0 x * 10^n - 0.5
// is cut toward zero without an intermediate rounding (so -1.2345 gives -1.234). The asymmetry is the
// established rule and stays.
double Runden(int n, double x);

// Runden for sheets of BoegenMitRundung, Abschneiden for every other sheet.
double RundenNachBogen(int sheetId, int n, double x);
