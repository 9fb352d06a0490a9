/*
 * Turns entries of a fixed column list into field definitions on a record set. Both define forms
 * end in the same name lookup, which ignores case, so the field gets the spelling of the list, not
 * the caller's.
 */
#include "forms/FieldTable.h"

#include "forms/RecordSet.h"

#include <stdexcept>

FieldTable::FieldTable(QString table, QList<FieldLabel> fields)
    : m_table(std::move(table)), m_fields(std::move(fields))
{
}

const FieldLabel& FieldTable::operator[](const QString& name) const
{
    for (const FieldLabel& f : m_fields)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return f;
    throw std::logic_error("the table " + m_table.toStdString() + " has no column " + name.toStdString());
}

void FieldTable::define(RecordSet& set, const QStringList& names) const
{
    if (names.isEmpty()) {
        for (const FieldLabel& f : m_fields)
            define(set, f.name);
        return;
    }
    for (const QString& name : names)
        define(set, name);
}

Field& FieldTable::define(RecordSet& set, const QString& name) const
{
    const FieldLabel& f = (*this)[name];
    Field& field = set.fieldDef(f.name, f.type).setDisplayLabel(f.label);
    // An entry with no format or shown values makes no call, so whatever the field already holds
    // stays.
    if (!f.displayFormat.isEmpty())
        field.setDisplayFormat(f.displayFormat);
    if (!f.displayValues.isEmpty())
        field.setDisplayValues(f.displayValues);
    return field;
}
