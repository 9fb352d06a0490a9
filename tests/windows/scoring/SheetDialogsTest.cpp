// The freestyle catalogue and the judging-sheet editor on a copy of the base database, through a
// private server.
#include "FirebirdHost.h"
#include "TestFirebird.h"
#include "common/CommonRoutines.h"
#include "common/MessageUi.h"
#include "data/Connection.h"
#include "data/Statement.h"
#include "data/Transaction.h"
#include "forms/DataGrid.h"
#include "forms/RecordSet.h"
#include "windows/scoring/TfrmBewertungsbogenverwaltung.h"
#include "windows/scoring/TfrmKuerKatalog.h"

#include "TempDir.h"
#include "forms/Report.h"
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// With NUVIK_SCREENSHOT_DIR set, the dialog as the user sees it goes there as a PNG.
void SaveScreenshot(QWidget& w, const QString& name)
{
    // An unset or empty variable gives an empty string, so an ordinary run grabs nothing. The
    // result of save is ignored, so a failed write does not fail the test.
    const QString dir = qEnvironmentVariable("NUVIK_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}
} // namespace

// All tests of the suite share one database copy and one connection, so rows that a test commits
// stay there for the tests that follow. Tests therefore use ids or name prefixes of their own, or
// compare only what they added. The host and the message answers are built afresh for each test,
// so the recorded jobs and questions start empty.
class SheetDialogs : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The order matters: the server object makes the copy, and the connection needs the path
        // of that copy.
        fb = std::make_unique<TestFirebird>();
        path = fb->copyDatabase(QStringLiteral(NUVIK_BASE_DB_FILE), QStringLiteral("turnier.fdb"));
        db = fb->connect(path);
    }
    static void TearDownTestSuite()
    {
        // The connection goes first, because it belongs to a database that the server object
        // provides.
        db.reset();
        fb.reset();
    }
    // Returns the first column of the first row, or an invalid QVariant if the query yields no
    // row. Each call opens a reading transaction of its own, so it never sees what a dialog has
    // changed but not committed.
    static QVariant scalar(const QString& sql)
    {
        Transaction tr(*db, TransactionParams::reader());
        Statement q(tr, sql);
        q.execute();
        return q.next() ? q.field(0).toVariant() : QVariant();
    }
    static void exec(const QString& sql)
    {
        Transaction tr(*db);
        Statement q(tr, sql);
        q.execute();
        // Without the commit the rows would stay invisible to the dialog, which reads in another
        // transaction.
        tr.commit();
    }
    static inline std::unique_ptr<TestFirebird> fb;
    static inline std::unique_ptr<Connection> db;
    static inline QString path;
    // Initialised for each test object, after SetUpTestSuite has run, so the connection already
    // exists when it is dereferenced here.
    FirebirdHost host{*db};
    // Answers every question with Yes and keeps the requests in its asked list, which tests read
    // to see what the dialog said. Tests that need other answers declare a local object instead.
    ScriptedMessageUi ui{[](const MessageRequest&) { return mrYes; }};
};

namespace {
// Runs one insert from start to end: it either saves the element with Ctrl+S or drops it through
// the cancel action. The dialog is left ready for the next call.
void typeElement(TfrmKuerKatalog& dlg, const QString& title, bool save)
{
    dlg.miEinfuegen()->trigger();
    dlg.edUebung()->setFocus();
    QTest::keyClicks(dlg.edUebung(), title);
    if (save)
        QTest::keyClick(&dlg, Qt::Key_S, Qt::ControlModifier);
    else
        dlg.miAbbrechen()->trigger();
}
} // namespace

TEST_F(SheetDialogs, ANewCatalogueNumbersItsElementsAndKeepsPositionsOfCancelledInserts)
{
    TfrmKuerKatalog dlg;
    dlg.show();
    dlg.activateWindow();
    // The following steps depend on focus and key presses, so the test stops here if the window
    // never becomes active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Neuer Kür-Katalog"));
    EXPECT_GE(dlg.KatalogID, 1000);
    EXPECT_TRUE(dlg.qry()->isEmpty());
    // Schwebe takes position 1, Bank takes 2 and is cancelled, Knien takes 3 and Stehen 4. The gap
    // at 2 must remain, which the rows read back at the end confirm.
    typeElement(dlg, QStringLiteral("Schwebe"), true);
    typeElement(dlg, QStringLiteral("Bank"), false);
    typeElement(dlg, QStringLiteral("Knien"), true);
    typeElement(dlg, QStringLiteral("Stehen"), true);
    SaveScreenshot(dlg, QStringLiteral("TfrmKuerKatalog"));
    EXPECT_EQ(dlg.qry()->state(), RecordSet::State::Browse);
    dlg.btnOK()->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(host.jobs, QList<int>{80});

    // A separate transaction reads the table, so only rows that OK has committed count.
    Transaction tr(*db, TransactionParams::reader());
    Statement q(tr, QStringLiteral("select POS, TITEL from KUERKATALOG where ID = :id order by POS"));
    q.param(QStringLiteral("id")) = dlg.KatalogID;
    q.execute();
    QStringList rows;
    while (q.next())
        rows << q.field(0).toVariant().toString() + QLatin1Char(' ') + q.field(1).toVariant().toString();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("1 Schwebe"), QStringLiteral("3 Knien"),
                                 QStringLiteral("4 Stehen")}));
}

TEST_F(SheetDialogs, TwoCataloguesOpenAtOnceGetDifferentIdsAndOkWithoutElementsCountsAsCancelled)
{
    // The dialogs take no connection argument, so each one is created directly after the host it
    // belongs to. Keep this order of declarations.
    auto other = fb->connect(path);
    FirebirdHost otherHost(*other);
    TfrmKuerKatalog second;
    FirebirdHost ownHost(*db);
    TfrmKuerKatalog first;
    // Neither catalogue has an element yet, so the ids must already differ before any row is
    // saved.
    EXPECT_NE(first.KatalogID, second.KatalogID);
    EXPECT_GE(second.KatalogID, 1000);

    first.btnOK()->click();
    EXPECT_EQ(first.result(), QDialog::Rejected);
    EXPECT_TRUE(ownHost.jobs.isEmpty());

    // Cancel after a saved element leaves no row of the catalogue behind.
    typeElement(second, QStringLiteral("Fahne"), true);
    second.btnAbbruch()->click();
    EXPECT_EQ(second.result(), QDialog::Rejected);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from KUERKATALOG where ID = %1").arg(second.KatalogID))
                  .toInt(),
              0);
}

namespace {
// Answers the pattern question with the given choice and every other question with Yes.
ScriptedMessageUi patternAnswer(ModalResult answer)
{
    // The answer is captured by value because the lambda outlives this call.
    return ScriptedMessageUi([answer](const MessageRequest& r) {
        return r.text == TfrmBewertungsbogenverwaltung::FrageVorlage ? answer : mrYes;
    });
}

// Returns void because ASSERT_TRUE cannot be used in a function that returns a value.
void show(QDialog& dlg)
{
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
}

void type(QLineEdit* e, const QString& text)
{
    e->setFocus();
    // Selecting everything makes the typed text replace a default such as "18,5" instead of being
    // added to it.
    e->selectAll();
    QTest::keyClicks(e, text);
}
} // namespace

TEST_F(SheetDialogs, ANewSheetOfEachKindStartsFromItsDefaultsAndSavesWithTheBasisTemplates)
{
    // One row for each kind: the suggestion label, the default end factor and the expected
    // template. Kind 2 suggests 14,0 but starts with 13,0, so label and field are checked
    // separately.
    const struct {
        int art;
        const char* vorschlag;
        const char* end;
        const char* vordruck;
    } cases[] = {{1, "(Vorschlag: 18,5)", "18,5", "VdgBasis"},
                 {2, "(Vorschlag: 14,0)", "13,0", "VdeBasis"},
                 {3, "(Vorschlag: 5,0)", "5,0", "VddBasis"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.art);
        // No to the pattern question starts a sheet from defaults instead of a copy. Declared
        // inside the loop, so each kind has its own list of questions.
        ScriptedMessageUi answers = patternAnswer(mrNo);
        TfrmBewertungsbogenverwaltung dlg;
        show(dlg);
        // The kind must be set before the insert, since the defaults checked below depend on it.
        dlg.SetArt(c.art);
        QTest::keyClick(&dlg, Qt::Key_Insert, Qt::ControlModifier);
        RecordSet* q = dlg.qry();
        ASSERT_EQ(q->state(), RecordSet::State::Insert);
        EXPECT_GE(q->value(QStringLiteral("ID")).toInt(), 1000);
        EXPECT_FALSE(dlg.lblGesperrt()->isVisible());
        EXPECT_EQ(dlg.lblVorschlagEnd()->text(), QString::fromUtf8(c.vorschlag));
        EXPECT_EQ(dlg.edit(QStringLiteral("END_FAKTOR"))->text(), QString::fromUtf8(c.end));
        EXPECT_EQ(dlg.focusWidget(), dlg.edit(QStringLiteral("NAME")));
        type(dlg.edit(QStringLiteral("NAME")), QStringLiteral("Eigener Bogen %1").arg(c.art));
        type(dlg.edit(QStringLiteral("TITEL")), QStringLiteral("Vereinsturnier"));
        // The record itself says how many compulsory exercises the sheet has; PFLICHT1 up to that
        // number each get a text before saving.
        for (int n = 1; n <= q->value(QStringLiteral("ANZ_UEB_PFLICHT")).toInt(); ++n)
            type(dlg.edit(QStringLiteral("PFLICHT%1").arg(n)), QStringLiteral("Grundsitz"));
        // A factor that is no number counts as 0 and switches its part off.
        type(dlg.edit(QStringLiteral("GEST_FAKTOR")), QStringLiteral("viel"));
        // Leaving the factor field brings the typed text into the record, so the focus moves
        // before the value is read.
        dlg.edit(QStringLiteral("TITEL"))->setFocus();
        EXPECT_EQ(q->value(QStringLiteral("GEST_FAKTOR")).toDouble(), 0.0);
        EXPECT_FALSE(dlg.edit(QStringLiteral("MAX_GEST"))->isEnabled());
        QTest::keyClick(&dlg, Qt::Key_S, Qt::ControlModifier);
        // A refused save would leave the record set in Insert; the last message is then printed to
        // show why.
        ASSERT_EQ(q->state(), RecordSet::State::Browse)
            << (answers.asked.isEmpty() ? "" : answers.asked.last().text.toStdString());
        EXPECT_EQ(q->value(QStringLiteral("VORDRUCK")).toString(), QLatin1String(c.vordruck));
        EXPECT_EQ(q->value(QStringLiteral("LPO")).toString(), QStringLiteral("0"));
        if (c.art != 1) {
            EXPECT_EQ(q->value(QStringLiteral("DEFAULT_VOLTIS")).toInt(), 1);
        }
        dlg.btnOK()->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    // Each pass through the loop adds one job when OK closes the dialog.
    EXPECT_EQ(host.jobs, (QList<int>{80, 80, 80}));
    EXPECT_EQ(scalar(QStringLiteral(
                         "select count(*) from BEWERTUNGSBOEGEN where NAME starting with 'Eigener Bogen'"))
                  .toInt(),
              3);
}

TEST_F(SheetDialogs, BuiltInSheetsAreLockedAndACopyLosesRuleSetNameAndWeights)
{
    ScriptedMessageUi answers = patternAnswer(mrYes);
    TfrmBewertungsbogenverwaltung dlg;
    show(dlg);
    RecordSet* q = dlg.qry();
    // The sheet is found without a call to SetArt, so the list shown on opening must contain it.
    ASSERT_TRUE(q->locate(QStringLiteral("ID"), 252)); // national group freestyle
    EXPECT_TRUE(dlg.lblGesperrt()->isVisible());
    EXPECT_TRUE(dlg.edit(QStringLiteral("TITEL"))->isReadOnly());
    EXPECT_TRUE(dlg.gbGewichtung()->isVisible());
    SaveScreenshot(dlg, QStringLiteral("TfrmBewertungsbogenverwaltung"));
    QTest::keyClick(&dlg, Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_FALSE(answers.asked.isEmpty());
    // The dialog shows the constant with its line breaks expanded, so the expected text goes
    // through the same function.
    EXPECT_EQ(answers.asked.last().text, ExpandLineBreaks(TfrmBewertungsbogenverwaltung::MsgGesperrt));
    EXPECT_TRUE(q->locate(QStringLiteral("ID"), 252));
    dlg.rbKeinKatalog()->click(); // disabled: nothing happens
    EXPECT_EQ(q->state(), RecordSet::State::Browse);

    // Copy the national group sheet: the pattern question is answered with Yes.
    ASSERT_TRUE(q->locate(QStringLiteral("ID"), 1));
    QTest::keyClick(&dlg, Qt::Key_Insert, Qt::ControlModifier);
    ASSERT_EQ(q->state(), RecordSet::State::Insert);
    // The copy keeps the title and the 7 compulsory exercises, while the name is emptied, LPO
    // becomes 0 and the weight KUEREND_FAKTOR becomes 0.
    EXPECT_EQ(q->value(QStringLiteral("NAME")).toString(), QString());
    EXPECT_EQ(q->value(QStringLiteral("TITEL")).toString(),
              scalar(QStringLiteral("select TITEL from BEWERTUNGSBOEGEN where ID = 1")).toString());
    EXPECT_EQ(q->value(QStringLiteral("LPO")).toString(), QStringLiteral("0"));
    EXPECT_EQ(q->value(QStringLiteral("KUEREND_FAKTOR")).toDouble(), 0.0);
    EXPECT_EQ(q->value(QStringLiteral("ANZ_UEB_PFLICHT")).toInt(), 7);
    type(dlg.edit(QStringLiteral("NAME")), QStringLiteral("Kopie Kuer"));
    // While a record is being inserted, this button saves and the record set returns to Browse.
    // The second click below then closes the dialog.
    dlg.btnOK()->click(); // "&Speichern"
    ASSERT_EQ(q->state(), RecordSet::State::Browse);
    EXPECT_EQ(q->value(QStringLiteral("VORDRUCK")).toString(), QStringLiteral("VdgBasis"));
    EXPECT_FALSE(dlg.lblGesperrt()->isVisible());
    dlg.btnOK()->click();
}

TEST_F(SheetDialogs, ASheetThatCompetitionsUseIsNotDeleted)
{
    // Two sheets of kind 3 that differ in use: competition 900 refers to 4000, and nothing refers
    // to 4001. They are committed before the dialog opens so that its list includes them.
    exec(QStringLiteral("insert into BEWERTUNGSBOEGEN (ID, PRUEFUNGSART_ID, NAME, TITEL, END_FAKTOR) values "
                        "(4000, 3, 'Doppel Verein', 'Doppel', 5)"));
    exec(QStringLiteral("insert into BEWERTUNGSBOEGEN (ID, PRUEFUNGSART_ID, NAME, TITEL, END_FAKTOR) values "
                        "(4001, 3, 'Doppel frei', 'Doppel', 5)"));
    exec(QStringLiteral("insert into PRUEFUNGEN (ID, NUMMER, DURCHGANG, PRUEFUNGSART_ID, BEWERTUNGSBOGEN_ID, "
                        "ISTLPO) values (900, 90, 1, 3, 4000, '0')"));
    TfrmBewertungsbogenverwaltung dlg;
    show(dlg);
    dlg.SetArt(3);
    RecordSet* q = dlg.qry();
    ASSERT_TRUE(q->locate(QStringLiteral("ID"), 4000));
    QTest::keyClick(&dlg, Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_FALSE(ui.asked.isEmpty());
    EXPECT_EQ(ui.asked.last().text, ExpandLineBreaks(TfrmBewertungsbogenverwaltung::MsgInVerwendung));
    EXPECT_TRUE(q->locate(QStringLiteral("ID"), 4000));
    ASSERT_TRUE(q->locate(QStringLiteral("ID"), 4001));
    QTest::keyClick(&dlg, Qt::Key_Delete, Qt::ControlModifier);
    // The fixture answers Yes here, so the unused sheet is really deleted. For sheet 4000 the last
    // message was the refusal instead.
    EXPECT_EQ(ui.asked.last().text, QStringLiteral("Wirklich löschen?"));
    EXPECT_FALSE(q->locate(QStringLiteral("ID"), 4001));
    dlg.btnOK()->click();
    // Only 4000 is left of the two, hence 1.
    EXPECT_EQ(
        scalar(QStringLiteral("select count(*) from BEWERTUNGSBOEGEN where ID in (4000, 4001)")).toInt(), 1);
    // Removes the competition from the shared database again; sheet 4000 stays.
    exec(QStringLiteral("delete from PRUEFUNGEN where ID = 900"));
}

TEST_F(SheetDialogs, ThePreviewPrintsTheSheetWithItsCatalogueFromItsTemplate)
{
    // Points the application path at the directory of the base database before the report is
    // printed, since the report works from a template file.
    SetAppPath(QFileInfo(QStringLiteral(NUVIK_BASE_DB_FILE)).path());
    TfrmBewertungsbogenverwaltung dlg;
    ASSERT_TRUE(dlg.qry()->locate(QStringLiteral("ID"), 1));
    TempDir dir;
    const QString pdf = dir.path() + QStringLiteral("/vorschau.pdf");
    dlg.VorschauReport()->printToPdf(pdf);
    QProcess text;
    // The argument "-" makes pdftotext write to standard output. The tool must be installed: if it
    // cannot start, waitForFinished returns false and the test stops.
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    // The expected title is read from the database, so a changed title in the base data does not
    // break this check.
    EXPECT_TRUE(
        out.contains(scalar(QStringLiteral("select TITEL from BEWERTUNGSBOEGEN where ID = 1")).toString()));
    EXPECT_TRUE(out.contains(QStringLiteral("Grundsitz rückwärts"))) << out.toStdString(); // catalogue 1
    // The factor and its equals sign sit in cells of their own; the text may break between them.
    EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("x 11,5 : 18,5\\s*=")))) << out.toStdString();
    dlg.btnOK()->click();
}
