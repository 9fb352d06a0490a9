// The output side of score entry on real parts: the result print-out as a PDF, the judge swap on a
// private server, the spoken scores the build made.
#include "TempDir.h"
#include "TestFirebird.h"
#include "data/Statement.h"
#include "data/Transaction.h"
#include "forms/FbQuerySource.h"
#include "forms/Report.h"
#include "windows/scoring/DbNotenTauschen.h"
#include "windows/scoring/DbWertnotenDruck.h"
#include "windows/scoring/ErgebnisDruck.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>

namespace {

// Standard error is merged into the returned text because sox writes its stat report there, not to
// standard output. The call waits up to 30 seconds for the program to end, then hands back what it
// printed as UTF-8. A program that can't be started gives empty text, which shows up in the
// callers as a missing match and not as an error here.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAll());
}

// Left and top of the first occurrence of word on the first page, in millimetres.
std::optional<QPointF> wordAt(const QString& pdf, const QString& word)
{
    // The -bbox mode prints each word as an element with its edges in points, measured from the
    // top left of the page; the lone dash sends this to standard output.
    const QString box = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // The pattern takes xMin and yMin, skips the remaining attributes up to the closing bracket,
    // and needs the word to fill the element: the trailing '<' stops it matching a mere prefix. A
    // text with spaces would be split over several elements and never match.
    const QRegularExpression re(QStringLiteral("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>") +
                                QRegularExpression::escape(word) + QLatin1Char('<'));
    const auto m = re.match(box);
    if (!m.hasMatch())
        return std::nullopt;
    // A point is 1/72 inch, so 72 points become 25.4 mm.
    const double mmPerPt = 25.4 / 72.0;
    return QPointF(m.captured(1).toDouble() * mmPerPt, m.captured(2).toDouble() * mmPerPt);
}

// A pair's result with three judges. The total is the mean of the three marks rounded to three
// places: (7.25 + 6.5 + 8.125) / 3 = 21.875 / 3 = 7.2917, so 7.292. The last three of the six mark
// slots stay 0 and must not reach the paper.
ErgebnisEintrag dreiRichter()
{
    ErgebnisEintrag e;
    e.artId = 3;
    e.istFEI = true;
    e.VORNAME = QStringLiteral("Anna");
    e.NAME = QStringLiteral("Adler");
    e.VORNAME2 = QStringLiteral("Ben");
    e.NAME2 = QStringLiteral("Berg");
    e.richterAnzahl = 3;
    e.endnote = {7.25, 6.5, 8.125, 0, 0, 0};
    e.ergebnis = 7.292;
    return e;
}

} // namespace

TEST(ErgebnisDruck, ThreeJudgesPrintThreeJudgeLinesAndTheTotal)
{
    TempDir dir;
    // Both print sizes have to show the same content, each from a fresh Report and into its own
    // PDF.
    for (int art : {ErgebnisDruck::Klein, ErgebnisDruck::Gross}) {
        Report report;
        ErgebnisDruck::vorbereiten(report, QStringLiteral(NUVIK_TEMPLATES), dreiRichter(), art, 0);
        const QString pdf = dir.file(QStringLiteral("e%1.pdf").arg(art));
        report.printToPdf(pdf);
        const QString text =
            run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(text.contains(QStringLiteral("Anna Adler / Ben Berg")));
        // Marks print with three decimals, 7.25 as 7.250; either decimal separator is accepted.
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Richter A:\\s+7[.,]250"))));
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Richter C:\\s+8[.,]125"))));
        // With a judge count of 3 the lines from D onwards must be gone, not printed with a zero
        // mark.
        EXPECT_FALSE(text.contains(QStringLiteral("Richter D")));
        EXPECT_FALSE(text.contains(QStringLiteral("Richter F")));
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Endnote:\\s+7[.,]292"))));
    }
    Report report;
    ErgebnisDruck::vorbereiten(report, QStringLiteral(NUVIK_TEMPLATES), dreiRichter(), ErgebnisDruck::Klein,
                               0);
    EXPECT_EQ(ErgebnisDruck::templateName(1, 1), QStringLiteral("Esg"));
    EXPECT_EQ(ErgebnisDruck::templateName(2, 2), QStringLiteral("Ebe"));
}

TEST(ErgebnisDruck, TheTwelveFieldsFormTwoColumnsAndSixRows)
{
    TempDir dir;
    std::map<int, QPointF> at;
    // Fields count row by row from 0: column p % 2, row p / 2. Fields 0 and 1 give the column
    // step, 0 and 2 the row step, and 11 is the far corner.
    for (int p : {0, 1, 2, 11}) {
        Report report;
        ErgebnisDruck::vorbereiten(report, QStringLiteral(NUVIK_TEMPLATES), dreiRichter(),
                                   ErgebnisDruck::Klein, p);
        const QString pdf = dir.file(QStringLiteral("p%1.pdf").arg(p));
        report.printToPdf(pdf);
        const auto w = wordAt(pdf, QStringLiteral("Pas-de-Deux:"));
        // Stops the test before an empty optional is dereferenced; the field number tells which
        // print failed.
        ASSERT_TRUE(w) << p;
        at[p] = *w;
    }
    // The first field lies where the template puts it, 0.2 mm lower.
    EXPECT_NEAR(at[0].x(), 15, 1.5);
    // The absolute position gets a wide tolerance. The checks below compare two prints of the same
    // word, so its offset inside the field cancels out and 0.3 mm is enough.
    EXPECT_NEAR(at[0].y(), 10.2, 2.5);
    EXPECT_NEAR(at[1].x() - at[0].x(), 90, 0.3);
    EXPECT_NEAR(at[1].y() - at[0].y(), 0, 0.3);
    EXPECT_NEAR(at[2].x() - at[0].x(), 0, 0.3);
    EXPECT_NEAR(at[2].y() - at[0].y(), 42.7, 0.3);
    EXPECT_NEAR(at[11].x() - at[0].x(), 90, 0.3);
    // Field 11 is column 1, row 5: 90 mm to the right and 5 * 42.7 = 213.5 mm down.
    EXPECT_NEAR(at[11].y() - at[0].y(), 5 * 42.7, 0.3);
}

TEST(ErgebnisDruck, AMissingTemplateIsTheReportsOwnError)
{
    Report report;
    TempDir dir;
    // The directory was just created and gets no template, so the error has to come from the
    // preparation, before anything is printed.
    EXPECT_THROW(ErgebnisDruck::vorbereiten(report, dir.path(), dreiRichter(), ErgebnisDruck::Klein, 0),
                 ReportTemplateError);
}

TEST(SpokenScores, EverySoundFileIsAWaveFileWithSpeechInIt)
{
    // Samples from the range 0 to 100, both ends included; the file name is the plain number.
    for (int i : {0, 3, 85, 100}) {
        const QString file = QStringLiteral(NUVIK_SOUND_DIR) + QStringLiteral("/%1.wav").arg(i);
        ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
        // The -n stands for no output file, so sox just measures the sound.
        const QString stat = run(QStringLiteral("sox"), {file, QStringLiteral("-n"), QStringLiteral("stat")});
        SCOPED_TRACE(stat.toStdString());
        const auto length =
            QRegularExpression(QStringLiteral("Length \\(seconds\\):\\s+([0-9.]+)")).match(stat);
        const auto level = QRegularExpression(QStringLiteral("Maximum amplitude:\\s+([0-9.]+)")).match(stat);
        ASSERT_TRUE(length.hasMatch() && level.hasMatch());
        EXPECT_GT(length.captured(1).toDouble(), 0.5);
        EXPECT_LT(length.captured(1).toDouble(), 4.0);
        // A peak above 0.1 of full scale tells speech from a silent file of plausible length.
        EXPECT_GT(level.captured(1).toDouble(), 0.1);
    }
    EXPECT_TRUE(QFile::exists(QStringLiteral(NUVIK_SOUND_DIR) + QStringLiteral("/100.wav")));
    // The numbering ends at 100.
    EXPECT_FALSE(QFile::exists(QStringLiteral(NUVIK_SOUND_DIR) + QStringLiteral("/101.wav")));
}

// One server serves the whole suite, while each test works on its own database copy, so rows
// changed by one test are not seen by the next.
class ScoreOutputDatabase : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fb = std::make_unique<TestFirebird>(); }
    // Runs after the last test object, and with it its connection, is gone.
    static void TearDownTestSuite() { fb.reset(); }
    static inline std::unique_ptr<TestFirebird> fb;

    // A FEI competition with three judges (the second named) and one individual entered in it.
    void SetUp() override
    {
        // Counts across tests, giving t1.fdb, t2.fdb and so on.
        static int n = 0;
        const QString path =
            fb->copyDatabase(QStringLiteral(NUVIK_BASE_DB), QStringLiteral("t%1.fdb").arg(++n));
        ConnectParams params = fb->params();
        params.database = path;
        db.open(params);
        exec(db, QStringLiteral(
                     "INSERT INTO PRUEFUNGEN (ID, NUMMER, DURCHGANG, PRUEFUNGSART_ID, BEWERTUNGSBOGEN_ID,"
                     " RICHTERANZAHL, ISTLPO, DATUM, RICHTERB) VALUES (7, 7, 1, 2, 118, 3, '2',"
                     " DATE '2025-07-05', 'Berta Brandt')"));
        exec(db, QStringLiteral("INSERT INTO DATEN (ID, ART_ID, VEREIN, NAME, VORNAME, GESCHLECHT) VALUES"
                                " (42, 2, 'RV Nord', 'Adler', 'Anna', 'D')"));
        // The tests below just UPDATE the NOTENRICHTER rows of entry 42 in competition 7, so one
        // row per judge must exist once this has run. It needs the two inserts above first.
        exec(db, QStringLiteral("EXECUTE PROCEDURE ENABLEPRUEFUNG(42, 7, 0)"));
    }
    Connection db;

    // Runs one statement in a transaction of its own and commits it, so that transactions started
    // later see the change.
    void exec(Connection& on, const QString& sql, const std::map<QString, Value>& params = {})
    {
        Transaction tr(on);
        Statement q(tr, sql);
        for (const auto& [name, value] : params)
            q.param(name) = value;
        q.execute();
        tr.commit();
    }
};

TEST_F(ScoreOutputDatabase, ASwapMovesEveryMarkOfTheTwoJudges)
{
    // The values cover different kinds of column, including the first and last protocol fields
    // P001 and P140, so a swap that leaves out a group of columns is noticed.
    exec(db, QStringLiteral("UPDATE NOTENRICHTER SET NOTE11 = 7.5, NOTE912 = 3.1, AUSF = 12, ANZAHLS = 4,"
                            " P001 = 'S', P140 = 'F', FERTIG = '1' WHERE DATEN_ID = 42 AND PRUEFUNG_ID = 7"
                            " AND RICHTER = 1"));
    exec(db, QStringLiteral("UPDATE NOTENRICHTER SET NOTE11 = 6.0 WHERE DATEN_ID = 42 AND PRUEFUNG_ID = 7"
                            " AND RICHTER = 3"));
    {
        // The swap is committed before the reading transaction below starts, as Firebird doesn't
        // show uncommitted changes to others.
        FbQuerySource window(db);
        NotenTauschen(window, 42, 7, 1, 3);
        window.commit();
    }
    Transaction tr(db, TransactionParams::reader());
    Statement q(tr, QStringLiteral("SELECT RICHTER, NOTE11, NOTE912, AUSF, ANZAHLS, P001, P140, FERTIG FROM"
                                   " NOTENRICHTER WHERE DATEN_ID = 42 AND PRUEFUNG_ID = 7 ORDER BY RICHTER"));
    q.execute();
    std::map<int, QStringList> rows;
    while (q.next()) {
        QStringList r;
        // Column 0 is the judge number and becomes the key, so the list starts with NOTE11.
        for (int c = 1; c < q.columnCount(); ++c)
            r << q.field(c).toString();
        rows[q.field(0).toInt()] = r;
    }
    // A swap exchanges contents between rows; it must neither add nor drop one.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[3], (QStringList{"7.5", "3.1", "12", "4", "S", "F", "1"}));
    EXPECT_EQ(rows[1].first(), QStringLiteral("6"));
}

TEST_F(ScoreOutputDatabase, TheJudgingSheetPrintReadsTheJudgesUpToTheJudgeCountWithTheirProtocol)
{
    exec(db, QStringLiteral("UPDATE NOTENRICHTER SET P001 = 'S', P002 = '2', P140 = '10' WHERE DATEN_ID = 42"
                            " AND PRUEFUNG_ID = 7 AND RICHTER = 2"));
    FbQuerySource tr(db);
    const auto rows = WertnotenDruckLesen(tr, 42, 7, 3);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].value("RICHTERNAME").toString(), QStringLiteral("Judge A"));
    // A judge with a name gets it after the letter; judge A, who has none, keeps the bare label.
    EXPECT_EQ(rows[1].value("RICHTERNAME").toString(), QStringLiteral("Judge B: Berta Brandt"));
    EXPECT_EQ(rows[1].value("RICHTERNAMECH").toString(), QStringLiteral("Berta Brandt"));
    const QString records = rows[1].value("RECORDS").toString();
    // The 140 protocol fields are padded to two characters and joined by one space: 140 * 2 + 139
    // = 419. So 'S' and '2' give "S  2  ", while '10' fills its field at the end.
    EXPECT_EQ(records.size(), 419);
    EXPECT_TRUE(records.startsWith(QStringLiteral("S  2  ")));
    EXPECT_TRUE(records.endsWith(QStringLiteral(" 10")));
    // The count passed in limits the result, even though three judges have rows.
    EXPECT_EQ(WertnotenDruckLesen(tr, 42, 7, 2).size(), 2);
}
