#pragma once

#include <QString>

#include <stdexcept>

// Raised when a score cannot be computed from the data at hand: a divisor of 0 in a sheet or an entry,
// a judge count without judges, a score cell that does not exist, a value that is not a finite number.
// The calculation stops; the caller shows message() and leaves the score as it was.
class ScoreCalculationError : public std::runtime_error {
public:
    explicit ScoreCalculationError(const QString& message);

    QString message() const { return m_message; }

    // "Die Note kann nicht berechnet werden: Division durch 0 (<divisor>)."
    [[noreturn]] static void divisionByZero(const QString& divisor);

private:
    QString m_message;
};

// Divides and raises ScoreCalculationError when the divisor is 0, so no infinity or NaN leaves here.
double checkedDivide(double dividend, double divisor, const char* divisorName);
