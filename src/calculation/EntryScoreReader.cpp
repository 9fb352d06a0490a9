/*
 * Builds the SELECT texts for entries with their competition, sheet and judge rows, and turns the
 * result columns by position into the input of the score calculation. An entry comes either from a
 * query of its own, or from a map that readAhead() fills with two queries for many entries and
 * share() hands to a reader. The calculation that takes a reader looks in the shared map first and
 * queries the single entry only on a miss. SQL lists and reading functions depend on each other by
 * column order alone, so a column added, removed or moved in one must change in the other and in
 * the counts.
 */
#include "calculation/EntryScoreReader.h"

#include "data/Transaction.h"
#include "scoring/JudgeScores.h"

#include <QStringList>

namespace {

// The columns of one entry, in the order readEntryColumns() takes them: the entry's own, then those
// of its competition and sheet (CompetitionColumns, in readCompetitionColumns() order).
const char* const EntryOwnColumns = "N.DATEN_ID, N.PRUEFUNG_ID, N.VOLTIS, N.STATUS_ID, ";
// Unlike the entry's own columns, this list has no trailing comma, so the select that puts judge
// columns behind it adds the comma itself.
const char* const CompetitionColumns =
    "Pr.BEWERTUNGSBOGEN_ID, Pr.RICHTERANZAHL, "
    "Pr.PFERDERICHTERA, Pr.PFERDERICHTERB, Pr.PFERDERICHTERC, "
    "Pr.PFERDERICHTERD, Pr.PFERDERICHTERE, Pr.PFERDERICHTERF, "
    "Pr.ARTISTICRICHTERA, Pr.ARTISTICRICHTERB, Pr.ARTISTICRICHTERC, "
    "Pr.ARTISTICRICHTERD, Pr.ARTISTICRICHTERE, Pr.ARTISTICRICHTERF, "
    "B.ANZ_UEB_PFLICHT, B.PFLICHT_FAKTOR, B.SCHW_FAKTOR, B.GEST_FAKTOR, "
    "B.AUSF_FAKTOR, B.EIND_FAKTOR, B.ZUSATZNOTE_FAKTOR, B.ZUSATZNOTE2_FAKTOR, "
    "B.PFERDENOTE_FAKTOR, B.SCHW_TITEL, B.GEST_TITEL, B.AUSF_TITEL, B.EIND_TITEL, "
    "B.PFERDENOTE_TITEL, B.ZUSATZNOTE_TITEL, B.ZUSATZNOTE2_TITEL, B.END_FAKTOR, "
    "B.PFLICHT_ANTEIL, B.MITABZUG, B.ART1_FAKTOR, B.ART2_FAKTOR, B.ART3_FAKTOR, "
    "B.ART4_FAKTOR, B.ART5_FAKTOR, B.SCHWHS, B.SCHWS, B.SCHWM, B.SCHWL, "
    "B.SCHWNOTEN, B.KUERAUSF_FAKTOR, B.KUEREND_FAKTOR, B.KUERSCHW_FAKTOR";
constexpr int EntryOwnColumnCount = 4;
// Must equal the number of columns in CompetitionColumns: 14 from Pr and 32 from B. The judge
// columns of a full entry select therefore start at index 4 + 46 = 50; a wrong count would shift
// every judge value.
constexpr int CompetitionColumnCount = 46;
constexpr int EntryColumnCount = EntryOwnColumnCount + CompetitionColumnCount;

// NR.RICHTER, NOTE11 .. NOTE912 row by row, then the parts and counts, in readJudgeColumns() order.
QString judgeColumns()
{
    QStringList columns{QStringLiteral("NR.RICHTER")};
    // Row number and column number are joined without a separator, so row 1, column 12 gives
    // NR.NOTE112. The reading loop nests the same way, rows outside and columns inside.
    for (int e = 1; e <= JudgeRow::maxRow; ++e)
        for (int v = 1; v <= JudgeRow::maxColumn; ++v)
            columns << QStringLiteral("NR.NOTE%1%2").arg(e).arg(v);
    columns << QStringLiteral("NR.SCHW, NR.GEST, NR.AUSF, NR.EIND, NR.PFERDENOTE, NR.ZUSATZNOTE, "
                              "NR.ZUSATZNOTE2, NR.ABZUG, NR.ABZUGKUER, NR.ANZAHLHS, NR.ANZAHLS, NR.ANZAHLM, "
                              "NR.ANZAHLL, NR.ANZAHLX");
    return columns.join(QStringLiteral(", "));
}

// One entry with the judge rows it has; an entry without any still gives one row (judge part NULL).
const char* const SingleEntryFrom =
    " FROM NOTEN N"
    " JOIN PRUEFUNGEN Pr ON Pr.ID = N.PRUEFUNG_ID"
    " JOIN BEWERTUNGSBOEGEN B ON B.ID = Pr.BEWERTUNGSBOGEN_ID"
    " LEFT JOIN NOTENRICHTER NR ON NR.DATEN_ID = N.DATEN_ID AND NR.PRUEFUNG_ID = N.PRUEFUNG_ID"
    "  AND NR.RICHTER BETWEEN 1 AND :Richteranzahl"
    " WHERE N.DATEN_ID = :Daten_ID AND N.PRUEFUNG_ID = :Pruefung_ID"
    " ORDER BY NR.RICHTER";

bool hasJudge(const EntryScoreInput& input, int richter)
{
    for (const JudgeRow& j : input.judges)
        if (j.RICHTER == richter)
            return true;
    return false;
}

} // namespace

// Reads a number or a flag kept as text: NULL gives 0, " 3 " gives 3, and "" or "x" gives 0. Other
// types go through a 64-bit value that is narrowed to int.
int IntOf(const Value& v)
{
    if (v.isNull())
        return 0;
    if (v.type() == Value::Type::Text) {
        bool ok = false;
        const int i = v.toString().trimmed().toInt(&ok);
        return ok ? i : 0; // an empty or odd flag counts as not set
    }
    return static_cast<int>(v.toInt64());
}

double DoubleOf(const Value& v)
{
    return v.isNull() ? 0.0 : v.toDouble();
}

EntryScoreReader::EntryScoreReader(Transaction& transaction) : m_transaction(transaction) {}

EntryScoreReader::~EntryScoreReader() = default;

// Column order is own columns (0 to 3), competition and sheet (4 to 49), judge columns from 50,
// then the extras. extraColumns must be empty or start with a comma, and fromAndWhere must start
// with a space and define the aliases N, Pr, B and NR.
QString EntryScoreReader::selectEntries(const char* extraColumns, const char* fromAndWhere)
{
    return QStringLiteral("SELECT ") + QLatin1String(EntryOwnColumns) + QLatin1String(CompetitionColumns) +
           QStringLiteral(", ") + judgeColumns() + QLatin1String(extraColumns) + QLatin1String(fromAndWhere);
}

// Leaves out competition and sheet, so the judge columns start at index 4 instead of 50. It suits
// readAhead(), which takes those values from the competition select rather than having them
// repeated on every judge row.
QString EntryScoreReader::selectJudgeRows(const char* extraColumns, const char* fromAndWhere)
{
    return QStringLiteral("SELECT ") + QLatin1String(EntryOwnColumns) + judgeColumns() +
           QLatin1String(extraColumns) + QLatin1String(fromAndWhere);
}

// Puts Pr.ID at index 0 as the key for readAhead(), which moves the competition columns to index
// 1.
QString EntryScoreReader::selectCompetitions(const char* extraColumns, const char* fromAndWhere)
{
    return QStringLiteral("SELECT Pr.ID, ") + QLatin1String(CompetitionColumns) +
           QLatin1String(extraColumns) + QLatin1String(fromAndWhere);
}

void EntryScoreReader::readEntryColumns(const Statement& q, CompetitionSheetRow& e)
{
    e.VOLTIS = IntOf(q.field(2)); // after DATEN_ID, PRUEFUNG_ID
    e.STATUS_ID = IntOf(q.field(3));
    readCompetitionColumns(q, EntryOwnColumnCount, e);
}

// first is the index of the first competition column: 4 behind an entry's own columns, 1 behind
// Pr.ID.
void EntryScoreReader::readCompetitionColumns(const Statement& q, int first, CompetitionSheetRow& e)
{
    int c = first;
    // Each call takes the next column, so the assignments below must stay in the order of
    // CompetitionColumns. Joining them with the comma operator is sound because it evaluates
    // strictly left to right; function arguments would have no such order.
    auto i = [&] { return IntOf(q.field(c++)); };
    auto d = [&] { return DoubleOf(q.field(c++)); };
    auto s = [&] { return q.field(c++).toString(); };
    e.BEWERTUNGSBOGEN_ID = i();
    e.RICHTERANZAHL = i();
    e.PFERDERICHTERA = i(), e.PFERDERICHTERB = i(), e.PFERDERICHTERC = i();
    e.PFERDERICHTERD = i(), e.PFERDERICHTERE = i(), e.PFERDERICHTERF = i();
    e.ARTISTICRICHTERA = i(), e.ARTISTICRICHTERB = i(), e.ARTISTICRICHTERC = i();
    e.ARTISTICRICHTERD = i(), e.ARTISTICRICHTERE = i(), e.ARTISTICRICHTERF = i();
    e.ANZ_UEB_PFLICHT = i();
    e.PFLICHT_FAKTOR = d(), e.SCHW_FAKTOR = d(), e.GEST_FAKTOR = d(), e.AUSF_FAKTOR = d();
    e.EIND_FAKTOR = d(), e.ZUSATZNOTE_FAKTOR = d(), e.ZUSATZNOTE2_FAKTOR = d(), e.PFERDENOTE_FAKTOR = d();
    e.SCHW_TITEL = s(), e.GEST_TITEL = s(), e.AUSF_TITEL = s(), e.EIND_TITEL = s();
    e.PFERDENOTE_TITEL = s(), e.ZUSATZNOTE_TITEL = s(), e.ZUSATZNOTE2_TITEL = s();
    e.END_FAKTOR = d();
    e.PFLICHT_ANTEIL = d();
    e.MITABZUG = i();
    e.ART1_FAKTOR = d(), e.ART2_FAKTOR = d(), e.ART3_FAKTOR = d(), e.ART4_FAKTOR = d(), e.ART5_FAKTOR = d();
    e.SCHWHS = d(), e.SCHWS = d(), e.SCHWM = d(), e.SCHWL = d();
    e.SCHWNOTEN = i();
    e.KUERAUSF_FAKTOR = d(), e.KUEREND_FAKTOR = d(), e.KUERSCHW_FAKTOR = d();
    Q_ASSERT(c == first + CompetitionColumnCount);
}

// Returns false and leaves j untouched when the judge number is NULL, which is how an outer join
// shows an entry without judge rows.
bool EntryScoreReader::readJudgeColumns(const Statement& q, int first, JudgeRow& j)
{
    int c = first;
    const Value& richter = q.field(c++);
    if (richter.isNull())
        return false; // the entry has no judge row
    j.RICHTER = IntOf(richter);
    for (int e = 1; e <= JudgeRow::maxRow; ++e)
        for (int v = 1; v <= JudgeRow::maxColumn; ++v)
            j.setNOTE(e, v, DoubleOf(q.field(c++)));
    auto d = [&] { return DoubleOf(q.field(c++)); };
    auto i = [&] { return IntOf(q.field(c++)); };
    j.SCHW = d(), j.GEST = d(), j.AUSF = d(), j.EIND = d();
    j.PFERDENOTE = d(), j.ZUSATZNOTE = d(), j.ZUSATZNOTE2 = d(), j.ABZUG = d(), j.ABZUGKUER = d();
    j.ANZAHLHS = i(), j.ANZAHLS = i(), j.ANZAHLM = i(), j.ANZAHLL = i(), j.ANZAHLX = i();
    return true;
}

// Gives nothing when the entry, its competition or its sheet is missing, since those are inner
// joins. An entry without judges still gives a result with an empty judge list. The judge limit
// stands in the join condition, not in WHERE, where it would drop such an entry altogether.
std::optional<EntryScoreInput> EntryScoreReader::readEntry(qint64 datenId, int pruefungId, int richterAnzahl)
{
    // Prepared on first use and kept for later calls, which only bind new parameters. The SQL text
    // is static because it is the same for every reader.
    if (!m_single) {
        static const QString sql = selectEntries("", SingleEntryFrom);
        m_single = std::make_unique<Statement>(m_transaction, sql, Statement::Keep);
    }
    Statement& q = *m_single;
    q.param(QStringLiteral("Daten_ID")) = Value(static_cast<std::int64_t>(datenId));
    q.param(QStringLiteral("Pruefung_ID")) = Value(pruefungId);
    q.param(QStringLiteral("Richteranzahl")) = Value(richterAnzahl);
    q.execute();
    std::optional<EntryScoreInput> input;
    while (q.next()) {
        // The entry columns repeat on each judge row, so the first row is enough: three judges
        // give three rows, but one entry and three judge rows.
        if (!input) {
            input.emplace();
            readEntryColumns(q, input->entry);
        }
        JudgeRow judge;
        if (readJudgeColumns(q, EntryColumnCount, judge))
            input->judges.push_back(std::move(judge));
    }
    return input;
}

// Adds to entries, so keys already there keep their entry values and only gain judges not yet
// present. The competitions must be read first, because each new entry copies its competition and
// sheet from byId. The callbacks see the statement on its current row and can read the caller's
// extra columns there; eachRow also runs for rows that add no new judge.
void EntryScoreReader::readAhead(Entries& entries, Statement& competitions, Statement& judgeRows,
                                 const std::function<void(const Statement&)>& eachCompetition,
                                 const std::function<void(const Statement&)>& eachRow)
{
    QHash<int, CompetitionSheetRow> byId;
    competitions.execute();
    while (competitions.next()) {
        CompetitionSheetRow& c = byId[IntOf(competitions.field(0))];
        readCompetitionColumns(competitions, 1, c);
        if (eachCompetition)
            eachCompetition(competitions);
    }
    judgeRows.execute();
    while (judgeRows.next()) {
        // A row of the caller's without an entry (an outer join found none).
        if (judgeRows.field(0).isNull()) {
            if (eachRow)
                eachRow(judgeRows);
            continue;
        }
        const QPair<qint64, int> key(judgeRows.field(0).toInt64(), IntOf(judgeRows.field(1)));
        auto it = entries.find(key);
        if (it == entries.end()) {
            // An entry whose competition the first select did not bring reads as one without
            // competition and sheet, as an outer join would give it.
            it = entries.insert(key, EntryScoreInput{byId.value(key.second), {}});
            // These two belong to the entry, not the competition, so they are set on the entry's
            // own copy after the shared competition values were copied in.
            it->entry.VOLTIS = IntOf(judgeRows.field(2));
            it->entry.STATUS_ID = IntOf(judgeRows.field(3));
        }
        takeJudge(*it, judgeRows, EntryOwnColumnCount);
        if (eachRow)
            eachRow(judgeRows);
    }
}

// Replaces the map cached() looks in; a null pointer switches the lookup off. Sharing ownership
// keeps the entries alive as long as this reader holds them.
void EntryScoreReader::share(std::shared_ptr<const Entries> entries)
{
    m_shared = std::move(entries);
}

void EntryScoreReader::takeJudge(EntryScoreInput& input, const Statement& q, int first)
{
    JudgeRow judge;
    // Rows of several vaulter positions bring the same judge rows again.
    if (readJudgeColumns(q, first, judge) && !hasJudge(input, judge.RICHTER))
        input.judges.push_back(std::move(judge));
}

// The pointer leads into the shared map, so it holds only until share() replaces that map or the
// map changes. Null means not read ahead, not that the entry doesn't exist.
const EntryScoreInput* EntryScoreReader::cached(qint64 datenId, int pruefungId) const
{
    if (!m_shared)
        return nullptr;
    const auto it = m_shared->constFind(QPair<qint64, int>(datenId, pruefungId));
    return it == m_shared->constEnd() ? nullptr : &*it;
}

// Only start states 0 and 6 go on to the calculation; any other gives a default result without
// touching the database. An entry that doesn't exist gives the same default result.
JudgeScoresResult RichterNotenRechnen(EntryScoreReader& reader, int Voltis, int pruefungId, qint64 datenId,
                                      int voltiPosition, int art, int richterAnzahl, int startStatus)
{
    // Nothing of such an entry counts; its rows need not be read.
    if (startStatus != 0 && startStatus != 6)
        return JudgeScoresResult{};
    if (const EntryScoreInput* ahead = reader.cached(datenId, pruefungId))
        return RichterNotenRechnen(Voltis, *ahead, voltiPosition, art, richterAnzahl, startStatus);
    const std::optional<EntryScoreInput> input = reader.readEntry(datenId, pruefungId, richterAnzahl);
    if (!input)
        return JudgeScoresResult{};
    return RichterNotenRechnen(Voltis, *input, voltiPosition, art, richterAnzahl, startStatus);
}

// For a single calculation: the reader lives for this call only, so it has no shared entries and
// prepares its statement anew. Callers that calculate many entries should keep one reader and use
// the overload above.
JudgeScoresResult RichterNotenRechnen(int Voltis, int pruefungId, qint64 datenId, int voltiPosition, int art,
                                      int richterAnzahl, int startStatus, Transaction& transaction)
{
    EntryScoreReader reader(transaction);
    return RichterNotenRechnen(reader, Voltis, pruefungId, datenId, voltiPosition, art, richterAnzahl,
                               startStatus);
}
