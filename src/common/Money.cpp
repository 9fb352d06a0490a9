/*
 * Converts amounts, held as whole cents in a 64-bit integer, from and to database values and text.
 * Reading text goes through parse, which refuses doubtful input; fromVariant turns such a refusal
 * into a default amount, so code that must notice bad text calls parse itself.
 */
#include "common/Money.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

Money Money::fromVariant(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Rounds instead of cutting off: 19.99 * 100 can come out just below 1999 in binary and
        // would lose a cent.
        return Money(std::llround(value.toDouble() * 100.0));
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return Money(value.toLongLong() * 100);
    default:
        return parse(value.toString()).value_or(Money());
    }
}

std::optional<Money> Money::parse(const QString& text)
{
    QString t = text.trimmed();
    if (t.endsWith(QChar(0x20AC)))
        t.chop(1);
    t = t.trimmed();
    if (t.isEmpty())
        return Money();
    bool negative = false;
    if (t.startsWith(QLatin1Char('-'))) {
        negative = true;
        t = t.mid(1).trimmed();
    }
    // A comma is the decimal separator and dots group thousands; without a comma one dot
    // followed by one or two digits at the end is taken as the decimal point.
    QString whole = t;
    QString fraction;
    const qsizetype comma = t.indexOf(QLatin1Char(','));
    // "12.5" has one digit after its only dot and is read as 12,50; "1.234" has three and means
    // 1234.
    const qsizetype dot = t.lastIndexOf(QLatin1Char('.'));
    if (comma >= 0) {
        whole = t.left(comma);
        fraction = t.mid(comma + 1);
    }
    else if (dot >= 0 && t.size() - dot - 1 <= 2 && t.count(QLatin1Char('.')) == 1) {
        whole = t.left(dot);
        fraction = t.mid(dot + 1);
    }
    // Thousands separators only between groups of three digits.
    const QStringList groups = whole.split(QLatin1Char('.'));
    // The first group may have any length but not be empty; "12.3456" is refused.
    for (qsizetype i = 1; i < groups.size(); ++i)
        if (groups[i].size() != 3 || groups[0].isEmpty())
            return std::nullopt;
    whole.remove(QLatin1Char('.'));
    static const QRegularExpression digits(QStringLiteral("^[0-9]*$"));
    if (!digits.match(whole).hasMatch() || !digits.match(fraction).hasMatch() || fraction.size() > 2)
        return std::nullopt;
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    // Thirteen digits plus two for the cents stay far within 64 bits, so the conversion below
    // cannot overflow.
    if (whole.size() > 13)
        return std::nullopt; // beyond NUMERIC(15,2)
    // Pads on the right, because "12,5" means 50 cents and not 5.
    while (fraction.size() < 2)
        fraction += QLatin1Char('0');
    const qint64 cents = (whole.isEmpty() ? 0 : whole.toLongLong()) * 100 + fraction.toLongLong();
    return Money(negative ? -cents : cents);
}

QString Money::toSqlText() const
{
    // The sign is handled apart from the digits: -5 cents has 0 whole units, which would lose the
    // minus, and must give "-0.05".
    const qint64 a = m_cents < 0 ? -m_cents : m_cents;
    return QStringLiteral("%1%2.%3")
        .arg(m_cents < 0 ? QStringLiteral("-") : QString())
        .arg(a / 100)
        .arg(a % 100, 2, 10, QLatin1Char('0'));
}

QString Money::toPlainText() const
{
    // A fixed locale, so the grouping does not depend on the system: 123456 cents give "1.234,56".
    static const QLocale german(QLocale::German, QLocale::Germany);
    const qint64 a = m_cents < 0 ? -m_cents : m_cents;
    return QStringLiteral("%1%2,%3")
        .arg(m_cents < 0 ? QStringLiteral("-") : QString())
        .arg(german.toString(a / 100))
        .arg(a % 100, 2, 10, QLatin1Char('0'));
}

QString Money::toText() const
{
    return toPlainText() + QStringLiteral(" \u20AC");
}
