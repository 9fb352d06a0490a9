/*
 * Describes one column of a record set and converts its values to and from text in German
 * notation. The setters return the field itself, so a definition can be chained. For output,
 * displayText and editText choose a form by type and settings and use formatNumber for number
 * patterns. For input, fromText parses and mostly hands the result to checked, which applies range
 * and length. Input that fails throws a FieldError with a German message for the user.
 */
#include "forms/Field.h"

#include "common/CommonRoutines.h"
#include "common/Money.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace {
// A fixed locale keeps the comma and the date order independent of the system's settings.
const QLocale german(QLocale::German, QLocale::Germany);
}

Field::Field(const QString& name, QMetaType::Type type) : m_name(name), m_type(type) {}

// Goes by the field's declared type, not by that of a value.
bool Field::isNumeric() const
{
    switch (m_type) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

Field& Field::setDisplayLabel(const QString& label)
{
    m_label = label;
    return *this;
}
Field& Field::setRequired(bool required)
{
    m_required = required;
    return *this;
}
Field& Field::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    return *this;
}
Field& Field::setVisible(bool visible)
{
    m_visible = visible;
    return *this;
}
Field& Field::setSize(int size)
{
    m_size = size;
    return *this;
}
Field& Field::setDisplayFormat(const QString& format)
{
    m_displayFormat = format;
    return *this;
}
Field& Field::setEditFormat(const QString& format)
{
    m_editFormat = format;
    return *this;
}
// Sets a mark and leaves the type alone; on a numeric field a display format still comes before
// it.
Field& Field::setCurrency()
{
    m_currency = true;
    return *this;
}
// The keys are compared with the value's toString text.
Field& Field::setDisplayValues(const QMap<QString, QString>& texts)
{
    m_displayValues = texts;
    return *this;
}

Field& Field::setCheckValues(const QString& on, const QString& off)
{
    m_checkOn = on;
    m_checkOff = off;
    return *this;
}

Field& Field::setOnChange(Change onChange)
{
    m_onChange = std::move(onChange);
    return *this;
}

// Both limits are themselves allowed, and checked applies them to numeric fields.
Field& Field::setRange(double minValue, double maxValue)
{
    m_min = minValue;
    m_max = maxValue;
    return *this;
}
Field& Field::setCalc(Calc calc)
{
    m_calc = std::move(calc);
    return *this;
}

// A "0" is a place that is always written, a "#" after the point an optional one, and a comma
// before the point turns on grouping. So "#,##0.00" writes 1234.5 as 1.234,50.
QString Field::formatNumber(double value, const QString& quotedFormat)
{
    // Text in single quotes is written as it stands ("'('0'.)'" gives "(1.)"); it may lead and
    // trail the number.
    QString prefix, suffix, format;
    {
        // Quoted text goes to the prefix until the first unquoted character, and to the suffix
        // after it.
        bool quoted = false;
        bool numberSeen = false;
        for (const QChar c : quotedFormat) {
            if (c == QLatin1Char('\'')) {
                quoted = !quoted;
                continue;
            }
            if (quoted)
                (numberSeen ? suffix : prefix) += c;
            else {
                numberSeen = true;
                format += c;
            }
        }
    }
    // Calls itself just once, as the remaining format holds no quotes. The sign stays next to the
    // number: -1 becomes "(-1.)".
    if (!prefix.isEmpty() || !suffix.isEmpty())
        return prefix + formatNumber(value, format) + suffix;
    const qsizetype dot = format.indexOf(QLatin1Char('.'));
    const QString intPart = dot < 0 ? format : format.left(dot);
    const QString fracPart = dot < 0 ? QString() : format.mid(dot + 1);
    const int minInt = static_cast<int>(intPart.count(QLatin1Char('0')));
    const int decimals =
        static_cast<int>(fracPart.count(QLatin1Char('0')) + fracPart.count(QLatin1Char('#')));
    const int fixed = static_cast<int>(fracPart.count(QLatin1Char('0')));
    const bool grouped = intPart.contains(QLatin1Char(','));

    QLocale loc = german;
    if (!grouped)
        loc.setNumberOptions(QLocale::OmitGroupSeparator);
    // The sign is left off until the end, so that padding zeros come after it: -7 with "000" gives
    // -007.
    QString text = loc.toString(std::fabs(value), 'f', decimals);
    if (decimals > fixed) {
        // Optional places ("#") are dropped when they are zero.
        const QChar sep = loc.decimalPoint().at(0);
        // With "0.0##", 2.5 is first written as 2,500 and then cut to 2,5; the one fixed place
        // stays, so 2 gives 2,0.
        while (text.endsWith(QLatin1Char('0')) && text.size() - text.indexOf(sep) - 1 > fixed)
            text.chop(1);
        if (text.endsWith(sep))
            text.chop(1);
    }
    const qsizetype sepAt = text.indexOf(loc.decimalPoint());
    qsizetype intLen = sepAt < 0 ? text.size() : sepAt;
    if (!grouped) {
        while (intLen < minInt) {
            text.prepend(QLatin1Char('0'));
            ++intLen;
        }
    }
    // A value rounded to zero gets no minus: -0.004 with "0.00" gives 0,00.
    const bool negative = value < 0 && text.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return negative ? QLatin1Char('-') + text : text;
}

QString Field::displayText(const QVariant& value) const
{
    if (value.isNull() || !value.isValid())
        return {};
    // Comes before the type's own formatting, so a mapped text replaces even a formatted number.
    if (const auto it = m_displayValues.constFind(value.toString()); it != m_displayValues.constEnd())
        return *it;
    if (isNumeric() && !m_displayFormat.isEmpty())
        return formatNumber(value.toDouble(), m_displayFormat);
    if (m_currency)
        return Money::fromVariant(value).toPlainText();
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0,3.
    if (m_type == QMetaType::Double || m_type == QMetaType::Float)
        return german.toString(value.toDouble(), 'g', 15);
    if (m_type == QMetaType::QDate)
        return german.toString(value.toDate(), QStringLiteral("dd.MM.yyyy"));
    if (m_type == QMetaType::QDateTime)
        return german.toString(value.toDateTime(), QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    if (m_type == QMetaType::QTime)
        return value.toTime().toString(m_displayFormat.isEmpty() ? QStringLiteral("hh:mm:ss")
                                                                 : m_displayFormat);
    return value.toString();
}

QString Field::editText(const QVariant& value) const
{
    if (value.isNull() || !value.isValid())
        return {};
    // The edit format comes first; without one the user edits the same text that is displayed.
    if (isNumeric() && !m_editFormat.isEmpty())
        return formatNumber(value.toDouble(), m_editFormat);
    return displayText(value);
}

QVariant Field::fromText(const QString& text) const
{
    const QString t = text.trimmed();
    // Blank input means null, except in a text field, where it remains a text.
    if (t.isEmpty() && m_type != QMetaType::QString)
        return QVariant();
    if (m_currency) {
        const std::optional<Money> m = Money::parse(t);
        if (!m)
            throw FieldError(QStringLiteral("'%1' ist kein gültiger Wert für das Feld '%2'.")
                                 .arg(text, displayLabel())
                                 .toStdString());
        return checked(QVariant(m->toDouble()));
    }
    if (isNumeric()) {
        double d = 0;
        try {
            d = StrToFloatAnySep(t);
        }
        catch (const ConversionError&) {
            throw FieldError(QStringLiteral("'%1' ist kein gültiger Wert für das Feld '%2'.")
                                 .arg(text, displayLabel())
                                 .toStdString());
        }
        if (m_type != QMetaType::Double && m_type != QMetaType::Float) {
            // Whole-number fields accept 3.0 but refuse 3.5 instead of rounding it.
            if (d != std::trunc(d))
                throw FieldError(QStringLiteral("'%1' ist kein gültiger Wert für das Feld '%2'.")
                                     .arg(text, displayLabel())
                                     .toStdString());
            return checked(QVariant(static_cast<qlonglong>(d)));
        }
        return checked(QVariant(d));
    }
    if (m_type == QMetaType::QDate) {
        const QDate date = german.toDate(t, QStringLiteral("d.M.yyyy"));
        if (!date.isValid())
            throw FieldError(QStringLiteral("'%1' ist kein gültiges Datum.").arg(text).toStdString());
        return date;
    }
    // Takes the untrimmed text, so blanks around it are kept and count towards the length.
    return checked(QVariant(text));
}

QVariant Field::checked(const QVariant& value) const
{
    // Null passes even for a required field; that setting is not tested here.
    if (value.isNull() || !value.isValid())
        return QVariant();
    if (isNumeric()) {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok)
            throw FieldError(QStringLiteral("'%1' ist kein gültiger Wert für das Feld '%2'.")
                                 .arg(value.toString(), displayLabel())
                                 .toStdString());
        // Compared as a double before the conversion, so the message names the number as given.
        if (hasRange() && (d < m_min || d > m_max))
            throw FieldError(QStringLiteral("%1 ist kein gültiger Wert. Der erlaubte Bereich ist %2 bis %3.")
                                 .arg(german.toString(d, 'g', 15), german.toString(m_min, 'g', 15),
                                      german.toString(m_max, 'g', 15))
                                 .toStdString());
        QVariant v = value;
        // Brings the value to the declared type: the long integer from fromText becomes an Int in
        // an Int field.
        if (!v.convert(QMetaType(m_type)))
            throw FieldError(QStringLiteral("'%1' ist kein gültiger Wert für das Feld '%2'.")
                                 .arg(value.toString(), displayLabel())
                                 .toStdString());
        return v;
    }
    if (m_type == QMetaType::QString) {
        const QString s = value.toString();
        // A size of 0 means no limit. With 10, ten characters pass and eleven throw, counted in
        // QString's UTF-16 units.
        if (m_size > 0 && s.size() > m_size)
            throw FieldError(QStringLiteral("Der Text für das Feld '%1' ist länger als %2 Zeichen.")
                                 .arg(displayLabel())
                                 .arg(m_size)
                                 .toStdString());
        return s;
    }
    return value;
}
