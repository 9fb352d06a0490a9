// Fee rows and the payment dialog on the tournament schema: a copy of the base database on a
// private server.
#include "Connection.h"
#include "FbQuerySource.h"
#include "FirebirdHost.h"
#include "MessageUi.h"
#include "Statement.h"
#include "TestFirebird.h"
#include "TfrmKasse.h"
#include "Transaction.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

class Fees : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        fb = std::make_unique<TestFirebird>();
        db = fb->connect(fb->copyDatabase(QStringLiteral(NUVIK_BASE_DB_FILE), QStringLiteral("turnier.fdb")));
        exec(QStringLiteral(
            "INSERT INTO KASSE (ID, BEZEICHNUNG, BETRAG, SORTIERUNG) VALUES (3, 'Boxen', 8, 3)"));
        exec(QStringLiteral(
            "INSERT INTO KASSE (ID, BEZEICHNUNG, BETRAG, SORTIERUNG) VALUES (4, 'Strohpauschale', 0.52, 4)"));
    }
    static void TearDownTestSuite()
    {
        db.reset();
        fb.reset();
    }
    static void exec(const QString& sql, Connection* on = nullptr)
    {
        Transaction tr(on ? *on : *db);
        tr.executeImmediate(sql);
        tr.commit();
    }
    static QString text(const QString& sql, Connection* on = nullptr)
    {
        Transaction tr(on ? *on : *db, TransactionParams::reader());
        Statement q(tr, sql);
        q.execute();
        return q.next() ? q.field(0).toString() : QString();
    }
    static qint64 newParticipant(const QString& name, Connection* on = nullptr)
    {
        static qint64 next = 100;
        const qint64 id = ++next;
        exec(QStringLiteral("INSERT INTO DATEN (ID, ART_ID, NAME, VEREIN) VALUES (%1, 2, '%2', 'RV Süd')")
                 .arg(id)
                 .arg(name),
             on);
        return id;
    }
    static QString feeRows(qint64 datenId, Connection* on = nullptr)
    {
        // "item:quantity:amount" in item order
        return text(QStringLiteral("SELECT LIST(KASSEN_ID || ':' || ANZAHL || ':' || ZUZAHLEN, ' ') FROM "
                                   "(SELECT * FROM NENNGELD WHERE DATEN_ID = %1 ORDER BY KASSEN_ID)")
                        .arg(datenId),
                    on);
    }
    static inline std::unique_ptr<TestFirebird> fb;
    static inline std::unique_ptr<Connection> db;
};

TEST_F(Fees, QuantityTimesPriceCanBeOverwrittenAndItemsOneAndTwoHaveNoQuantity)
{
    FirebirdHost host(*db);
    const qint64 id = newParticipant(QStringLiteral("Abel"));
    FbQuerySource feeTx(*db);
    TfrmKasse dlg(nullptr, &feeTx, id);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Zahlungsaufstellung"));
    // Five items: the buttons sit below the fifth row and the dialog is 24 * 5 + 88 high.
    EXPECT_EQ(dlg.height(), 208);
    EXPECT_EQ(dlg.sped(1), nullptr);
    EXPECT_EQ(dlg.sped(2), nullptr);
    ASSERT_NE(dlg.sped(0), nullptr);
    ASSERT_NE(dlg.ed(2), nullptr);

    // From the keyboard: quantity 3 of the 8,00 € item, then 20,00 typed over the amount.
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    EXPECT_GE(dlg.btnOK()->mapTo(&dlg, QPoint()).y(), 128);
    dlg.sped(3)->setFocus();
    dlg.sped(3)->selectAll();
    QTest::keyClicks(dlg.sped(3), QStringLiteral("3"));
    EXPECT_EQ(dlg.ed(3)->text(), QStringLiteral("24,00"));
    QTest::keyClick(dlg.sped(3), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), dlg.ed(3));
    dlg.ed(3)->selectAll();
    QTest::keyClicks(dlg.ed(3), QStringLiteral("20,00"));
    QTest::keyClick(dlg.ed(3), Qt::Key_Tab);
    dlg.ed(1)->setText(QStringLiteral("35,5"));
    QTest::keyClick(dlg.ed(3), Qt::Key_Return); // "&OK" is the default button
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.Summe.cents(), 5550);

    // Nothing is committed by the dialog: the caller's transaction holds the rows.
    EXPECT_EQ(feeRows(id), QStringLiteral("0:0:0.00 1:0:0.00 2:0:0.00 3:0:0.00 4:0:0.00"));
    feeTx.commit();
    EXPECT_EQ(feeRows(id), QStringLiteral("0:0:0.00 1:0:35.50 2:0:0.00 3:3:20.00 4:0:0.00"));
}

TEST_F(Fees, CancelUndoesOnlyItsOwnCallAndSumsStayExact)
{
    FirebirdHost host(*db);
    const qint64 id = newParticipant(QStringLiteral("Berta"));
    FbQuerySource feeTx(*db);
    {
        TfrmKasse first(nullptr, &feeTx, id);
        first.sped(4)->setValue(1); // 0,52 €
        first.ed(1)->setText(QStringLiteral("0,85"));
        first.btnOK()->click();
        EXPECT_EQ(first.Summe, Money::fromCents(137)); // 0.52 + 0.85, which doubles make 1.3699999...
    }
    {
        TfrmKasse second(nullptr, &feeTx, id);
        EXPECT_EQ(second.sped(4)->value(), 1); // the first call's rows, uncommitted, on the same transaction
        second.sped(4)->setValue(5);
        second.ed(1)->setText(QStringLiteral("99"));
        QTest::keyClick(&second, Qt::Key_Escape);
        EXPECT_EQ(second.result(), QDialog::Rejected);
    }
    {
        TfrmKasse third(nullptr, &feeTx, id);
        EXPECT_EQ(third.sped(4)->value(), 1);
        EXPECT_EQ(third.ed(1)->text(), QStringLiteral("0,85"));
        third.btnAbbruch()->click();
    }
    feeTx.commit();
    EXPECT_EQ(feeRows(id), QStringLiteral("0:0:0.00 1:0:0.85 2:0:0.00 3:0:0.00 4:1:0.52"));
}

TEST_F(Fees, AMissingFeeRowIsMadeAndARowOfADeletedItemIsShownButNeverWritten)
{
    // A database of its own: the item's foreign key goes, so that a row can outlive its item.
    auto own =
        fb->connect(fb->copyDatabase(QStringLiteral(NUVIK_BASE_DB_FILE), QStringLiteral("waisen.fdb")));
    FirebirdHost host(*own);
    const qint64 id = newParticipant(QStringLiteral("Cäsar"), own.get());
    exec(QStringLiteral("DELETE FROM NENNGELD WHERE DATEN_ID = %1 AND KASSEN_ID = 2").arg(id), own.get());
    exec(QStringLiteral("ALTER TABLE NENNGELD DROP CONSTRAINT FK_NENNGELD_KASSE"), own.get());
    exec(QStringLiteral("INSERT INTO NENNGELD (DATEN_ID, KASSEN_ID, ANZAHL, ZUZAHLEN) VALUES (%1, 77, 2, 5)")
             .arg(id),
         own.get());

    FbQuerySource feeTx(*own);
    TfrmKasse dlg(nullptr, &feeTx, id);
    ASSERT_NE(dlg.ed(2), nullptr);
    EXPECT_EQ(dlg.ed(2)->text(), QStringLiteral("0,00"));
    ASSERT_EQ(dlg.Aufstellung().VerwaisteZeilen().size(), 1);
    EXPECT_EQ(dlg.findChild<QLineEdit*>(QStringLiteral("ed77")), nullptr);
    dlg.ed(2)->setText(QStringLiteral("12,30"));
    dlg.btnOK()->click();
    EXPECT_EQ(dlg.Summe, Money::fromCents(1230)); // the deleted item's 5 € is not owed
    feeTx.commit();
    EXPECT_EQ(feeRows(id, own.get()), QStringLiteral("0:0:0.00 1:0:0.00 2:0:12.30 77:2:5.00"));
}
