/*
 * Checks how a span of days is put into words and which language its months take. The same day
 * gives one date, neighbouring days a slash and wider spans a dash, and a month is repeated only
 * where month or year differ. DateTextLocale picks the locale that is then handed to
 * EventDateText.
 */
#include "administration/EventDateText.h"

#include <gtest/gtest.h>

TEST(EventDateText, TheTextFollowsHowFarApartTheDaysAre)
{
    const QLocale de(QLocale::German);
    // The 31st of December and the 1st of January are neighbours, so they get a slash; the year
    // stands only behind the last day.
    const struct {
        QDate von, bis;
        const char* text;
    } cases[] = {
        {{2025, 7, 5}, {2025, 7, 5}, "05. Juli 2025"},
        {{2025, 7, 5}, {2025, 7, 6}, "05. / 06. Juli 2025"},
        {{2025, 5, 31}, {2025, 6, 1}, "31. Mai / 01. Juni 2025"},
        {{2025, 7, 5}, {2025, 7, 7}, "05. - 07. Juli 2025"},
        {{2025, 6, 30}, {2025, 7, 2}, "30. Juni - 02. Juli 2025"},
        {{2025, 12, 31}, {2026, 1, 1}, "31. Dezember / 01. Januar 2026"},
        // The same month of another year is another month.
        {{2025, 7, 30}, {2026, 7, 2}, "30. Juli - 02. Juli 2026"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EventDateText(c.von, c.bis, DayDigits::LeadingZero, de), QString::fromUtf8(c.text))
            << c.von.toString(Qt::ISODate).toStdString();

    EXPECT_EQ(EventDateText({2025, 7, 5}, {2025, 7, 6}, DayDigits::Plain, de),
              QStringLiteral("5. / 6. Juli 2025"));
    // An invalid first day gives a null string, not just an empty one.
    EXPECT_TRUE(EventDateText({}, {2025, 7, 6}, DayDigits::LeadingZero, de).isNull());
}

TEST(EventDateText, MonthsAreGermanWhereTheUserChoseNoLanguageAndTheUsersOtherwise)
{
    const struct {
        QLocale user;
        QLocale::Language months;
    } cases[] = {
        {QLocale::c(), QLocale::German}, // the C or POSIX locale of a machine set up without a language
        {QLocale(QLocale::German, QLocale::Austria), QLocale::German},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), QLocale::English},
        {QLocale(QLocale::French, QLocale::France), QLocale::French},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateTextLocale(c.user).language(), c.months) << c.user.name().toStdString();
    EXPECT_EQ(EventDateText({2025, 7, 5}, {2025, 7, 6}, DayDigits::LeadingZero, DateTextLocale(QLocale::c())),
              QStringLiteral("05. / 06. Juli 2025"));
}
