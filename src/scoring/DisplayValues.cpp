/*
 * Keeps name and value pairs in a vector in the order of their first writing and finds them by
 * linear search. Every write goes through set by name, which keeps names unique.
 */
#include "scoring/DisplayValues.h"

void DisplayValues::set(const QString& name, double value)
{
    for (auto& entry : m_entries)
        if (entry.first == name) {
            // Overwriting in place keeps the entry's position in entries().
            entry.second = value;
            return;
        }
    m_entries.emplace_back(name, value);
}

void DisplayValues::set(const char* prefix, int number, double value)
{
    set(QString::fromLatin1(prefix) + QString::number(number), value);
}

bool DisplayValues::contains(const QString& name) const
{
    for (const auto& entry : m_entries)
        if (entry.first == name)
            return true;
    return false;
}

double DisplayValues::value(const QString& name) const
{
    for (const auto& entry : m_entries)
        if (entry.first == name)
            return entry.second;
    return 0.0;
}
