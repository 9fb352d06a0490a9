/*
 * Runs the database access layer against a private Firebird server: typed parameters and fields,
 * column descriptions, procedures, transactions, errors, lost connections and kept statements. A
 * Connection carries Transactions, and a Statement runs within one of them; values are set by
 * parameter name, execute() runs the SQL, and next() steps through the rows. The server and its
 * tables are shared by the tests of the suite while each test gets its own connection, so
 * committed rows stay behind for later tests. Tests that depend on the contents of a table
 * therefore clear it, create their row or roll back.
 */
#include "TestFirebird.h"
#include "data/Connection.h"
#include "data/FbError.h"
#include "data/Statement.h"
#include "data/Transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

// Fixture with two lifetimes: the server and schema live as long as the suite, the connection only
// as long as one test.
class AccessLayer : public ::testing::Test {
protected:
    // Runs once before the first test, so the cost of starting a server and creating the schema is
    // paid a single time.
    static void SetUpTestSuite()
    {
        fb = std::make_unique<TestFirebird>();
        auto db = fb->connect();
        db->executeImmediate(QStringLiteral(
            "create table TYPEN (ID integer not null primary key, I integer, B bigint, D double precision, "
            "N numeric(15,2), S smallint, V varchar(60), C char(5), M blob sub_type text, BIN blob sub_type "
            "0, "
            "DT date, TM time, TS timestamp, F boolean)"));
        db->executeImmediate(
            QStringLiteral("create table VEREIN (ID integer not null primary key, NAME varchar(40))"));
        // VEREIN has to exist before this table because of the foreign key; for the same reason
        // rows of PFERD have to be deleted before those of VEREIN.
        db->executeImmediate(
            QStringLiteral("create table PFERD (ID integer not null primary key, NAME varchar(40), "
                           "VEREIN_ID integer references VEREIN(ID))"));
        db->executeImmediate(QStringLiteral(
            "create procedure SUMME (A integer, B integer) returns (S integer, TXT varchar(20)) as "
            "begin S = A + B; TXT = 'Summe ' || S; end"));
    }
    static void TearDownTestSuite() { fb.reset(); }

    // A new connection per test keeps a killed or altered one from affecting the next test.
    void SetUp() override { db = fb->connect(); }

    static inline std::unique_ptr<TestFirebird> fb;
    std::unique_ptr<Connection> db;
};

TEST_F(AccessLayer, EveryTypeRoundTripsThroughNamedParametersWithNulls)
{
    Transaction tr(*db);
    // Far more than the varchar column could hold, with multi-byte characters at the front, so a
    // blob cut short or decoded wrongly would show.
    const QString text = QStringLiteral("Zügel, Ärmel & Öse ß ") + QString(40000, QLatin1Char('x'));
    const QDateTime ts(QDate(2025, 6, 14), QTime(13, 45, 12, 345));
    Statement ins(tr,
                  QStringLiteral("insert into TYPEN (ID, I, B, D, N, S, V, C, M, BIN, DT, TM, TS, F) values "
                                 "(:id, :i, :b, :d, :n, :s, :v, :c, :m, :bin, :dt, :tm, :ts, :f)"));
    ins.param("id") = 1;
    ins.param("i") = -7;
    // This is 2^53 + 1, which a double cannot hold; a detour through double would change the last
    // digit.
    ins.param("b") = std::int64_t{9007199254740993};
    ins.param("d") = 8.125;
    // Unscaled value and decimal exponent: -1234 with scale -2 is -12.34, matching the column's
    // two decimals.
    ins.param("n") = Numeric{-1234, -2};
    ins.param("s") = 12;
    ins.param("v") = QStringLiteral("Pferd Ä");
    ins.param("c") = QStringLiteral("ab");
    ins.param("m") = Value::textBlob(text);
    // The length is passed because the data begins with a zero byte, where a plain C string would
    // end.
    ins.param("bin") = QByteArray("\x00\x01\xff", 3);
    ins.param("dt") = QDate(2025, 6, 14);
    ins.param("tm") = QTime(8, 30, 5, 120);
    ins.param("ts") = ts;
    ins.param("f") = true;
    ins.execute();
    EXPECT_EQ(ins.affectedRows(), 1);
    ins.param("id") = 2;
    // Reuses the prepared statement that has just carried real values, so a leftover value or null
    // marker from the first row would be noticed. An empty Value stands for null.
    for (const char* name : {"i", "b", "d", "n", "s", "v", "c", "m", "bin", "dt", "tm", "ts", "f"})
        ins.param(QString::fromLatin1(name)) = Value();
    ins.execute();

    Statement sel(tr, QStringLiteral("select * from TYPEN where ID = :id"));
    // Parameter names ignore case: the SQL says :id, and both spellings are used on this
    // statement.
    sel.param("ID") = 1;
    sel.execute();
    ASSERT_TRUE(sel.next());
    EXPECT_EQ(sel.field("I").type(), Value::Type::Int32);
    EXPECT_EQ(sel.field("I").toInt(), -7);
    EXPECT_EQ(sel.field("B").toInt64(), 9007199254740993);
    EXPECT_DOUBLE_EQ(sel.field("D").toDouble(), 8.125);
    EXPECT_EQ(sel.field("N").toNumeric(), (Numeric{-1234, -2}));
    EXPECT_EQ(sel.field("S").toInt(), 12);
    EXPECT_EQ(sel.field("V").toString(), QStringLiteral("Pferd Ä"));
    // Firebird pads char(5) with blanks; the field must come back without them.
    EXPECT_EQ(sel.field("C").toString(), QStringLiteral("ab"));
    EXPECT_EQ(sel.field("M").type(), Value::Type::TextBlob);
    EXPECT_EQ(sel.field("M").toString(), text);
    EXPECT_EQ(sel.field("BIN").toBytes(), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(sel.field("DT").toDate(), QDate(2025, 6, 14));
    EXPECT_EQ(sel.field("TM").toTime(), QTime(8, 30, 5, 120));
    EXPECT_EQ(sel.field("TS").toDateTime(), ts);
    EXPECT_TRUE(sel.field("F").toBool());
    EXPECT_FALSE(sel.next());

    sel.param("id") = 2;
    sel.execute();
    ASSERT_TRUE(sel.next());
    // Starts at 1 because column 0 is the ID, the one column that cannot be null.
    for (int i = 1; i < sel.columnCount(); ++i)
        EXPECT_TRUE(sel.field(i).isNull()) << sel.columnName(i).toStdString();
    // Nothing was committed, so the table stays empty for the other tests.
    tr.rollback();
}

TEST_F(AccessLayer, ColumnsAreDescribedBeforeTheFirstRun)
{
    Transaction tr(*db);
    Statement q(tr, QStringLiteral("select ID, N as BETRAG, M, TS from TYPEN where ID = :id"));
    // Preparing is enough to describe the columns: the statement is not executed and :id has no
    // value yet.
    q.prepare();
    const QList<ColumnInfo>& c = q.columns();
    ASSERT_EQ(c.size(), 4);
    EXPECT_EQ(c[0].relation, QStringLiteral("TYPEN"));
    EXPECT_FALSE(c[0].nullable);
    EXPECT_EQ(c[0].type, Value::Type::Int32);
    // The alias is the name given in the query, while field keeps the name of the underlying table
    // column.
    EXPECT_EQ(c[1].alias, QStringLiteral("BETRAG"));
    EXPECT_EQ(c[1].field, QStringLiteral("N"));
    EXPECT_EQ(c[1].type, Value::Type::Numeric);
    EXPECT_EQ(c[1].scale, -2);
    EXPECT_EQ(c[2].type, Value::Type::TextBlob);
    EXPECT_EQ(c[3].type, Value::Type::Timestamp);
}

TEST_F(AccessLayer, ProcedureDeliversItsOutputParameters)
{
    Transaction tr(*db);
    Statement p(tr, QStringLiteral("execute procedure SUMME(:a, :b)"));
    p.param("a") = 2;
    p.param("b") = 40;
    p.execute();
    // The output parameters arrive as a single row, read like the result of a query: 2 + 40 gives
    // S = 42, and a second next() finds nothing.
    ASSERT_TRUE(p.next());
    EXPECT_EQ(p.field("S").toInt(), 42);
    EXPECT_EQ(p.field("TXT").toString(), QStringLiteral("Summe 42"));
    EXPECT_FALSE(p.next());
    // An unknown parameter name raises std::invalid_argument and not FbError.
    EXPECT_THROW(p.param("c"), std::invalid_argument);
}

TEST_F(AccessLayer, RetainingSavepointsAndRollbackKeepWhatTheySay)
{
    // Other tests commit rows to this table, and the final check compares its whole contents.
    db->executeImmediate(QStringLiteral("delete from VEREIN"));
    Transaction tr(*db, TransactionParams::window());
    Statement ins(tr, QStringLiteral("insert into VEREIN (ID, NAME) values (:id, :name)"));
    auto insert = [&](int id) {
        ins.param("id") = id;
        ins.param("name") = QStringLiteral("V%1").arg(id);
        ins.execute();
    };
    insert(1);
    // Makes row 1 permanent and leaves the transaction open, so the same statement can go on
    // inserting.
    tr.commitRetaining();
    EXPECT_TRUE(tr.isActive());
    insert(2);
    tr.savepoint(QStringLiteral("VOR_DREI"));
    insert(3);
    // Takes back row 3 only; row 2 was inserted before the savepoint and goes into the next
    // commit.
    tr.rollbackToSavepoint(QStringLiteral("VOR_DREI"));
    tr.commitRetaining();
    insert(4);
    // Drops row 4, the only change since the last retaining commit. Rows 1 and 2 are what remains.
    tr.rollbackRetaining();
    EXPECT_TRUE(tr.isActive());
    tr.commit();
    EXPECT_FALSE(tr.isActive());
    EXPECT_THROW(tr.savepoint(QStringLiteral("x; delete from VEREIN")), FbError);

    // A separate transaction, started after the commit, so it shows what was really stored.
    Transaction check(*db, TransactionParams::reader());
    Statement q(check, QStringLiteral("select ID from VEREIN order by ID"));
    q.execute();
    QList<int> ids;
    while (q.next())
        ids << q.field(0).toInt();
    EXPECT_EQ(ids, (QList<int>{1, 2}));
}

TEST_F(AccessLayer, ErrorsCarryEveryCodeSqlCodeAndMessage)
{
    db->executeImmediate(QStringLiteral("delete from PFERD"));
    db->executeImmediate(QStringLiteral("delete from VEREIN"));
    Transaction tr(*db);
    Statement ins(tr, QStringLiteral("insert into VEREIN (ID, NAME) values (:id, 'x')"));
    ins.param("id") = 5;
    ins.execute();
    try {
        // The parameter keeps its value between runs, so this inserts ID 5 a second time and
        // violates the primary key.
        ins.execute();
        FAIL() << "duplicate key accepted";
    }
    catch (const FbError& e) {
        EXPECT_TRUE(e.hasCode(FbError::UniqueKey));
        // One failure carries a list of codes, so callers look for a code with hasCode instead of
        // comparing the first one.
        EXPECT_GE(e.codes().size(), 2);
        EXPECT_EQ(e.sqlCode(), -803);
        EXPECT_EQ(e.sqlState(), QStringLiteral("23000"));
        EXPECT_TRUE(e.message().contains(QStringLiteral("VEREIN"))) << e.message().toStdString();
    }
    // The transaction is still usable after a failed statement.
    Statement bad(tr, QStringLiteral("select NICHTDA from VEREIN"));
    EXPECT_THROW(bad.execute(), FbError);
    // Row 5 from the first run is still pending and has to be committable despite the two errors.
    tr.commit();
}

TEST_F(AccessLayer, SecondNoWaitEditorOfALockedRowFailsAtOnce)
{
    // Makes sure row 9 exists, whatever earlier tests left in the table.
    db->executeImmediate(QStringLiteral("update or insert into VEREIN (ID, NAME) values (9, 'neun')"));
    auto other = fb->connect();
    Transaction first(*db, TransactionParams::window());
    Transaction second(*other, TransactionParams::window());
    // Setting the column to itself changes no data but makes Firebird lock the row until the
    // transaction ends.
    Statement lock1(first, QStringLiteral("update VEREIN set NAME = NAME where ID = :id"));
    Statement lock2(second, QStringLiteral("update VEREIN set NAME = NAME where ID = :id"));
    lock1.param("id") = 9;
    lock2.param("id") = 9;
    lock1.execute();
    QElapsedTimer t;
    t.start();
    try {
        lock2.execute();
        FAIL() << "second editor was not stopped";
    }
    catch (const FbError& e) {
        EXPECT_TRUE(e.isLockConflict()) << e.message().toStdString();
        // A lock conflict must not look like a lost connection, since the connection goes on
        // working and the statement can be repeated.
        EXPECT_FALSE(e.isConnectionLost());
    }
    first.rollback();
    lock2.execute(); // free again once the first editor is done
    second.commit();
}

TEST_F(AccessLayer, KilledAttachmentIsReportedLostAndCanBeReopened)
{
    int lostCalls = 0;
    db->setLostHandler([&] { ++lostCalls; });
    Transaction tr(*db, TransactionParams::window());
    Statement q(tr, QStringLiteral("select count(*) from RDB$RELATIONS"));
    q.execute();
    ASSERT_TRUE(q.next());
    q.close();

    // The kill needs an attachment of its own because the statement spares the one it runs on.
    auto admin = fb->connect();
    Transaction atr(*admin);
    Statement kill(atr,
                   QStringLiteral("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> current_connection "
                                  "and MON$REMOTE_PID = :pid"));
    // Limits the kill to attachments opened by this test process.
    kill.param("pid") = static_cast<std::int64_t>(QCoreApplication::applicationPid());
    kill.execute();
    atr.commit();
    admin.reset();

    try {
        // The loss may show up when executing or when fetching, so both calls are inside the try
        // block.
        q.execute();
        q.next();
        FAIL() << "a killed attachment still answered";
    }
    catch (const FbError& e) {
        EXPECT_TRUE(e.isConnectionLost()) << e.message().toStdString();
    }
    // The handler must run once per loss, not once per call that fails.
    EXPECT_EQ(lostCalls, 1);
    EXPECT_TRUE(db->isLost());
    EXPECT_FALSE(db->isOpen());
    // Losing the attachment also ends the transaction that was running on it.
    EXPECT_FALSE(tr.isActive());

    // Reopens the same Connection object, so the existing Transaction and Statement can go on
    // being used.
    db->open(fb->params());
    q.execute(); // prepared again on the new attachment, in a new transaction
    ASSERT_TRUE(q.next());
    EXPECT_GT(q.field(0).toInt(), 0);
    EXPECT_TRUE(tr.isActive());
}

TEST_F(AccessLayer, ServerPidIsThePrivateServersProcess)
{
    EXPECT_EQ(db->serverPid(), fb->server().pid());
}

TEST_F(AccessLayer, CursorLeftOpenSurvivesTheEndOfItsTransaction)
{
    Transaction tr(*db);
    // Held by pointer so that it can be destroyed by hand below, after one of its transactions has
    // gone.
    auto q = std::make_unique<Statement>(tr, QStringLiteral("select RDB$RELATION_NAME from RDB$RELATIONS"));
    q->execute();
    ASSERT_TRUE(q->next());
    tr.commit();  // the cursor is still open
    q->execute(); // a new transaction starts; the old cursor is given up
    ASSERT_TRUE(q->next());
    {
        Transaction shortLived(*db);
        // Moves the statement to a transaction that ends before the statement does.
        q->setTransaction(shortLived);
        q->execute();
        ASSERT_TRUE(q->next());
    } // rolled back with the cursor open
    // The transaction the statement ran on last no longer exists, so its destructor has to cope
    // with that.
    q.reset();
}

// A kept statement serves the next Statement of its SQL on another transaction, affected rows are
// right when asked late, and a schema change is not blocked by statements kept on the attachment.
TEST_F(AccessLayer, KeptStatementsServeTheNextTransactionAndGiveWayToASchemaChange)
{
    // Uses a table of its own because the test drops it at the end.
    db->executeImmediate(
        QStringLiteral("create table KEPT (ID integer not null primary key, NAME varchar(20))"));
    // The parameter names are written in differing case here and below, and still have to match in
    // kept statements.
    const QString insert = QStringLiteral("insert into KEPT (ID, NAME) values (:Id, :name)");
    const QString count = QStringLiteral("select count(*), max(NAME) from KEPT where ID >= :von");
    const QString rename = QStringLiteral("update KEPT set NAME = :name where ID >= :VON");
    // The second round runs the same SQL on new transactions, which is where statements kept from
    // the first are used again.
    for (int round = 1; round <= 2; ++round) {
        Transaction tr(*db);
        Statement ins(tr, insert, Statement::Keep);
        for (int i = 1; i <= 3; ++i) {
            ins.param("ID") = round * 10 + i;
            ins.param("Name") = QStringLiteral("x").repeated(i); // the text's length changes
            ins.execute();
            EXPECT_EQ(ins.affectedRows(), 1);
        }
        Statement upd(tr, rename, Statement::Keep);
        // Round 1 inserts 11 to 13, so a limit of 12 renames two rows; round 2 renames 22 and 23.
        upd.param("von") = round * 10 + 2;
        upd.param("name") = QStringLiteral("neu");
        upd.execute();
        // Set before the count is asked for: affectedRows must still report the run with the old
        // limit, which changed two rows.
        upd.param("von") = 99;
        EXPECT_EQ(upd.affectedRows(), 2);
        // No ID reaches 99, so this run must report 0 and not repeat the earlier count.
        upd.execute();
        EXPECT_EQ(upd.affectedRows(), 0);
        tr.commit();

        Transaction reader(*db, TransactionParams::reader());
        Statement sel(reader, count, Statement::Keep);
        sel.param("von") = 0;
        sel.execute();
        ASSERT_TRUE(sel.next());
        // Three rows are added per round and none is deleted, so the count is 3 and then 6.
        EXPECT_EQ(sel.field(0).toInt(), round * 3);
        // Each round leaves one row named x and two named neu; x sorts last and is the maximum.
        EXPECT_EQ(sel.field(1).toString(), QStringLiteral("x"));
        EXPECT_EQ(sel.columnName(1), QStringLiteral("MAX"));
    }
    // Kept statements still refer to the table, and must be given up for the drop to succeed.
    db->executeImmediate(QStringLiteral("drop table KEPT"));
    Transaction tr(*db);
    Statement sel(tr, count, Statement::Keep);
    sel.param("von") = 0;
    // The same SQL was kept before the drop; running it now must fail instead of answering from
    // the old statement.
    EXPECT_THROW(sel.execute(), FbError);
}
