#include "EventDateText.h"

#include <gtest/gtest.h>

TEST(EventDateText, TheTextFollowsHowFarApartTheDaysAre)
{
    const QLocale de(QLocale::German);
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
    EXPECT_TRUE(EventDateText({}, {2025, 7, 6}, DayDigits::LeadingZero, de).isNull());
}
