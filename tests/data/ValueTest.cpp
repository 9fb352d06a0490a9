/*
 * Pins the arithmetic and conversion rules of the value layer, from scaled integers to typed
 * values. Numeric pairs an integer with a power-of-ten exponent, so {1234, -2} stands for 12.34.
 * The tests share no state and can run in any order.
 */
#include "data/Value.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(Value, NumericTextKeepsItsScaleAndSign)
{
    EXPECT_EQ((Numeric{1234, -2}.toString()), "12.34");
    EXPECT_EQ((Numeric{-5, -2}.toString()), "-0.05");
    EXPECT_EQ((Numeric{7, 0}.toString()), "7");
    // INT64_MIN has no positive counterpart in 64 bits, so printing by negating first would
    // overflow.
    EXPECT_EQ((Numeric{INT64_MIN, -4}.toString()), "-922337203685477.5808");
    EXPECT_DOUBLE_EQ((Numeric{1234, -2}.toDouble()), 12.34);
}

TEST(Value, NumericReadsAsTheNearestDouble)
{
    // Exact equality on purpose: money and scores compare and sum these values.
    const struct {
        Numeric n;
        const char* decimal;
    } cases[] = {
        {{3, -1}, "0.3"},
        {{71, -1}, "7.1"},
        {{710, -2}, "7.10"},
        {{-5, -1}, "-0.5"},
        {{123456789, -4}, "12345.6789"},
        {{9007199254740993, -1}, "900719925474099.3"}, // beyond 2^53: the integer alone would round
        {{INT64_MIN, -4}, "-922337203685477.5808"},
        {{42, 2}, "4200"},
        {{0, -3}, "0"},
    };
    // strtod supplies the nearest double to compare with. Multiplying 3 by 0.1 would give
    // 0.30000000000000004 and fail the first case.
    for (const auto& c : cases)
        EXPECT_EQ(c.n.toDouble(), std::strtod(c.decimal, nullptr)) << c.decimal;
}

TEST(Value, NullReadsAsEmptyAndConversionsFollowTheType)
{
    const Value n;
    EXPECT_TRUE(n.isNull());
    EXPECT_EQ(n.toString(), QString());
    EXPECT_EQ(n.toInt(), 0);
    EXPECT_FALSE(n.toDate().isValid());

    EXPECT_EQ(Value(Numeric{125, -1}).toInt64(), 13); // 12.5 rounds away from zero
    EXPECT_EQ(Value(Numeric{-125, -1}).toInt64(), -13);
    EXPECT_EQ(Value(QStringLiteral(" 42 ")).toInt(), 42);
    EXPECT_THROW(Value(QStringLiteral("abc")).toInt(), FbValueError);
    EXPECT_THROW(Value(QDate(2025, 5, 1)).toInt64(), FbValueError);
    // 2^40 has only zeros in its low 32 bits, so plain narrowing would quietly return 0 instead of
    // throwing.
    EXPECT_THROW(Value(std::int64_t{1} << 40).toInt(), FbValueError);
    EXPECT_EQ(Value(QDate(2025, 5, 1)).toDateTime(), QDateTime(QDate(2025, 5, 1), QTime(0, 0)));
    EXPECT_EQ(Value::fromVariant(QVariant()).type(), Value::Type::Null);
    EXPECT_EQ(Value::fromVariant(QVariant(qint64(5))).type(), Value::Type::Int64);
    EXPECT_EQ(Value::textBlob(QStringLiteral("x")).type(), Value::Type::TextBlob);
}
