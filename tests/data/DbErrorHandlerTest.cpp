/*
 * Provokes real database errors and checks which German message the handler shows for them. The
 * suite shares one server with a parent table and a child table, each holding one row. The tests
 * run a failing statement through shownFor, which passes the exception to the handler and returns
 * the text of the box. Transactions that fail or only lock are not committed, so the rows stay as
 * they were for the next test.
 */
#include "data/DbErrorHandler.h"
#include "TestFirebird.h"
#include "common/CommonRoutines.h"
#include "data/Statement.h"
#include "data/Transaction.h"

#include <gtest/gtest.h>

class DbErrorHandling : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        fb = std::make_unique<TestFirebird>();
        auto db = fb->connect();
        // NOTEN row 1 refers to PFERDE row 1 and carries a check on WERT. These two constraints
        // supply the reference error and the general error below.
        db->executeImmediate(
            QStringLiteral("create table PFERDE (ID integer not null primary key, NAME varchar(40))"));
        db->executeImmediate(
            QStringLiteral("create table NOTEN (ID integer not null primary key, "
                           "PFERD_ID integer references PFERDE(ID), WERT integer check (WERT >= 0))"));
        db->executeImmediate(QStringLiteral("insert into PFERDE (ID, NAME) values (1, 'Asterix')"));
        db->executeImmediate(QStringLiteral("insert into NOTEN (ID, PFERD_ID, WERT) values (1, 1, 5)"));
    }
    static void TearDownTestSuite() { fb.reset(); }

    // The message shown for the error that f raises, with exactly one box.
    static QString shownFor(const std::function<void()>& f, bool blEdit)
    {
        ScriptedMessageUi ui;
        try {
            f();
        }
        catch (const FbError& e) {
            DbErrorHandler::FBFehlerBehandlung(e, blEdit);
        }
        // Also catches an f that raises nothing: no box was shown, the count is 0, and the empty
        // return avoids reading from an empty list. An ASSERT is not possible here because the
        // function returns a value.
        EXPECT_EQ(ui.asked.size(), 1);
        if (ui.asked.isEmpty())
            return {};
        EXPECT_EQ(ui.asked.first().caption, QStringLiteral("Fehler"));
        return ui.asked.first().text;
    }

    static inline std::unique_ptr<TestFirebird> fb;
};

TEST_F(DbErrorHandling, SecondEditorOfALockedRowGetsTheLockMessageOrInACallTheReferenceMessage)
{
    auto a = fb->connect();
    auto b = fb->connect();
    Transaction first(*a, TransactionParams::window());
    // Setting NAME to itself changes nothing but still locks the row until the transaction ends.
    Statement lock(first, QStringLiteral("update PFERDE set NAME = NAME where ID = 1"));
    lock.execute();
    Transaction second(*b, TransactionParams::window());
    Statement edit(second, QStringLiteral("update PFERDE set NAME = NAME where ID = 1"));
    // The same statement fails twice for the same reason; only blEdit differs. True gives the lock
    // message, false the reference message.
    EXPECT_EQ(shownFor([&] { edit.execute(); }, true),
              ExpandLineBreaks(QStringLiteral("Dieser Datensatz ist in einem anderen Fenster||oder von einem "
                                              "anderen Anweder in Bearbeitung.")));
    EXPECT_EQ(shownFor([&] { edit.execute(); }, false), ExpandLineBreaks(DbErrorHandler::ReferenceMessage));
    first.rollback();
}

TEST_F(DbErrorHandling, DeleteOfAReferencedRowGetsTheReferenceMessage)
{
    auto db = fb->connect();
    Transaction tr(*db, TransactionParams::window());
    Statement del(tr, QStringLiteral("delete from PFERDE where ID = :id"));
    // Row 1 is still referred to from NOTEN, so the server refuses to delete it.
    del.param("id") = 1;
    EXPECT_EQ(shownFor([&] { del.execute(); }, true),
              ExpandLineBreaks(
                  QStringLiteral("Auf diesen Datensatz wird in einem anderen Datensatz verwiesen.||Sie "
                                 "können daher nicht löschen.")));
}

TEST_F(DbErrorHandling, OtherErrorsGetTheGeneralMessageWithServerTextAndNumber)
{
    auto db = fb->connect();
    Transaction tr(*db, TransactionParams::window());
    // -1 breaks the check WERT >= 0, an error that is neither a lock nor a reference.
    Statement upd(tr, QStringLiteral("update NOTEN set WERT = -1 where ID = 1"));
    const QString shown = shownFor([&] { upd.execute(); }, true);
    // The bars stand for line breaks, a pair for each, so four of them leave an empty line. The
    // expected text goes through the same expansion as the message.
    EXPECT_TRUE(shown.startsWith(ExpandLineBreaks(QStringLiteral(
        "Es ist ein Fehler aufgetreten. Sollten Sie den Fehler öfter||erhalten, wenden Sie sich bitte "
        "an den Support.||||Bitte melden Sie diesen Fehler:||"))))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("CHECK"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("\r\nFehler-Nr.: 335544558"))) << shown.toStdString();
}
