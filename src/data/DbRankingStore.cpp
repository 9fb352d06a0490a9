/*
 * Reads the rows of a ranking, passes them to the score calculation and writes the results back,
 * on the caller's transaction and without committing. readRanking comes first: besides the header
 * it loads the judge rows into m_entries, which scores() hands on. rowsToRecompute and roundRows
 * share one SQL builder and one row reader, so a row has the same shape whichever round it belongs
 * to. writeRows stores the finished values and clears the change mark; place() then starts the
 * server's placing procedure.
 */
#include "DbRankingStore.h"

#include "FbError.h"
#include "Statement.h"
#include "Transaction.h"

#include <QStringList>

#include <algorithm>

namespace {

const char* const RankingSql = "SELECT * FROM RANGFOLGEN WHERE ID = :ID";

// The values of n rows, each as one select of parameters with the row number appended to the names
// (RID1, RichterA1, ...), merged into their rows by ID: n rows in one round trip.
QString writeRowsSql(std::size_t n)
{
    QStringList selects;
    // The CASTs give the parameters a type, which Firebird cannot derive for a bare parameter in a
    // select list. arg(i) replaces every %1 in the text, so i = 2 yields :RID2, :RichterA2 and so
    // on, the names bindRow builds.
    for (std::size_t i = 1; i <= n; ++i)
        selects << QStringLiteral(
                       "SELECT CAST(:RID%1 AS INTEGER) RID, CAST(:RichterA%1 AS DOUBLE PRECISION) RICHTERA,"
                       " CAST(:RichterB%1 AS DOUBLE PRECISION) RICHTERB, CAST(:RichterC%1 AS DOUBLE "
                       "PRECISION) RICHTERC,"
                       " CAST(:RichterD%1 AS DOUBLE PRECISION) RICHTERD, CAST(:RichterE%1 AS DOUBLE "
                       "PRECISION) RICHTERE,"
                       " CAST(:RichterF%1 AS DOUBLE PRECISION) RICHTERF, CAST(:Endnote%1 AS DOUBLE "
                       "PRECISION) ENDNOTE,"
                       " CAST(:Pferdenote%1 AS DOUBLE PRECISION) PFERDENOTE, CAST(:Pflicht%1 AS DOUBLE "
                       "PRECISION) PFLICHT,"
                       " CAST(:PflichtA%1 AS DOUBLE PRECISION) PFLICHTA, CAST(:PflichtB%1 AS DOUBLE "
                       "PRECISION) PFLICHTB,"
                       " CAST(:PflichtC%1 AS DOUBLE PRECISION) PFLICHTC, CAST(:PflichtD%1 AS DOUBLE "
                       "PRECISION) PFLICHTD,"
                       " CAST(:PflichtE%1 AS DOUBLE PRECISION) PFLICHTE, CAST(:PflichtF%1 AS DOUBLE "
                       "PRECISION) PFLICHTF"
                       " FROM RDB$DATABASE")
                       .arg(i);
    // There is only a WHEN MATCHED branch, so an RID without a row in RANGFOLGENDETAIL neither
    // updates nor inserts anything; writeRows relies on this for its filler rows. GEAENDERT goes
    // back to '0' together with the values, so rowsToRecompute no longer picks the row for its
    // change mark, only for a STATUS_ID above 0.
    return QStringLiteral("MERGE INTO RANGFOLGENDETAIL D USING (") +
           selects.join(QStringLiteral(" UNION ALL ")) +
           QStringLiteral(") S ON D.ID = S.RID WHEN MATCHED THEN UPDATE SET D.RICHTERA = S.RICHTERA,"
                          " D.RICHTERB = S.RICHTERB, D.RICHTERC = S.RICHTERC, D.RICHTERD = S.RICHTERD,"
                          " D.RICHTERE = S.RICHTERE, D.RICHTERF = S.RICHTERF, D.ENDNOTE = S.ENDNOTE,"
                          " D.PFERDENOTE = S.PFERDENOTE, D.STREICHENA = '0', D.STREICHENB = '0',"
                          " D.STREICHENC = '0', D.STREICHEND = '0', D.STREICHENE = '0', D.STREICHENF = '0',"
                          " D.PFLICHT = S.PFLICHT, D.PFLICHTA = S.PFLICHTA, D.PFLICHTB = S.PFLICHTB,"
                          " D.PFLICHTC = S.PFLICHTC, D.PFLICHTD = S.PFLICHTD, D.PFLICHTE = S.PFLICHTE,"
                          " D.PFLICHTF = S.PFLICHTF, D.GEAENDERT = '0'");
}

const char* const PlaceSql = "EXECUTE PROCEDURE PLATZIEREN(:IFOLGENID)";

// Index 0 to 5 means A to F for both Richter and PflichtJe in bindRow, so the order must stay that
// of the column letters.
const char* const Letters[6] = {"A", "B", "C", "D", "E", "F"};

QString roundColumn(RankingRound round)
{
    switch (round) {
    case RankingRound::First:
        return QStringLiteral("PRUEFUNG_ID");
    case RankingRound::Second:
        return QStringLiteral("PRUEFUNG_ID2");
    case RankingRound::Third:
        return QStringLiteral("PRUEFUNG_ID3");
    }
    // Reached only with a value outside the enumerators, which is treated as the first round.
    return QStringLiteral("PRUEFUNG_ID");
}

// The column must be the one the query was built with, because the SELECT delivers the round's
// competition under that name. It lands in PRUEFUNG_ID whatever the round, so scores() need not
// know which round a row came from.
RankingDetailRow detailRow(const Statement& q, const QString& column)
{
    RankingDetailRow row;
    row.RID = IntOf(q.field(QStringLiteral("RID")));
    row.DATEN_ID = q.field(QStringLiteral("ID")).toInt64();
    row.POS = IntOf(q.field(QStringLiteral("POS")));
    row.PRUEFUNG_ID = IntOf(q.field(column));
    row.VOLTIS = IntOf(q.field(QStringLiteral("VOLTIS")));
    row.STATUS_ID = IntOf(q.field(QStringLiteral("STATUS_ID")));
    row.BEWERTUNGSBOGEN_ID = IntOf(q.field(QStringLiteral("BEWERTUNGSBOGEN_ID")));
    row.GEWICHTUNG = DoubleOf(q.field(QStringLiteral("GEWICHTUNG")));
    row.VEREIN = q.field(QStringLiteral("VEREIN")).toString();
    row.VEREIN2 = q.field(QStringLiteral("VEREIN2")).toString();
    row.NAME = q.field(QStringLiteral("NAME")).toString();
    row.NAME2 = q.field(QStringLiteral("NAME2")).toString();
    row.VORNAME = q.field(QStringLiteral("VORNAME")).toString();
    row.Pferd = q.field(QStringLiteral("PFERD")).toString();
    // V1 to V12 and N1 to N12 arrive through N.* in the query. POS 3 reads V3 and N3; a position
    // outside 1 to 12, such as 0, reads neither.
    if (row.POS >= 1 && row.POS <= 12) {
        row.VoltiVorname = q.field(QStringLiteral("V%1").arg(row.POS)).toString();
        row.VoltiName = q.field(QStringLiteral("N%1").arg(row.POS)).toString();
    }
    return row;
}

// The caller binds the parameters first. Running the same statement again with new values is fine,
// which roundRows depends on; no match gives an empty vector.
std::vector<RankingDetailRow> detailRows(Statement& q, const QString& column)
{
    q.execute();
    std::vector<RankingDetailRow> rows;
    while (q.next())
        rows.push_back(detailRow(q, column));
    return rows;
}

} // namespace

// Builds the query for one round. The inner join on NOTEN compares with the round's own column, so
// a row whose column is null for that round drops out, while the left join on PFERDE keeps entries
// without a horse. :Rangfolgen_ID is always a parameter; :Daten_ID and :Pos exist only with
// oneParticipant, so the code that binds must match the flags.
QString RangfolgeDetailSQL(RankingRound round, bool onlyToRecompute, bool oneParticipant)
{
    const QString column = roundColumn(round);
    QString sql =
        QStringLiteral(
            "SELECT P.ID RID, P.DATEN_ID ID, P.%1, P.POS, D.VEREIN, D.GRUPPE, D.NAME, D.VORNAME,"
            " D.VEREIN Verein1, D.VEREIN2, D.NAME Name1, D.NAME2, D.VORNAME2, N.VOLTIS, N.STATUS_ID,"
            " Pr.RICHTERANZAHL, Pr.STREICHUNG_ID, Pr.PFERDERICHTER, Pr.PFERDERICHTERA,"
            " Pr.PFERDERICHTERB, Pr.PFERDERICHTERC, Pr.PFERDERICHTERD, Pr.PFERDERICHTERE,"
            " Pr.PFERDERICHTERF, Pr.ARTISTICRICHTER, Pr.ARTISTICRICHTERA, Pr.ARTISTICRICHTERB,"
            " Pr.ARTISTICRICHTERC, Pr.ARTISTICRICHTERD, Pr.ARTISTICRICHTERE, Pr.ARTISTICRICHTERF,"
            " Pr.ISTLPO, N.*, Pf.NAME Pferd, Pr.BEWERTUNGSBOGEN_ID, B.GEWICHTUNG"
            " FROM RANGFOLGENDETAIL P"
            " JOIN DATEN D ON D.ID = P.DATEN_ID"
            " JOIN NOTEN N ON N.DATEN_ID = P.DATEN_ID AND N.PRUEFUNG_ID = P.%1"
            " JOIN PRUEFUNGEN Pr ON Pr.ID = N.PRUEFUNG_ID"
            " JOIN BEWERTUNGSBOEGEN B ON B.ID = Pr.BEWERTUNGSBOGEN_ID"
            " LEFT JOIN PFERDE Pf ON Pf.ID = N.PFERDE_ID"
            " WHERE P.RANGFOLGEN_ID = :Rangfolgen_ID")
            .arg(column);
    // A null POS counts as 0, so binding 0 also finds rows stored without a position; a plain
    // comparison with null would never match.
    if (oneParticipant)
        sql += QStringLiteral(" AND D.ID = :Daten_ID AND COALESCE(P.POS, 0) = :Pos");
    // Rows with a status above 0 are taken even when GEAENDERT is not set, so they are recomputed
    // on each run.
    if (onlyToRecompute)
        sql += QStringLiteral(" AND (P.GEAENDERT = '1' OR N.STATUS_ID > 0)");
    return sql + QStringLiteral(" ORDER BY P.ID");
}

// The store and m_entries work on the same transaction, so the judge rows and the ranking rows are
// read in one context. It must outlive the store and its kept statements.
DbRankingStore::DbRankingStore(Transaction& transaction) : m_transaction(transaction), m_entries(transaction)
{
}

// Defined here, where Statement is a complete type, as the unique_ptr members need to delete it.
DbRankingStore::~DbRankingStore() = default;

// Returns nullopt when the ranking does not exist, and then no judge rows are loaded either. On
// success m_entries is filled as a side effect, so call this before scores() for the same ranking.
std::optional<RankingHeader> DbRankingStore::readRanking(int folgenId)
{
    Statement q(m_transaction, QLatin1String(RankingSql));
    q.param(QStringLiteral("ID")) = Value(folgenId);
    q.execute();
    if (!q.next())
        return std::nullopt;
    RankingHeader h;
    h.ID = folgenId;
    h.ART_ID = IntOf(q.field(QStringLiteral("ART_ID")));
    h.RICHTERANZAHL = IntOf(q.field(QStringLiteral("RICHTERANZAHL")));
    h.GETEILTESRICHTEN = IntOf(q.field(QStringLiteral("GETEILTESRICHTEN"))) == 1;
    h.PRUEFUNG_ID3 = IntOf(q.field(QStringLiteral("PRUEFUNG_ID3")));
    // The header's cursor is finished with before m_entries runs its own reads on the transaction.
    q.close();
    // The judge rows of every row to recompute, read at once.
    m_entries.readRankingRowsAhead(folgenId, h.RICHTERANZAHL);
    return h;
}

std::vector<RankingDetailRow> DbRankingStore::rowsToRecompute(int folgenId)
{
    Statement q(m_transaction, RangfolgeDetailSQL(RankingRound::First, true, false));
    q.param(QStringLiteral("Rangfolgen_ID")) = Value(folgenId);
    return detailRows(q, roundColumn(RankingRound::First));
}

// Finds one participant's row in the second or third round; any round other than 3 is taken as the
// second. Both statements are created on first use and kept, so later calls only bind new values.
std::vector<RankingDetailRow> DbRankingStore::roundRows(int folgenId, int round, qint64 datenId, int pos)
{
    const RankingRound r = round == 3 ? RankingRound::Third : RankingRound::Second;
    std::unique_ptr<Statement>& q = r == RankingRound::Third ? m_round3 : m_round2;
    if (!q)
        q = std::make_unique<Statement>(m_transaction, RangfolgeDetailSQL(r, false, true));
    q->param(QStringLiteral("Rangfolgen_ID")) = Value(folgenId);
    q->param(QStringLiteral("Daten_ID")) = Value(static_cast<std::int64_t>(datenId));
    q->param(QStringLiteral("Pos")) = Value(pos);
    return detailRows(*q, roundColumn(r));
}

// The row supplies the competition, entry, position and status, so rows from rowsToRecompute and
// from roundRows are scored the same way. The judge count should be the one readRanking used when
// it loaded m_entries.
JudgeScoresResult DbRankingStore::scores(const RankingDetailRow& row, int art, int richterAnzahl)
{
    return RichterNotenRechnen(m_entries, row.VOLTIS, row.PRUEFUNG_ID, row.DATEN_ID, row.POS, art,
                               richterAnzahl, row.STATUS_ID);
}

// Keeps one statement for each row count, built on first use. writeRows asks only for 8 and 1, so
// at most two statement texts are ever built.
Statement& DbRankingStore::writeStatement(std::size_t n)
{
    std::unique_ptr<Statement>& q = m_write[n];
    if (!q)
        q = std::make_unique<Statement>(m_transaction, writeRowsSql(n));
    return *q;
}

// Here n is the one-based place of the row within the statement, not a count. For n = 3 the loop
// binds RichterA3 to RichterF3 and PflichtA3 to PflichtF3; the plain Pflicht3 after it is a
// separate parameter. Every place must be bound again on each run, or a reused statement would
// still carry the previous batch's values.
void DbRankingStore::bindRow(Statement& q, std::size_t n, const RankingRowValues& values)
{
    const QString suffix = QString::number(n);
    for (std::size_t i = 0; i < 6; ++i) {
        q.param(QStringLiteral("Richter") + QLatin1String(Letters[i]) + suffix) = Value(values.Richter[i]);
        q.param(QStringLiteral("Pflicht") + QLatin1String(Letters[i]) + suffix) = Value(values.PflichtJe[i]);
    }
    q.param(QStringLiteral("Endnote") + suffix) = Value(values.Endnote);
    q.param(QStringLiteral("Pferdenote") + suffix) = Value(values.Pferdenote);
    q.param(QStringLiteral("Pflicht") + suffix) = Value(values.Pflicht);
    q.param(QStringLiteral("RID") + suffix) = Value(values.RID);
}

// Writes in batches of eight and falls back to single rows when a batch fails. With 11 rows the
// first statement takes rows 0 to 7, the second rows 8 to 10 plus five fillers. The count in
// written stays correct when an exception leaves the method, because it grows only after a
// successful execute; an empty list leaves it at 0.
void DbRankingStore::writeRows(const std::vector<RankingRowValues>& rows, std::size_t& written)
{
    written = 0;
    // Statements of a fixed number of rows: one round trip for each of them, one statement to
    // prepare (the places a short batch does not fill match no row), and binding stays cheap (the
    // parameters are looked up by name).
    constexpr std::size_t RowsPerStatement = 8;
    const RankingRowValues noRow{}; // ID 0 exists nowhere
    for (std::size_t first = 0; first < rows.size(); first += RowsPerStatement) {
        // The number of real rows in this batch: 8, or the rest at the end. Only these count as
        // written, not the fillers.
        const std::size_t n = std::min(RowsPerStatement, rows.size() - first);
        Statement& some = writeStatement(RowsPerStatement);
        for (std::size_t i = 0; i < RowsPerStatement; ++i)
            bindRow(some, i + 1, i < n ? rows[first + i] : noRow);
        try {
            some.execute();
            written += n;
            continue;
        }
        catch (const FbError&) {
            // The failed statement left nothing; row by row, the rows before the failing one are
            // written and its own error is the one the caller gets.
        }
        // If row 2 of the batch fails here, rows 0 and 1 are written and counted, and the
        // exception ends the method, so later batches are not tried. If every row succeeds alone,
        // the outer loop goes on with the next batch.
        Statement& one = writeStatement(1);
        for (std::size_t i = 0; i < n; ++i) {
            bindRow(one, 1, rows[first + i]);
            one.execute();
            ++written;
        }
    }
}

// Runs in the same transaction as writeRows and so sees its uncommitted values; call it after the
// last write, or the procedure works with the old ones.
void DbRankingStore::place(int folgenId)
{
    Statement q(m_transaction, QLatin1String(PlaceSql));
    q.param(QStringLiteral("IFOLGENID")) = Value(folgenId);
    q.execute();
}
