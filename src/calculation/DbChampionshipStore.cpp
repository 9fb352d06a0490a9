#include "calculation/DbChampionshipStore.h"

#include "data/Statement.h"
#include "data/Transaction.h"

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

// The record version a row has as the calculation read it, or as its own last write left it, is the
// one the write requires (RDB$RECORD_VERSION: the transaction that made the row's current version).
// A station that saves a score flags the row again and so gives it a new version: the row is then
// left as the station left it, flagged, since the calculation's values are older than that score.
const char* const WriteRoundSql[4] = {
    "UPDATE MEISTERSCHAFTENDETAIL SET PRUEFUNG1 = :Ergebnis"
    " WHERE MEISTERSCHAFTEN_ID = :Meisterschaften_ID AND DATEN_ID = :ID AND RDB$RECORD_VERSION = :Version"
    " RETURNING RDB$RECORD_VERSION",
    "UPDATE MEISTERSCHAFTENDETAIL SET PRUEFUNG2 = :Ergebnis"
    " WHERE MEISTERSCHAFTEN_ID = :Meisterschaften_ID AND DATEN_ID = :ID AND RDB$RECORD_VERSION = :Version"
    " RETURNING RDB$RECORD_VERSION",
    "UPDATE MEISTERSCHAFTENDETAIL SET PRUEFUNG3 = :Ergebnis"
    " WHERE MEISTERSCHAFTEN_ID = :Meisterschaften_ID AND DATEN_ID = :ID AND RDB$RECORD_VERSION = :Version"
    " RETURNING RDB$RECORD_VERSION",
    "UPDATE MEISTERSCHAFTENDETAIL SET PRUEFUNG4 = :Ergebnis"
    " WHERE MEISTERSCHAFTEN_ID = :Meisterschaften_ID AND DATEN_ID = :ID AND RDB$RECORD_VERSION = :Version"
    " RETURNING RDB$RECORD_VERSION",
};

const char* const VersionsSql = "SELECT DATEN_ID, RDB$RECORD_VERSION FROM MEISTERSCHAFTENDETAIL"
                                " WHERE MEISTERSCHAFTEN_ID = :Meisterschaften_ID";

// Flagged rows whose participant has no entry in any of the round's competitions. A result that is
// already 0 or empty stays as it is.
const char* const StaleRoundSql[4] = {
    "SELECT P.DATEN_ID FROM MEISTERSCHAFTENDETAIL P"
    " WHERE P.MEISTERSCHAFTEN_ID = :Meisterschaften_ID AND P.GEAENDERT = '1' AND P.PRUEFUNG1 <> 0"
    " AND NOT EXISTS (SELECT 1 FROM NOTEN x WHERE x.DATEN_ID = P.DATEN_ID"
    "  AND (x.PRUEFUNG_ID = :PR1 OR x.PRUEFUNG_ID = :PR2 OR x.PRUEFUNG_ID = :PR3))",
    "SELECT P.DATEN_ID FROM MEISTERSCHAFTENDETAIL P"
    " WHERE P.MEISTERSCHAFTEN_ID = :Meisterschaften_ID AND P.GEAENDERT = '1' AND P.PRUEFUNG2 <> 0"
    " AND NOT EXISTS (SELECT 1 FROM NOTEN x WHERE x.DATEN_ID = P.DATEN_ID"
    "  AND (x.PRUEFUNG_ID = :PR1 OR x.PRUEFUNG_ID = :PR2 OR x.PRUEFUNG_ID = :PR3))",
    "SELECT P.DATEN_ID FROM MEISTERSCHAFTENDETAIL P"
    " WHERE P.MEISTERSCHAFTEN_ID = :Meisterschaften_ID AND P.GEAENDERT = '1' AND P.PRUEFUNG3 <> 0"
    " AND NOT EXISTS (SELECT 1 FROM NOTEN x WHERE x.DATEN_ID = P.DATEN_ID"
    "  AND (x.PRUEFUNG_ID = :PR1 OR x.PRUEFUNG_ID = :PR2 OR x.PRUEFUNG_ID = :PR3))",
    "SELECT P.DATEN_ID FROM MEISTERSCHAFTENDETAIL P"
    " WHERE P.MEISTERSCHAFTEN_ID = :Meisterschaften_ID AND P.GEAENDERT = '1' AND P.PRUEFUNG4 <> 0"
    " AND NOT EXISTS (SELECT 1 FROM NOTEN x WHERE x.DATEN_ID = P.DATEN_ID"
    "  AND (x.PRUEFUNG_ID = :PR1 OR x.PRUEFUNG_ID = :PR2 OR x.PRUEFUNG_ID = :PR3))",
};

// The final results, FinalRows rows a statement, each written only while its record version is the
// one expected (see WriteRoundSql); a slot without a row has DATEN_ID NULL and matches nothing. A
// score without value counts 0 (its weight may well be 0); the weights are added up in the order they
// always were, so the quotient is the same to the last bit. Inside the block a statement names the
// block's variables as :"NAME", which Firebird reads as the variable and our parameter names leave
// alone (":NAME" would be a parameter of the statement).
constexpr int FinalRows = 32;

const QString& finalResultsSql(bool weighted)
{
    static QString made[2];
    QString& sql = made[weighted ? 1 : 0];
    if (!sql.isEmpty())
        return sql;
    QStringList inputs{QStringLiteral("M INTEGER = :M")};
    QString result = QStringLiteral("0");
    QString begin = QStringLiteral("BEGIN");
    if (weighted) {
        for (const char* f : {"FV1", "FV2", "FP1", "FP2", "FP3", "FP4"})
            inputs << QStringLiteral("%1 DOUBLE PRECISION = :%1").arg(QLatin1String(f));
        result = QStringLiteral(
            "(COALESCE(VORNOTE1, 0) * :\"FV1\" + COALESCE(VORNOTE2, 0) * :\"FV2\""
            " + COALESCE(PRUEFUNG1, 0) * :\"FP1\" + COALESCE(PRUEFUNG2, 0) * :\"FP2\""
            " + COALESCE(PRUEFUNG3, 0) * :\"FP3\" + COALESCE(PRUEFUNG4, 0) * :\"FP4\") / :\"S\"");
        begin = QStringLiteral(
            "DECLARE VARIABLE S DOUBLE PRECISION; BEGIN S = FV1 + FV2 + FP1 + FP2 + FP3 + FP4;");
    }
    QStringList updates;
    for (int i = 0; i < FinalRows; ++i) {
        inputs << QStringLiteral("D%1 BIGINT = :D%1, V%1 BIGINT = :V%1").arg(i);
        updates << QStringLiteral("UPDATE MEISTERSCHAFTENDETAIL SET GEAENDERT = '0', ENDERGEBNIS = %1"
                                  " WHERE MEISTERSCHAFTEN_ID = :\"M\" AND DATEN_ID = :\"D%2\""
                                  " AND RDB$RECORD_VERSION = :\"V%2\"; N = N + ROW_COUNT;")
                       .arg(result)
                       .arg(i);
    }
    sql = QStringLiteral("EXECUTE BLOCK (%1) RETURNS (N INTEGER) AS %2 N = 0; %3 SUSPEND; END")
              .arg(inputs.join(QStringLiteral(", ")), begin, updates.join(QLatin1Char(' ')));
    return sql;
}

const char* const KeepChangedSql =
    "UPDATE MEISTERSCHAFTENDETAIL SET GEAENDERT = '1' WHERE MEISTERSCHAFTEN_ID = :Meisterschaften_ID"
    " AND DATEN_ID = :ID";

const char* const PlaceSql = "EXECUTE PROCEDURE PLATZIEREN_MEISTERSCHAFT(:IMEISTERSCHAFTID)";

std::optional<double> weight(const Statement& q, const QString& column)
{
    const Value& v = q.field(column);
    if (v.isNull())
        return std::nullopt;
    return v.toDouble();
}

} // namespace

DbChampionshipStore::DbChampionshipStore(Transaction& transaction)
    : m_transaction(transaction), m_entries(transaction)
{
}

DbChampionshipStore::~DbChampionshipStore() = default;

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
        const auto round = static_cast<std::size_t>(r - 1);
        for (int p = 1; p <= 3; ++p)
            h.UMLAUF_PR[round][static_cast<std::size_t>(p - 1)] =
                IntOf(q.field(QStringLiteral("UMLAUF%1_PR%2").arg(r).arg(p)));
        h.UMLAUF_FAKTOR[round] = weight(q, QStringLiteral("UMLAUF%1_FAKTOR").arg(r));
    }
    h.VORNOTE1_FAKTOR = weight(q, QStringLiteral("VORNOTE1_FAKTOR"));
    h.VORNOTE2_FAKTOR = weight(q, QStringLiteral("VORNOTE2_FAKTOR"));
    q.close();

    // Every row as it is now; a row made after this (a participant activated meanwhile) has no
    // version here and is left flagged as it was made.
    m_versions.clear();
    Statement v(m_transaction, QLatin1String(VersionsSql), Statement::Keep);
    v.param(QStringLiteral("Meisterschaften_ID")) = Value(id);
    v.execute();
    while (v.next())
        m_versions[v.field(0).toInt64()] = v.field(1).toInt64();
    return h;
}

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

JudgeScoresResult DbChampionshipStore::scores(const ChampionshipRoundRow& row, int art)
{
    return RichterNotenRechnen(m_entries, row.VOLTIS, row.PRUEFUNG_ID, row.DATEN_ID, 0, art,
                               row.RICHTERANZAHL, row.STATUS_ID);
}

bool DbChampionshipStore::writeRoundResult(int id, int round, qint64 datenId, double ergebnis)
{
    const auto version = m_versions.find(datenId);
    if (version == m_versions.end())
        return false;
    const auto index = static_cast<std::size_t>(round - 1);
    if (!m_writeRound[index])
        m_writeRound[index] =
            std::make_unique<Statement>(m_transaction, QLatin1String(WriteRoundSql[index]), Statement::Keep);
    Statement& q = *m_writeRound[index];
    q.param(QStringLiteral("Ergebnis")) = Value(ergebnis);
    q.param(QStringLiteral("Meisterschaften_ID")) = Value(id);
    q.param(QStringLiteral("ID")) = Value(static_cast<std::int64_t>(datenId));
    q.param(QStringLiteral("Version")) = Value(static_cast<std::int64_t>(version->second));
    q.execute();
    // No row updated: the returned version is empty.
    if (!q.next() || q.field(0).isNull())
        return false;
    version->second = q.field(0).toInt64();
    return true;
}

int DbChampionshipStore::dropStaleRoundResults(int id, int round, const std::array<int, 3>& competitions)
{
    std::vector<qint64> stale;
    {
        Statement q(m_transaction, QLatin1String(StaleRoundSql[static_cast<std::size_t>(round - 1)]),
                    Statement::Keep);
        q.param(QStringLiteral("Meisterschaften_ID")) = Value(id);
        q.param(QStringLiteral("PR1")) = competitions[0] > 0 ? Value(competitions[0]) : Value();
        q.param(QStringLiteral("PR2")) = competitions[1] > 0 ? Value(competitions[1]) : Value();
        q.param(QStringLiteral("PR3")) = competitions[2] > 0 ? Value(competitions[2]) : Value();
        q.execute();
        while (q.next())
            stale.push_back(q.field(0).toInt64());
    }
    int dropped = 0;
    for (qint64 datenId : stale)
        dropped += writeRoundResult(id, round, datenId, 0.0) ? 1 : 0;
    return dropped;
}

int DbChampionshipStore::writeFinalResults(int id, const std::optional<ChampionshipWeights>& weights)
{
    if (m_versions.empty())
        return 0;
    if (!m_writeFinal[weights ? 1 : 0])
        m_writeFinal[weights ? 1 : 0] =
            std::make_unique<Statement>(m_transaction, finalResultsSql(weights.has_value()), Statement::Keep);
    Statement& q = *m_writeFinal[weights ? 1 : 0];
    q.param(QStringLiteral("M")) = Value(id);
    if (weights) {
        q.param(QStringLiteral("FV1")) = Value(weights->FaktorV1);
        q.param(QStringLiteral("FV2")) = Value(weights->FaktorV2);
        for (std::size_t i = 0; i < 4; ++i)
            q.param(QStringLiteral("FP%1").arg(i + 1)) = Value(weights->FaktorP[i]);
    }
    int written = 0;
    auto row = m_versions.cbegin();
    while (row != m_versions.cend()) {
        for (int i = 0; i < FinalRows; ++i) {
            const bool have = row != m_versions.cend();
            q.param(QStringLiteral("D%1").arg(i)) =
                have ? Value(static_cast<std::int64_t>(row->first)) : Value();
            q.param(QStringLiteral("V%1").arg(i)) =
                have ? Value(static_cast<std::int64_t>(row->second)) : Value();
            if (have)
                ++row;
        }
        q.execute();
        if (q.next())
            written += q.field(0).toInt();
        q.close();
    }
    return written;
}

void DbChampionshipStore::keepChanged(int id, qint64 datenId)
{
    Statement q(m_transaction, QLatin1String(KeepChangedSql), Statement::Keep);
    q.param(QStringLiteral("Meisterschaften_ID")) = Value(id);
    q.param(QStringLiteral("ID")) = Value(static_cast<std::int64_t>(datenId));
    q.execute();
}

void DbChampionshipStore::place(int id)
{
    Statement q(m_transaction, QLatin1String(PlaceSql), Statement::Keep);
    q.param(QStringLiteral("IMEISTERSCHAFTID")) = Value(id);
    q.execute();
}
