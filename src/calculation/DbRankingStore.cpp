#include "calculation/DbRankingStore.h"

#include "data/FbError.h"
#include "data/Statement.h"
#include "data/Transaction.h"
#include "scoring/RankingPlacing.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <bit>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <string>

namespace {

// The values of n rows, each as one select of parameters with the row number appended to the names
// (RID1, RichterA1, ...), merged into their rows by ID: n rows in one round trip. A row is written
// only while its record version is the one read (Version; none: not read), so a row a station
// changed since keeps its flag. The final score and
// the dropped judges come through the database's drop rule (STREICHUNG, for a row of a competition
// with drop rule 1, with the ranking's judges), so the placing finds the rows as it would leave them
// and writes none of them a second time.
QString writeRowsSql(std::size_t n)
{
    QStringList selects;
    for (std::size_t i = 1; i <= n; ++i)
        selects << QStringLiteral(
                       "SELECT CAST(:RID%1 AS INTEGER) RID, CAST(:Version%1 AS BIGINT) VERSION,"
                       " CAST(:RichterA%1 AS DOUBLE PRECISION) RICHTERA,"
                       " CAST(:RichterB%1 AS DOUBLE PRECISION) RICHTERB, CAST(:RichterC%1 AS DOUBLE "
                       "PRECISION) RICHTERC,"
                       " CAST(:RichterD%1 AS DOUBLE PRECISION) RICHTERD, CAST(:RichterE%1 AS DOUBLE "
                       "PRECISION) RICHTERE,"
                       " CAST(:RichterF%1 AS DOUBLE PRECISION) RICHTERF, X.OENDNOTE ENDNOTE,"
                       " CAST(:Pferdenote%1 AS DOUBLE PRECISION) PFERDENOTE, CAST(:Pflicht%1 AS DOUBLE "
                       "PRECISION) PFLICHT,"
                       " CAST(:PflichtA%1 AS DOUBLE PRECISION) PFLICHTA, CAST(:PflichtB%1 AS DOUBLE "
                       "PRECISION) PFLICHTB,"
                       " CAST(:PflichtC%1 AS DOUBLE PRECISION) PFLICHTC, CAST(:PflichtD%1 AS DOUBLE "
                       "PRECISION) PFLICHTD,"
                       " CAST(:PflichtE%1 AS DOUBLE PRECISION) PFLICHTE, CAST(:PflichtF%1 AS DOUBLE "
                       "PRECISION) PFLICHTF,"
                       " X.OSTREICHENA STREICHENA, X.OSTREICHENB STREICHENB, X.OSTREICHENC STREICHENC,"
                       " X.OSTREICHEND STREICHEND, X.OSTREICHENE STREICHENE, X.OSTREICHENF STREICHENF"
                       " FROM STREICHUNG((SELECT IIF(Pr.STREICHUNG_ID = 1,"
                       " MINVALUE(COALESCE(R.RICHTERANZAHL, 0), 6), 0) FROM RANGFOLGENDETAIL Z"
                       " JOIN RANGFOLGEN R ON R.ID = Z.RANGFOLGEN_ID JOIN PRUEFUNGEN Pr ON Pr.ID = "
                       "Z.PRUEFUNG_ID"
                       " WHERE Z.ID = :RID%1), :Endnote%1, :RichterA%1, :RichterB%1, :RichterC%1,"
                       " :RichterD%1, :RichterE%1, :RichterF%1) X")
                       .arg(i);
    return QStringLiteral("MERGE INTO RANGFOLGENDETAIL D USING (") +
           selects.join(QStringLiteral(" UNION ALL ")) +
           QStringLiteral(") S ON D.ID = S.RID WHEN MATCHED AND (S.VERSION IS NULL OR D.RDB$RECORD_VERSION ="
                          " S.VERSION) THEN UPDATE SET D.RICHTERA = S.RICHTERA,"
                          " D.RICHTERB = S.RICHTERB, D.RICHTERC = S.RICHTERC, D.RICHTERD = S.RICHTERD,"
                          " D.RICHTERE = S.RICHTERE, D.RICHTERF = S.RICHTERF, D.ENDNOTE = S.ENDNOTE,"
                          " D.PFERDENOTE = S.PFERDENOTE, D.STREICHENA = S.STREICHENA,"
                          " D.STREICHENB = S.STREICHENB, D.STREICHENC = S.STREICHENC,"
                          " D.STREICHEND = S.STREICHEND, D.STREICHENE = S.STREICHENE,"
                          " D.STREICHENF = S.STREICHENF,"
                          " D.PFLICHT = S.PFLICHT, D.PFLICHTA = S.PFLICHTA, D.PFLICHTB = S.PFLICHTB,"
                          " D.PFLICHTC = S.PFLICHTC, D.PFLICHTD = S.PFLICHTD, D.PFLICHTE = S.PFLICHTE,"
                          " D.PFLICHTF = S.PFLICHTF, D.GEAENDERT = '0'");
}

// Rankings are read at once in two selects: the competitions of their rows with their sheets
// (CompetitionExtraColumns besides what EntryScoreReader takes), then every row of the rankings with
// the ranking's header, the row as it stands (for the placing of writeAndPlace()) and, for the rows
// to recompute (round 1), one select row per judge with the entry and judge columns of
// EntryScoreReader. The competition and sheet columns are the same for every row of a competition;
// joined into every judge row, they made the read half again as long. The names the status bar
// shows come apart (RowNamesSql), and only when it shows them, for the same reason.
const char* const CompetitionExtraColumns = ", B.GEWICHTUNG, Pr.STREICHUNG_ID";

// The condition on the ranking's id of n rankings: parameters R1 .. Rn.
QString rankingIdIn(const char* column, int n)
{
    if (n == 1)
        return QLatin1String(column) + QStringLiteral(" = :R1");
    QStringList ids;
    for (int i = 1; i <= n; ++i)
        ids << QStringLiteral(":R%1").arg(i);
    return QLatin1String(column) + QStringLiteral(" IN (") + ids.join(QStringLiteral(", ")) +
           QLatin1Char(')');
}

QString rankingCompetitionsFrom(int n)
{
    return QStringLiteral(" FROM (SELECT DISTINCT P.PRUEFUNG_ID FROM RANGFOLGENDETAIL P WHERE ") +
           rankingIdIn("P.RANGFOLGEN_ID", n) +
           QStringLiteral(") X"
                          " JOIN PRUEFUNGEN Pr ON Pr.ID = X.PRUEFUNG_ID"
                          " LEFT JOIN BEWERTUNGSBOEGEN B ON B.ID = Pr.BEWERTUNGSBOGEN_ID");
}

// The columns of a ranking row as it stands, in the order storedRowAt() takes them.
const char* const StoredColumns =
    " P.RICHTERA, P.RICHTERB, P.RICHTERC, P.RICHTERD, P.RICHTERE, P.RICHTERF, P.ENDNOTE,"
    " P.PFERDENOTE, P.PFLICHT, P.PFLICHTA, P.PFLICHTB, P.PFLICHTC, P.PFLICHTD, P.PFLICHTE, P.PFLICHTF,"
    " P.STREICHENA, P.STREICHENB, P.STREICHENC, P.STREICHEND, P.STREICHENE, P.STREICHENF,"
    " P.ABTEILUNG, P.PLATZ, P.PLATZA, P.PLATZB, P.PLATZC, P.PLATZD, P.PLATZE, P.PLATZF, P.GEAENDERT,"
    " P.RDB$RECORD_VERSION";
constexpr int StoredColumnCount = 31;

// After the entry and judge columns: the ranking's header (the same in every row of a ranking), the
// ranking row's id, position and competition, whether it is to be recomputed and whether its entry
// is placed (start state 0), then StoredColumns.
const char* const RowExtraColumnsBeforeStored =
    ", F.ID, F.ART_ID, F.RICHTERANZAHL, F.GETEILTESRICHTEN, F.PRUEFUNG_ID3, F.ABTEILUNGEN, P.ID RID, P.POS,"
    " P.PRUEFUNG_ID, IIF(N.DATEN_ID IS NOT NULL AND (P.GEAENDERT = '1' OR N.STATUS_ID > 0), 1, 0),"
    " IIF(N.STATUS_ID = 0, 1, 0),";
constexpr int HeaderColumnCount = 6;
constexpr int RowExtraColumnCount = HeaderColumnCount + 5 + StoredColumnCount;

QString rowExtraColumns()
{
    return QLatin1String(RowExtraColumnsBeforeStored) + QLatin1String(StoredColumns);
}

const char* const RowNamesSql =
    "SELECT P.ID, D.VEREIN, D.VEREIN2, D.NAME, D.NAME2, D.VORNAME, Pf.NAME,"
    " DECODE(P.POS, 1, N.V1, 2, N.V2, 3, N.V3, 4, N.V4, 5, N.V5, 6, N.V6, 7, N.V7, 8, N.V8, 9, N.V9,"
    " 10, N.V10, 11, N.V11, 12, N.V12),"
    " DECODE(P.POS, 1, N.N1, 2, N.N2, 3, N.N3, 4, N.N4, 5, N.N5, 6, N.N6, 7, N.N7, 8, N.N8, 9, N.N9,"
    " 10, N.N10, 11, N.N11, 12, N.N12)"
    " FROM RANGFOLGENDETAIL P"
    " LEFT JOIN NOTEN N ON N.DATEN_ID = P.DATEN_ID AND N.PRUEFUNG_ID = P.PRUEFUNG_ID"
    " LEFT JOIN DATEN D ON D.ID = P.DATEN_ID"
    " LEFT JOIN PFERDE Pf ON Pf.ID = N.PFERDE_ID"
    " WHERE P.RANGFOLGEN_ID = :Rangfolgen_ID";

// Outer joins keep the ranking's rows the driving table whatever the index statistics say (a
// tournament filled after its indexes were made has statistics of empty tables, and the optimizer then
// starts from all competitions); a ranking without rows still gives its header. The judge rows are
// joined only to the rows to recompute.
QString rankingRowsFrom(int n)
{
    return QStringLiteral(
               " FROM RANGFOLGEN F"
               " LEFT JOIN RANGFOLGENDETAIL P ON P.RANGFOLGEN_ID = F.ID"
               " LEFT JOIN NOTEN N ON N.DATEN_ID = P.DATEN_ID AND N.PRUEFUNG_ID = P.PRUEFUNG_ID"
               " LEFT JOIN NOTENRICHTER NR ON NR.DATEN_ID = N.DATEN_ID AND NR.PRUEFUNG_ID = N.PRUEFUNG_ID"
               "  AND NR.RICHTER BETWEEN 1 AND F.RICHTERANZAHL AND (P.GEAENDERT = '1' OR N.STATUS_ID > 0)"
               " WHERE ") +
           rankingIdIn("F.ID", n);
}

// The sheet and weight of a competition of the ranking.
struct RoundSheet {
    int BEWERTUNGSBOGEN_ID = 0;
    double GEWICHTUNG = 0;
    bool dropRule = false; // STREICHUNG_ID 1
};

// A ranking row to recompute from the rows select: entry columns first, the extra columns last.
RankingDetailRow rowFromJudgeRow(const Statement& q, const QHash<int, RoundSheet>& sheets)
{
    const int c = q.columnCount() - RowExtraColumnCount + HeaderColumnCount;
    RankingDetailRow row;
    row.DATEN_ID = q.field(0).toInt64();
    row.PRUEFUNG_ID = IntOf(q.field(1));
    row.VOLTIS = IntOf(q.field(2));
    row.STATUS_ID = IntOf(q.field(3));
    row.RID = IntOf(q.field(c));
    row.POS = IntOf(q.field(c + 1));
    const RoundSheet sheet = sheets.value(row.PRUEFUNG_ID);
    row.BEWERTUNGSBOGEN_ID = sheet.BEWERTUNGSBOGEN_ID;
    row.GEWICHTUNG = sheet.GEWICHTUNG;
    return row;
}

const char* const PlaceSql = "EXECUTE PROCEDURE PLATZIEREN(:IFOLGENID)";

// Every row of a ranking as it stands, with what its placing needs: whether its entry is placed
// (start state 0), the drop rule of its competition, the ranking's judges and divisions. Outer joins
// keep the ranking's rows the driving table (see RankingRowsFrom). For a ranking the store has not
// read ahead.
QString storedRowsSql()
{
    return QStringLiteral("SELECT P.ID, IIF(N.STATUS_ID = 0, 1, 0), Pr.STREICHUNG_ID, F.RICHTERANZAHL,"
                          " F.ABTEILUNGEN,") +
           QLatin1String(StoredColumns) +
           QStringLiteral(" FROM RANGFOLGENDETAIL P"
                          " LEFT JOIN RANGFOLGEN F ON F.ID = P.RANGFOLGEN_ID"
                          " LEFT JOIN NOTEN N ON N.DATEN_ID = P.DATEN_ID AND N.PRUEFUNG_ID = P.PRUEFUNG_ID"
                          " LEFT JOIN PRUEFUNGEN Pr ON Pr.ID = P.PRUEFUNG_ID"
                          " WHERE P.RANGFOLGEN_ID = :IFOLGENID");
}

// One ranking row's columns as they stand or as they are to be written (the order of the write's
// parameters after its kind and ID).
struct RowColumns {
    std::array<std::optional<double>, 6> Richter;
    std::optional<double> Endnote, Pferdenote, Pflicht;
    std::array<std::optional<double>, 6> PflichtJe;
    std::array<FlagValue, 6> Streichen;
    std::optional<int> Abteilung, Platz;
    std::array<std::optional<int>, 6> PlatzJe;
    QString Geaendert;

    bool operator==(const RowColumns&) const = default;

    // A row made with all scores 0 (which pack to almost nothing).
    bool allScoresZero() const
    {
        auto zero = [](const std::optional<double>& v) { return v.value_or(0.0) == 0.0; };
        return std::all_of(Richter.begin(), Richter.end(), zero) && zero(Endnote) && zero(Pferdenote) &&
               zero(Pflicht) && std::all_of(PflichtJe.begin(), PflichtJe.end(), zero);
    }
};

// How a row travels to RANGFOLGE_ZEILE_SCHREIBEN. The server's cost of a write statement grows with
// every parameter it takes (here about 2.5 microseconds each, more than updating the row), so the
// whole numbers go packed, and the scores too where that is exact:
//   identity  = row ID + kind * 2^32 + drop marks * 2^36 (2 bits a judge: 0 none, 1 '0', 2 '1')
//   places 1  = division, PLATZ, PLATZA, PLATZB;  places 2 = PLATZC .. PLATZF  (16 bits each, 0 none)
//   full form (19 parameters):    identity, version, the 15 scores, places 1, places 2
//   compact form (9 parameters):  identity, version, the 14 scores but the horse score in thousandths
//                                 four to a parameter, the horse score, places 1, places 2
// version: the row's record version as it was read (a row changed since is not written).
// The scores in the procedure's order: judges A .. F, final score, horse score, compulsory total,
// compulsory A .. F. A score in thousandths comes back on the server as k / 1000e0, the very double
// it was; the compact form is taken only when that holds for each of them (as it does for every score
// cut or rounded to three decimals; the horse score seldom is one, so it goes apart).
using Scores = std::array<std::optional<double>, 15>;
constexpr std::size_t HorseScore = 7;
constexpr int FullFields = 2 + 15 + 2;
constexpr int CompactFields = 2 + 4 + 1 + 2;

std::int64_t identity(int rid, int kind, const std::array<FlagValue, 6>& marks)
{
    std::int64_t bits = 0;
    for (std::size_t j = 0; j < 6; ++j) {
        const std::int64_t code = !marks[j] ? 0 : (*marks[j] == QLatin1Char('1') ? 2 : 1);
        bits |= code << (2 * j);
    }
    return static_cast<std::int64_t>(static_cast<std::uint32_t>(rid)) |
           static_cast<std::int64_t>(kind) << 32 | bits << 36;
}

// Four divisions or places of 1 .. 32767 (or none: 0) in one.
std::int64_t places(const std::optional<int>& a, const std::optional<int>& b, const std::optional<int>& c,
                    const std::optional<int>& d)
{
    std::int64_t result = 0;
    int shift = 0;
    for (const std::optional<int>* v : {&a, &b, &c, &d}) {
        const int n = v->value_or(0);
        if (n < 0 || n > 32767)
            throw std::out_of_range("a division or place beyond 32767: " + std::to_string(n));
        result |= static_cast<std::int64_t>(n) << shift;
        shift += 16;
    }
    return result;
}

// A score as a whole number of thousandths from 0 to 65535, when that number divided by 1000 gives
// back exactly the same double.
std::optional<std::int64_t> thousandths(const std::optional<double>& v)
{
    if (!v)
        return std::nullopt;
    const double scaled = *v * 1000.0;
    if (!(scaled >= 0 && scaled < 65535.5))
        return std::nullopt;
    const auto k = static_cast<std::int64_t>(std::llround(scaled));
    if (std::bit_cast<std::uint64_t>(static_cast<double>(k) / 1000e0) != std::bit_cast<std::uint64_t>(*v))
        return std::nullopt;
    return k;
}

// The four parameters of the compact form, when every score but the horse score is a whole number
// of thousandths (and the horse score has a value).
std::optional<std::array<std::int64_t, 4>> compactScores(const Scores& scores)
{
    if (!scores[HorseScore])
        return std::nullopt;
    std::array<std::int64_t, 4> four{};
    std::size_t at = 0;
    for (std::size_t j = 0; j < scores.size(); ++j) {
        if (j == HorseScore)
            continue;
        const std::optional<std::int64_t> k = thousandths(scores[j]);
        if (!k)
            return std::nullopt;
        four[at / 4] |= *k << (16 * (at % 4));
        ++at;
    }
    return four;
}

// n rows of one form written in one round trip, each through RANGFOLGE_ZEILE_SCHREIBEN. Made once
// (the calculations run on the GUI thread).
const QString& writeBlockSql(int n, bool compact)
{
    static std::map<std::pair<int, bool>, QString> made;
    QString& sql = made[{n, compact}];
    if (!sql.isEmpty())
        return sql;
    QStringList inputs, calls;
    for (int i = 1; i <= n; ++i) {
        auto name = [&](int f) { return QStringLiteral("X%1_%2").arg(i).arg(f); };
        auto input = [&](int f, bool whole) {
            inputs << name(f) +
                          (whole ? QStringLiteral(" BIGINT = :") : QStringLiteral(" DOUBLE PRECISION = :")) +
                          name(f);
            return name(f);
        };
        QStringList args{input(0, true), input(1, true)};
        if (compact) {
            QStringList four;
            for (int f = 2; f <= 5; ++f)
                four << input(f, true);
            const QString horse = input(6, false);
            std::size_t at = 0;
            for (std::size_t score = 0; score < 15; ++score) {
                if (score == HorseScore) {
                    args << horse;
                    continue;
                }
                args << QStringLiteral("BIN_AND(BIN_SHR(%1, %2), 65535) / 1000e0")
                            .arg(four[static_cast<qsizetype>(at / 4)])
                            .arg(16 * (at % 4));
                ++at;
            }
            args << input(7, true) << input(8, true);
        }
        else {
            for (int f = 2; f <= 16; ++f)
                args << input(f, false);
            args << input(17, true) << input(18, true);
        }
        calls << QStringLiteral("EXECUTE PROCEDURE RANGFOLGE_ZEILE_SCHREIBEN(%1);")
                     .arg(args.join(QStringLiteral(", ")));
    }
    sql = QStringLiteral("EXECUTE BLOCK (") + inputs.join(QStringLiteral(", ")) +
          QStringLiteral(") AS BEGIN ") + calls.join(QLatin1Char(' ')) + QStringLiteral(" END");
    return sql;
}

const char* const SavepointSql[3] = {"SAVEPOINT NUVIK_RANGFOLGE", "ROLLBACK TO SAVEPOINT NUVIK_RANGFOLGE",
                                     "RELEASE SAVEPOINT NUVIK_RANGFOLGE"};

std::optional<double> optDouble(const Value& v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toDouble();
}

std::optional<int> optInt(const Value& v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toInt();
}

FlagValue optFlag(const Value& v)
{
    const QString s = v.toString();
    if (v.isNull() || s.isEmpty())
        return std::nullopt;
    return s.front();
}

// StoredColumns of the current row of q, from column col on.
RowColumns storedRowAt(const Statement& q, int col)
{
    RowColumns c;
    for (auto& v : c.Richter)
        v = optDouble(q.field(col++));
    c.Endnote = optDouble(q.field(col++));
    c.Pferdenote = optDouble(q.field(col++));
    c.Pflicht = optDouble(q.field(col++));
    for (auto& v : c.PflichtJe)
        v = optDouble(q.field(col++));
    for (auto& v : c.Streichen)
        v = optFlag(q.field(col++));
    c.Abteilung = optInt(q.field(col++));
    c.Platz = optInt(q.field(col++));
    for (auto& v : c.PlatzJe)
        v = optInt(q.field(col++));
    c.Geaendert = q.field(col++).toString();
    return c;
}

// The ranking's judges and divisions as the placing takes them.
int judgesOf(const Value& richterAnzahl)
{
    return std::clamp(IntOf(richterAnzahl), 0, 6);
}

int divisionsOf(const Value& abteilungen)
{
    return std::max(abteilungen.isNull() ? 1 : IntOf(abteilungen), 1);
}

Value valueOf(const std::optional<double>& v)
{
    return v ? Value(*v) : Value();
}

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
    return QStringLiteral("PRUEFUNG_ID");
}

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
    if (row.POS >= 1 && row.POS <= 12) {
        row.VoltiVorname = q.field(QStringLiteral("V%1").arg(row.POS)).toString();
        row.VoltiName = q.field(QStringLiteral("N%1").arg(row.POS)).toString();
    }
    return row;
}

std::vector<RankingDetailRow> detailRows(Statement& q, const QString& column)
{
    q.execute();
    std::vector<RankingDetailRow> rows;
    while (q.next())
        rows.push_back(detailRow(q, column));
    return rows;
}

} // namespace

// Every row of one ranking as it stands, with what its placing needs.
struct StoredRankingRows {
    struct Row {
        int RID = 0;
        bool placed = false;   // start state 0
        bool dropRule = false; // its competition's STREICHUNG_ID is 1
        RowColumns columns;
        qint64 version = 0; // RDB$RECORD_VERSION as read
    };
    int folgenId = 0;
    int judges = 0, divisions = 1;
    std::vector<Row> rows;
};

// A ranking read ahead: its header, its rows to recompute (round 1) and every row as it stands.
struct RankingRead {
    RankingHeader header;
    std::vector<RankingDetailRow> round1;
    std::unique_ptr<StoredRankingRows> stored;
};

namespace {

// Takes the rows of the rankings select (rankingRowsFrom) apart by ranking.
class RankingRowsReader {
public:
    explicit RankingRowsReader(std::map<int, std::unique_ptr<RankingRead>>& rankings) : m_rankings(rankings)
    {
    }

    void competition(const Statement& c)
    {
        const int n = c.columnCount();
        m_sheets.insert(IntOf(c.field(0)),
                        {IntOf(c.field(1)), DoubleOf(c.field(n - 2)), IntOf(c.field(n - 1)) == 1});
    }

    void row(const Statement& r)
    {
        int c = r.columnCount() - RowExtraColumnCount;
        const int folgenId = IntOf(r.field(c));
        std::unique_ptr<RankingRead>& read = m_rankings[folgenId];
        if (!read) {
            read = std::make_unique<RankingRead>();
            RankingHeader& h = read->header;
            h.ID = folgenId;
            h.ART_ID = IntOf(r.field(c + 1));
            h.RICHTERANZAHL = IntOf(r.field(c + 2));
            h.GETEILTESRICHTEN = IntOf(r.field(c + 3)) == 1;
            h.PRUEFUNG_ID3 = IntOf(r.field(c + 4));
            read->stored = std::make_unique<StoredRankingRows>();
            read->stored->folgenId = folgenId;
            read->stored->judges = judgesOf(r.field(c + 2));
            read->stored->divisions = divisionsOf(r.field(c + 5));
        }
        c += HeaderColumnCount;
        const Value& rid = r.field(c);
        // One select row per judge of a row to recompute; each ranking row is taken once. A
        // ranking without rows gives its header alone.
        if (rid.isNull() || m_seen.contains(IntOf(rid)))
            return;
        m_seen.insert(IntOf(rid));
        if (IntOf(r.field(c + 3)) == 1)
            read->round1.push_back(rowFromJudgeRow(r, m_sheets));
        StoredRankingRows::Row row;
        row.RID = IntOf(rid);
        row.dropRule = m_sheets.value(IntOf(r.field(c + 2))).dropRule;
        row.placed = IntOf(r.field(c + 4)) == 1;
        row.columns = storedRowAt(r, c + 5);
        row.version = r.field(c + 5 + StoredColumnCount - 1).toInt64();
        read->stored->rows.push_back(std::move(row));
    }

private:
    std::map<int, std::unique_ptr<RankingRead>>& m_rankings;
    QHash<int, RoundSheet> m_sheets;
    QSet<int> m_seen;
};

// The SQL text for n rankings, made by make(n) once for each n and kind of text (rankings are read
// in the background too, hence the lock).
template <typename Make> QString madeOnce(int n, Make make)
{
    static std::mutex lock;
    static std::map<int, QString> made;
    const std::lock_guard<std::mutex> locked(lock);
    QString& sql = made[n];
    if (sql.isEmpty())
        sql = make(n);
    return sql;
}

// The two selects of n rankings (parameters R1 .. Rn).
QString rankingCompetitionsSql(int n)
{
    return madeOnce(n, [](int count) {
        return EntryScoreReader::selectCompetitions(CompetitionExtraColumns,
                                                    rankingCompetitionsFrom(count).toLatin1().constData());
    });
}

QString rankingRowsSql(int n)
{
    return madeOnce(n, [](int count) {
        return EntryScoreReader::selectJudgeRows(rowExtraColumns().toLatin1().constData(),
                                                 rankingRowsFrom(count).toLatin1().constData());
    });
}

// Reads the rankings ids, their entries into entries.
void readRankings(Transaction& transaction, const std::vector<int>& ids, EntryScoreReader::Entries& entries,
                  std::map<int, std::unique_ptr<RankingRead>>& rankings)
{
    const int n = static_cast<int>(ids.size());
    Statement competitions(transaction, rankingCompetitionsSql(n), Statement::Keep);
    Statement rows(transaction, rankingRowsSql(n), Statement::Keep);
    for (int i = 0; i < n; ++i) {
        const QString name = QStringLiteral("R%1").arg(i + 1);
        competitions.param(name) = Value(ids[static_cast<std::size_t>(i)]);
        rows.param(name) = Value(ids[static_cast<std::size_t>(i)]);
    }
    RankingRowsReader read(rankings);
    auto eachCompetition = [&](const Statement& c) { read.competition(c); };
    auto eachRow = [&](const Statement& r) { read.row(r); };
    EntryScoreReader::readAhead(entries, competitions, rows, eachCompetition, eachRow);
}

} // namespace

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
    if (oneParticipant)
        sql += QStringLiteral(" AND D.ID = :Daten_ID AND COALESCE(P.POS, 0) = :Pos");
    if (onlyToRecompute)
        sql += QStringLiteral(" AND (P.GEAENDERT = '1' OR N.STATUS_ID > 0)");
    return sql + QStringLiteral(" ORDER BY P.ID");
}

RankingsReadAhead::RankingsReadAhead(Connection& connection, const std::vector<int>& ids)
    : m_entries(std::make_shared<EntryScoreReader::Entries>())
{
    if (ids.size() > MaxRankings)
        throw std::invalid_argument("more rankings than one read ahead takes");
    if (ids.empty())
        return;
    Transaction transaction(connection, TransactionParams::reader());
    readRankings(transaction, ids, *m_entries, m_rankings);
    transaction.commit();
}

RankingsReadAhead::~RankingsReadAhead() = default;

std::unique_ptr<RankingRead> RankingsReadAhead::take(int folgenId)
{
    const auto it = m_rankings.find(folgenId);
    if (it == m_rankings.end())
        return nullptr;
    std::unique_ptr<RankingRead> read = std::move(it->second);
    m_rankings.erase(it);
    return read;
}

DbRankingStore::DbRankingStore(Transaction& transaction, RankingsReadAhead* readAhead, PassUndo passUndo)
    : m_transaction(transaction), m_entries(transaction), m_readAhead(readAhead), m_passUndo(passUndo)
{
}

DbRankingStore::~DbRankingStore() = default;

std::optional<RankingHeader> DbRankingStore::readRanking(int folgenId)
{
    m_round1.clear();
    m_round1Of = 0;
    m_ahead.reset();
    m_versions.clear();
    std::unique_ptr<RankingRead> read = m_readAhead ? m_readAhead->take(folgenId) : nullptr;
    if (read) {
        m_entries.share(m_readAhead->entries());
    }
    else {
        auto entries = std::make_shared<EntryScoreReader::Entries>();
        std::map<int, std::unique_ptr<RankingRead>> rankings;
        readRankings(m_transaction, {folgenId}, *entries, rankings);
        m_entries.share(std::move(entries));
        if (rankings.empty())
            return std::nullopt;
        read = std::move(rankings.begin()->second);
    }
    m_round1 = std::move(read->round1);
    m_round1Of = folgenId;
    m_ahead = std::move(read->stored);
    rememberVersions(*m_ahead);
    return read->header;
}

std::vector<RankingDetailRow> DbRankingStore::rowsToRecompute(int folgenId, bool withNames)
{
    if (m_round1Of == folgenId) {
        if (withNames && !m_round1.empty()) {
            QHash<int, RankingDetailRow*> byRid;
            for (RankingDetailRow& row : m_round1)
                byRid.insert(row.RID, &row);
            Statement q(m_transaction, QLatin1String(RowNamesSql), Statement::Keep);
            q.param(QStringLiteral("Rangfolgen_ID")) = Value(folgenId);
            q.execute();
            while (q.next()) {
                RankingDetailRow* row = byRid.value(IntOf(q.field(0)));
                if (!row)
                    continue;
                int c = 1;
                auto s = [&] { return q.field(c++).toString(); };
                row->VEREIN = s(), row->VEREIN2 = s(), row->NAME = s(), row->NAME2 = s(), row->VORNAME = s();
                row->Pferd = s(), row->VoltiVorname = s(), row->VoltiName = s();
            }
        }
        return m_round1;
    }
    Statement q(m_transaction, RangfolgeDetailSQL(RankingRound::First, true, false));
    q.param(QStringLiteral("Rangfolgen_ID")) = Value(folgenId);
    return detailRows(q, roundColumn(RankingRound::First));
}

std::vector<RankingDetailRow> DbRankingStore::roundRows(int folgenId, int round, qint64 datenId, int pos)
{
    const RankingRound r = round == 3 ? RankingRound::Third : RankingRound::Second;
    std::unique_ptr<Statement>& q = r == RankingRound::Third ? m_round3 : m_round2;
    if (!q)
        q = std::make_unique<Statement>(m_transaction, RangfolgeDetailSQL(r, false, true), Statement::Keep);
    q->param(QStringLiteral("Rangfolgen_ID")) = Value(folgenId);
    q->param(QStringLiteral("Daten_ID")) = Value(static_cast<std::int64_t>(datenId));
    q->param(QStringLiteral("Pos")) = Value(pos);
    return detailRows(*q, roundColumn(r));
}

JudgeScoresResult DbRankingStore::scores(const RankingDetailRow& row, int art, int richterAnzahl)
{
    return RichterNotenRechnen(m_entries, row.VOLTIS, row.PRUEFUNG_ID, row.DATEN_ID, row.POS, art,
                               richterAnzahl, row.STATUS_ID);
}

Statement& DbRankingStore::writeStatement(std::size_t n)
{
    std::unique_ptr<Statement>& q = m_write[n];
    if (!q)
        q = std::make_unique<Statement>(m_transaction, writeRowsSql(n), Statement::Keep);
    return *q;
}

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
    const auto version = m_versions.constFind(values.RID);
    q.param(QStringLiteral("Version") + suffix) =
        version == m_versions.constEnd() ? Value() : Value(static_cast<std::int64_t>(*version));
}

void DbRankingStore::writeRows(const std::vector<RankingRowValues>& rows, std::size_t& written)
{
    written = 0;
    // Statements of a fixed number of rows: one round trip for each of them, one statement to
    // prepare (the places a short batch does not fill match no row), and binding stays cheap (the
    // parameters are looked up by name).
    constexpr std::size_t RowsPerStatement = 8;
    const RankingRowValues noRow{}; // ID 0 exists nowhere
    for (std::size_t first = 0; first < rows.size(); first += RowsPerStatement) {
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
        Statement& one = writeStatement(1);
        for (std::size_t i = 0; i < n; ++i) {
            bindRow(one, 1, rows[first + i]);
            one.execute();
            ++written;
        }
    }
}

void DbRankingStore::place(int folgenId)
{
    Statement q(m_transaction, QLatin1String(PlaceSql), Statement::Keep);
    q.param(QStringLiteral("IFOLGENID")) = Value(folgenId);
    q.execute();
}

Statement& DbRankingStore::savepointStatement(SavepointStep step)
{
    std::unique_ptr<Statement>& q = m_savepoint[static_cast<std::size_t>(step)];
    if (!q)
        q = std::make_unique<Statement>(m_transaction, QLatin1String(SavepointSql[static_cast<int>(step)]),
                                        Statement::Keep);
    return *q;
}

Statement& DbRankingStore::blockStatement(int n, bool compact)
{
    std::unique_ptr<Statement>& q = m_block[{n, compact}];
    if (!q)
        q = std::make_unique<Statement>(m_transaction, writeBlockSql(n, compact), Statement::Keep);
    return *q;
}

void DbRankingStore::rememberVersions(const StoredRankingRows& rows)
{
    m_versions.clear();
    m_versions.reserve(static_cast<qsizetype>(rows.rows.size()));
    for (const StoredRankingRows::Row& row : rows.rows)
        m_versions.insert(row.RID, row.version);
}

std::unique_ptr<StoredRankingRows> DbRankingStore::readStoredRows(int folgenId)
{
    auto ahead = std::make_unique<StoredRankingRows>();
    ahead->folgenId = folgenId;
    if (!m_storedRows)
        m_storedRows = std::make_unique<Statement>(m_transaction, storedRowsSql(), Statement::Keep);
    Statement& q = *m_storedRows;
    q.paramAt(0) = Value(folgenId);
    q.execute();
    while (q.next()) {
        StoredRankingRows::Row row;
        row.RID = q.field(0).toInt();
        row.placed = IntOf(q.field(1)) == 1;
        row.dropRule = IntOf(q.field(2)) == 1;
        ahead->judges = judgesOf(q.field(3));
        ahead->divisions = divisionsOf(q.field(4));
        row.columns = storedRowAt(q, 5);
        row.version = q.field(5 + StoredColumnCount - 1).toInt64();
        ahead->rows.push_back(std::move(row));
    }
    rememberVersions(*ahead);
    return ahead;
}

void DbRankingStore::writeAndPlace(int folgenId, const std::vector<RankingRowValues>& rows)
{
    QHash<int, const RankingRowValues*> computed;
    computed.reserve(static_cast<qsizetype>(rows.size()));
    for (const RankingRowValues& r : rows)
        computed.insert(r.RID, &r);

    // Every row of the ranking as it stands (as readRanking() read them, else read now); the
    // recomputed ones with their new values.
    std::unique_ptr<StoredRankingRows> ahead = std::move(m_ahead);
    if (!ahead || ahead->folgenId != folgenId)
        ahead = readStoredRows(folgenId);
    struct Stored {
        int RID = 0;
        const RankingRowValues* values = nullptr;
        RowColumns columns;
        qint64 version = 0;
    };
    std::vector<Stored> stored;
    std::vector<PlacingInput> input;
    const int judges = ahead->judges, divisions = ahead->divisions;
    for (StoredRankingRows::Row& r : ahead->rows) {
        Stored row;
        row.RID = r.RID;
        row.values = computed.value(row.RID);
        row.columns = std::move(r.columns);
        row.version = r.version;
        const RowColumns& c = row.columns;

        PlacingInput in;
        in.RID = row.RID;
        in.placed = r.placed;
        in.dropRule = r.dropRule;
        if (row.values) {
            for (std::size_t j = 0; j < 6; ++j) {
                in.Richter[j] = row.values->Richter[j];
                in.Streichen[j] = QChar(u'0');
            }
            in.Endnote = row.values->Endnote;
        }
        else {
            in.Richter = c.Richter;
            in.Streichen = c.Streichen;
            in.Endnote = c.Endnote;
        }
        input.push_back(in);
        stored.push_back(std::move(row));
    }
    const std::vector<PlacingResult> placed = PlaceRanking(input, judges, divisions);

    // Only the rows that change are written, each once.
    struct Write {
        int kind = 0;
        int RID = 0;
        RowColumns columns;
        qint64 version = 0;
        Scores scores;
        std::optional<std::array<std::int64_t, 4>> compact;
    };
    std::vector<Write> writes;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const Stored& row = stored[i];
        const PlacingResult& p = placed[i];
        RowColumns c = row.columns;
        if (row.values) {
            for (std::size_t j = 0; j < 6; ++j) {
                c.Richter[j] = row.values->Richter[j];
                c.PflichtJe[j] = row.values->PflichtJe[j];
            }
            c.Pferdenote = row.values->Pferdenote;
            c.Pflicht = row.values->Pflicht;
            c.Geaendert = QStringLiteral("0");
        }
        c.Endnote = p.Endnote;
        c.Streichen = p.Streichen;
        c.Abteilung = p.Abteilung ? p.Abteilung : (row.columns.Abteilung ? row.columns.Abteilung : 1);
        c.Platz = p.Platz;
        c.PlatzJe = p.PlatzJe;
        if (c == row.columns)
            continue;
        Write w;
        w.RID = row.RID;
        w.version = row.version;
        w.kind = row.values ? 1 : 2;
        if (row.values && row.columns.allScoresZero() && !c.allScoresZero())
            w.kind = 3;
        w.columns = std::move(c);
        // A row not recomputed takes only its final score from them.
        const RowColumns& wc = w.columns;
        const bool finalScoreOnly = w.kind == 2;
        for (std::size_t j = 0; j < 6; ++j) {
            w.scores[j] = finalScoreOnly ? 0.0 : wc.Richter[j];
            w.scores[9 + j] = finalScoreOnly ? 0.0 : wc.PflichtJe[j];
        }
        w.scores[6] = wc.Endnote;
        w.scores[HorseScore] = finalScoreOnly ? 0.0 : wc.Pferdenote;
        w.scores[8] = finalScoreOnly ? 0.0 : wc.Pflicht;
        w.compact = compactScores(w.scores);
        writes.push_back(std::move(w));
    }
    if (writes.empty())
        return;

    auto bind = [](Statement& q, int slot, const Write& w) {
        const RowColumns& c = w.columns;
        qsizetype at = static_cast<qsizetype>(slot) * (w.compact ? CompactFields : FullFields);
        q.paramAt(at++) = Value(identity(w.RID, w.kind, c.Streichen));
        q.paramAt(at++) = Value(static_cast<std::int64_t>(w.version));
        if (w.compact) {
            for (std::int64_t four : *w.compact)
                q.paramAt(at++) = Value(four);
            q.paramAt(at++) = valueOf(w.scores[HorseScore]);
        }
        else {
            for (const std::optional<double>& score : w.scores)
                q.paramAt(at++) = valueOf(score);
        }
        q.paramAt(at++) = Value(places(c.Abteilung, c.Platz, c.PlatzJe[0], c.PlatzJe[1]));
        q.paramAt(at++) = Value(places(c.PlatzJe[2], c.PlatzJe[3], c.PlatzJe[4], c.PlatzJe[5]));
    };
    // Rows whose scores are all whole thousandths go in the compact form (far fewer parameters).
    std::stable_partition(writes.begin(), writes.end(), [](const Write& w) { return w.compact.has_value(); });
    // The statements: per form, the largest that the rest fills, so no place of a statement goes
    // empty (each place costs the server as much as a row written).
    struct Run {
        std::size_t first;
        int size;
    };
    std::vector<Run> runs;
    for (std::size_t first = 0; first < writes.size();) {
        std::size_t left = 0;
        while (first + left < writes.size() &&
               writes[first + left].compact.has_value() == writes[first].compact.has_value())
            ++left;
        int size = BlockSizes.front();
        for (int b : BlockSizes)
            if (static_cast<std::size_t>(b) <= left)
                size = b;
        runs.push_back({first, size});
        first += static_cast<std::size_t>(size);
    }
    // All or nothing: more than one statement runs under a savepoint of its own, or in a
    // transaction that holds nothing else yet.
    const bool several = runs.size() > 1;
    const bool savepoint = several && m_passUndo == PassUndo::Savepoint;
    if (savepoint)
        savepointStatement(SavepointStep::Set).execute();
    try {
        for (const Run& run : runs) {
            Statement& q = blockStatement(run.size, writes[run.first].compact.has_value());
            for (int i = 0; i < run.size; ++i)
                bind(q, i, writes[run.first + static_cast<std::size_t>(i)]);
            q.execute();
        }
    }
    catch (...) {
        if (several) {
            try {
                if (savepoint) {
                    savepointStatement(SavepointStep::Undo).execute();
                    savepointStatement(SavepointStep::Release).execute();
                }
                else {
                    m_transaction.rollbackRetaining();
                }
            }
            catch (const FbError&) {
                // The write's own error is the one to report; a transaction that cannot go back to
                // its savepoint is ended by its owner.
            }
        }
        throw;
    }
    if (savepoint)
        savepointStatement(SavepointStep::Release).execute();
}
