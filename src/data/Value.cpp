#include "data/Value.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {
// The message carries the position in the Type enum, so a date read as integer reports type 9;
// reordering the enum changes these numbers. Being noreturn, it lets the default branches of the
// readers end without a return.
[[noreturn]] void cannot(const char* what, Value::Type from)
{
    throw FbValueError(std::string("value of type ") + std::to_string(static_cast<int>(from)) +
                       " cannot be read as " + what);
}

// Gives 1 for n of 0 or less. The largest power that fits 64 bits is n = 18.
std::int64_t pow10(int n)
{
    std::int64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}
} // namespace

double Numeric::toDouble() const
{
    // The digits with their exponent, read as decimal text: that gives the double nearest to the
    // exact value. Multiplying by a power of ten rounds twice (0.3 would read 0.30000000000000004).
    const std::string text = std::to_string(value) + 'e' + std::to_string(scale);
    double d = 0;
    // Reads {1234, -2} as 1234e-2, giving 12.34, and does not depend on the locale.
    std::from_chars(text.data(), text.data() + text.size(), d);
    return d;
}

QString Numeric::toString() const
{
    // No decimals to show: {12, 2} prints as 1200.
    if (scale >= 0)
        return QString::number(value * pow10(scale));
    const int decimals = -scale;
    const std::int64_t p = pow10(decimals);
    const bool negative = value < 0;
    // Work on the magnitude as unsigned so that INT64_MIN has one too.
    const auto magnitude =
        negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    const auto up = static_cast<std::uint64_t>(p);
    // The sign is written separately because a whole part of 0 cannot carry it. For {-5, -2} the
    // magnitude is 5 and the divisor 100, so the parts are 0 and 5, and padding to two digits
    // gives -0.05.
    return QStringLiteral("%1%2.%3")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(magnitude / up)
        .arg(magnitude % up, decimals, 10, QLatin1Char('0'));
}

// Built as Text and retagged, as both types keep a QString. The tag takes part in comparison, so a
// text blob never equals a Text value with the same content. An empty text stays a value and does
// not become NULL.
Value Value::textBlob(const QString& text)
{
    Value v(text);
    v.m_type = Type::TextBlob;
    return v;
}

// Invalid dates, times and timestamps also end as NULL, through their constructors.
Value Value::fromVariant(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return {};
    switch (v.typeId()) {
    case QMetaType::Bool:
        return Value(v.toBool());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
        return Value(static_cast<std::int32_t>(v.toInt()));
    // Unsigned 32-bit values go to 64 bits, because 4000000000 does not fit an int32.
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::ULongLong:
        return Value(static_cast<std::int64_t>(v.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return Value(v.toDouble());
    case QMetaType::QDate:
        return Value(v.toDate());
    case QMetaType::QTime:
        return Value(v.toTime());
    case QMetaType::QDateTime:
        return Value(v.toDateTime());
    case QMetaType::QByteArray:
        return Value(v.toByteArray());
    default:
        // Other types are kept as text; one that QVariant cannot convert gives an empty text, not
        // NULL.
        return Value(v.toString());
    }
}

// Text other than 1 or true reads as false without an error, even "2", while the integer 2 is
// true. Numbers are rounded first, so 0.4 is false and 0.5 is true. Bytes and date types throw in
// toInt64().
bool Value::toBool() const
{
    switch (m_type) {
    case Type::Null:
        return false;
    case Type::Bool:
        return std::get<bool>(m_data);
    case Type::Text:
    case Type::TextBlob: {
        const QString s = std::get<QString>(m_data).trimmed();
        return s == QLatin1String("1") || s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    }
    default:
        return toInt64() != 0;
    }
}

// Rounding happens in toInt64() before the range check; 3000000000 throws instead of wrapping.
std::int32_t Value::toInt() const
{
    const std::int64_t v = toInt64();
    if (v < INT32_MIN || v > INT32_MAX)
        throw FbValueError("value does not fit a 32-bit integer");
    return static_cast<std::int32_t>(v);
}

std::int64_t Value::toInt64() const
{
    switch (m_type) {
    case Type::Null:
        return 0;
    case Type::Bool:
        return std::get<bool>(m_data) ? 1 : 0;
    case Type::Int32:
        return std::get<std::int32_t>(m_data);
    case Type::Int64:
        return std::get<std::int64_t>(m_data);
    case Type::Double:
        // llround also rounds halves away from zero, in line with the Numeric case: 2.5 gives 3
        // and -2.5 gives -3.
        return static_cast<std::int64_t>(std::llround(std::get<double>(m_data)));
    case Type::Numeric: {
        const Numeric n = std::get<Numeric>(m_data);
        if (n.scale >= 0)
            return n.value * pow10(n.scale);
        const std::int64_t p = pow10(-n.scale);
        // Round half away from zero, as Firebird does when it casts a NUMERIC to an integer.
        const std::int64_t q = n.value / p, r = n.value % p;
        // Division truncates toward zero, so the remainder decides: {-250, -2} gives q = -2 and r
        // = -50, and 2 * 50 >= 100 moves it to -3, while {249, -2} stays 2. The direction comes
        // from n.value because q can be 0, as in {-50, -2}, which gives -1.
        return q + (2 * (r < 0 ? -r : r) >= p ? (n.value < 0 ? -1 : 1) : 0);
    }
    case Type::Text:
    case Type::TextBlob: {
        bool ok = false;
        // The whole text must be an integer apart from outer spaces: "12.50" and an empty text
        // throw, they are not rounded or read as 0.
        const qlonglong v = std::get<QString>(m_data).trimmed().toLongLong(&ok);
        if (!ok)
            throw FbValueError("text is not an integer");
        return v;
    }
    default:
        cannot("integer", m_type);
    }
}

double Value::toDouble() const
{
    switch (m_type) {
    case Type::Double:
        return std::get<double>(m_data);
    case Type::Numeric:
        return std::get<Numeric>(m_data).toDouble();
    case Type::Text:
    case Type::TextBlob: {
        bool ok = false;
        // QString reads numbers in the C locale, so "12.5" is accepted and "12,5" throws.
        const double v = std::get<QString>(m_data).trimmed().toDouble(&ok);
        if (!ok)
            throw FbValueError("text is not a number");
        return v;
    }
    default:
        // NULL gives 0 here. Integers beyond 2^53 may lose their last digits in a double.
        return static_cast<double>(toInt64());
    }
}

Numeric Value::toNumeric() const
{
    switch (m_type) {
    case Type::Numeric:
        return std::get<Numeric>(m_data);
    // 1.23456 becomes llround(12345.6) = 12346, that is {12346, -4}.
    case Type::Double:
        // Four decimals is what the schema's money and score columns keep at most.
        return Numeric{static_cast<std::int64_t>(std::llround(std::get<double>(m_data) * 10000.0)), -4};
    default:
        return Numeric{toInt64(), 0};
    }
}

QString Value::toString() const
{
    switch (m_type) {
    case Type::Null:
        return {};
    case Type::Bool:
        return std::get<bool>(m_data) ? QStringLiteral("1") : QStringLiteral("0");
    case Type::Int32:
        return QString::number(std::get<std::int32_t>(m_data));
    case Type::Int64:
        return QString::number(std::get<std::int64_t>(m_data));
    case Type::Double:
        // Fifteen significant digits hide binary noise, so 0.1 + 0.2 prints as 0.3; the text may
        // not read back as the identical double.
        return QString::number(std::get<double>(m_data), 'g', 15);
    case Type::Numeric:
        return std::get<Numeric>(m_data).toString();
    case Type::Text:
    case Type::TextBlob:
        return std::get<QString>(m_data);
    case Type::Bytes:
        return QString::fromUtf8(std::get<QByteArray>(m_data));
    case Type::Date:
        return std::get<QDate>(m_data).toString(Qt::ISODate);
    case Type::Time:
        return std::get<QTime>(m_data).toString(Qt::ISODateWithMs);
    case Type::Timestamp:
        return std::get<QDateTime>(m_data).toString(Qt::ISODateWithMs);
    }
    return {};
}

QByteArray Value::toBytes() const
{
    // Returned directly, since a detour through toString() would replace bytes that are not valid
    // UTF-8.
    if (m_type == Type::Bytes)
        return std::get<QByteArray>(m_data);
    return toString().toUtf8();
}

// Text is not parsed, not even in ISO form; it throws. A timestamp loses its time of day.
QDate Value::toDate() const
{
    switch (m_type) {
    case Type::Null:
        return {};
    case Type::Date:
        return std::get<QDate>(m_data);
    case Type::Timestamp:
        return std::get<QDateTime>(m_data).date();
    default:
        cannot("date", m_type);
    }
}

QTime Value::toTime() const
{
    switch (m_type) {
    case Type::Null:
        return {};
    case Type::Time:
        return std::get<QTime>(m_data);
    case Type::Timestamp:
        return std::get<QDateTime>(m_data).time();
    default:
        cannot("time", m_type);
    }
}

QDateTime Value::toDateTime() const
{
    switch (m_type) {
    case Type::Null:
        return {};
    case Type::Timestamp:
        return std::get<QDateTime>(m_data);
    case Type::Date:
        // A plain date becomes midnight of that day.
        return QDateTime(std::get<QDate>(m_data), QTime(0, 0));
    default:
        cannot("timestamp", m_type);
    }
}

// Not a full round trip with fromVariant(): a Numeric comes back as Double without its scale, and
// a TextBlob as Text. NULL gives an invalid QVariant, which does return as NULL.
QVariant Value::toVariant() const
{
    switch (m_type) {
    case Type::Null:
        return {};
    case Type::Bool:
        return std::get<bool>(m_data);
    case Type::Int32:
        return std::get<std::int32_t>(m_data);
    case Type::Int64:
        // The cast fixes the variant's type to qint64, because std::int64_t is a different type
        // (long) on some platforms.
        return QVariant::fromValue(static_cast<qint64>(std::get<std::int64_t>(m_data)));
    case Type::Double:
        return std::get<double>(m_data);
    case Type::Numeric:
        return std::get<Numeric>(m_data).toDouble();
    case Type::Text:
    case Type::TextBlob:
        return std::get<QString>(m_data);
    case Type::Bytes:
        return std::get<QByteArray>(m_data);
    case Type::Date:
        return std::get<QDate>(m_data);
    case Type::Time:
        return std::get<QTime>(m_data);
    case Type::Timestamp:
        return std::get<QDateTime>(m_data);
    }
    return {};
}
