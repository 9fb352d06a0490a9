#include "scoring/Rounding.h"

#include "scoring/ScoreCalculationError.h"
#include "scoring/SheetFamilies.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

void requireFinite(double x)
{
    if (!std::isfinite(x))
        throw ScoreCalculationError(
            QStringLiteral("Die Note kann nicht berechnet werden: ungültiger Zahlenwert."));
}

double powerOfTen(int n)
{
    double p = 1.0;
    for (int i = 0; i < n; ++i)
        p *= 10.0;
    return p;
}

// The integer part of v as it reads in decimal text with 15 significant digits. The digits come from
// the exact binary value; only the integer digits of that text are kept, whatever the magnitude.
double integerPartOf15Digits(long double v)
{
    char text[64];
    // d.dddddddddddddde+XX: 15 significant digits, correctly rounded from the exact value.
    std::snprintf(text, sizeof text, "%.14Le", v);
    const char* p = text;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    char digits[16];
    int count = 0;
    for (; *p != 'e' && *p != '\0'; ++p)
        if (*p >= '0' && *p <= '9')
            digits[count++] = *p;
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    if (exponent < 0)
        return 0.0;
    double result = 0.0;
    for (int i = 0; i <= exponent; ++i)
        result = result * 10.0 + (i < count ? digits[i] - '0' : 0);
    return negative ? -result : result;
}

// -0 would show as "-0.000"; a cut or rounded score of nothing is plain 0.
double withoutNegativeZero(double v)
{
    return v == 0.0 ? 0.0 : v;
}

} // namespace

double Abschneiden(int n, double x)
{
    requireFinite(x);
    const double p = n > 0 ? powerOfTen(n) : 1.0;
    const long double product = static_cast<long double>(x) * static_cast<long double>(p);
    return withoutNegativeZero(integerPartOf15Digits(product) / p);
}

double Runden(int n, double x)
{
    requireFinite(x);
    const double p = powerOfTen(n > 0 ? n : 0);
    double whole;
    if (x > 0) {
        const double product = x * p;
        whole = std::trunc(product + 0.5);
    }
    else {
        const long double shifted = static_cast<long double>(x) * static_cast<long double>(p) - 0.5L;
        whole = static_cast<double>(std::trunc(shifted));
    }
    return withoutNegativeZero(whole / p);
}

double RundenNachBogen(int sheetId, int n, double x)
{
    return BoegenMitRundung.contains(sheetId) ? Runden(n, x) : Abschneiden(n, x);
}
