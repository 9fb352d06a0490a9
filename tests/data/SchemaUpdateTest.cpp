/*
 * Exercises the chain of numbered schema update scripts without a server. The chain tests write
 * scripts into a temporary folder with script(), let run() apply them through SchemaUpdate, and
 * compare what a fake database, a fake progress display and a scripted message box have collected.
 * These fakes live as long as the test, so a second run continues from the version the first one
 * wrote unless the test resets it. Other tests call the static functions that read, repair and
 * split script text directly, with input chosen for encodings, line ends and quoting.
 */
#include "data/SchemaUpdate.h"

#include "TempDir.h"
#include "common/CommonRoutines.h"
#include "common/MessageUi.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMap>

#include <stdexcept>

namespace {

// Records what the reader asks of the database; a statement containing "FEHLER" fails like a
// statement the server refuses.
class RecordingDatabase : public SchemaUpdateDatabase {
public:
    int version = 170;
    QList<QStringList> blocks; // committed blocks with statements
    // Moves to blocks on a commit or a version write and is dropped on a rollback, so statements()
    // shows committed work only.
    QStringList open;          // statements of the block not yet committed
    QList<int> written;
    QMap<int, int> progress; // script -> lines recorded as applied
    int umlautRepairs = 0;
    int filesBegun = 0;
    int filesEnded = 0;
    int failAfterStatements = -1; // a crash after this many statements (-1: none)

    int readVersion() override { return version; }
    void beginFile() override { ++filesBegun; }
    void endFile() override { ++filesEnded; }
    void executeStatement(const QString& s) override
    {
        // Throws before the statement is recorded, so a refused statement never shows up in open.
        if (s.contains(QStringLiteral("FEHLER")) || failAfterStatements == 0)
            throw std::runtime_error("statement refused");
        // Counts accepted statements down: starting from 2, two statements pass and the third
        // throws. At -1 the countdown never starts, so no failure is simulated.
        if (failAfterStatements > 0)
            --failAfterStatements;
        open << s;
    }
    void commitBlock(int script, int lines) override
    {
        // A commit without statements leaves no entry, so an index into blocks counts only blocks
        // that held something. The progress is recorded either way.
        if (!open.isEmpty())
            blocks << open;
        open.clear();
        progress[script] = lines;
    }
    void rollbackBlock() override { open.clear(); }
    // A script without recorded progress reads as 0, the default that QMap::value() returns for a
    // missing key.
    int readProgress(int script) override { return progress.value(script); }
    void writeVersion(int v) override
    {
        // Writing the version also commits the statements still open and removes the progress
        // entry of that script, as one step.
        if (!open.isEmpty())
            blocks << open;
        open.clear();
        progress.remove(v);
        written << v;
        version = v;
    }
    void repairUmlauts() override { ++umlautRepairs; }

    QStringList statements() const
    {
        QStringList all;
        for (const QStringList& b : blocks)
            all << b;
        return all;
    }
};

class RecordingProgress : public SchemaUpdateProgress {
public:
    QStringList actions;
    // Stays -1 until startProgress() is called, which tells a display never started from one
    // started with 0.
    int max = -1;
    int steps = 0;
    int resets = 0;
    void showAction(const QString& text) override { actions << text; }
    void startProgress(int m) override { max = m; }
    void stepProgress() override { ++steps; }
    void resetStatus() override { ++resets; }
};

class SchemaUpdateTest : public ::testing::Test {
protected:
    TempDir dir;
    RecordingDatabase db;
    RecordingProgress progress;
    ModalResult answer = mrYes;
    // The lambda reads answer when a message is shown, not when the fixture is built, so a test
    // can change the answer between two runs.
    ScriptedMessageUi ui{[this](const MessageRequest&) { return answer; }};

    // Writes nuvik<n>.upd with a title line, the version line and the body from the third line on.
    // An empty versionLine stands for the matching number, so a test that wants a blank one has to
    // pass a space. Calling it again with the same number replaces the file, and the QFile
    // destructor flushes it before run() reads it.
    void script(int n, const QByteArray& body, const QByteArray& versionLine = {})
    {
        QFile f(dir.file(QStringLiteral("nuvik%1.upd").arg(n)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Update " + QByteArray::number(n) + "\r\n");
        f.write((versionLine.isEmpty() ? QByteArray::number(n) : versionLine) + "\r\n");
        f.write(body);
    }
    bool run()
    {
        // A fresh SchemaUpdate for each run takes its starting version from db again; the version
        // it ends with is copied out because the object dies here.
        SchemaUpdate update(db, progress, dir.path());
        const bool ok = update.run();
        version = update.version();
        return ok;
    }
    QStringList texts() const
    {
        QStringList t;
        for (const MessageRequest& r : ui.asked)
            t << r.text;
        return t;
    }
    int version = 0;
};

TEST_F(SchemaUpdateTest, AGapInTheNumbersStopsTheChain)
{
    script(171, "CREATE TABLE A (X INTEGER);\n");
    // With 172 absent, 173 must neither run nor be counted in the progress maximum, which is why
    // max is 1 below and not 2.
    script(173, "CREATE TABLE C (X INTEGER);\n");
    EXPECT_TRUE(run());
    EXPECT_EQ(version, 171);
    EXPECT_EQ(db.written, QList<int>{171});
    EXPECT_EQ(db.statements(), QStringList{QStringLiteral("CREATE TABLE A (X INTEGER)")});
    EXPECT_EQ(progress.actions, QStringList{QStringLiteral("Datenbank auf Version 171 updaten ...")});
    EXPECT_EQ(progress.max, 1);
    EXPECT_EQ(progress.resets, 1);
    EXPECT_TRUE(ui.asked.isEmpty());
}

TEST_F(SchemaUpdateTest, AWrongVersionLineRunsNothingAndNamesTheFile)
{
    for (const QByteArray& line : {QByteArray("172"), QByteArray("x"), QByteArray("")}) {
        // Each round starts from an empty record at version 170, so the checks see only the
        // current version line.
        db = RecordingDatabase();
        ui.asked.clear();
        script(171, "CREATE TABLE A (X INTEGER);\n", line.isEmpty() ? QByteArray(" ") : line);
        // The result stays true although the script is rejected, since 170 already meets the
        // minimum of 165.
        EXPECT_TRUE(run()) << line.constData();
        EXPECT_EQ(version, 170);
        EXPECT_TRUE(db.blocks.isEmpty());
        EXPECT_TRUE(db.written.isEmpty());
        EXPECT_EQ(db.filesBegun, db.filesEnded);
        EXPECT_EQ(texts(),
                  QStringList{QStringLiteral("Beim Einspielen des Updates 171 ist ein Fehler aufgetreten.")});
    }
}

TEST_F(SchemaUpdateTest, TerminatorBlocksAndCommitDirectivesCutTheScript)
{
    script(171,
           "CREATE TABLE A (X INTEGER);\n"
           "commit;\n"  // lower case is the directive
           " COMMIT;\n" // with a blank it is script text
           "^\n"        // plain text while the terminator is ';'
           "SET TERM ^ ;\n"
           "CREATE PROCEDURE P AS\n"
           "BEGIN\n"
           "  INSERT INTO A VALUES (1);\n"
           "  INSERT INTO A VALUES ('x;y');\n"
           "END\n"
           "^\n"
           "CREATE PROCEDURE Q AS BEGIN EXIT; END^\n"
           "SET TERM ; ^\n"
           "INSERT INTO A VALUES (2); -- a comment; with a semicolon\n"
           "/* only a comment */\n");
    EXPECT_TRUE(run());
    // Five blocks remain because the fake drops empty ones. The trailing comment in the script
    // must not turn up as a statement or a block of its own.
    ASSERT_EQ(db.blocks.size(), 5);
    EXPECT_EQ(db.blocks[0], QStringList{QStringLiteral("CREATE TABLE A (X INTEGER)")});
    EXPECT_EQ(db.blocks[1], QStringList{QStringLiteral("^")}); // text; the COMMIT statement ended a block
    EXPECT_EQ(db.blocks[2].size(), 1);
    EXPECT_TRUE(db.blocks[2][0].startsWith(QStringLiteral("CREATE PROCEDURE P AS")));
    // The semicolons inside the procedure body, quoted or not, must not cut it while the
    // terminator is '^'.
    EXPECT_TRUE(db.blocks[2][0].contains(QStringLiteral("VALUES ('x;y');\nEND")));
    EXPECT_EQ(db.blocks[3], QStringList{QStringLiteral("CREATE PROCEDURE Q AS BEGIN EXIT; END")});
    EXPECT_EQ(db.blocks[4], QStringList{QStringLiteral("INSERT INTO A VALUES (2)")});
    EXPECT_EQ(version, 171);
}

TEST_F(SchemaUpdateTest, NewBaseDataAnsweredNoStillRecordsTheVersion)
{
    answer = mrNo;
    script(171, "INSERT INTO A VALUES (1);\nNEUER GDB\nINSERT INTO A VALUES (2);\n");
    EXPECT_TRUE(run());
    // Answering no skips what follows NEUER GDB, but the statement before it has run and the
    // version is written, so the question does not come back with the next run.
    EXPECT_EQ(db.statements(), QStringList{QStringLiteral("INSERT INTO A VALUES (1)")});
    EXPECT_EQ(db.written, QList<int>{171});
    ASSERT_EQ(ui.asked.size(), 1);
    EXPECT_TRUE(ui.asked[0].text.startsWith(
        ExpandLineBreaks(QStringLiteral("Es ist ein neuer Grunddatenbestand vorhanden.||"))));

    answer = mrYes;
    ui.asked.clear();
    // The database is at 171 now, so only this script runs. It also shows that the directives work
    // in lower case.
    script(172, "neuer gdb\nINSERT INTO A VALUES (3);\numlaute\n");
    EXPECT_TRUE(run());
    EXPECT_EQ(db.statements().last(), QStringLiteral("INSERT INTO A VALUES (3)"));
    EXPECT_EQ(progress.actions.last(), QStringLiteral("Neuen Grunddatenbestand einspielen ..."));
    EXPECT_EQ(db.umlautRepairs, 1);
    EXPECT_EQ(version, 172);
}

TEST_F(SchemaUpdateTest, AFailedFileKeepsTheLastVersionApplied)
{
    // One below the minimum of 165, so script 165 is a required update and its failure makes run()
    // return false.
    db.version = 164;
    script(165, "CREATE TABLE A (X INTEGER);\nCOMMIT;\nINSERT INTO FEHLER VALUES (1);\n");
    script(166, "CREATE TABLE B (X INTEGER);\n");
    EXPECT_FALSE(run());
    EXPECT_EQ(version, 164);
    EXPECT_TRUE(db.written.isEmpty());
    // The block before the failing one stays applied; nothing after it runs.
    EXPECT_EQ(db.statements(), QStringList{QStringLiteral("CREATE TABLE A (X INTEGER)")});
    EXPECT_EQ(
        texts(),
        (QStringList{ExpandLineBreaks(QStringLiteral(
                         "Ein notwendiges Datenbank-Update konnte nicht eingespielt||werden. "
                         "Sollte das Problem dauerhaft auftreten, wenden Sie sich||bitte an den Support.")),
                     QStringLiteral("Beim Einspielen des Updates 165 ist ein Fehler aufgetreten."),
                     ExpandLineBreaks(QStringLiteral("Sie benötigen ein Datenbank-Update.||Die "
                                                     "Datenbank-Version muss 165 oder höher betragen."))}));
    EXPECT_EQ(db.filesBegun, db.filesEnded);
}

TEST_F(SchemaUpdateTest, ADatabaseBelowTheMinimumWithoutScriptsFails)
{
    db.version = 164;
    EXPECT_FALSE(run());
    EXPECT_EQ(version, 164);
    EXPECT_EQ(texts().size(), 1);
    db.version = 165;
    // The minimum itself is enough: 165 passes without scripts and without a message, where 164
    // gave one.
    ui.asked.clear();
    EXPECT_TRUE(run());
    EXPECT_TRUE(ui.asked.isEmpty());
}

TEST_F(SchemaUpdateTest, ScriptFilesAreReadInTheirEncoding)
{
    // The UTF-16 case needs the explicit length, 8 characters of 2 bytes = 16, because a plain C
    // string would end at the first zero byte. Its literal is split before the digits since "\0"
    // followed by 1 would be read as one octal escape.
    struct Case {
        QByteArray bytes;
        QString line;
    } cases[] = {
        {"x\n171\nM\xC3\xBC"
         "ller\n",
         QStringLiteral("Müller")},                                          // UTF-8 without mark
        {"\xEF\xBB\xBFx\r\n171\r\nM\xC3\xBCller", QStringLiteral("Müller")}, // UTF-8 with mark
        {"x\r171\rM\xFCller \x80\n", QStringLiteral("Müller €")},            // Windows-1252
        {QByteArray("\xFF\xFE", 2) + QByteArray("x\0\n\0"
                                                "1\0"
                                                "7\0"
                                                "1\0\n\0M\0\xFC\0",
                                                16),
         QStringLiteral("Mü")},
    };
    for (const Case& c : cases) {
        QFile f(dir.file(QStringLiteral("enc.upd")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        // Flushes the buffered bytes; the reader opens the file by name and would otherwise miss
        // them.
        f.close();
        QStringList lines;
        ASSERT_TRUE(SchemaUpdate::ReadScriptLines(f.fileName(), lines));
        // Three lines with or without a line end after the last one, so a final line end adds no
        // empty fourth line.
        ASSERT_EQ(lines.size(), 3) << lines.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(lines[1], QStringLiteral("171"));
        EXPECT_EQ(lines[2], c.line);
    }
    QStringList none;
    EXPECT_FALSE(SchemaUpdate::ReadScriptLines(dir.file(QStringLiteral("missing.upd")), none));
}

TEST_F(SchemaUpdateTest, LinesAreCutAlikeWhereverTheReadingChunksEnd)
{
    // Line ends of every kind, with a CR LF and a lone CR falling on the 64 KiB boundary of the
    // reader and a long line across several chunks.
    QStringList expected;
    QByteArray bytes;
    auto add = [&](const QByteArray& text, const QByteArray& end) {
        expected << QString::fromLatin1(text);
        bytes += text + end;
    };
    // The bytes 0 to 65534 are text, the CR is byte 65535 and its LF is byte 65536, the first of
    // the next chunk. The pair must still count as one line end.
    add(QByteArray(65535, 'a'), "\r\n"); // the CR is the first chunk's last byte
    add("b", "\n");
    // This line starts at byte 65539 and has 65532 characters, which puts the CR at byte 131071.
    // The next line is empty and begins with another CR, so the two must not merge into one line
    // end.
    add(QByteArray(131071 - 65539, 'c'), "\r"); // a lone CR as the second chunk's last byte
    add("", "\r\n");
    add(QByteArray(200000, 'd'), "\r\n");
    // The last line has no line end and must still be delivered.
    add("e", "");
    QFile f(dir.file(QStringLiteral("long.upd")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    QStringList lines;
    ASSERT_TRUE(SchemaUpdate::ReadScriptLines(f.fileName(), lines));
    ASSERT_EQ(lines.size(), expected.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]) << i;
}

TEST(SchemaUpdateText, UmlautRepairReplacesTheFourPairs)
{
    EXPECT_EQ(SchemaUpdate::RepairUmlautText(QStringLiteral("PrÃ¼fung GrÃ¶ÃŸe HÃ¤nde")),
              QStringLiteral("Prüfung Größe Hände"));
    // The capital Ä is not among the four pairs (ä, ö, ü, ß), so its garbled form stays as it is.
    EXPECT_EQ(SchemaUpdate::RepairUmlautText(QStringLiteral("Ã„rmel")), QStringLiteral("Ã„rmel"));
}

TEST(SchemaUpdateText, StatementsSplitOutsideQuotesAndComments)
{
    // Semicolons inside a string with a doubled quote, a quoted name and both kinds of comment do
    // not split. The empty statement between ";;" and the blank rest are dropped, which leaves two
    // parts.
    const QStringList parts = SchemaUpdate::SplitStatements(
        QStringLiteral("SELECT 'a;''b' FROM \"T;X\";\n-- x; y\n/* ; */ UPDATE T SET A = 1 ;;\n  \n"),
        QStringLiteral(";"));
    EXPECT_EQ(parts, (QStringList{QStringLiteral("SELECT 'a;''b' FROM \"T;X\""),
                                  QStringLiteral("UPDATE T SET A = 1")}));
}

} // namespace
