// The update-script reader against a real private server and the base database the build makes.

#include "data/FbSchemaUpdateDatabase.h"
#include "data/SchemaUpdate.h"

#include "TestFirebird.h"
#include "common/MessageUi.h"
#include "data/Connection.h"
#include "data/Statement.h"
#include "data/Transaction.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// The server is shared by the suite, while each test opens its own copy of the base database and
// has its own script folder. A test writes scripts, runs them with runUpdates and reads the
// outcome with scalar.
class SchemaUpdateServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fb = std::make_unique<TestFirebird>(); }
    static void TearDownTestSuite() { fb.reset(); }
    static inline std::unique_ptr<TestFirebird> fb;

    void SetUp() override
    {
        // A fresh copy of the base database per test, served by the suite's server.
        dbPath = fb->copyDatabase(QStringLiteral(NUVIK_BASE_DB_FILE),
                                  QStringLiteral("nuvik_%1.fdb").arg(++counter));
        ConnectParams p = fb->params();
        p.database = dbPath;
        db.open(p);
        // Numbered like the database, so a test never sees the scripts of an earlier one in the
        // shared folder.
        updates = fb->folder() + QStringLiteral("/updates_%1/").arg(counter);
        QDir().mkpath(updates);
    }
    void TearDown() override { db.close(); }

    void script(int n, const QByteArray& body)
    {
        QFile f(updates + QStringLiteral("nuvik%1.upd").arg(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Two header lines, a title and the number, come before the body. The number has to agree
        // with the one in the file name. The file is closed on return, so the text is on disk
        // before the reader opens it.
        f.write("Testupdate\n" + QByteArray::number(n) + "\n" + body);
    }
    // Runs the reader as the data module does: scripts in FBTransaction, versions in FBExecTransaction.
    bool runUpdates(int& version)
    {
        Transaction scriptTr(db, TransactionParams{.closeAction = CloseAction::CommitRetaining});
        Transaction execTr(db);
        FbSchemaUpdateDatabase fbdb(scriptTr, execTr);
        SchemaUpdateProgress progress;
        SchemaUpdate update(fbdb, progress, updates);
        const bool ok = update.run();
        // Set even if the run failed, so tests can check how far it got.
        version = update.version();
        return ok;
    }
    QVariant scalar(const QString& sql)
    {
        // A fresh transaction on each call sees what has been committed up to then. No row gives
        // an invalid value, which toInt() turns into 0.
        Transaction tr(db, TransactionParams::reader());
        Statement q(tr, sql);
        q.execute();
        return q.next() ? q.field(0).toVariant() : QVariant();
    }

    // Static because the fixture object is made anew for each test, while the folder of the server
    // stays the same.
    static inline int counter = 0;
    QString dbPath;
    QString updates;
    Connection db;
    ScriptedMessageUi ui{[](const MessageRequest&) { return mrYes; }};
};

TEST_F(SchemaUpdateServerTest, ScriptsRunInOrderAndAFailedFileKeepsItsVersion)
{
    // SET TERM moves the statement end to ^, so the semicolons in the procedure, the one in its
    // comment included, do not cut it apart. The procedure returns 41 + 1 = 42.
    script(166, "CREATE TABLE TEST_A (X INTEGER);\n"
                "commit;\n"
                "INSERT INTO TEST_A VALUES (1);\n"
                "SET TERM ^ ;\n"
                "CREATE PROCEDURE TEST_P RETURNS (Y INTEGER) AS\n"
                "BEGIN\n"
                "  Y = 41; /* a comment; inside */\n"
                "  Y = Y + 1;\n"
                "  SUSPEND;\n"
                "END\n"
                "^\n"
                "SET TERM ; ^\n");
    // The COMMIT splits this file in two: the value 2 is kept, and the insert into the unknown
    // table fails alone.
    script(167, "INSERT INTO TEST_A VALUES (2);\nCOMMIT;\nINSERT INTO NO_SUCH_TABLE VALUES (3);\n");
    int version = 0;
    // A failed file is no failure of the run: the result stays true, and the version shows where
    // the updates stopped.
    EXPECT_TRUE(runUpdates(version));
    EXPECT_EQ(version, 166);
    EXPECT_EQ(scalar(QStringLiteral("select db_version from conf")).toInt(), 166);
    EXPECT_EQ(scalar(QStringLiteral("select y from test_p")).toInt(), 42);
    // The block of 167 before the failing one stays; the failing one left nothing.
    EXPECT_EQ(scalar(QStringLiteral("select list(x) from (select x from test_a order by x)")).toString(),
              QStringLiteral("1,2"));
    ASSERT_EQ(ui.asked.size(), 2);
    EXPECT_EQ(ui.asked[1].text,
              QStringLiteral("Beim Einspielen des Updates 167 ist ein Fehler aufgetreten."));
}

TEST_F(SchemaUpdateServerTest, UmlautRepairFixesTheTextsOfTheSheets)
{
    {
        Transaction tr(db);
        Statement ins(
            tr, QStringLiteral("insert into bewertungsboegen (id, pruefungsart_id, name, titel, schwinfo) "
                               "values (1000, 1, :name, :titel, :info)"));
        // These texts are UTF-8 bytes read as Windows-1252. The ö is stored as C3 B6 and turns
        // into the two characters Ã¶; the ß, C3 9F, turns into ÃŸ.
        ins.param(QStringLiteral("name")) = QStringLiteral("GrÃ¶ÃŸe");
        ins.param(QStringLiteral("titel")) = QStringLiteral("PrÃ¼fung");
        // Stored as a blob, so the repair is checked for this kind of column as well as for the
        // short texts.
        ins.param(QStringLiteral("info")) = Value::textBlob(QStringLiteral("HÃ¤nde"));
        ins.execute();
        tr.commit();
    }
    // The single word is an instruction to the reader, not a statement for the server.
    script(166, "UMLAUTE\n");
    int version = 0;
    EXPECT_TRUE(runUpdates(version));
    EXPECT_EQ(
        scalar(QStringLiteral(
                   "select name || '|' || titel || '|' || schwinfo from bewertungsboegen where id = 1000"))
            .toString(),
        QStringLiteral("Größe|Prüfung|Hände"));
    // This row was right from the beginning. Its ü must come through unharmed, as a repair applied
    // blindly would spoil it.
    EXPECT_EQ(scalar(QStringLiteral("select name from bewertungsboegen where id = 1")).toString(),
              QStringLiteral("Gruppe LPO Pflicht und Kür"));
}

TEST_F(SchemaUpdateServerTest, TheBaseDatabaseIsAtTheMinimumVersion)
{
    int version = 0;
    // The script folder is empty here, so the version comes from the base database alone.
    EXPECT_TRUE(runUpdates(version));
    EXPECT_EQ(version, SchemaUpdate::MinimumVersion);
    EXPECT_TRUE(ui.asked.isEmpty());
}

} // namespace

TEST_F(SchemaUpdateServerTest, ARunCutOffAfterCommittedBlocksResumesAfterThem)
{
    // The first run stops in its last block (as a crash would); the blocks before it are
    // committed, the CREATE among them. The next start must not run them again.
    script(166, "CREATE TABLE TEST_R (X INTEGER);\n"
                "COMMIT;\n"
                "SET TERM ^ ;\n"
                "CREATE PROCEDURE TEST_RP RETURNS (Y INTEGER) AS BEGIN Y = 7; SUSPEND; END\n"
                "^\n"
                "INSERT INTO TEST_R VALUES (1)^\n"
                "INSERT INTO TEST_LATER VALUES (1)^\n"
                "SET TERM ; ^\n");
    int version = 0;
    runUpdates(version);
    // The version moves on only when the whole file is through, even though two of its blocks are
    // already committed.
    EXPECT_EQ(version, 165);
    // Up to the procedure's "^": the two inserts after it were one block and went together.
    EXPECT_EQ(scalar(QStringLiteral("select zeilen from updatefortschritt where skript = 166")).toInt(), 5);
    // Supplies the table whose absence stopped the first run, so the same script can now finish.
    db.executeImmediate(QStringLiteral("CREATE TABLE TEST_LATER (X INTEGER)"));
    // Drops the boxes of the first run; the check below is about the second run alone.
    ui.asked.clear();

    EXPECT_TRUE(runUpdates(version));
    EXPECT_EQ(version, 166);
    EXPECT_TRUE(ui.asked.isEmpty());
    // Exactly one row: the insert undone in the first run was made once in the second. A repeated
    // CREATE TABLE would have failed before getting here.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from test_r")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select y from test_rp")).toInt(), 7);
    // The note of progress is removed once the file is complete, so a finished script leaves no
    // resume point.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from updatefortschritt")).toInt(), 0);
}

TEST_F(SchemaUpdateServerTest, CommentsNeverReachTheServer)
{
    // Twenty megabytes of comment lines before one statement: more than the server takes as a
    // statement, had they been carried along.
    QByteArray body;
    const QByteArray comment = "-- Grunddaten: Vereine, Pferde, Longenfuehrer ........................\n";
    // Room for the whole text at once, so the loop does not keep moving a growing block of
    // megabytes.
    body.reserve(21 * 1024 * 1024);
    while (body.size() < 20 * 1024 * 1024)
        body += comment;
    // The statement starts on the line where the block comment ends, so the reader may drop only
    // the comment and not the rest of that line. The COMMIT makes the table usable for the insert
    // after it.
    body += "/* and one\n   over lines */ CREATE TABLE TEST_C (X INTEGER);\nCOMMIT;\nINSERT INTO TEST_C "
            "VALUES (5);\n";
    script(166, body);
    int version = 0;
    EXPECT_TRUE(runUpdates(version));
    EXPECT_EQ(version, 166);
    EXPECT_EQ(scalar(QStringLiteral("select x from test_c")).toInt(), 5);
}
