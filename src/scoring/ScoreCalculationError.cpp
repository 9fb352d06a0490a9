/*
 * Carries the reason a score cannot be computed as an exception, and guards divisions with it.
 */
#include "scoring/ScoreCalculationError.h"

// The text is kept twice: as UTF-8 for what() and as QString for message().
ScoreCalculationError::ScoreCalculationError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

void ScoreCalculationError::divisionByZero(const QString& divisor)
{
    throw ScoreCalculationError(
        QStringLiteral("Die Note kann nicht berechnet werden: Division durch 0 (%1).").arg(divisor));
}

double checkedDivide(double dividend, double divisor, const char* divisorName)
{
    if (divisor == 0.0)
        ScoreCalculationError::divisionByZero(QString::fromUtf8(divisorName));
    return dividend / divisor;
}
