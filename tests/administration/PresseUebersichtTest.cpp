// The press overview's rows: the choice of places, the condition appended to the ranking queries,
// and what the queries give on a generated tournament whose rankings are calculated, through a
// private server.
#include "administration/PresseUebersicht.h"
#include "TestFirebird.h"
#include "TournamentGenerator.h"
#include "calculation/Calculations.h"
#include "data/Connection.h"
#include "data/Statement.h"
#include "data/Transaction.h"
#include "forms/FbQuerySource.h"
#include "forms/Report.h"
#include "scoring/StatusBar.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace PresseUebersicht;

// No database is needed here: both functions are checked on values alone, PlatzGrenze for the
// limit and Bedingung for the SQL text it appends.
TEST(PresseUebersichtLogic, ThePlacesChosenBecomeALimitAndTheIdsANumberList)
{
    // The number typed by hand counts only for Manuell and is kept within 1 to 100. So 7 is
    // ignored for Alle (no limit) and ErstenDrei (3), while 0 becomes 1 and 250 becomes 100.
    const struct {
        Plaetze wahl;
        int manuell;
        std::optional<int> bis;
    } cases[] = {
        {Plaetze::Alle, 7, std::nullopt}, {Plaetze::ErstenDrei, 7, 3}, {Plaetze::Manuell, 5, 5},
        {Plaetze::Manuell, 100, 100},     {Plaetze::Manuell, 0, 1},    {Plaetze::Manuell, 250, 100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlatzGrenze(c.wahl, c.manuell), c.bis) << static_cast<int>(c.wahl) << " " << c.manuell;

    // The text begins with " and", so the query it is appended to must already have a where
    // clause. The ids are written into the text, but the limit stays a parameter. PLATZBIS exists
    // only when the flag is true, and only then may it be bound.
    EXPECT_EQ(
        Bedingung({7, 12}, true),
        QStringLiteral(" and r.id in (7,12) and rd.platz <= :PLATZBIS order by r.id, abteilung, platz"));
    EXPECT_EQ(Bedingung({-3}, false), QStringLiteral(" and r.id in (-3) order by r.id, abteilung, platz"));
}

// One generated tournament serves all tests of the suite, and the changes that tests commit stay
// in it: one takes horses away in ids[0], another splits ids[1] into sections. Expectations are
// therefore queried afresh by erwartet() at the moment of comparison instead of being fixed
// numbers. A new test that changes data should leave the last ranking alone, because the template
// test relies on it.
class PresseUebersichtDb : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        fb = std::make_unique<TestFirebird>();
        db = fb->connect(fb->copyDatabase(QStringLiteral(NUVIK_BASE_DB_FILE), QStringLiteral("turnier.fdb")));
        TournamentGenerator(*db).generate({6, 30, 60}, 11);
        {
            // The block ends the reading transaction before the calculation below works on the
            // same connection.
            Transaction tr(*db, TransactionParams::reader());
            Statement q(tr, QStringLiteral("SELECT ID FROM RANGFOLGEN ORDER BY ID"));
            q.execute();
            while (q.next())
                ids << q.field(0).toVariant().toInt();
        }
        NoStatusBar status;
        for (int id : ids)
            RangfolgeRechnen(*db, id, true, nullptr, false, status);
    }
    static void TearDownTestSuite()
    {
        // The connection goes first because the server it talks to belongs to fb.
        db.reset();
        fb.reset();
    }

    // "<ranking>/<section>/<place>" of every placed entry with horse and lunger, as the database
    // has them, in the order the overview must list them (per kind: groups, individual, pairs).
    static QStringList erwartet(const QList<int>& gewaehlt, std::optional<int> bis)
    {
        // This query is written separately from the one under test, so an error in Bedingung or
        // Lesen can't appear on both sides of a comparison.
        FbQuerySource s(*db);
        s.startTransaction();
        QStringList out;
        // The kind is the outer loop and so outranks the id: with ranking 5 of kind 3 and ranking
        // 9 of kind 1, the lines of 9 come first.
        for (int art : {1, 2, 3}) {
            // The inner joins drop an entry whose horse or lunger is NULL, and the comparison with
            // BIS drops one without a place. A missing limit is passed as 1000000, which is beyond
            // the places of the generated tournament.
            const QueryResult r = s.select(
                QStringLiteral(
                    "SELECT r.ID, rd.ABTEILUNG, rd.PLATZ FROM RANGFOLGEN r "
                    "JOIN RANGFOLGENDETAIL rd ON rd.RANGFOLGEN_ID = r.ID "
                    "JOIN NOTEN n ON n.DATEN_ID = rd.DATEN_ID AND n.PRUEFUNG_ID = rd.PRUEFUNG_ID "
                    "JOIN PFERDE pf ON pf.ID = n.PFERDE_ID "
                    "JOIN LONGENFUEHRER lf ON lf.ID = n.LONGENFUEHRER_ID "
                    "WHERE r.ART_ID = :ART AND rd.PLATZ <= :BIS ORDER BY r.ID, rd.ABTEILUNG, rd.PLATZ"),
                {{QStringLiteral("ART"), art}, {QStringLiteral("BIS"), bis.value_or(1000000)}});
            // The choice of rankings is applied here and not in SQL, which keeps the id list of
            // Bedingung out of the expectation.
            for (const QVariantList& row : r.rows)
                if (gewaehlt.contains(row[0].toInt()))
                    out << row[0].toString() + u'/' + row[1].toString() + u'/' + row[2].toString();
        }
        s.commit();
        return out;
    }

    // The same of what the overview read: block key ("<ranking>/<section>") and place.
    static QStringList gelesen(const Daten& d)
    {
        // The first column already holds ranking and section, so "12/1" and place "3" give
        // "12/1/3", the form erwartet() builds from three columns.
        QStringList out;
        for (const Art& a : d.arten)
            for (const QStringList& z : a.zeilen.rows)
                out << z[0] + u'/' + z[1];
        return out;
    }

    static Daten lesen(const QList<int>& gewaehlt, std::optional<int> bis)
    {
        FbQuerySource s(*db);
        s.startTransaction();
        Daten d = Lesen(s, gewaehlt, bis);
        s.commit();
        return d;
    }

    // Gives -1 when the query has no row, which keeps that case apart from a count of 0.
    static int zahl(const QString& sql)
    {
        Transaction tr(*db, TransactionParams::reader());
        Statement q(tr, sql);
        q.execute();
        return q.next() ? q.field(0).toVariant().toInt() : -1;
    }

    static inline std::unique_ptr<TestFirebird> fb;
    static inline std::unique_ptr<Connection> db;
    static inline QList<int> ids;
};

TEST_F(PresseUebersichtDb, EveryChosenRankingIsCutAfterTheLastPlaceAskedFor)
{
    // The test takes the first, second and last ranking; with at least four, these are three
    // different ones and one in between is left out.
    ASSERT_GE(ids.size(), 4);
    const QList<int> gewaehlt = {ids[0], ids[1], ids[ids.size() - 1]};
    const QStringList alle = erwartet(gewaehlt, std::nullopt);
    // Without this guard the comparison for limit 2 could pass although the limit had no effect.
    ASSERT_GT(alle.size(), erwartet(gewaehlt, 2).size()) << "the fixture needs rankings longer than 2";
    for (const std::optional<int>& bis :
         {std::optional<int>(), std::optional<int>(2), std::optional<int>(5)}) {
        const Daten d = lesen(gewaehlt, bis);
        // A 0 in the failure message stands for the run without a limit.
        EXPECT_EQ(gelesen(d), erwartet(gewaehlt, bis)) << bis.value_or(0);
    }
    // One block per ranking and section, titled by the ranking; the rows carry the entry's data.
    const Daten d = lesen(gewaehlt, 5);
    int bloecke = 0;
    for (const Art& a : d.arten) {
        bloecke += a.bloecke.rows.size();
        for (const QStringList& z : a.zeilen.rows) {
            EXPECT_FALSE(z[2].isEmpty()) << "participant";
            EXPECT_FALSE(z[7].isEmpty()) << "horse";
            EXPECT_FALSE(z[8].isEmpty()) << "lunger";
            EXPECT_TRUE(z[10].contains(u',')) << "final score in German notation: " << z[10].toStdString();
        }
        for (const QStringList& b : a.bloecke.rows)
            EXPECT_FALSE(b[2].isEmpty()) << "title";
    }
    // Three rankings were chosen and each must give at least one block; sections can only raise
    // the number.
    EXPECT_GE(bloecke, 3);
    ASSERT_EQ(d.kopf.rows.size(), 1);
}

TEST_F(PresseUebersichtDb, AnEntryWithoutHorseIsNotListedAndNothingChosenListsNothing)
{
    const QList<int> gewaehlt = {ids[0]};
    const Daten vorher = lesen(gewaehlt, 3);
    // The ranking must list something beforehand, or the comparison of sizes below would mean
    // nothing.
    ASSERT_FALSE(gelesen(vorher).isEmpty());
    {
        Transaction tr(*db);
        tr.executeImmediate(
            QStringLiteral(
                "UPDATE NOTEN n SET n.PFERDE_ID = NULL WHERE EXISTS (SELECT 1 FROM RANGFOLGENDETAIL rd WHERE "
                "rd.RANGFOLGEN_ID = %1 AND rd.PLATZ = 1 AND rd.DATEN_ID = n.DATEN_ID AND rd.PRUEFUNG_ID = "
                "n.PRUEFUNG_ID)")
                .arg(ids[0]));
        // The change has to be committed before lesen() starts its own transaction.
        tr.commit();
    }
    const QStringList nachher = gelesen(lesen(gewaehlt, 3));
    EXPECT_EQ(nachher, erwartet(gewaehlt, 3));
    // Places are not calculated again, so nobody moves up: places 1, 2, 3 become 2, 3 and the
    // limit of 3 brings in no fourth entry.
    EXPECT_LT(nachher.size(), gelesen(vorher).size());
    // The place is the last part of the line, so "/1" at the end matches place 1 but not place 11.
    for (const QString& z : nachher)
        EXPECT_FALSE(z.endsWith(QStringLiteral("/1"))) << z.toStdString();

    const Daten leer = lesen({}, 3);
    EXPECT_TRUE(leer.kopf.rows.isEmpty());
    for (const Art& a : leer.arten)
        EXPECT_TRUE(a.bloecke.rows.isEmpty() && a.zeilen.rows.isEmpty());
}

TEST_F(PresseUebersichtDb, ARankingInSectionsGetsOneBlockPerSectionWithItsOwnPlaces)
{
    const int id = ids[1];
    // The second half of the ranking becomes section 2, placed from 1 again.
    const int n =
        zahl(QStringLiteral("SELECT COUNT(*) FROM RANGFOLGENDETAIL WHERE RANGFOLGEN_ID = %1").arg(id));
    // Four entries are the least that leaves two for each half.
    ASSERT_GE(n, 4);
    {
        Transaction tr(*db);
        tr.executeImmediate(QStringLiteral("UPDATE RANGFOLGEN SET ABTEILUNGEN = 2 WHERE ID = %1").arg(id));
        // With n = 7 the split is at 3: places 1 to 3 stay in their section, and 4 to 7 become 1
        // to 4 of section 2. The second arg() fills both occurrences of its placeholder.
        tr.executeImmediate(QStringLiteral("UPDATE RANGFOLGENDETAIL SET ABTEILUNG = 2, PLATZ = PLATZ - %2 "
                                           "WHERE RANGFOLGEN_ID = %1 AND PLATZ > %2")
                                .arg(id)
                                .arg(n / 2));
        tr.commit();
    }
    // The limit counts within each section, so limit 1 must still give a first place from both.
    const Daten d = lesen({id}, 1);
    EXPECT_EQ(gelesen(d), erwartet({id}, 1));
    QStringList bloecke;
    for (const Art& a : d.arten)
        for (const QStringList& b : a.bloecke.rows)
            bloecke << b[0] + u' ' + b[3];
    EXPECT_EQ(bloecke, (QStringList{QStringLiteral("%1/1 Abteilung 1").arg(id),
                                    QStringLiteral("%1/2 Abteilung 2").arg(id)}));
}

TEST_F(PresseUebersichtDb, TheTemplateSaysSoWhenNothingIsPlaced)
{
    Report report;
    report.loadTemplate(QStringLiteral(NUVIK_STAGE_DIR) + QStringLiteral("Templates/") + Vorlage);
    Fuellen(report, lesen({}, 3));
    const QString leer = report.renderHtml();
    EXPECT_TRUE(leer.contains(QStringLiteral("keine platzierten Teilnehmer"))) << leer.toStdString();

    // The second filling starts without the first one's data, while the loaded template is used
    // again.
    report.clearData();
    // The last ranking is touched by neither of the tests that change data, so its first place is
    // still there.
    Fuellen(report, lesen({ids.last()}, std::nullopt));
    const QString voll = report.renderHtml();
    EXPECT_FALSE(voll.contains(QStringLiteral("keine platzierten Teilnehmer")));
    EXPECT_TRUE(voll.contains(QStringLiteral("<td valign=\"top\">1.</td>"))) << voll.toStdString();
}
