#pragma once

// A small tournament for the championship tests, written the way the office and the score entry
// write it: a sheet whose judge score is the typed SCHW (the final score is the judges' mean),
// individual competitions 601 to 603 and a group competition 610, vaulters with horse and lunger
// and one without, entries made by ENABLEPRUEFUNG and scores typed into NOTENRICHTER.

#include "data/Connection.h"
#include "data/Statement.h"
#include "data/Transaction.h"

#include <map>

namespace ChampionshipData {
constexpr int Sheet = 1000, GroupSheet = 1001;
constexpr int Pr1 = 601, Pr2 = 602, Pr3 = 603, GroupPr = 610;
constexpr int Pferd = 41, Longe = 42;

inline void exec(Connection& db, const QString& sql, const std::map<QString, Value>& params = {})
{
    Transaction tr(db);
    Statement q(tr, sql);
    for (const auto& [name, value] : params)
        q.param(name) = value;
    q.execute();
    tr.commit();
}

inline Value scalar(Connection& db, const QString& sql, const std::map<QString, Value>& params = {})
{
    Transaction tr(db, TransactionParams::reader());
    Statement q(tr, sql);
    for (const auto& [name, value] : params)
        q.param(name) = value;
    q.execute();
    return q.next() ? q.field(0) : Value();
}

inline void competitions(Connection& db)
{
    exec(db,
         QStringLiteral(
             "INSERT INTO BEWERTUNGSBOEGEN (ID, PRUEFUNGSART_ID, NAME, TITEL, END_FAKTOR, SCHW_FAKTOR,"
             " GEWICHTUNG, LPO) VALUES (:id, :art, 'Test', 'Test', 1, 1, 100, '1')"),
         {{"id", Sheet}, {"art", 2}});
    exec(db,
         QStringLiteral(
             "INSERT INTO BEWERTUNGSBOEGEN (ID, PRUEFUNGSART_ID, NAME, TITEL, END_FAKTOR, SCHW_FAKTOR,"
             " GEWICHTUNG, LPO) VALUES (:id, :art, 'Test', 'Test', 1, 1, 100, '1')"),
         {{"id", GroupSheet}, {"art", 1}});
    const auto competition = [&db](int id, int nummer, int art, int sheet, const QString& titel) {
        exec(db,
             QStringLiteral(
                 "INSERT INTO PRUEFUNGEN (ID, NUMMER, DURCHGANG, PRUEFUNGSART_ID, BEWERTUNGSBOGEN_ID,"
                 " RICHTERANZAHL, ISTLPO, DATUM, TITEL) VALUES (:id, :nr, 1, :art, :b, 2, '1',"
                 " DATE '2025-07-05', :titel)"),
             {{"id", id}, {"nr", nummer}, {"art", art}, {"b", sheet}, {"titel", titel}});
    };
    competition(Pr1, 1, 2, Sheet, QStringLiteral("Einzel Pflicht"));
    competition(Pr2, 2, 2, Sheet, QStringLiteral("Einzel Kür"));
    competition(Pr3, 3, 2, Sheet, QStringLiteral("Einzel Technik"));
    competition(GroupPr, 4, 1, GroupSheet, QStringLiteral("Gruppe L"));
    exec(db,
         QStringLiteral(
             "INSERT INTO PFERDE (ID, NAME, FN_NUMMER, ERSATZ) VALUES (:id, 'Amadeus', 'DE123', '0')"),
         {{"id", Pferd}});
    exec(db, QStringLiteral("INSERT INTO LONGENFUEHRER (ID, NAME, ERSATZ) VALUES (:id, 'Lena Lunge', '0')"),
         {{"id", Value(static_cast<std::int64_t>(Longe))}});
}

inline void vaulter(Connection& db, qint64 id, const QString& name)
{
    exec(db,
         QStringLiteral("INSERT INTO DATEN (ID, ART_ID, VEREIN, NAME, VORNAME, GESCHLECHT, LK) VALUES"
                        " (:id, 2, 'RV Nord', :name, 'Anna', 'D', 'L')"),
         {{"id", Value(static_cast<std::int64_t>(id))}, {"name", name}});
}

// The entry, with the horse and lunger unless withoutHorse.
inline void enter(Connection& db, qint64 datenId, int pruefungId, bool withoutHorse = false)
{
    exec(db, QStringLiteral("EXECUTE PROCEDURE ENABLEPRUEFUNG(:d, :p, 0)"),
         {{"d", Value(static_cast<std::int64_t>(datenId))}, {"p", pruefungId}});
    if (!withoutHorse)
        exec(db,
             QStringLiteral("UPDATE NOTEN SET PFERDE_ID = :pf, LONGENFUEHRER_ID = :lf WHERE DATEN_ID = :d"
                            " AND PRUEFUNG_ID = :p"),
             {{"pf", Pferd},
              {"lf", Value(static_cast<std::int64_t>(Longe))},
              {"d", Value(static_cast<std::int64_t>(datenId))},
              {"p", pruefungId}});
}

// Both judges give the same mark: the entry's final score is that mark.
inline void score(Connection& db, qint64 datenId, int pruefungId, double schw)
{
    exec(db, QStringLiteral("UPDATE NOTENRICHTER SET SCHW = :s WHERE DATEN_ID = :d AND PRUEFUNG_ID = :p"),
         {{"s", schw}, {"d", Value(static_cast<std::int64_t>(datenId))}, {"p", pruefungId}});
}

// A championship of individual vaulters over rounds Pr1 and Pr2, weights as a saved definition
// stores them, its rows activated.
inline void championship(Connection& db, int id, const QString& titel)
{
    exec(db,
         QStringLiteral(
             "INSERT INTO MEISTERSCHAFTEN (ID, PRUEFUNGSART_ID, TITEL, ANZ_VORNOTEN, VORNOTE1_FAKTOR,"
             " VORNOTE2_FAKTOR, ANZ_UMLAEUFE, UMLAUF1_PR1, UMLAUF2_PR1, UMLAUF3_FAKTOR, UMLAUF4_FAKTOR)"
             " VALUES (:id, 2, :titel, 0, 0, 0, 2, :p1, :p2, 0, 0)"),
         {{"id", id}, {"titel", titel}, {"p1", Pr1}, {"p2", Pr2}});
    exec(db, QStringLiteral("EXECUTE PROCEDURE MEISTERSCHAFTAKTIVIEREN(:id)"), {{"id", id}});
}
} // namespace ChampionshipData
