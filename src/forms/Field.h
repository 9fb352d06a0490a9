#pragma once

#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <functional>
#include <stdexcept>

class RecordSet;

// A value the user typed that the field cannot take (not a number, out of range, too long).
class FieldError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One field of a record set: a column of the query or a calculated field. Carries what the
// grids and editors need: the label, the display and edit formats, the allowed range.
class Field {
public:
    // Calculates the field's value from the other fields of the row the set stands on.
    using Calc = std::function<QVariant(const RecordSet& set)>;

    Field() = default;
    Field(const QString& name, QMetaType::Type type);

    QString name() const { return m_name; }
    QMetaType::Type type() const { return m_type; }
    void setType(QMetaType::Type type) { m_type = type; }
    bool isNumeric() const;

    QString displayLabel() const { return m_label.isEmpty() ? m_name : m_label; }
    Field& setDisplayLabel(const QString& label);
    bool required() const { return m_required; }
    Field& setRequired(bool required);
    bool readOnly() const { return m_readOnly || isCalculated(); }
    Field& setReadOnly(bool readOnly);
    bool visible() const { return m_visible; }
    Field& setVisible(bool visible);
    int size() const { return m_size; }
    Field& setSize(int size);

    // Formats: "000" (at least three digits), "0.0", "0.000", "#,##0.00" (thousands grouped);
    // numbers are shown with the German decimal comma. Empty: the plain value.
    QString displayFormat() const { return m_displayFormat; }
    Field& setDisplayFormat(const QString& format);
    QString editFormat() const { return m_editFormat; }
    Field& setEditFormat(const QString& format);
    // An amount in euro: shown and edited as "1.234,56" (a format set as well still shows it),
    // and typed text read the one way the office reads money everywhere ("1.250" is a thousand
    // two hundred and fifty; text that is no amount without doubt is refused).
    Field& setCurrency();
    bool isCurrency() const { return m_currency; }
    // Texts shown for stored values ("1" -> "Ja", "0" -> "Nein"); other values show as they are.
    Field& setDisplayValues(const QMap<QString, QString>& texts);
    // A flag field: the grid shows it as a check box that stores on or off; a row whose value is
    // null has no check box.
    Field& setCheckValues(const QString& on, const QString& off);
    bool isCheckBox() const { return !m_checkOn.isEmpty(); }
    QString checkOn() const { return m_checkOn; }
    QString checkOff() const { return m_checkOff; }
    // Runs after a new value was put into the field of the current row (the set is in edit).
    using Change = std::function<void(const QVariant& value)>;
    Field& setOnChange(Change onChange);
    const Change& onChange() const { return m_onChange; }
    // The allowed range of a numeric field; both zero means no range.
    Field& setRange(double minValue, double maxValue);
    double minValue() const { return m_min; }
    double maxValue() const { return m_max; }
    bool hasRange() const { return m_min != 0 || m_max != 0; }

    bool isCalculated() const { return static_cast<bool>(m_calc); }
    Field& setCalc(Calc calc);
    const Calc& calc() const { return m_calc; }

    // The text a grid shows, and the text an editor starts with.
    QString displayText(const QVariant& value) const;
    QString editText(const QVariant& value) const;
    // Converts typed text to the field's value (empty text is NULL); raises FieldError.
    QVariant fromText(const QString& text) const;
    // Checks a value against the field's type, size and range; raises FieldError.
    QVariant checked(const QVariant& value) const;

    static QString formatNumber(double value, const QString& format);

private:
    QString m_name;
    QMetaType::Type m_type = QMetaType::QString;
    QString m_label;
    bool m_required = false;
    bool m_readOnly = false;
    bool m_visible = true;
    int m_size = 0;
    QString m_displayFormat;
    QString m_editFormat;
    bool m_currency = false;
    QMap<QString, QString> m_displayValues;
    QString m_checkOn;
    QString m_checkOff;
    Change m_onChange;
    double m_min = 0;
    double m_max = 0;
    Calc m_calc;
};
