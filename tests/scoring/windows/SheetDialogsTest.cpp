// The freestyle catalogue and the judging-sheet editor on a copy of the base database, through a
// private server.
#include "Connection.h"
#include "DataGrid.h"
#include "FirebirdHost.h"
#include "MessageUi.h"
#include "RecordSet.h"
#include "Statement.h"
#include "TestFirebird.h"
#include "TfrmKuerKatalog.h"
#include "Transaction.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// With NUVIK_SCREENSHOT_DIR set, the dialog as the user sees it goes there as a PNG.
void SaveScreenshot(QWidget& w, const QString& name)
{
    const QString dir = qEnvironmentVariable("NUVIK_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}
} // namespace

// The server, the database copy and the connection are made once and shared by the tests of the
// suite, so rows committed by one test are still there for the next. Host and message answers are
// new for each test.
class SheetDialogs : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        fb = std::make_unique<TestFirebird>();
        // The tests write catalogues, so they work on a copy and leave the base file as it is.
        path = fb->copyDatabase(QStringLiteral(NUVIK_BASE_DB_FILE), QStringLiteral("turnier.fdb"));
        db = fb->connect(path);
    }
    static void TearDownTestSuite()
    {
        // The connection goes before the server object that it was made from.
        db.reset();
        fb.reset();
    }
    // Gives the first column of the first row, or an invalid QVariant when the query finds no row.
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
        tr.commit();
    }
    static inline std::unique_ptr<TestFirebird> fb;
    static inline std::unique_ptr<Connection> db;
    static inline QString path;
    FirebirdHost host{*db};
    // Answers each question the dialogs ask with yes, so no message box stops a test.
    ScriptedMessageUi ui{[](const MessageRequest&) { return mrYes; }};
};

namespace {
// Inserts an element and types its title, then either saves with Ctrl+S or cancels the insert. The
// dialog is left ready for the next call.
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

// The second of four inserts is cancelled, and its position stays unused: the saved rows are
// numbered 1, 3 and 4, not 1 to 3.
TEST_F(SheetDialogs, ANewCatalogueNumbersItsElementsAndKeepsPositionsOfCancelledInserts)
{
    TfrmKuerKatalog dlg;
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Neuer Kür-Katalog"));
    EXPECT_GE(dlg.KatalogID, 1000);
    EXPECT_TRUE(dlg.qry()->isEmpty());
    typeElement(dlg, QStringLiteral("Schwebe"), true);
    typeElement(dlg, QStringLiteral("Bank"), false);
    typeElement(dlg, QStringLiteral("Knien"), true);
    typeElement(dlg, QStringLiteral("Stehen"), true);
    SaveScreenshot(dlg, QStringLiteral("TfrmKuerKatalog"));
    EXPECT_EQ(dlg.qry()->state(), RecordSet::State::Browse);
    dlg.btnOK()->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(host.jobs, QList<int>{80});

    // Reads the table in a transaction opened after OK, so the rows come from the database and not
    // from the dialog's own record set.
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
    // The two dialogs are created under hosts with separate connections, as if two workplaces had
    // a new catalogue open. Neither has saved an element yet, so the identifiers must differ
    // before any row exists.
    auto other = fb->connect(path);
    FirebirdHost otherHost(*other);
    TfrmKuerKatalog second;
    FirebirdHost ownHost(*db);
    TfrmKuerKatalog first;
    EXPECT_NE(first.KatalogID, second.KatalogID);
    EXPECT_GE(second.KatalogID, 1000);

    // With no element there is nothing to keep, so OK ends as Rejected and the host records no
    // job.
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
