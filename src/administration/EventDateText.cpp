/*
 * Builds the date line of an event from its first and last day, leaving out what both share; an
 * invalid day gives an empty text.
 */
#include "administration/EventDateText.h"

QLocale DateTextLocale(const QLocale& user)
{
    // Qt's C locale has English month names, so German is used in its place.
    if (user.language() == QLocale::C)
        return QLocale(QLocale::German, QLocale::Germany);
    return user;
}

QString EventDateText(const QDate& von, const QDate& bis, DayDigits digits, const QLocale& locale)
{
    if (!von.isValid() || !bis.isValid())
        return {};
    const QString dd = digits == DayDigits::LeadingZero ? QStringLiteral("dd") : QStringLiteral("d");
    const auto day = [&](const QDate& d) { return locale.toString(d, dd + QStringLiteral(".")); };
    const auto dayMonth = [&](const QDate& d) {
        return day(d) + QLatin1Char(' ') + locale.monthName(d.month());
    };
    const QString full = dayMonth(bis) + QLatin1Char(' ') + QString::number(bis.year());
    if (von == bis)
        return full;
    // Year and month: the first of January follows a December of the year before.
    const bool sameMonth = von.year() == bis.year() && von.month() == bis.month();
    // 30 and 31 May give "30. / 31. Mai 2025"; 31 December and 1 January give "31. Dezember / 1.
    // Januar 2025", with the last day's year alone.
    if (von.addDays(1) == bis)
        return (sameMonth ? day(von) : dayMonth(von)) + QStringLiteral(" / ") + full;
    return (sameMonth ? day(von) : dayMonth(von)) + QStringLiteral(" - ") + full;
}
