#pragma once

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>

class Field;
class RecordSet;

// How the windows show one column of a database table.
struct FieldLabel {
    QString name; // the column
    QString label;
    // The type a field takes before the database tells one (a set that has not been read yet).
    QMetaType::Type type = QMetaType::QString;
    QString displayFormat;
    QMap<QString, QString> displayValues; // stored value -> text shown
};

// The columns of one database table as every window over it shows them, written once: a window
// defines its set's fields from here and only words differently what it shows differently.
class FieldTable {
public:
    FieldTable(QString table, QList<FieldLabel> fields);

    const QString& table() const { return m_table; }
    const QList<FieldLabel>& fields() const { return m_fields; }
    // The column's definition; a name the table does not hold throws, as a misspelt name is a
    // mistake in the code.
    const FieldLabel& operator[](const QString& name) const;
    // Defines the named columns of set (every column of the table when none are named) with
    // their label, type, format and shown values; the one-name form returns the field for more.
    void define(RecordSet& set, const QStringList& names = {}) const;
    Field& define(RecordSet& set, const QString& name) const;

private:
    QString m_table;
    QList<FieldLabel> m_fields;
};
