/*
 * Reads and writes the rows behind a championship's calculation, all through the one transaction
 * handed to the constructor; no method here commits it. The header supplies the competitions of
 * each round, with which the round's participants are fetched, their judge scores worked out and
 * the results stored. GEAENDERT ties the calls together: the round queries look at it and the
 * final results clear it for the whole championship. The rounds therefore have to come before the
 * final results, and keepChanged, which sets the flag again, after them.
 */
#include "DbChampionshipStore.h"

#include "Statement.h"
#include "Transaction.h"

namespace {

const char* const ChampionshipSql = "SELECT * FROM MEISTERSCHAFTEN WHERE ID = :ID";

// The rows to recompute in one round, each with its entry in the round's competition of the highest id.
const char* const RoundRowsSql =
    "SELECT P.DATEN_ID ID, N.PRUEFUNG_ID, D.VEREIN, D.GRUPPE, N.VOLTIS, D.NAME, D.VORNAME, D.VEREIN Verein1,"
    " D.VEREIN2, D.NAME Name1, D.NAME2, N.STATUS_ID, Pr.STREICHUNG_ID, Pr.RICHTERANZAHL, Pr.PFERDERICHTER,"
    " Pr.PFERDERICHTERA, Pr.PFERDERICHTERB, Pr.PFERDERICHTERC, Pr.PFERDERICHTERD, Pr.PFERDERICHTERE,"
    " Pr.PFERDERICHTERF, Pr.ARTISTICRICHTERA, Pr.ARTISTICRICHTERB, Pr.ARTISTICRICHTERC, Pr.ARTISTICRICHTERD,"
    " Pr.ARTISTICRICHTERE, Pr.ARTISTICRICHTERF, Pr.ISTLPO, Pr.ARTISTICRICHTER, Pr.BEWERTUNGSBOGEN_ID"
    " FROM MEISTERSCHAFTENDETAIL P, DATEN D, NOTEN N, PRUEFUNGEN Pr"
    " WHERE P.DATEN_ID = D.ID AND P.MEISTERSCHAFTEN_ID = :Meisterschaften_ID AND N.DATEN_ID = P.DATEN_ID"
    " AND N.PRUEFUNG_ID = (SELECT MAX(x.PRUEFUNG_ID) FROM NOTEN x WHERE x.DATEN_ID = D.ID"
    "  AND (x.PRUEFUNG_ID = :PR1 OR x.PRUEFUNG_ID = :PR2 OR x.PRUEFUNG_ID = :PR3))"
    " AND (P.GEAENDERT = '1' OR N.STATUS_ID > 0) AND Pr.ID = N.PRUEFUNG_ID"
    " ORDER BY P.DATEN_ID";

// A column name cannot be a parameter, so each round has its own text, picked by round - 1: round
// 3 uses entry 2 and writes PRUEFUNG3. GEAENDERT is left alone, which keeps the row flagged for
// the remaining rounds.
const char* const WriteRoundSql[4] = {
    "UPDATE MEISTERSCHAFTENDETAIL SET PRUEFUNG1 = :Ergebnis"
    " WHERE MEISTERSCHAFTEN_ID = :Meisterschaften_ID AND DATEN_ID = :ID",
    "UPDATE MEISTERSCHAFTENDETAIL SET PRUEFUNG2 = :Ergebnis"
    " WHERE MEISTERSCHAFTEN_ID = :Meisterschaften_ID AND DATEN_ID = :ID",
    "UPDATE MEISTERSCHAFTENDETAIL SET PRUEFUNG3 = :Ergebnis"
    " WHERE MEISTERSCHAFTEN_ID = :Meisterschaften_ID AND DATEN_ID = :ID",
    "UPDATE MEISTERSCHAFTENDETAIL SET PRUEFUNG4 = :Ergebnis"
    " WHERE MEISTERSCHAFTEN_ID = :Meisterschaften_ID AND DATEN_ID = :ID",
};

// Flagged rows whose participant has no entry in any of the round's competitions. A result that is
// already 0 or empty stays as it is.
const char* const DropStaleRoundSql[4] = {
    "UPDATE MEISTERSCHAFTENDETAIL P SET P.PRUEFUNG1 = 0"
    " WHERE P.MEISTERSCHAFTEN_ID = :Meisterschaften_ID AND P.GEAENDERT = '1' AND P.PRUEFUNG1 <> 0"
    " AND NOT EXISTS (SELECT 1 FROM NOTEN x WHERE x.DATEN_ID = P.DATEN_ID"
    "  AND (x.PRUEFUNG_ID = :PR1 OR x.PRUEFUNG_ID = :PR2 OR x.PRUEFUNG_ID = :PR3))",
    "UPDATE MEISTERSCHAFTENDETAIL P SET P.PRUEFUNG2 = 0"
    " WHERE P.MEISTERSCHAFTEN_ID = :Meisterschaften_ID AND P.GEAENDERT = '1' AND P.PRUEFUNG2 <> 0"
    " AND NOT EXISTS (SELECT 1 FROM NOTEN x WHERE x.DATEN_ID = P.DATEN_ID"
    "  AND (x.PRUEFUNG_ID = :PR1 OR x.PRUEFUNG_ID = :PR2 OR x.PRUEFUNG_ID = :PR3))",
    "UPDATE MEISTERSCHAFTENDETAIL P SET P.PRUEFUNG3 = 0"
    " WHERE P.MEISTERSCHAFTEN_ID = :Meisterschaften_ID AND P.GEAENDERT = '1' AND P.PRUEFUNG3 <> 0"
    " AND NOT EXISTS (SELECT 1 FROM NOTEN x WHERE x.DATEN_ID = P.DATEN_ID"
    "  AND (x.PRUEFUNG_ID = :PR1 OR x.PRUEFUNG_ID = :PR2 OR x.PRUEFUNG_ID = :PR3))",
    "UPDATE MEISTERSCHAFTENDETAIL P SET P.PRUEFUNG4 = 0"
    " WHERE P.MEISTERSCHAFTEN_ID = :Meisterschaften_ID AND P.GEAENDERT = '1' AND P.PRUEFUNG4 <> 0"
    " AND NOT EXISTS (SELECT 1 FROM NOTEN x WHERE x.DATEN_ID = P.DATEN_ID"
    "  AND (x.PRUEFUNG_ID = :PR1 OR x.PRUEFUNG_ID = :PR2 OR x.PRUEFUNG_ID = :PR3))",
};

// A score without value counts 0 (its weight may well be 0).
const char* const FinalResultsSql =
    "UPDATE MEISTERSCHAFTENDETAIL SET GEAENDERT = '0', ENDERGEBNIS ="
    " (COALESCE(VORNOTE1, 0) * CAST(:FaktorV1 AS DOUBLE PRECISION)"
    " + COALESCE(VORNOTE2, 0) * CAST(:FaktorV2 AS DOUBLE PRECISION)"
    " + COALESCE(PRUEFUNG1, 0) * CAST(:FaktorP1 AS DOUBLE PRECISION)"
    " + COALESCE(PRUEFUNG2, 0) * CAST(:FaktorP2 AS DOUBLE PRECISION)"
    " + COALESCE(PRUEFUNG3, 0) * CAST(:FaktorP3 AS DOUBLE PRECISION)"
    " + COALESCE(PRUEFUNG4, 0) * CAST(:FaktorP4 AS DOUBLE PRECISION))"
    " / (CAST(:FaktorV1 AS DOUBLE PRECISION) + CAST(:FaktorV2 AS DOUBLE PRECISION)"
    " + CAST(:FaktorP1 AS DOUBLE PRECISION) + CAST(:FaktorP2 AS DOUBLE PRECISION)"
    " + CAST(:FaktorP3 AS DOUBLE PRECISION) + CAST(:FaktorP4 AS DOUBLE PRECISION))"
    " WHERE MEISTERSCHAFTEN_ID = :Meisterschaften_ID";

// Used when there are no weights to divide by. It clears the flag just as the weighted statement
// does, so the rows do not stay marked as changed.
const char* const NoFinalResultsSql = "UPDATE MEISTERSCHAFTENDETAIL SET GEAENDERT = '0', ENDERGEBNIS = 0 "
                                      "WHERE MEISTERSCHAFTEN_ID = :Meisterschaften_ID";

// Flags one row again. Run before the final results it would have no lasting effect, since they
// reset GEAENDERT in every row of the championship.
const char* const KeepChangedSql =
    "UPDATE MEISTERSCHAFTENDETAIL SET GEAENDERT = '1' WHERE MEISTERSCHAFTEN_ID = :Meisterschaften_ID"
    " AND DATEN_ID = :ID";

const char* const PlaceSql = "EXECUTE PROCEDURE PLATZIEREN_MEISTERSCHAFT(:IMEISTERSCHAFTID)";

// Keeps an empty weight apart from a weight of 0: NULL gives nothing, a stored 0 gives 0.0. The
// query must already stand on a row.
std::optional<double> weight(const Statement& q, const QString& column)
{
    const Value& v = q.field(column);
    if (v.isNull())
        return std::nullopt;
    return v.toDouble();
}

} // namespace

// The judge scores are read through m_entries in the same transaction as the championship rows, so
// both see what this transaction has written but not yet committed.
DbChampionshipStore::DbChampionshipStore(Transaction& transaction)
    : m_transaction(transaction), m_entries(transaction)
{
}

DbChampionshipStore::~DbChampionshipStore() = default;

// Gives nothing when no championship has this id. Weights that are NULL stay empty in the header
// instead of turning into 0.
std::optional<ChampionshipHeader> DbChampionshipStore::readChampionship(int id)
{
    Statement q(m_transaction, QLatin1String(ChampionshipSql), Statement::Keep);
    q.param(QStringLiteral("ID")) = Value(id);
    q.execute();
    if (!q.next())
        return std::nullopt;
    ChampionshipHeader h;
    h.ID = id;
    h.PRUEFUNGSART_ID = IntOf(q.field(QStringLiteral("PRUEFUNGSART_ID")));
    h.ANZ_VORNOTEN = IntOf(q.field(QStringLiteral("ANZ_VORNOTEN")));
    h.ANZ_UMLAEUFE = IntOf(q.field(QStringLiteral("ANZ_UMLAEUFE")));
    for (int r = 1; r <= 4; ++r) {
        // Column names count rounds and places from 1, the arrays from 0: UMLAUF2_PR3 goes to
        // UMLAUF_PR[1][2].
        const auto round = static_cast<std::size_t>(r - 1);
        for (int p = 1; p <= 3; ++p)
            h.UMLAUF_PR[round][static_cast<std::size_t>(p - 1)] =
                IntOf(q.field(QStringLiteral("UMLAUF%1_PR%2").arg(r).arg(p)));
        h.UMLAUF_FAKTOR[round] = weight(q, QStringLiteral("UMLAUF%1_FAKTOR").arg(r));
    }
    h.VORNOTE1_FAKTOR = weight(q, QStringLiteral("VORNOTE1_FAKTOR"));
    h.VORNOTE2_FAKTOR = weight(q, QStringLiteral("VORNOTE2_FAKTOR"));
    q.close();
    return h;
}

// With competitions {12, 15, 0} the third parameter is NULL, and a participant entered in both 12
// and 15 comes back with the entry of 15 only. A row that is not flagged is still returned when
// that entry's STATUS_ID is above 0. Flagged participants without an entry are missing here;
// dropStaleRoundResults deals with them.
std::vector<ChampionshipRoundRow> DbChampionshipStore::roundRows(int id,
                                                                 const std::array<int, 3>& competitions)
{
    Statement q(m_transaction, QLatin1String(RoundRowsSql), Statement::Keep);
    q.param(QStringLiteral("Meisterschaften_ID")) = Value(id);
    // A round without a competition in a place matches nothing there.
    q.param(QStringLiteral("PR1")) = competitions[0] > 0 ? Value(competitions[0]) : Value();
    q.param(QStringLiteral("PR2")) = competitions[1] > 0 ? Value(competitions[1]) : Value();
    q.param(QStringLiteral("PR3")) = competitions[2] > 0 ? Value(competitions[2]) : Value();
    q.execute();
    std::vector<ChampionshipRoundRow> rows;
    while (q.next()) {
        ChampionshipRoundRow row;
        row.DATEN_ID = q.field(QStringLiteral("ID")).toInt64();
        row.PRUEFUNG_ID = IntOf(q.field(QStringLiteral("PRUEFUNG_ID")));
        row.VOLTIS = IntOf(q.field(QStringLiteral("VOLTIS")));
        row.STATUS_ID = IntOf(q.field(QStringLiteral("STATUS_ID")));
        row.RICHTERANZAHL = IntOf(q.field(QStringLiteral("RICHTERANZAHL")));
        row.VEREIN = q.field(QStringLiteral("VEREIN")).toString();
        row.VEREIN2 = q.field(QStringLiteral("VEREIN2")).toString();
        row.NAME = q.field(QStringLiteral("NAME")).toString();
        row.NAME2 = q.field(QStringLiteral("NAME2")).toString();
        row.VORNAME = q.field(QStringLiteral("VORNAME")).toString();
        rows.push_back(row);
    }
    return rows;
}

// Competition, judge count and status come from the row that roundRows filled, so the row must be
// passed on unchanged.
JudgeScoresResult DbChampionshipStore::scores(const ChampionshipRoundRow& row, int art)
{
    return RichterNotenRechnen(m_entries, row.VOLTIS, row.PRUEFUNG_ID, row.DATEN_ID, 0, art,
                               row.RICHTERANZAHL, row.STATUS_ID);
}

void DbChampionshipStore::writeRoundResult(int id, int round, qint64 datenId, double ergebnis)
{
    const auto index = static_cast<std::size_t>(round - 1);
    // Created on the first result of a round and then reused for its other participants. The round
    // must be 1 to 4, as it is not checked before it picks the slot.
    if (!m_writeRound[index])
        m_writeRound[index] =
            std::make_unique<Statement>(m_transaction, QLatin1String(WriteRoundSql[index]), Statement::Keep);
    Statement& q = *m_writeRound[index];
    q.param(QStringLiteral("Ergebnis")) = Value(ergebnis);
    q.param(QStringLiteral("Meisterschaften_ID")) = Value(id);
    // qint64 and std::int64_t can be different types of the same size, so the cast names the one
    // meant for Value.
    q.param(QStringLiteral("ID")) = Value(static_cast<std::int64_t>(datenId));
    q.execute();
}

// Without this step an old result of a participant who no longer has an entry would still count in
// the final result. With competitions {0, 0, 0} all three parameters are NULL and no entry
// matches, so each flagged row with a result other than 0 is set to 0. Returns the number of rows
// reset.
int DbChampionshipStore::dropStaleRoundResults(int id, int round, const std::array<int, 3>& competitions)
{
    Statement q(m_transaction, QLatin1String(DropStaleRoundSql[static_cast<std::size_t>(round - 1)]),
                Statement::Keep);
    q.param(QStringLiteral("Meisterschaften_ID")) = Value(id);
    q.param(QStringLiteral("PR1")) = competitions[0] > 0 ? Value(competitions[0]) : Value();
    q.param(QStringLiteral("PR2")) = competitions[1] > 0 ? Value(competitions[1]) : Value();
    q.param(QStringLiteral("PR3")) = competitions[2] > 0 ? Value(competitions[2]) : Value();
    q.execute();
    return static_cast<int>(q.affectedRows());
}

// With weights 1 for VORNOTE1, 2 for PRUEFUNG1 and 0 for the rest, scores of 6 and 7.5 give (6 +
// 15) / 3 = 7. A missing PRUEFUNG1 counts 0 while its weight stays in the divisor: 6 / 3 = 2. The
// weights must not add up to 0. Without weights each row gets 0.
int DbChampionshipStore::writeFinalResults(int id, const std::optional<ChampionshipWeights>& weights)
{
    Statement q(m_transaction, QLatin1String(weights ? FinalResultsSql : NoFinalResultsSql), Statement::Keep);
    q.param(QStringLiteral("Meisterschaften_ID")) = Value(id);
    if (weights) {
        q.param(QStringLiteral("FaktorV1")) = Value(weights->FaktorV1);
        q.param(QStringLiteral("FaktorV2")) = Value(weights->FaktorV2);
        // Index 0 fills FaktorP1, index 3 FaktorP4. These names exist only in the weighted
        // statement, hence the condition around them.
        for (std::size_t i = 0; i < 4; ++i)
            q.param(QStringLiteral("FaktorP%1").arg(i + 1)) = Value(weights->FaktorP[i]);
    }
    q.execute();
    return static_cast<int>(q.affectedRows());
}

// Leaves the row for the next calculation: roundRows then returns it even with STATUS_ID 0, as
// long as it has an entry in the round.
void DbChampionshipStore::keepChanged(int id, qint64 datenId)
{
    Statement q(m_transaction, QLatin1String(KeepChangedSql), Statement::Keep);
    q.param(QStringLiteral("Meisterschaften_ID")) = Value(id);
    q.param(QStringLiteral("ID")) = Value(static_cast<std::int64_t>(datenId));
    q.execute();
}

// The placing is done by a stored procedure inside the same transaction, so it sees the results
// written just before without a commit in between.
void DbChampionshipStore::place(int id)
{
    Statement q(m_transaction, QLatin1String(PlaceSql), Statement::Keep);
    q.param(QStringLiteral("IMEISTERSCHAFTID")) = Value(id);
    q.execute();
}
