#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

#include <cstdint>
#include <variant>

// An exact numeric as Firebird keeps it: an integer and a decimal scale (value * 10^scale).
// NUMERIC(15,2) 12.34 is {1234, -2}.
struct Numeric {
    std::int64_t value = 0;
    int scale = 0;

    double toDouble() const;
    QString toString() const; // "12.34", always with "." and exactly -scale decimals
    bool operator==(const Numeric&) const = default;
};

// One typed, NULL-aware value of a parameter or a column. A value knows its type; reading it as
// another type converts where that is lossless or obvious (an integer as double, anything as text)
// and throws FbValueError otherwise.
//
//     Value v = stmt.field("NAME");   if (!v.isNull()) name = v.toString();
//     stmt.param("ID") = Value(qint64(42));   stmt.param("MEMO") = Value::textBlob(text);
class Value {
public:
    enum class Type {
        Null,
        Bool,
        Int32,
        Int64,
        Double,
        Numeric,
        Text,
        TextBlob,
        Bytes,
        Date,
        Time,
        Timestamp
    };

    Value() = default; // NULL
    Value(bool v) : m_type(Type::Bool), m_data(v) {}
    Value(std::int32_t v) : m_type(Type::Int32), m_data(v) {}
    Value(std::int64_t v) : m_type(Type::Int64), m_data(v) {}
    Value(long long v) : m_type(Type::Int64), m_data(static_cast<std::int64_t>(v)) {}
    Value(double v) : m_type(Type::Double), m_data(v) {}
    Value(Numeric v) : m_type(Type::Numeric), m_data(v) {}
    Value(const QString& v) : m_type(Type::Text), m_data(v) {}
    Value(const char* v) : Value(QString::fromUtf8(v)) {}
    Value(const QByteArray& v) : m_type(Type::Bytes), m_data(v) {}
    Value(QDate v) : m_type(v.isValid() ? Type::Date : Type::Null), m_data(v) {}
    Value(QTime v) : m_type(v.isValid() ? Type::Time : Type::Null), m_data(v) {}
    Value(const QDateTime& v) : m_type(v.isValid() ? Type::Timestamp : Type::Null), m_data(v) {}

    static Value null() { return {}; }
    // Text to be stored in (or read from) a BLOB SUB_TYPE TEXT column.
    static Value textBlob(const QString& text);
    // A QVariant as the nearest value (null QVariant -> NULL).
    static Value fromVariant(const QVariant& v);

    Type type() const { return m_type; }
    bool isNull() const { return m_type == Type::Null; }

    bool toBool() const;
    std::int32_t toInt() const;
    std::int64_t toInt64() const;
    double toDouble() const;
    Numeric toNumeric() const;
    QString toString() const; // NULL gives an empty text
    QByteArray toBytes() const;
    QDate toDate() const;
    QTime toTime() const;
    QDateTime toDateTime() const;
    QVariant toVariant() const;

    bool operator==(const Value& other) const = default;

private:
    Type m_type = Type::Null;
    std::variant<std::monostate, bool, std::int32_t, std::int64_t, double, Numeric, QString, QByteArray,
                 QDate, QTime, QDateTime>
        m_data;
};

// A value read as a type it cannot be converted to (text "abc" as integer, a date as number).
class FbValueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
