#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// An amount in euro, kept as whole cents so that sums and differences of fees are exact.
// The database keeps money as NUMERIC(15,2); the record layer hands such a value over as a
// double, which always lies closest to exactly one amount in cents, so rounding it back is
// lossless. Amounts go back to the database as decimal text, which the server converts
// without rounding.
class Money {
public:
    constexpr Money() = default;
    static constexpr Money fromCents(qint64 cents) { return Money(cents); }
    // A value read from the database or the record layer; NULL and an empty value are 0.
    static Money fromVariant(const QVariant& value);
    // Text as an office worker types it: "1.234,56", "20", "8,5", "-3,20 €", also with a
    // decimal point ("12.34"). Nothing for text that is not an amount.
    static std::optional<Money> parse(const QString& text);

    constexpr qint64 cents() const { return m_cents; }
    constexpr bool isZero() const { return m_cents == 0; }

    // "1234.56": the text bound to a NUMERIC parameter.
    QString toSqlText() const;
    QVariant toSqlValue() const { return toSqlText(); }
    // "1.234,56 €", the German way, with the sign in front.
    QString toText() const;
    // "1.234,56", as edits show it.
    QString toPlainText() const;
    // For the record layer's grids and reports, which show numbers.
    double toDouble() const { return static_cast<double>(m_cents) / 100.0; }

    constexpr Money operator+(Money o) const { return Money(m_cents + o.m_cents); }
    constexpr Money operator-(Money o) const { return Money(m_cents - o.m_cents); }
    constexpr Money operator*(qint64 times) const { return Money(m_cents * times); }
    constexpr Money& operator+=(Money o)
    {
        m_cents += o.m_cents;
        return *this;
    }
    constexpr bool operator==(const Money&) const = default;
    constexpr auto operator<=>(const Money&) const = default;

private:
    constexpr explicit Money(qint64 cents) : m_cents(cents) {}
    qint64 m_cents = 0;
};
