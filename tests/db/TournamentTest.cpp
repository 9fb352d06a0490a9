// A generated tournament on the base database, through a private server: the invariants the
// windows rely on hold after thousands of procedure calls, and every ranking places.

#include "TestFirebird.h"
#include "TournamentGenerator.h"
#include "data/Connection.h"
#include "data/Statement.h"
#include "data/Transaction.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// Holds one server and one generated database for the whole suite, since building them per test
// would be slow. Changes a test commits are seen by those after it: InvariantsHold needs GEAENDERT
// at '1', so it has to run before EveryRankingPlacesWithTies resets that column.
class GeneratedTournament : public ::testing::Test {
protected:
    // The server must exist before the base database can be copied and connected. The fixed seed
    // makes the tournament repeatable.
    static void SetUpTestSuite()
    {
        fb = std::make_unique<TestFirebird>();
        db = fb->connect(fb->copyDatabase(QStringLiteral(NUVIK_BASE_DB_FILE), QStringLiteral("turnier.fdb")));
        TournamentGenerator(*db).generate({30, 300, 1000}, 4711);
    }
    // The connection goes first, while its server still exists.
    static void TearDownTestSuite()
    {
        db.reset();
        fb.reset();
    }
    // Reads the first field of the first row in a transaction of its own, so changes made
    // elsewhere have to be committed before they count. Without a row it returns -1, which no
    // expected count equals.
    static qint64 scalar(const QString& sql)
    {
        Transaction tr(*db, TransactionParams::reader());
        Statement q(tr, sql);
        q.execute();
        return q.next() ? q.field(0).toInt64() : -1;
    }
    static inline std::unique_ptr<TestFirebird> fb;
    static inline std::unique_ptr<Connection> db;
};

TEST_F(GeneratedTournament, HasTheRequestedSize)
{
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PRUEFUNGEN")), 30);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from DATEN")), 300);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from NOTEN")), 1000);
}

// Each case is a query that counts the rows breaking one invariant.
TEST_F(GeneratedTournament, InvariantsHold)
{
    // Start places pass when the highest equals the number of rows: 1, 2, 4 fails, as 4 is not 3.
    // The start place comparison uses "is distinct from" because two nulls must count as equal and
    // a null against a value as a difference.
    const struct {
        const char* what;
        const char* sql;
    } cases[] = {
        {"judge rows per entry = judge count",
         "select count(*) from NOTEN n join PRUEFUNGEN p on p.ID = n.PRUEFUNG_ID where p.RICHTERANZAHL <> "
         "(select count(*) from NOTENRICHTER r where r.DATEN_ID = n.DATEN_ID and r.PRUEFUNG_ID = "
         "n.PRUEFUNG_ID)"},
        {"one fee row per participant and item",
         "select count(*) from DATEN d where (select count(*) from NENNGELD n where n.DATEN_ID = d.ID) <> "
         "(select count(*) from KASSE)"},
        {"amount due = sum of the fee rows", "select count(*) from DATEN d where d.ZUZAHLEN <> (select "
                                             "sum(n.ZUZAHLEN) from NENNGELD n where n.DATEN_ID = d.ID)"},
        {"amount due = fees of the entries",
         "select count(*) from DATEN d where d.ZUZAHLEN <> (select coalesce(sum(p.NENNGELD + p.LKABGABE), 0) "
         "from NOTEN n join PRUEFUNGEN p on p.ID = n.PRUEFUNG_ID where n.DATEN_ID = d.ID)"},
        {"entry keeps its start place",
         "select count(*) from STARTFOLGENDETAIL s join NOTEN n on n.DATEN_ID = s.DATEN_ID and "
         "n.PRUEFUNG_ID = s.PRUEFUNG_ID where n.STARTPLATZ is distinct from s.STARTPLATZ or "
         "n.STARTZEIT is distinct from s.STARTZEIT"},
        {"every entry is in a start list",
         "select count(*) from NOTEN n where not exists (select 1 from STARTFOLGENDETAIL s where "
         "s.DATEN_ID = n.DATEN_ID and s.PRUEFUNG_ID = n.PRUEFUNG_ID)"},
        {"start places consecutive",
         "select count(*) from STARTFOLGEN f where (select max(STARTPLATZ) from STARTFOLGENDETAIL s where "
         "s.STARTFOLGEN_ID = f.ID) <> (select count(*) from STARTFOLGENDETAIL s where s.STARTFOLGEN_ID = "
         "f.ID)"},
        {"every entry has its ranking row",
         "select count(*) from NOTEN n where not exists (select 1 from RANGFOLGENDETAIL r where "
         "r.DATEN_ID = n.DATEN_ID and r.PRUEFUNG_ID = n.PRUEFUNG_ID)"},
        {"marks flagged the ranking rows", "select count(*) from RANGFOLGENDETAIL where GEAENDERT <> '1'"},
        {"championship rows of every entered participant",
         "select count(*) from MEISTERSCHAFTEN m join NOTEN n on n.PRUEFUNG_ID in (m.UMLAUF1_PR1, "
         "m.UMLAUF2_PR1) "
         "where not exists (select 1 from MEISTERSCHAFTENDETAIL d where d.MEISTERSCHAFTEN_ID = m.ID and "
         "d.DATEN_ID = n.DATEN_ID)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scalar(QString::fromUtf8(c.sql)), 0) << c.what;
}

TEST_F(GeneratedTournament, EveryRankingPlacesWithTies)
{
    {
        // The block ends this transaction before the checks below open their own.
        Transaction tr(*db);
        // The remainder gives at most seven scores, 0.0 to 3.0 in steps of 0.5, so larger rankings
        // must contain ties. The divisor 2.0e0 forces floating-point division; with integers, 3 /
        // 2 would be 1.
        Statement scores(
            tr, QStringLiteral("update RANGFOLGENDETAIL set ENDNOTE = mod(ID, 7) / 2.0e0, GEAENDERT = '0'"));
        scores.execute();
        Statement rankings(tr, QStringLiteral("select ID from RANGFOLGEN"));
        Statement place(tr, QStringLiteral("execute procedure PLATZIEREN(:id)"));
        rankings.execute();
        // The IDs are collected first, so the query is read to its end before the procedure starts
        // changing rows.
        QList<int> ids;
        while (rankings.next())
            ids << rankings.field(0).toInt();
        // Scores of 3.0, 3.0 and 2.5 have to end up at places 1, 1 and 3. The statement is
        // prepared once and only its parameter changes.
        for (int id : ids) {
            place.param(QStringLiteral("id")) = id;
            place.execute();
        }
        tr.commit();
    }
    // A row's place is 1 + the number of placed rows of its ranking with a higher score.
    EXPECT_EQ(
        scalar(QStringLiteral(
            "select count(*) from RANGFOLGENDETAIL r join NOTEN n on n.DATEN_ID = r.DATEN_ID and "
            "n.PRUEFUNG_ID = r.PRUEFUNG_ID where n.STATUS_ID = 0 and r.PLATZ <> 1 + (select count(*) from "
            "RANGFOLGENDETAIL x join NOTEN m on m.DATEN_ID = x.DATEN_ID and m.PRUEFUNG_ID = x.PRUEFUNG_ID "
            "where x.RANGFOLGEN_ID = r.RANGFOLGEN_ID and m.STATUS_ID = 0 and round(x.ENDNOTE, 3) > "
            "round(r.ENDNOTE, 3))")),
        0);
    // The query above can't catch a missing place, since comparing null with <> is not true in
    // SQL.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from RANGFOLGENDETAIL where PLATZ is null")), 0);
}

} // namespace

// Two stations making a freestyle catalogue at the same moment never get the same id, and an id
// already in use (a catalogue that came in from elsewhere) is never handed out again.
TEST_F(GeneratedTournament, NewCatalogueIdsAreOwnedByOneCallerAndLieAboveEveryIdInUse)
{
    // The caller passes the transaction and decides when it ends. EXPECT is used because ASSERT
    // needs a function that returns void.
    const auto nextId = [](Transaction& tr) {
        Statement q(tr, QStringLiteral("select OID from NEUE_KATALOG_ID"));
        q.execute();
        EXPECT_TRUE(q.next());
        return q.field(0).toInt64();
    };
    // A second connection to the same database plays the other station. It is declared before the
    // transactions that use it, so it outlives them.
    auto second = fb->connect(db->params().database);
    Transaction a(*db);
    Transaction b(*second);
    // Both transactions are open and uncommitted here, so the ids must differ although neither
    // caller has stored a catalogue yet.
    const qint64 first = nextId(a);
    const qint64 other = nextId(b);
    EXPECT_GE(first, 1000);
    EXPECT_GE(other, 1000);
    EXPECT_NE(first, other);

    // The row is inserted with an id of its own choosing, as for a catalogue that came from
    // elsewhere.
    Statement insert(a,
                     QStringLiteral("insert into KUERKATALOG (ID, POS, TITEL) values (5000, 1, 'Schwebe')"));
    insert.execute();
    a.commit();
    // A new transaction is started after the commit, so that it can see the row with ID 5000; b
    // began earlier.
    Transaction c(*second);
    EXPECT_GT(nextId(c), 5000);
    // The database is shared by the suite, so the extra row is removed again.
    Statement cleanup(c, QStringLiteral("delete from KUERKATALOG where ID = 5000"));
    cleanup.execute();
    c.commit();
    b.rollback();
}
