#pragma once

#include <QString>

#include <utility>
#include <vector>

// The intermediate values a score routine shows beside a judge's marks in the score-entry windows,
// by the names of the judge row's calculated fields ("Summe1", "Div1", "CalcSchw" ...). A routine
// writes only the fields it owns; the window copies them into the row's calculated fields.
class DisplayValues {
public:
    void set(const QString& name, double value);
    void set(const char* prefix, int number, double value); // "Summe" + 3

    bool contains(const QString& name) const;
    // The written value; 0 for a field no routine wrote.
    double value(const QString& name) const;
    const std::vector<std::pair<QString, double>>& entries() const { return m_entries; }

private:
    std::vector<std::pair<QString, double>> m_entries;
};
