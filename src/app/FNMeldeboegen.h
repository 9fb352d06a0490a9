#pragma once

#include <QList>
#include <QString>

class QuerySource;
class Report;

// The federation's result forms ("FN-Meldebögen") of the chosen rankings: one form per ranking
// with the event, the competition, its judges, the placed entries with horse, lunger and scores,
// and for groups how many started with how many vaulters. The rows come from the data module's
// ranking queries of the three kinds.
class FNMeldeboegen {
public:
    static const QString Vorlage;      // "FN.rtm" in the program's "Templates"
    static const QString Dokumentname; // "FN-Ergebnismeldebögen"

    // " and r.id in (7,12) order by r.id, abteilung, platz": built from the numbers alone.
    static QString Bedingung(const QList<int>& ids);

    // Reads the rows of the rankings on the lookup transaction into the report's data:
    // "Rangfolgen" (one row per ranking) with its rows nested as "Zeilen". Database errors are
    // thrown.
    static void Fuellen(Report& report, QuerySource& lookups, const QList<int>& ids);
};
