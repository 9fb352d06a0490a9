/*
 * Checks that amounts are added in whole cents, and that typed, displayed and database texts
 * convert without losing a cent or a sign.
 */
#include "common/Money.h"

#include <gtest/gtest.h>

TEST(Money, SumsOfPricesThatFloatingPointCannotAddAreExact)
{
    struct Case {
        QList<double> amounts; // as the record layer hands NUMERIC(15,2) values over
        qint64 cents;
        const char* text;
    };
    const QList<Case> cases = {
        {{0.52, 0.85}, 137, "1,37 €"},
        {{0.1, 0.2, -0.3}, 0, "0,00 €"},
        {{0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1}, 100, "1,00 €"},
        {{1234567.89, 0.01}, 123456790, "1.234.567,90 €"},
        {{50.0, -50.0}, 0, "0,00 €"},
        {{0.0, -10.0}, -1000, "-10,00 €"},
    };
    for (const Case& c : cases) {
        Money sum;
        // Each amount becomes cents before it is added, so 0.1 + 0.2 - 0.3 is 10 + 20 - 30 = 0,
        // where doubles would leave a tiny remainder.
        for (double a : c.amounts)
            sum += Money::fromVariant(a);
        EXPECT_EQ(sum.cents(), c.cents) << c.text;
        EXPECT_EQ(sum.toText(), QString::fromUtf8(c.text));
    }
    EXPECT_TRUE(Money::fromVariant(QVariant()).isZero()); // a missing amount counts as 0
}

TEST(Money, TypedAmountsAndTheTextBoundToTheDatabase)
{
    // A point before three digits groups thousands, so "1.000" is 100000 cents, while "12.34" is
    // 1234. Empty text counts as 0.
    const QList<QPair<QString, qint64>> good = {
        {"20,00", 2000}, {"20", 2000}, {"8,5", 850}, {"1.234,56 €", 123456}, {"12.34", 1234},
        {"-3,20", -320}, {"", 0},      {",5", 50},   {"1.000", 100000},      {"0,07 €", 7},
    };
    for (const auto& [text, cents] : good) {
        const std::optional<Money> m = Money::parse(text);
        ASSERT_TRUE(m.has_value()) << text.toStdString();
        EXPECT_EQ(m->cents(), cents) << text.toStdString();
    }
    for (const char* bad : {"abc", "1,234", "1.2.3,4", "--1", "12,3x"})
        EXPECT_FALSE(Money::parse(QString::fromUtf8(bad)).has_value()) << bad;
    // The minus must survive although the whole part is 0.
    EXPECT_EQ(Money::fromCents(-5).toSqlText(), QStringLiteral("-0.05"));
    EXPECT_EQ(Money::fromCents(123456).toSqlText(), QStringLiteral("1234.56"));
}
