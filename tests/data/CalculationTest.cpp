// Ranking and championship calculation on a real tournament database, served by a private Firebird
// server: scores edited, rows flagged by the database, recalculated, placed, flags cleared.
#include "TestFirebird.h"
#include "calculation/Calculations.h"
#include "calculation/DbCalculationTransaction.h"
#include "calculation/DbChampionshipStore.h"
#include "calculation/DbRankingStore.h"
#include "calculation/EntryScoreReader.h"
#include "data/FbError.h"
#include "data/Statement.h"
#include "data/Transaction.h"
#include "scoring/RankingPlacing.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <utility>

namespace {

// A sheet of the general family whose judge score is the typed SCHW: the final score is the mean of
// the judges cut to three decimals, so the figures below can be checked by hand.
constexpr int SheetA = 1000, SheetB = 1001, SheetC = 1002;
constexpr int CompA = 501, CompB = 502, CompC = 503;

struct RecordingStatusBar : StatusBar {
    void StatusTextSet(const QString& text, int) override { texts << text; }
    void StatusTextReset(int) override {}
    void StatusProgressMax(int, int) override {}
    void StatusProgressPosition(int, int) override {}
    void StatusProgressStep(int) override { ++steps; }
    QStringList texts;
    int steps = 0;
};

class CalculationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fb = std::make_unique<TestFirebird>(); }
    static void TearDownTestSuite() { fb.reset(); }

    // Every test works on a fresh copy of the base database.
    void SetUp() override
    {
        static int n = 0;
        const QString path =
            fb->copyDatabase(QStringLiteral(NUVIK_BASE_DB), QStringLiteral("calc%1.fdb").arg(++n));
        ConnectParams params = fb->params();
        params.database = path;
        db.open(params);
        dbParams = params;
        setUpTournament();
    }

    void exec(const QString& sql, const std::map<QString, Value>& params = {})
    {
        Transaction tr(db);
        Statement q(tr, sql);
        for (const auto& [name, value] : params)
            q.param(name) = value;
        q.execute();
        tr.commit();
    }

    Value scalar(const QString& sql, const std::map<QString, Value>& params = {})
    {
        Transaction tr(db, TransactionParams::reader());
        Statement q(tr, sql);
        for (const auto& [name, value] : params)
            q.param(name) = value;
        q.execute();
        return q.next() ? q.field(0) : Value();
    }

    void sheet(int id, double gewichtung)
    {
        exec(QStringLiteral(
                 "INSERT INTO BEWERTUNGSBOEGEN (ID, PRUEFUNGSART_ID, NAME, TITEL, END_FAKTOR, SCHW_FAKTOR,"
                 " GEWICHTUNG, LPO) VALUES (:id, 2, 'Test', 'Test', 1, 1, :g, '1')"),
             {{"id", id}, {"g", gewichtung}});
    }

    void competition(int id, int sheetId, int judges = 2)
    {
        exec(QStringLiteral(
                 "INSERT INTO PRUEFUNGEN (ID, NUMMER, DURCHGANG, PRUEFUNGSART_ID, BEWERTUNGSBOGEN_ID,"
                 " RICHTERANZAHL, ISTLPO, DATUM) VALUES (:id, :id, 1, 2, :b, :n, '1', DATE '2025-07-05')"),
             {{"id", id}, {"b", sheetId}, {"n", judges}});
    }

    void vaulter(qint64 id, const QString& name)
    {
        exec(QStringLiteral("INSERT INTO DATEN (ID, ART_ID, VEREIN, NAME, VORNAME, GESCHLECHT) VALUES"
                            " (:id, 2, 'RV Nord', :name, 'Anna', 'D')"),
             {{"id", Value(static_cast<std::int64_t>(id))}, {"name", name}});
    }

    void enter(qint64 datenId, int pruefungId)
    {
        exec(QStringLiteral("EXECUTE PROCEDURE ENABLEPRUEFUNG(:d, :p, 0)"),
             {{"d", Value(static_cast<std::int64_t>(datenId))}, {"p", pruefungId}});
    }

    // What a score-entry window does: edits the judge's marks.
    void score(qint64 datenId, int pruefungId, int richter, double schw)
    {
        exec(QStringLiteral("UPDATE NOTENRICHTER SET SCHW = :s WHERE DATEN_ID = :d AND PRUEFUNG_ID = :p"
                            " AND RICHTER = :r"),
             {{"s", schw},
              {"d", Value(static_cast<std::int64_t>(datenId))},
              {"p", pruefungId},
              {"r", richter}});
    }

    // Another station saves a score while the calculation runs: judge 1 of vaulter 1 in A gives 9.0.
    void stationSavesVaulter1(Connection& station)
    {
        Transaction tr(station);
        Statement q(tr, QStringLiteral("UPDATE NOTENRICHTER SET SCHW = 9.0 WHERE DATEN_ID = 1"
                                       " AND PRUEFUNG_ID = :p AND RICHTER = 1"));
        q.param(QStringLiteral("p")) = CompA;
        q.execute();
        tr.commit();
    }

    int ranking(int art, bool split, int pr1, int pr2 = 0, int pr3 = 0)
    {
        QStringList zeros;
        for (int i = 4; i <= 30; ++i)
            zeros << QStringLiteral("0");
        const QString sql =
            QStringLiteral(
                "SELECT IFOLGENID FROM RANGFOLGEERSTELLEN(:art, 1, 2, 0, '1', '1', :geteilt, '0',"
                " 'Test', :pr1, :pr2, :pr3, %1, '', '', '', '', '', '', '', '', '', '', '0', '0', '0')")
                .arg(zeros.join(QStringLiteral(", ")));
        Transaction tr(db);
        Statement q(tr, sql);
        q.param(QStringLiteral("art")) = art;
        q.param(QStringLiteral("geteilt")) = QString(split ? QStringLiteral("1") : QStringLiteral("0"));
        q.param(QStringLiteral("pr1")) = pr1;
        q.param(QStringLiteral("pr2")) = pr2;
        q.param(QStringLiteral("pr3")) = pr3;
        q.execute();
        EXPECT_TRUE(q.next());
        const int id = q.field(0).toInt();
        q.close();
        tr.commit();
        return id;
    }

    struct Row {
        double endnote = 0, richterA = 0, richterB = 0;
        std::optional<int> platz;
        QString geaendert;
    };
    std::map<qint64, Row> rows(int folgenId)
    {
        Transaction tr(db, TransactionParams::reader());
        Statement q(tr, QStringLiteral("SELECT DATEN_ID, ENDNOTE, RICHTERA, RICHTERB, PLATZ, GEAENDERT"
                                       " FROM RANGFOLGENDETAIL WHERE RANGFOLGEN_ID = :id"));
        q.param(QStringLiteral("id")) = folgenId;
        q.execute();
        std::map<qint64, Row> result;
        while (q.next()) {
            Row r;
            r.endnote = q.field(1).toDouble();
            r.richterA = q.field(2).toDouble();
            r.richterB = q.field(3).toDouble();
            if (!q.field(4).isNull())
                r.platz = q.field(4).toInt();
            r.geaendert = q.field(5).toString();
            result[q.field(0).toInt64()] = r;
        }
        return result;
    }

    // Every stored column of every row of a ranking but the keys, by participant and competition.
    std::map<std::pair<qint64, int>, QStringList> storedRows(int folgenId)
    {
        Transaction tr(db, TransactionParams::reader());
        Statement q(tr, QStringLiteral("SELECT * FROM RANGFOLGENDETAIL WHERE RANGFOLGEN_ID = :f"));
        q.param(QStringLiteral("f")) = folgenId;
        q.execute();
        std::map<std::pair<qint64, int>, QStringList> result;
        while (q.next()) {
            QStringList columns;
            for (int c = 0; c < q.columnCount(); ++c) {
                const QString name = q.columnName(c);
                if (name == QLatin1String("ID") || name == QLatin1String("RANGFOLGEN_ID"))
                    continue;
                const Value& v = q.field(c);
                columns << name + QLatin1Char('=') +
                               (v.isNull()                        ? QStringLiteral("NULL")
                                : v.type() == Value::Type::Double ? QString::number(v.toDouble(), 'g', 17)
                                                                  : v.toString());
            }
            result[{q.field(QStringLiteral("DATEN_ID")).toInt64(),
                    q.field(QStringLiteral("PRUEFUNG_ID")).toInt()}] = columns;
        }
        return result;
    }

    RankingCalculation::Result calculate(int folgenId, bool silent = true, Transaction* tr = nullptr)
    {
        return RangfolgeRechnen(db, folgenId, silent, tr, false, statusBar);
    }

    // Three vaulters in competition A (sheet A, weight 40) and B (sheet B, weight 60), vaulter 3 only in A.
    void setUpTournament()
    {
        sheet(SheetA, 40);
        sheet(SheetB, 60);
        sheet(SheetC, 100);
        competition(CompA, SheetA);
        competition(CompB, SheetB);
        competition(CompC, SheetC);
        vaulter(1, QStringLiteral("Berg"));
        vaulter(2, QStringLiteral("Kuhn"));
        vaulter(3, QStringLiteral("Wolf"));
        for (qint64 v : {1, 2, 3})
            enter(v, CompA);
        enter(1, CompB);
        enter(2, CompB);
    }

    static inline std::unique_ptr<TestFirebird> fb;
    Connection db;
    ConnectParams dbParams;
    RecordingStatusBar statusBar;
};

} // namespace

TEST_F(CalculationTest, RichterNotenRechnenReadsTheJudgeRowsOfOneEntry)
{
    score(1, CompA, 1, 7.1);
    score(1, CompA, 2, 8.25);
    Transaction tr(db);
    const JudgeScoresResult r = RichterNotenRechnen(1, CompA, 1, 0, 2, 2, 0, tr);
    EXPECT_DOUBLE_EQ(r.judgeScore[0], 7.1);
    EXPECT_DOUBLE_EQ(r.judgeScore[1], 8.25);
    EXPECT_DOUBLE_EQ(r.finalScore, 7.675);

    // Start state 1 scores nothing; a judge position without a row scores 0.
    EXPECT_DOUBLE_EQ(RichterNotenRechnen(1, CompA, 1, 0, 2, 2, 1, tr).finalScore, 0.0);
    Statement del(
        tr,
        QStringLiteral("DELETE FROM NOTENRICHTER WHERE DATEN_ID = 1 AND PRUEFUNG_ID = :p AND RICHTER = 2"));
    del.param(QStringLiteral("p")) = CompA;
    del.execute();
    const JudgeScoresResult withoutB = RichterNotenRechnen(1, CompA, 1, 0, 2, 2, 0, tr);
    EXPECT_DOUBLE_EQ(withoutB.judgeScore[1], 0.0);
    EXPECT_DOUBLE_EQ(withoutB.finalScore, 3.55);
}

TEST_F(CalculationTest, EditedScoresAreFlaggedRecalculatedPlacedAndCleared)
{
    const int f = ranking(2, false, CompA);
    score(1, CompA, 1, 7.0);
    score(1, CompA, 2, 8.0);
    score(2, CompA, 1, 7.5);
    score(2, CompA, 2, 7.5);
    score(3, CompA, 1, 6.0);
    score(3, CompA, 2, 6.123);

    auto result = calculate(f, false);
    EXPECT_EQ(result.rowsComputed, 3);
    EXPECT_TRUE(result.placed);
    auto r = rows(f);
    EXPECT_DOUBLE_EQ(r[1].endnote, 7.5);
    EXPECT_DOUBLE_EQ(r[3].endnote, 6.061);
    // Equal final scores share the place and the next place is skipped.
    EXPECT_EQ(r[1].platz, 1);
    EXPECT_EQ(r[2].platz, 1);
    EXPECT_EQ(r[3].platz, 3);
    for (const auto& [id, row] : r)
        EXPECT_EQ(row.geaendert, QStringLiteral("0")) << id;
    EXPECT_EQ(statusBar.texts,
              (QStringList{QStringLiteral("Rechne Anna Berg - RV Nord"),
                           QStringLiteral("Rechne Anna Kuhn - RV Nord"),
                           QStringLiteral("Rechne Anna Wolf - RV Nord"), QStringLiteral("Platzieren")}));

    // A judge changes a score: the database flags that row only, the next run takes just it.
    score(3, CompA, 2, 9.9);
    r = rows(f);
    EXPECT_EQ(r[3].geaendert, QStringLiteral("1"));
    EXPECT_EQ(r[1].geaendert, QStringLiteral("0"));
    result = calculate(f);
    EXPECT_EQ(result.rowsComputed, 1);
    r = rows(f);
    EXPECT_DOUBLE_EQ(r[3].endnote, 7.95);
    EXPECT_EQ(r[3].platz, 1);
    EXPECT_EQ(r[1].platz, 2);
    EXPECT_EQ(r[3].geaendert, QStringLiteral("0"));
}

TEST_F(CalculationTest, WithoutFlaggedRowsNothingIsWrittenAndNothingPlaced)
{
    const int f = ranking(2, false, CompA);
    calculate(f);
    exec(QStringLiteral("UPDATE RANGFOLGENDETAIL SET PLATZ = 99, ENDNOTE = 5 WHERE RANGFOLGEN_ID = :f"),
         {{"f", f}});
    const auto result = calculate(f);
    EXPECT_EQ(result.rowsComputed, 0);
    EXPECT_FALSE(result.placed);
    for (const auto& [id, row] : rows(f)) {
        EXPECT_EQ(row.platz, 99) << id;
        EXPECT_DOUBLE_EQ(row.endnote, 5.0) << id;
    }

    // A ranking without any row (its competition has no entries) is found and has nothing to do;
    // an id without a ranking is not found.
    const int empty = ranking(2, false, CompC);
    EXPECT_TRUE(rows(empty).empty());
    const auto none = calculate(empty);
    EXPECT_TRUE(none.found);
    EXPECT_EQ(none.rowsComputed, 0);
    EXPECT_FALSE(none.placed);
    EXPECT_FALSE(calculate(empty + 1000).found);
}

TEST_F(CalculationTest, AnEntryWithAStartStateIsRecomputedEveryTimeWithScoresOfZero)
{
    const int f = ranking(2, false, CompA);
    score(2, CompA, 1, 8.0);
    calculate(f);
    exec(QStringLiteral("UPDATE NOTEN SET STATUS_ID = 1 WHERE DATEN_ID = 2 AND PRUEFUNG_ID = :p"),
         {{"p", CompA}});
    EXPECT_EQ(calculate(f).rowsComputed, 1);
    EXPECT_EQ(calculate(f).rowsComputed, 1); // again, though its flag is clear
    const auto r = rows(f);
    EXPECT_DOUBLE_EQ(r.at(2).endnote, 0.0);
    EXPECT_DOUBLE_EQ(r.at(2).richterA, 0.0);
    EXPECT_EQ(r.at(2).geaendert, QStringLiteral("0"));
    EXPECT_FALSE(r.at(2).platz.has_value());
}

TEST_F(CalculationTest, SplitJudgingJoinsTheRoundsByWeightOrByMean)
{
    for (qint64 v : {1, 2, 3}) {
        score(v, CompA, 1, 7.0);
        score(v, CompA, 2, 7.0);
    }
    score(1, CompB, 1, 8.0);
    score(1, CompB, 2, 8.5);
    score(2, CompB, 1, 6.0);
    score(2, CompB, 2, 6.0);

    // Two rounds on sheets weighing 40 and 60.
    const int two = ranking(2, true, CompA, CompB);
    calculate(two);
    auto r = rows(two);
    EXPECT_DOUBLE_EQ(r[1].endnote, 7.75); // 0.4 * 7 + 0.6 * 8.25
    EXPECT_DOUBLE_EQ(r[1].richterB, 7.9); // judges too: 0.4 * 7 + 0.6 * 8.5
    EXPECT_DOUBLE_EQ(r[3].endnote, 2.8);  // no round-2 entry: 0.4 * 7
    EXPECT_EQ(r[1].platz, 1);

    // Three rounds without a round-3 entry: the sum of two rounds divided by three.
    enter(1, CompC);
    score(1, CompC, 1, 9.0);
    score(1, CompC, 2, 9.0);
    const int three = ranking(2, true, CompA, CompB, CompC);
    calculate(three);
    r = rows(three);
    EXPECT_DOUBLE_EQ(r[1].endnote, 8.083); // (7 + 8.25 + 9) / 3
    EXPECT_DOUBLE_EQ(r[2].endnote, 4.333); // (7 + 6) / 3
}

TEST_F(CalculationTest, SilentGivesTheSameResults)
{
    score(1, CompA, 1, 7.3);
    score(2, CompA, 2, 6.9);
    score(1, CompB, 1, 8.1);
    const int f = ranking(2, true, CompA, CompB);
    calculate(f, true);
    EXPECT_TRUE(statusBar.texts.isEmpty());
    EXPECT_EQ(statusBar.steps, 0);
    const auto silent = rows(f);

    exec(
        QStringLiteral("UPDATE RANGFOLGENDETAIL SET GEAENDERT = '1', ENDNOTE = 0, RICHTERA = 0, RICHTERB = 0,"
                       " PLATZ = NULL WHERE RANGFOLGEN_ID = :f"),
        {{"f", f}});
    calculate(f, false);
    EXPECT_EQ(statusBar.steps, 3);
    const auto loud = rows(f);
    for (const auto& [id, row] : silent) {
        EXPECT_DOUBLE_EQ(loud.at(id).endnote, row.endnote) << id;
        EXPECT_DOUBLE_EQ(loud.at(id).richterA, row.richterA) << id;
        EXPECT_EQ(loud.at(id).platz, row.platz) << id;
    }
}

TEST_F(CalculationTest, AFailingRowInTheCallersTransactionLeavesNothingHalfWritten)
{
    const int f = ranking(2, false, CompA);
    score(1, CompA, 1, 7.0);
    score(3, CompA, 1, 6.0);
    // Another station holds vaulter 2's ranking row.
    Transaction other(db, TransactionParams::window());
    Statement lock(other, QStringLiteral("UPDATE RANGFOLGENDETAIL SET ABTEILUNG = 1 WHERE DATEN_ID = 2"));
    lock.execute();

    Transaction caller(db, TransactionParams::window());
    Statement own(caller, QStringLiteral("UPDATE RANGFOLGEN SET TITEL = 'Neu' WHERE ID = :f"));
    own.param(QStringLiteral("f")) = f;
    own.execute();
    EXPECT_THROW(calculate(f, true, &caller), FbError);

    // The caller's transaction holds its own change and nothing of the calculation.
    Statement check(caller,
                    QStringLiteral("SELECT COUNT(*), MAX(ENDNOTE), MIN(GEAENDERT) FROM RANGFOLGENDETAIL"
                                   " WHERE RANGFOLGEN_ID = :f"));
    check.param(QStringLiteral("f")) = f;
    check.execute();
    ASSERT_TRUE(check.next());
    EXPECT_EQ(check.field(0).toInt(), 3);
    EXPECT_DOUBLE_EQ(check.field(1).toDouble(), 0.0);
    EXPECT_EQ(check.field(2).toString(), QStringLiteral("1"));
    check.close();
    Statement titel(caller, QStringLiteral("SELECT TITEL FROM RANGFOLGEN WHERE ID = :f"));
    titel.param(QStringLiteral("f")) = f;
    titel.execute();
    ASSERT_TRUE(titel.next());
    EXPECT_EQ(titel.field(0).toString(), QStringLiteral("Neu"));
    titel.close();
    caller.rollback();
    other.rollback();
}

TEST_F(CalculationTest, AFailingRowInItsOwnTransactionKeepsItsFlagAndIsReported)
{
    const int f = ranking(2, false, CompA);
    score(1, CompA, 1, 7.0);
    score(2, CompA, 1, 6.5);
    score(3, CompA, 1, 6.0);
    // The database refuses vaulter 2's result (as it would a row it cannot store).
    Transaction ddl(db);
    ddl.executeImmediate(
        QStringLiteral("CREATE TRIGGER TEST_WEIGERN FOR RANGFOLGENDETAIL BEFORE INSERT OR UPDATE AS BEGIN"
                       " IF (NEW.DATEN_ID = 2 AND NEW.GEAENDERT = '0' AND (INSERTING OR OLD.GEAENDERT = '1'))"
                       " THEN EXCEPTION E_NUVIK 'Zeile gesperrt'; END"));
    ddl.commit();

    EXPECT_THROW(calculate(f), FbError);
    const auto r = rows(f);
    EXPECT_EQ(r.at(1).geaendert, QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(r.at(1).endnote, 3.5);
    EXPECT_EQ(r.at(2).geaendert, QStringLiteral("1")); // to be recomputed next time
    EXPECT_EQ(r.at(3).geaendert, QStringLiteral("1")); // the loop ended before it
    EXPECT_EQ(r.at(1).platz, 1);                       // the placing still ran and was committed
}

namespace {

struct ChampionshipRow {
    double p1 = 0, p2 = 0, end = 0;
    int platz = 0;
    QString geaendert;
};

std::map<qint64, ChampionshipRow> championshipRows(Connection& db, int id)
{
    std::map<qint64, ChampionshipRow> r;
    Transaction tr(db, TransactionParams::reader());
    Statement q(tr, QStringLiteral("SELECT DATEN_ID, PRUEFUNG1, PRUEFUNG2, ENDERGEBNIS, PLATZ, GEAENDERT"
                                   " FROM MEISTERSCHAFTENDETAIL WHERE MEISTERSCHAFTEN_ID = :id"));
    q.param(QStringLiteral("id")) = id;
    q.execute();
    while (q.next())
        r[q.field(0).toInt64()] = {q.field(1).toDouble(), q.field(2).toDouble(), q.field(3).toDouble(),
                                   q.field(4).toInt(), q.field(5).toString()};
    return r;
}

} // namespace

TEST_F(CalculationTest, ChampionshipWeighsOnlyItsRoundsAndPlaces)
{
    // A new championship's defaults (every weight 1), no pre-scores, two rounds; round 1 offers
    // competitions A and C, and the entry in the one with the higher id counts.
    exec(QStringLiteral("INSERT INTO MEISTERSCHAFTEN (ID, PRUEFUNGSART_ID, TITEL, ANZ_UMLAEUFE, UMLAUF1_PR1,"
                        " UMLAUF1_PR2, UMLAUF2_PR1) VALUES (7, 2, 'Test', 2, :a, :c, :b)"),
         {{"a", CompA}, {"b", CompB}, {"c", CompC}});
    exec(QStringLiteral("EXECUTE PROCEDURE MEISTERSCHAFTAKTIVIEREN(7)"));
    enter(1, CompC);
    score(1, CompA, 1, 5.0);
    score(1, CompC, 1, 7.0);
    score(1, CompC, 2, 7.0);
    score(1, CompB, 1, 8.0);
    score(1, CompB, 2, 8.0);
    score(2, CompA, 1, 7.5);
    score(2, CompA, 2, 7.5);
    score(2, CompB, 1, 7.5);
    score(2, CompB, 2, 7.5);
    exec(QStringLiteral("UPDATE MEISTERSCHAFTENDETAIL SET VORNOTE1 = 9, VORNOTE2 = 9"));

    const auto result = MeisterschaftRechnen(db, 7, false, nullptr, false, statusBar);
    EXPECT_TRUE(result.placed);
    std::map<qint64, ChampionshipRow> r = championshipRows(db, 7);
    EXPECT_DOUBLE_EQ(r[1].p1, 7.0);  // competition C, not A
    EXPECT_DOUBLE_EQ(r[1].end, 7.5); // the mean of the two rounds; the pre-scores do not count
    EXPECT_DOUBLE_EQ(r[2].end, 7.5);
    EXPECT_DOUBLE_EQ(r[3].end, 0.0);
    EXPECT_EQ(r[1].platz, 1);
    EXPECT_EQ(r[2].platz, 1);
    EXPECT_EQ(r[3].platz, 3);
    for (const auto& [id, row] : r)
        EXPECT_EQ(row.geaendert, QStringLiteral("0")) << id;
    EXPECT_TRUE(statusBar.texts.contains(QStringLiteral("Rechne Ergebnisse")));

    // Nothing changed: no round result is computed, the final results and the placing still run.
    const auto again = MeisterschaftRechnen(db, 7, true, nullptr, false, statusBar);
    EXPECT_EQ(again.roundResultsWritten, 0);
    EXPECT_EQ(again.finalResults, 3);
}

TEST_F(CalculationTest, BestCompulsoryWithSplitJudgingJoinsEachVaultersOwnRounds)
{
    // Group competitions on two sheets of two compulsory exercises, weighing 50 each.
    for (int id : {1010, 1011})
        exec(QStringLiteral(
                 "INSERT INTO BEWERTUNGSBOEGEN (ID, PRUEFUNGSART_ID, NAME, TITEL, END_FAKTOR,"
                 " ANZ_UEB_PFLICHT, GEWICHTUNG, LPO) VALUES (:id, 1, 'Gruppe', 'Gruppe', 1, 2, 50, '1')"),
             {{"id", id}});
    for (int c : {601, 602})
        exec(QStringLiteral(
                 "INSERT INTO PRUEFUNGEN (ID, NUMMER, DURCHGANG, PRUEFUNGSART_ID, BEWERTUNGSBOGEN_ID,"
                 " RICHTERANZAHL, ISTLPO) VALUES (:id, :id, 1, 1, :b, 2, '1')"),
             {{"id", c}, {"b", c == 601 ? 1010 : 1011}});
    exec(
        QStringLiteral("INSERT INTO DATEN (ID, ART_ID, VEREIN, GRUPPE) VALUES (40, 1, 'RV Nord', 'Nord I')"));
    for (int c : {601, 602}) {
        enter(40, c);
        exec(QStringLiteral("UPDATE NOTEN SET VOLTIS = 2, V1 = 'Ida', N1 = 'Abt', V2 = 'Ole', N2 = 'Berg'"
                            " WHERE DATEN_ID = 40 AND PRUEFUNG_ID = :c"),
             {{"c", c}});
    }
    // Vaulter 1 scores 6 in round 1 and 8 in round 2, vaulter 2 scores 7 and 9.
    auto marks = [&](int c, double v1, double v2) {
        exec(QStringLiteral("UPDATE NOTENRICHTER SET NOTE11 = :a, NOTE21 = :a, NOTE12 = :b, NOTE22 = :b"
                            " WHERE DATEN_ID = 40 AND PRUEFUNG_ID = :c"),
             {{"a", v1}, {"b", v2}, {"c", c}});
    };
    marks(601, 6.0, 7.0);
    marks(602, 8.0, 9.0);

    const int f = ranking(4, true, 601, 602);
    calculate(f, false);
    std::map<int, double> byPos;
    {
        Transaction tr(db, TransactionParams::reader());
        Statement q(tr, QStringLiteral("SELECT POS, ENDNOTE FROM RANGFOLGENDETAIL WHERE RANGFOLGEN_ID = :f"));
        q.param(QStringLiteral("f")) = f;
        q.execute();
        while (q.next())
            byPos[q.field(0).toInt()] = q.field(1).toDouble();
    }
    EXPECT_DOUBLE_EQ(byPos[1], 7.0); // (6 + 8) / 2
    EXPECT_DOUBLE_EQ(byPos[2], 8.0); // (7 + 9) / 2
    EXPECT_TRUE(statusBar.texts.contains(QStringLiteral("Rechne Ole Berg - RV Nord")));

    // A round-2 score flags the vaulter rows of the group.
    marks(602, 8.0, 9.9);
    EXPECT_EQ(calculate(f).rowsComputed, 2);
}

TEST_F(CalculationTest, AParticipantLeftWithoutAnEntryInAChangedRoundLosesThatRoundsOldResult)
{
    // Round 1 is competition A, round 2 competition B; vaulter 3 has no entry in B.
    exec(QStringLiteral("INSERT INTO MEISTERSCHAFTEN (ID, PRUEFUNGSART_ID, TITEL, ANZ_VORNOTEN, ANZ_UMLAEUFE,"
                        " UMLAUF1_PR1, UMLAUF2_PR1) VALUES (8, 2, 'Test', 0, 2, :a, :b)"),
         {{"a", CompA}, {"b", CompB}});
    exec(QStringLiteral("EXECUTE PROCEDURE MEISTERSCHAFTAKTIVIEREN(8)"));
    for (qint64 v : {1, 2, 3})
        for (int r : {1, 2})
            score(v, CompA, r, 6.0 + static_cast<double>(v));
    for (qint64 v : {1, 2})
        for (int r : {1, 2})
            score(v, CompB, r, 8.0);
    MeisterschaftRechnen(db, 8, true, nullptr, false, statusBar);
    auto roundTwo = [&](qint64 datenId) {
        return scalar(
                   QStringLiteral("SELECT PRUEFUNG2 FROM MEISTERSCHAFTENDETAIL WHERE MEISTERSCHAFTEN_ID = 8"
                                  " AND DATEN_ID = :d"),
                   {{"d", Value(static_cast<std::int64_t>(datenId))}})
            .toDouble();
    };
    const double before = roundTwo(1);
    ASSERT_GT(before, 0.0);

    // Round 2 now takes competition C, where only vaulter 2 is entered: vaulter 1's result of B no
    // longer belongs to the championship, and the other rows are left as they are computed.
    enter(2, CompC);
    score(2, CompC, 1, 9.0);
    score(2, CompC, 2, 9.0);
    exec(QStringLiteral("UPDATE MEISTERSCHAFTEN SET UMLAUF2_PR1 = :c WHERE ID = 8"), {{"c", CompC}});
    MeisterschaftRechnen(db, 8, true, nullptr, false, statusBar);

    EXPECT_DOUBLE_EQ(roundTwo(1), 0.0);
    EXPECT_GT(roundTwo(2), before); // competition C's result
    EXPECT_DOUBLE_EQ(roundTwo(3), 0.0);
    const double first = scalar(QStringLiteral("SELECT PRUEFUNG1 FROM MEISTERSCHAFTENDETAIL WHERE"
                                               " MEISTERSCHAFTEN_ID = 8 AND DATEN_ID = 1"))
                             .toDouble();
    EXPECT_GT(first, 0.0); // round 1 is untouched
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT ENDERGEBNIS FROM MEISTERSCHAFTENDETAIL WHERE"
                                           " MEISTERSCHAFTEN_ID = 8 AND DATEN_ID = 1"))
                         .toDouble(),
                     first / 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT PLATZ FROM MEISTERSCHAFTENDETAIL WHERE MEISTERSCHAFTEN_ID = 8"
                                    " AND DATEN_ID = 2"))
                  .toInt(),
              1);
}

namespace {

// Lets another station save a score at a given moment of a championship's calculation: after the
// calculation has read the scores of one participant, or just before it writes the final results.
struct StationDuringChampionship : DbChampionshipStore {
    using DbChampionshipStore::DbChampionshipStore;
    JudgeScoresResult scores(const ChampionshipRoundRow& row, int art) override
    {
        JudgeScoresResult result = DbChampionshipStore::scores(row, art);
        if (row.DATEN_ID == afterScoresOf)
            runStation();
        return result;
    }
    int writeFinalResults(int id, const std::optional<ChampionshipWeights>& weights) override
    {
        if (beforeFinalResults)
            runStation();
        return DbChampionshipStore::writeFinalResults(id, weights);
    }
    void runStation()
    {
        if (station)
            station();
        station = nullptr;
    }
    qint64 afterScoresOf = 0;
    bool beforeFinalResults = false;
    std::function<void()> station;
};

} // namespace

TEST_F(CalculationTest, AScoreSavedWhileTheChampionshipIsCalculatedIsNotLost)
{
    // One round, competition A. Each case starts from vaulter 1 scoring 7 (place 1), vaulter 2
    // scoring 6 and vaulter 3 scoring 5, calculated.
    exec(QStringLiteral("INSERT INTO MEISTERSCHAFTEN (ID, PRUEFUNGSART_ID, TITEL, ANZ_VORNOTEN, ANZ_UMLAEUFE,"
                        " UMLAUF1_PR1) VALUES (9, 2, 'Test', 0, 1, :a)"),
         {{"a", CompA}});
    exec(QStringLiteral("EXECUTE PROCEDURE MEISTERSCHAFTAKTIVIEREN(9)"));
    for (int r : {1, 2})
        score(3, CompA, r, 5.0);

    Connection other;
    other.open(dbParams);
    // What a station's score entry does: saves one judge's mark and commits.
    auto stationSaves = [&](qint64 datenId, double schw) {
        return [&other, datenId, schw] {
            Transaction tr(other);
            Statement q(tr, QStringLiteral("UPDATE NOTENRICHTER SET SCHW = :s WHERE DATEN_ID = :d"
                                           " AND PRUEFUNG_ID = :p AND RICHTER = 2"));
            q.param(QStringLiteral("s")) = schw;
            q.param(QStringLiteral("d")) = Value(static_cast<std::int64_t>(datenId));
            q.param(QStringLiteral("p")) = CompA;
            q.execute();
            tr.commit();
        };
    };
    // A station saves vaulter 1's second mark, making its true result 4.5 (place 3):
    // (a) while vaulter 1's row is being recomputed (flagged when the calculation read it, by a first
    //     mark of 6), after the calculation has read its scores;
    // (b) while vaulter 1's row is left alone (not flagged when the calculation read it; vaulter 2's
    //     new 7.5 is what is recomputed), just before the final results are written.
    struct Case {
        const char* name;
        bool whileRecomputed;
        bool own;
    };
    const Case cases[] = {{"(a) own transaction", true, true},
                          {"(a) caller's transaction", true, false},
                          {"(b) own transaction", false, true},
                          {"(b) caller's transaction", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (qint64 v : {1, 2})
            for (int r : {1, 2})
                score(v, CompA, r, 8.0 - static_cast<double>(v));
        MeisterschaftRechnen(db, 9, true, nullptr, false, statusBar);
        if (c.whileRecomputed)
            score(1, CompA, 1, 6.0);
        else
            score(2, CompA, 1, 9.0);

        DbCalculationTransaction transaction(db, nullptr);
        std::unique_ptr<Transaction> caller;
        if (!c.own)
            caller = std::make_unique<Transaction>(db, TransactionParams::window());
        DbCalculationTransaction callers(db, caller.get());
        CalculationTransaction& t = c.own ? static_cast<CalculationTransaction&>(transaction) : callers;
        StationDuringChampionship store(c.own ? transaction.transaction() : *caller);
        if (c.whileRecomputed)
            store.afterScoresOf = 1;
        else
            store.beforeFinalResults = true;
        store.station = stationSaves(1, c.whileRecomputed ? 3.0 : 2.0);
        ChampionshipCalculation(store, t, statusBar).run(9, true);
        if (caller)
            caller->commit();
        EXPECT_FALSE(store.station); // the station did save

        // Vaulter 1's row is left as the station left it, flagged for the next calculation (not with
        // the 6.5 of the scores read in (a)); the others are computed and placed.
        auto r = championshipRows(db, 9);
        EXPECT_EQ(r[1].geaendert, QStringLiteral("1"));
        EXPECT_DOUBLE_EQ(r[1].p1, 7.0);
        EXPECT_EQ(r[2].geaendert, QStringLiteral("0"));
        EXPECT_EQ(r[3].geaendert, QStringLiteral("0"));
        const double second = c.whileRecomputed ? 6.0 : 7.5;
        EXPECT_DOUBLE_EQ(r[2].end, second);
        EXPECT_EQ(r[2].platz, c.whileRecomputed ? 2 : 1);

        // The next calculation takes the station's score.
        MeisterschaftRechnen(db, 9, true, nullptr, false, statusBar);
        r = championshipRows(db, 9);
        EXPECT_EQ(r[1].geaendert, QStringLiteral("0"));
        EXPECT_DOUBLE_EQ(r[1].p1, 4.5);
        EXPECT_DOUBLE_EQ(r[1].end, 4.5);
        EXPECT_EQ(r[1].platz, 3);
        EXPECT_EQ(r[2].platz, 1);
        EXPECT_EQ(r[3].platz, 2);
    }
}

TEST_F(CalculationTest, AChampionshipChangedWhileItIsCalculatedIsCalculatedAgain)
{
    // Round 1 is competition A; vaulter 1 scores 7 there and 9 in competition B, vaulter 3 has no
    // entry in B.
    exec(QStringLiteral("INSERT INTO MEISTERSCHAFTEN (ID, PRUEFUNGSART_ID, TITEL, ANZ_VORNOTEN, ANZ_UMLAEUFE,"
                        " UMLAUF1_PR1) VALUES (9, 2, 'Test', 0, 1, :a)"),
         {{"a", CompA}});
    exec(QStringLiteral("EXECUTE PROCEDURE MEISTERSCHAFTAKTIVIEREN(9)"));
    for (int r : {1, 2}) {
        score(1, CompA, r, 7.0);
        score(1, CompB, r, 9.0);
        score(3, CompA, r, 5.0);
    }
    MeisterschaftRechnen(db, 9, true, nullptr, false, statusBar);
    score(1, CompA, 1, 6.0); // vaulter 1 is recomputed next

    // The office gives round 1 competition B while the calculation is busy with vaulter 1.
    Connection office;
    office.open(dbParams);
    DbCalculationTransaction transaction(db, nullptr);
    StationDuringChampionship store(transaction.transaction());
    store.afterScoresOf = 1;
    store.station = [&] {
        Transaction tr(office);
        Statement q(tr, QStringLiteral("UPDATE MEISTERSCHAFTEN SET UMLAUF1_PR1 = :b WHERE ID = 9"));
        q.param(QStringLiteral("b")) = CompB;
        q.execute();
        tr.commit();
    };
    ChampionshipCalculation(store, transaction, statusBar).run(9, true);
    EXPECT_FALSE(store.station);

    // Every row stays flagged, vaulter 1's without the result of competition A it was computed with.
    auto r = championshipRows(db, 9);
    for (const auto& [id, row] : r)
        EXPECT_EQ(row.geaendert, QStringLiteral("1")) << id;
    EXPECT_DOUBLE_EQ(r[1].p1, 7.0);

    // The next calculation takes competition B.
    MeisterschaftRechnen(db, 9, true, nullptr, false, statusBar);
    r = championshipRows(db, 9);
    EXPECT_DOUBLE_EQ(r[1].p1, 9.0);
    EXPECT_DOUBLE_EQ(r[3].p1, 0.0);
    EXPECT_EQ(r[1].platz, 1);
    for (const auto& [id, row] : r)
        EXPECT_EQ(row.geaendert, QStringLiteral("0")) << id;
}

TEST_F(CalculationTest, DropRuleOneStrikesTheHighestAndTheLowestJudgeOfTheRowsItPlaces)
{
    // Four judges, drop rule 1; the ranking counts the four judges.
    constexpr int CompD = 504;
    competition(CompD, SheetC, 4);
    exec(QStringLiteral("UPDATE PRUEFUNGEN SET STREICHUNG_ID = 1 WHERE ID = :id"), {{"id", CompD}});
    for (qint64 v : {1, 2, 3})
        enter(v, CompD);
    const int f = ranking(2, false, CompD);
    exec(QStringLiteral("UPDATE RANGFOLGEN SET RICHTERANZAHL = 4 WHERE ID = :id"), {{"id", f}});
    const std::map<qint64, std::array<double, 4>> marks = {
        {1, {7.0, 8.0, 6.5, 7.5}}, // B highest, C lowest
        {2, {7.0, 7.0, 7.0, 7.0}}, // all alike: the first is the highest, the last the lowest
        {3, {5.0, 9.0, 9.0, 5.0}}, // the first of the highest, the last of the lowest
    };
    for (const auto& [v, m] : marks)
        for (int r = 1; r <= 4; ++r)
            score(v, CompD, r, m[static_cast<std::size_t>(r - 1)]);

    struct Expected {
        double endnote;
        QString struck; // STREICHENA .. STREICHEND
        int platz;
    };
    std::map<qint64, Expected> expected = {
        {1, {7.25, QStringLiteral("0110"), 1}},
        {2, {7.0, QStringLiteral("1001"), 2}},
        {3, {7.0, QStringLiteral("0101"), 2}},
    };
    auto check = [&](const char* when) {
        Transaction tr(db, TransactionParams::reader());
        Statement q(tr, QStringLiteral("SELECT DATEN_ID, ENDNOTE, STREICHENA || STREICHENB || STREICHENC ||"
                                       " STREICHEND || STREICHENE || STREICHENF, PLATZ, RICHTERB"
                                       " FROM RANGFOLGENDETAIL WHERE RANGFOLGEN_ID = :f"));
        q.param(QStringLiteral("f")) = f;
        q.execute();
        int n = 0;
        while (q.next()) {
            const Expected& e = expected.at(q.field(0).toInt64());
            EXPECT_DOUBLE_EQ(q.field(1).toDouble(), e.endnote) << when << " " << q.field(0).toInt64();
            EXPECT_EQ(q.field(2).toString(), e.struck + QStringLiteral("00"))
                << when << " " << q.field(0).toInt64();
            EXPECT_EQ(q.field(3).toInt(), e.platz) << when << " " << q.field(0).toInt64();
            ++n;
        }
        EXPECT_EQ(n, 3) << when;
    };
    calculate(f);
    check("first calculation");

    // Judge A raises vaulter 1's mark: only that row is recomputed; the others are placed as they
    // stand and keep their drops.
    score(1, CompD, 1, 7.5);
    EXPECT_EQ(calculate(f).rowsComputed, 1);
    expected[1].endnote = 7.5;
    check("second calculation");

    // The placing alone leaves the rows as they are.
    {
        Transaction tr(db);
        Statement place(tr, QStringLiteral("EXECUTE PROCEDURE PLATZIEREN(:f)"));
        place.param(QStringLiteral("f")) = f;
        place.execute();
        tr.commit();
    }
    check("placing again");
}

namespace {

// Writes the rows one after the other and then places the ranking, as the calculation does when
// its one pass cannot be used.
struct RowByRowStore : DbRankingStore {
    using DbRankingStore::DbRankingStore;
    void writeAndPlace(int, const std::vector<RankingRowValues>&) override
    {
        throw std::runtime_error("one pass refused");
    }
};

} // namespace

TEST_F(CalculationTest, OnePassStoresTheSameRowsAsWritingRowByRowThenPlacing)
{
    // Competition D: four judges, drop rule 1. Vaulters 4 .. 6 only in D; 6 starts out of
    // competition (scored, not placed).
    constexpr int CompD = 504;
    competition(CompD, SheetC, 4);
    exec(QStringLiteral("UPDATE PRUEFUNGEN SET STREICHUNG_ID = 1 WHERE ID = :id"), {{"id", CompD}});
    for (qint64 v : {4, 5, 6}) {
        vaulter(v, QStringLiteral("V%1").arg(v));
        enter(v, CompD);
    }
    const std::map<std::pair<qint64, int>, std::array<double, 4>> marks = {
        {{1, CompA}, {7.0, 8.0}},           {{2, CompA}, {7.5, 7.5}},
        {{3, CompA}, {6.0, 6.123}},         {{1, CompB}, {8.0, 8.5}},
        {{2, CompB}, {6.0, 6.0}},           {{4, CompD}, {7.0, 8.0, 6.5, 7.5}},
        {{5, CompD}, {5.0, 9.0, 9.0, 5.0}}, {{6, CompD}, {7.0, 7.0, 7.0, 7.0}},
    };
    for (const auto& [entry, m] : marks)
        for (int r = 1; r <= (entry.second == CompD ? 4 : 2); ++r)
            score(entry.first, entry.second, r, m[static_cast<std::size_t>(r - 1)]);
    exec(QStringLiteral("UPDATE NOTEN SET STATUS_ID = 6 WHERE DATEN_ID = 6"));

    // Each definition twice: one ranking for each way of writing.
    struct Definition {
        const char* what;
        bool split;
        int pr1, pr2, abteilungen;
    };
    const Definition definitions[] = {
        {"A and D in two divisions, four judges", false, CompA, CompD, 2},
        {"split judging over A and B", true, CompA, CompB, 1},
    };
    std::vector<std::pair<int, int>> pairs;
    for (const Definition& d : definitions) {
        std::pair<int, int> pair;
        for (int* f : {&pair.first, &pair.second}) {
            *f = ranking(2, d.split, d.pr1, d.pr2);
            exec(QStringLiteral("UPDATE RANGFOLGEN SET RICHTERANZAHL = 4, ABTEILUNGEN = :a WHERE ID = :id"),
                 {{"a", d.abteilungen}, {"id", *f}});
        }
        pairs.push_back(pair);
    }

    auto calculateBothWays = [&](const char* when) {
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            // In the caller's transaction a failing pass is not replaced by the row-by-row writing.
            Transaction caller(db, TransactionParams::window());
            const auto onePass = calculate(pairs[i].first, true, &caller);
            caller.commit();
            DbCalculationTransaction transaction(db, nullptr);
            RowByRowStore store(transaction.transaction());
            const auto rowByRow =
                RankingCalculation(store, transaction, statusBar).run(pairs[i].second, true);
            EXPECT_EQ(onePass.rowsComputed, rowByRow.rowsComputed) << when << ": " << definitions[i].what;
            EXPECT_TRUE(onePass.placed) << when << ": " << definitions[i].what;
            const auto a = storedRows(pairs[i].first), b = storedRows(pairs[i].second);
            EXPECT_FALSE(a.empty());
            EXPECT_EQ(a, b) << when << ": " << definitions[i].what;
        }
    };
    calculateBothWays("first calculation");
    // The rows the placing gives, checked by hand (divisions take the placed rows in turn: 1 and 2
    // tie at 7.5 and go to divisions 1 and 2; the drop rule gives 4 7.25, 5 and 6 7.0).
    auto platz = [&](int f, qint64 v) {
        return scalar(QStringLiteral("SELECT ABTEILUNG || '/' || COALESCE(PLATZ, 0) || '/' || CAST(ENDNOTE "
                                     "AS NUMERIC(9, 3)) ||"
                                     " '/' || STREICHENA || STREICHENB || STREICHENC || STREICHEND"
                                     " FROM RANGFOLGENDETAIL WHERE RANGFOLGEN_ID = :f AND DATEN_ID = :v"),
                      {{"f", f}, {"v", Value(static_cast<std::int64_t>(v))}})
            .toString();
    };
    EXPECT_EQ(platz(pairs[0].first, 1), QStringLiteral("1/1/7.500/0000"));
    EXPECT_EQ(platz(pairs[0].first, 2), QStringLiteral("2/1/7.500/0000"));
    EXPECT_EQ(platz(pairs[0].first, 4), QStringLiteral("1/2/7.250/0110"));
    EXPECT_EQ(platz(pairs[0].first, 5), QStringLiteral("2/2/7.000/0101"));
    EXPECT_EQ(platz(pairs[0].first, 3), QStringLiteral("1/3/6.061/0000"));
    EXPECT_EQ(platz(pairs[0].first, 6), QStringLiteral("1/0/7.000/1001")); // out of competition: no place

    // Judge A raises vaulter 5 (only that row is flagged), vaulter 3 does not start (recomputed
    // every time): the others are placed as they stand.
    score(5, CompD, 1, 9.5);
    exec(QStringLiteral("UPDATE NOTEN SET STATUS_ID = 1 WHERE DATEN_ID = 3"));
    calculateBothWays("second calculation");
    EXPECT_EQ(platz(pairs[0].first, 5), QStringLiteral("1/1/9.000/1001"));
    EXPECT_EQ(platz(pairs[0].first, 3), QStringLiteral("1/0/0.000/0000"));
}

// The places are computed where the values are and written with them; they must be the database's
// own (PLATZIEREN), down to its rounding.
TEST_F(CalculationTest, TheRoundingAndTheDropRuleOfThePlacingAreTheDatabases)
{
    Transaction tr(db, TransactionParams::reader());
    Statement round(tr, QStringLiteral("SELECT CAST(ROUND(CAST(:x AS DOUBLE PRECISION), 3) * 1000 AS BIGINT)"
                                       " FROM RDB$DATABASE"));
    for (double x : {0.0,
                     7.0,
                     6.9995,
                     7.0005,
                     7.0015,
                     7.00049999999,
                     8.1245,
                     8.1255,
                     0.0005,
                     -0.0005,
                     -2.3455,
                     1.0 / 3.0,
                     0.1 + 0.2,
                     9.9995,
                     5.55e-17,
                     8.699999999999999,
                     0.000499999999999999,
                     0.0014999999999999,
                     -0.000499999999999999,
                     0.0124999999999999}) {
        round.param(QStringLiteral("x")) = x;
        round.execute();
        ASSERT_TRUE(round.next());
        EXPECT_EQ(round.field(0).toInt64(), ThousandthsOf(x)) << x;
        round.close();
    }

    Statement drop(tr, QStringLiteral("SELECT OENDNOTE, OSTREICHENA || OSTREICHENB || OSTREICHENC ||"
                                      " OSTREICHEND || OSTREICHENE || OSTREICHENF"
                                      " FROM STREICHUNG(:n, :e, :a, :b, :c, :d, :e2, :f)"));
    std::mt19937 random(4711);
    const double marks[] = {5.0, 6.5, 6.55, 7.0, 7.05, 7.1, 8.0, 8.35, 9.95, 0.0, 7.123, 6.877};
    std::uniform_int_distribution<std::size_t> pick(0, std::size(marks) - 1);
    for (int round2 = 0; round2 < 200; ++round2) {
        const int n = 3 + round2 % 4;
        std::array<std::optional<double>, 6> judges;
        for (auto& j : judges)
            j = marks[pick(random)];
        if (round2 % 7 == 0)
            judges[1].reset(); // a judge without a score counts 0
        drop.param(QStringLiteral("n")) = n;
        drop.param(QStringLiteral("e")) = 4.2;
        const char* const names[] = {"a", "b", "c", "d", "e2", "f"};
        for (std::size_t i = 0; i < 6; ++i)
            drop.param(QLatin1String(names[i])) = judges[i] ? Value(*judges[i]) : Value();
        drop.execute();
        ASSERT_TRUE(drop.next());
        const DropResult mine = ApplyDropRule(n, 4.2, judges);
        QString struck;
        for (bool b : mine.struck)
            struck += b ? QLatin1Char('1') : QLatin1Char('0');
        EXPECT_EQ(drop.field(0).toDouble(), mine.Endnote) << n << " judges, case " << round2;
        EXPECT_EQ(drop.field(1).toString(), struck) << n << " judges, case " << round2;
        drop.close();
    }
    EXPECT_EQ(ApplyDropRule(2, 4.2, {7.0, 8.0}).Endnote, 4.2); // below three judges nothing is struck
}

TEST_F(CalculationTest, RowsPlacedWithTheirValuesEqualTheRowsWrittenThenPlacedByTheDatabase)
{
    // Thirty vaulters, twenty in A, ten in D (drop rule 1); some do not start or start out of
    // competition. Two twin rankings over A and D for each set-up: one written with its places in one
    // pass, the other written and then placed by PLATZIEREN.
    constexpr int CompD = 504;
    competition(CompD, SheetC, 4);
    exec(QStringLiteral("UPDATE PRUEFUNGEN SET STREICHUNG_ID = 1 WHERE ID = :id"), {{"id", CompD}});
    for (qint64 v = 10; v < 40; ++v) {
        vaulter(v, QStringLiteral("V%1").arg(v));
        enter(v, v % 3 == 0 ? CompD : CompA);
    }
    exec(QStringLiteral("UPDATE NOTEN SET STATUS_ID = 1 WHERE DATEN_ID IN (11, 12)"));
    exec(QStringLiteral("UPDATE NOTEN SET STATUS_ID = 6 WHERE DATEN_ID IN (13, 15)"));

    // Scores close to each other on three decimals, so ties and near-ties are many.
    const double pool[] = {6.9995, 7.0, 7.0004999, 7.0005, 7.0015, 8.125, 8.1245, 0.0, 9.9999, 7.5};
    std::mt19937 random(815);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pool) - 1);

    // The row ids of a ranking by participant and competition.
    auto ids = [&](int f) {
        Transaction tr(db, TransactionParams::reader());
        Statement q(tr, QStringLiteral("SELECT DATEN_ID, PRUEFUNG_ID, ID FROM RANGFOLGENDETAIL"
                                       " WHERE RANGFOLGEN_ID = :f ORDER BY ID"));
        q.param(QStringLiteral("f")) = f;
        q.execute();
        std::vector<std::pair<std::pair<qint64, int>, int>> result;
        while (q.next())
            result.push_back({{q.field(0).toInt64(), q.field(1).toInt()}, q.field(2).toInt()});
        return result;
    };

    struct SetUp {
        int judges, divisions;
    };
    for (const SetUp& setUp : {SetUp{2, 1}, SetUp{4, 3}, SetUp{6, 2}}) {
        const QString what = QStringLiteral("%1 judges, %2 divisions").arg(setUp.judges).arg(setUp.divisions);
        std::array<int, 2> twins{};
        for (int& f : twins) {
            f = ranking(2, false, CompA, CompD);
            exec(QStringLiteral("UPDATE RANGFOLGEN SET RICHTERANZAHL = :j, ABTEILUNGEN = :a WHERE ID = :id"),
                 {{"j", setUp.judges}, {"a", setUp.divisions}, {"id", f}});
        }
        const auto rowsA = ids(twins[0]), rowsB = ids(twins[1]);
        ASSERT_EQ(rowsA.size(), rowsB.size());
        ASSERT_GT(rowsA.size(), 16U); // more rows than one statement writes

        // Each pass recomputes some rows (all of them first) with values from the pool.
        for (int pass = 0; pass < 3; ++pass) {
            std::vector<RankingRowValues> valuesA, valuesB;
            for (std::size_t i = 0; i < rowsA.size(); ++i) {
                if (pass > 0 && random() % 3 != 0)
                    continue;
                // Every other row only with scores of whole thousandths, as the sheets give them (but
                // the horse score).
                auto score = [&] {
                    const double x = pool[pick(random)];
                    return i % 2 == 0 ? std::floor(x * 1000 + 0.5) / 1000 : x;
                };
                RankingRowValues v;
                for (double& r : v.Richter)
                    r = score();
                v.Endnote = score();
                v.Pferdenote = pool[pick(random)] + 1e-15; // the horse score seldom is
                v.Pflicht = score();
                for (double& p : v.PflichtJe)
                    p = score();
                v.RID = rowsA[i].second;
                valuesA.push_back(v);
                v.RID = rowsB[i].second;
                valuesB.push_back(v);
            }
            if (pass == 2) {
                // Rows not recomputed may hold no value at all.
                exec(QStringLiteral(
                         "UPDATE RANGFOLGENDETAIL SET RICHTERB = NULL, ENDNOTE = NULL, STREICHENC = NULL"
                         " WHERE DATEN_ID IN (20, 21) AND RANGFOLGEN_ID IN (:a, :b)"),
                     {{"a", twins[0]}, {"b", twins[1]}});
                std::erase_if(valuesA, [&](const RankingRowValues& v) {
                    return std::any_of(rowsA.begin(), rowsA.end(), [&](const auto& r) {
                        return r.second == v.RID && (r.first.first == 20 || r.first.first == 21);
                    });
                });
                std::erase_if(valuesB, [&](const RankingRowValues& v) {
                    return std::any_of(rowsB.begin(), rowsB.end(), [&](const auto& r) {
                        return r.second == v.RID && (r.first.first == 20 || r.first.first == 21);
                    });
                });
            }
            Transaction tr(db, TransactionParams::window());
            DbRankingStore onePass(tr);
            onePass.writeAndPlace(twins[0], valuesA);
            DbRankingStore byDatabase(tr);
            std::size_t written = 0;
            byDatabase.writeRows(valuesB, written);
            byDatabase.place(twins[1]);
            tr.commit();
            EXPECT_EQ(storedRows(twins[0]), storedRows(twins[1])) << what.toStdString() << ", pass " << pass;
        }
    }
}

TEST_F(CalculationTest, ARowTheCalculationWouldLeaveAsItIsIsNotWritten)
{
    const int f = ranking(2, false, CompA);
    score(1, CompA, 1, 7.0);
    score(2, CompA, 1, 6.5);
    score(3, CompA, 1, 6.0);
    calculate(f);
    // Counts the writes of the ranking's rows from here on.
    {
        Transaction ddl(db);
        ddl.executeImmediate(QStringLiteral("CREATE SEQUENCE TEST_GESCHRIEBEN"));
        ddl.commit();
        Transaction trigger(db);
        trigger.executeImmediate(
            QStringLiteral("CREATE TRIGGER TEST_ZAEHLEN FOR RANGFOLGENDETAIL AFTER UPDATE OR"
                           " INSERT AS DECLARE N BIGINT; BEGIN N = NEXT VALUE FOR"
                           " TEST_GESCHRIEBEN; END"));
        trigger.commit();
    }
    // The rows a calculation writes (the database's own flagging of changed rows not counted).
    auto written = [&] {
        const int before =
            scalar(QStringLiteral("SELECT GEN_ID(TEST_GESCHRIEBEN, 0) FROM RDB$DATABASE")).toInt();
        calculate(f);
        return scalar(QStringLiteral("SELECT GEN_ID(TEST_GESCHRIEBEN, 0) FROM RDB$DATABASE")).toInt() -
               before;
    };

    // Vaulter 3 does not start: recomputed every time, written only the first time (scores 0, no place).
    exec(QStringLiteral("UPDATE NOTEN SET STATUS_ID = 1 WHERE DATEN_ID = 3"));
    EXPECT_EQ(written(), 1);
    EXPECT_EQ(written(), 0);
    EXPECT_EQ(calculate(f).rowsComputed, 1);

    // Vaulter 2 improves but stays second: only that row is written.
    score(2, CompA, 1, 6.9);
    EXPECT_EQ(written(), 1);
    // Vaulter 2 overtakes vaulter 1: both rows are written (new values, new places).
    score(2, CompA, 1, 7.5);
    EXPECT_EQ(written(), 2);
    const auto r = rows(f);
    EXPECT_EQ(r.at(2).platz, 1);
    EXPECT_EQ(r.at(1).platz, 2);
    EXPECT_FALSE(r.at(3).platz.has_value());
}

namespace {

// Lets another station save a score between the calculation's read and its write.
struct StationBetweenReadAndWrite : DbRankingStore {
    StationBetweenReadAndWrite(Transaction& tr, std::function<void()> station)
        : DbRankingStore(tr), m_station(std::move(station))
    {
    }
    void writeAndPlace(int folgenId, const std::vector<RankingRowValues>& rows) override
    {
        m_station();
        DbRankingStore::writeAndPlace(folgenId, rows);
    }
    std::function<void()> m_station;
};

} // namespace

TEST_F(CalculationTest, AScoreSavedWhileTheRankingIsCalculatedIsNotLost)
{
    const int f = ranking(2, false, CompA);
    score(1, CompA, 1, 7.0);
    score(1, CompA, 2, 8.0);
    score(2, CompA, 1, 6.0);
    // Vaulter 1's row is flagged already when a station saves another score for it.
    Connection station;
    station.open(dbParams);
    auto save = [&] { stationSavesVaulter1(station); };
    for (bool own : {true, false}) {
        DbCalculationTransaction transaction(db, nullptr);
        std::unique_ptr<Transaction> caller;
        if (!own)
            caller = std::make_unique<Transaction>(db, TransactionParams::window());
        DbCalculationTransaction callers(db, caller.get());
        CalculationTransaction& t = own ? static_cast<CalculationTransaction&>(transaction) : callers;
        StationBetweenReadAndWrite store(own ? transaction.transaction() : *caller, save);
        RankingCalculation(store, t, statusBar).run(f, true);
        if (caller)
            caller->commit();
        // The calculation's values for vaulter 1 are older than the station's score: the row stays
        // flagged as the station left it; vaulter 2 is written and placed.
        auto r = rows(f);
        EXPECT_EQ(r.at(1).geaendert, QStringLiteral("1")) << (own ? "own" : "caller's");
        EXPECT_EQ(r.at(2).geaendert, QStringLiteral("0")) << (own ? "own" : "caller's");
        // The next calculation takes the station's score.
        calculate(f);
        r = rows(f);
        EXPECT_EQ(r.at(1).geaendert, QStringLiteral("0"));
        EXPECT_DOUBLE_EQ(r.at(1).endnote, 8.5) << (own ? "own" : "caller's");
        EXPECT_EQ(r.at(1).platz, 1);
        score(1, CompA, 1, 7.0); // flagged again for the next round
    }
}

namespace {

// A status bar that lets another station save a score when the first ranking is placed.
struct StationAtFirstPlacing : RecordingStatusBar {
    explicit StationAtFirstPlacing(std::function<void()> station) : m_station(std::move(station)) {}
    void StatusTextSet(const QString& text, int prio) override
    {
        RecordingStatusBar::StatusTextSet(text, prio);
        if (text == QStringLiteral("Platzieren") && m_station) {
            std::exchange(m_station, nullptr)();
        }
    }
    std::function<void()> m_station;
};

} // namespace

TEST_F(CalculationTest, RankingsReadAheadTogetherGiveEachRankingsOwnResultAndLoseNoScoreSavedMeanwhile)
{
    // Twin sets of rankings: plain, over two competitions, split judging, best compulsory, a judge
    // more than the competitions have, and a ranking without rows.
    score(1, CompA, 1, 7.0);
    score(1, CompA, 2, 8.0);
    score(2, CompA, 1, 6.0);
    score(3, CompA, 2, 5.5);
    score(1, CompB, 1, 9.0);
    score(2, CompB, 2, 4.0);
    auto rankings = [&] {
        QList<int> ids{ranking(2, false, CompA),       ranking(2, false, CompA, CompB),
                       ranking(2, true, CompA, CompB), ranking(4, false, CompA),
                       ranking(2, false, CompB),       ranking(2, false, CompC)};
        exec(QStringLiteral("UPDATE RANGFOLGEN SET RICHTERANZAHL = 3 WHERE ID = :id"), {{"id", ids[4]}});
        return ids;
    };
    const QList<int> together = rankings(), alone = rankings();
    QList<int> asked = together;
    asked.insert(2, 99999); // no such ranking
    asked << together[0];   // the same ranking twice
    const std::vector<RankingCalculation::Result> results = RangfolgenRechnen(db, asked, true, statusBar);
    for (int f : alone)
        calculate(f);
    ASSERT_EQ(results.size(), static_cast<std::size_t>(asked.size()));
    EXPECT_FALSE(results[2].found);
    EXPECT_TRUE(results[0].found && results[0].placed);
    EXPECT_EQ(results.back().rowsComputed, 0); // nothing left to do the second time
    for (qsizetype i = 0; i < together.size(); ++i)
        EXPECT_EQ(storedRows(together[i]), storedRows(alone[i])) << "ranking " << i;

    // More rankings than one read takes: every one of them is calculated.
    QList<int> many;
    for (std::size_t i = 0; i <= RankingsReadAhead::MaxRankings; ++i)
        many << together[static_cast<qsizetype>(i % 2)];
    exec(QStringLiteral("UPDATE RANGFOLGENDETAIL SET GEAENDERT = '1'"));
    const auto again = RangfolgenRechnen(db, many, true, statusBar);
    EXPECT_EQ(again.size(), static_cast<std::size_t>(many.size()));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM RANGFOLGENDETAIL WHERE GEAENDERT = '1'"
                                    " AND RANGFOLGEN_ID IN (:a, :b)"),
                     {{"a", together[0]}, {"b", together[1]}})
                  .toInt(),
              0);

    // A station saves a score of vaulter 1 in A while the first ranking is placed: the rankings read
    // before it keep vaulter 1's row flagged as the station left it (the first one's and the later
    // ones' alike); the next calculation takes the score.
    Connection station;
    station.open(dbParams);
    StationAtFirstPlacing status([&] { stationSavesVaulter1(station); });
    const QList<int> plain{together[0], alone[0]};
    exec(QStringLiteral("UPDATE RANGFOLGENDETAIL SET GEAENDERT = '1' WHERE RANGFOLGEN_ID IN (:a, :b)"),
         {{"a", plain[0]}, {"b", plain[1]}});
    RangfolgenRechnen(db, plain, false, status);
    for (int f : plain) {
        auto r = rows(f);
        EXPECT_EQ(r.at(1).geaendert, QStringLiteral("1")) << f;
        EXPECT_EQ(r.at(2).geaendert, QStringLiteral("0")) << f;
        EXPECT_DOUBLE_EQ(r.at(1).endnote, 7.5) << f;
    }
    RangfolgenRechnen(db, plain, true, statusBar);
    for (int f : plain) {
        auto r = rows(f);
        EXPECT_EQ(r.at(1).geaendert, QStringLiteral("0")) << f;
        EXPECT_DOUBLE_EQ(r.at(1).endnote, 8.5) << f;
        EXPECT_EQ(r.at(1).platz, 1) << f;
    }
}

TEST_F(CalculationTest, APassThatFailsHalfWayLeavesNoRowWrittenAndTheTransactionGoesOn)
{
    // Twenty vaulters more in A: more rows than one statement writes; the database refuses the
    // result of the last one, which the second statement writes.
    for (qint64 v = 10; v < 30; ++v) {
        vaulter(v, QStringLiteral("V%1").arg(v));
        enter(v, CompA);
    }
    Transaction ddl(db);
    ddl.executeImmediate(QStringLiteral(
        "CREATE TRIGGER TEST_WEIGERN FOR RANGFOLGENDETAIL BEFORE INSERT OR UPDATE AS BEGIN"
        " IF (NEW.DATEN_ID = 29 AND NEW.GEAENDERT = '0') THEN EXCEPTION E_NUVIK 'Zeile gesperrt'; END"));
    ddl.commit();
    const int f = ranking(2, false, CompA);
    std::vector<RankingRowValues> values;
    {
        Transaction tr(db, TransactionParams::reader());
        Statement q(tr,
                    QStringLiteral("SELECT ID FROM RANGFOLGENDETAIL WHERE RANGFOLGEN_ID = :f ORDER BY ID"));
        q.param(QStringLiteral("f")) = f;
        q.execute();
        while (q.next()) {
            RankingRowValues v;
            v.RID = q.field(0).toInt();
            v.Richter = {7.0, 8.0, 0, 0, 0, 0};
            v.Endnote = 7.5;
            values.push_back(v);
        }
    }
    ASSERT_GT(values.size(), 16U);

    for (auto undo : {DbRankingStore::PassUndo::Savepoint, DbRankingStore::PassUndo::TransactionRollback}) {
        const char* what = undo == DbRankingStore::PassUndo::Savepoint ? "savepoint" : "rollback";
        Transaction tr(db, TransactionParams::window());
        DbRankingStore store(tr, nullptr, undo);
        EXPECT_THROW(store.writeAndPlace(f, values), FbError) << what;
        Statement written(tr, QStringLiteral("SELECT COUNT(*) FROM RANGFOLGENDETAIL WHERE RANGFOLGEN_ID = :f"
                                             " AND (GEAENDERT = '0' OR ENDNOTE <> 0 OR PLATZ IS NOT NULL)"));
        written.param(QStringLiteral("f")) = f;
        written.execute();
        ASSERT_TRUE(written.next());
        EXPECT_EQ(written.field(0).toInt(), 0) << what;
        written.close();
        // The transaction goes on: the rows the database takes are written and committed.
        std::vector<RankingRowValues> taken(values.begin(), values.begin() + 3);
        EXPECT_NO_THROW(store.writeAndPlace(f, taken)) << what;
        tr.commit();
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM RANGFOLGENDETAIL WHERE RANGFOLGEN_ID = :f"
                                        " AND GEAENDERT = '0'"),
                         {{"f", f}})
                      .toInt(),
                  3)
            << what;
        exec(QStringLiteral(
                 "UPDATE RANGFOLGENDETAIL SET GEAENDERT = '1', ENDNOTE = 0, RICHTERA = 0,"
                 " RICHTERB = 0, PLATZ = NULL, PLATZA = NULL, PLATZB = NULL WHERE RANGFOLGEN_ID = :f"),
             {{"f", f}});
    }
}

TEST_F(CalculationTest, AScoreSavedMeanwhileIsNotLostWhenTheRowsAreWrittenOneByOne)
{
    const int f = ranking(2, false, CompA);
    score(1, CompA, 1, 7.0);
    score(2, CompA, 1, 6.0);
    score(3, CompA, 1, 5.0);
    // Between the read and the write one station saves a score of vaulter 1 and another holds
    // vaulter 3's row: the one pass fails, and the rows are written one by one up to vaulter 3.
    Connection station;
    station.open(dbParams);
    Transaction holding(db, TransactionParams::window());
    auto stations = [&] {
        stationSavesVaulter1(station);
        Statement lock(holding,
                       QStringLiteral("UPDATE RANGFOLGENDETAIL SET ABTEILUNG = 1 WHERE DATEN_ID = 3"));
        lock.execute();
    };
    DbCalculationTransaction transaction(db, nullptr);
    StationBetweenReadAndWrite store(transaction.transaction(), stations);
    EXPECT_THROW(RankingCalculation(store, transaction, statusBar).run(f, true), FbError);
    holding.rollback();
    auto r = rows(f);
    EXPECT_EQ(r.at(1).geaendert, QStringLiteral("1")); // as the station left it
    EXPECT_EQ(r.at(2).geaendert, QStringLiteral("0"));
    EXPECT_EQ(r.at(3).geaendert, QStringLiteral("1"));
    calculate(f);
    r = rows(f);
    EXPECT_DOUBLE_EQ(r.at(1).endnote, 4.5);
    EXPECT_EQ(r.at(1).platz, 1);
}
