// Fee rows and the payment dialog on the tournament schema: a copy of the base database on a
// private server.
#include "FirebirdHost.h"
#include "TestFirebird.h"
#include "common/CommonRoutines.h"
#include "common/MessageUi.h"
#include "data/Connection.h"
#include "data/Statement.h"
#include "data/Transaction.h"
#include "forms/DataGrid.h"
#include "forms/FbQuerySource.h"
#include "forms/RecordSet.h"
#include "forms/RecordTableModel.h"
#include "windows/administration/TfrmAlleNenngelder.h"
#include "windows/administration/TfrmKasse.h"
#include "windows/administration/TfrmKassenvorbereitung.h"
#include "windows/administration/TfrmNochZuZahlen.h"

#include <QAction>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

// The tests share one server and one database, and each makes its own participant so that their
// fee rows stay apart. Fee items, however, are shared: one added by a test is there for all tests
// that follow.
class Fees : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        fb = std::make_unique<TestFirebird>();
        db = fb->connect(fb->copyDatabase(QStringLiteral(NUVIK_BASE_DB_FILE), QStringLiteral("turnier.fdb")));
        // Together with items 0, 1 and 2 of the base database these two make five, the number on
        // which the dialog height and the expected fee rows depend.
        exec(QStringLiteral(
            "INSERT INTO KASSE (ID, BEZEICHNUNG, BETRAG, SORTIERUNG) VALUES (3, 'Boxen', 8, 3)"));
        exec(QStringLiteral(
            "INSERT INTO KASSE (ID, BEZEICHNUNG, BETRAG, SORTIERUNG) VALUES (4, 'Strohpauschale', 0.52, 4)"));
    }
    static void TearDownTestSuite()
    {
        // The connection is given up before the server behind it.
        db.reset();
        fb.reset();
    }
    // Works on the shared database unless another connection is passed, and commits, so that other
    // transactions see the change.
    static void exec(const QString& sql, Connection* on = nullptr)
    {
        Transaction tr(on ? *on : *db);
        tr.executeImmediate(sql);
        tr.commit();
    }
    // Opens a new reading transaction for each call and therefore sees committed rows only. No row
    // gives an empty string.
    static QString text(const QString& sql, Connection* on = nullptr)
    {
        Transaction tr(on ? *on : *db, TransactionParams::reader());
        Statement q(tr, sql);
        q.execute();
        return q.next() ? q.field(0).toString() : QString();
    }
    // The counter is static, so ids start at 101 and are not repeated, not even across databases.
    // The name goes into the SQL as it is and must not contain an apostrophe. Only DATEN is
    // written here: the database adds a fee row for each item, which the dialogs then find.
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
    // For example "3:3:20.00" is item 3, quantity 3, amount 20.00. Since text() reads only
    // committed rows, calling this before and after a commit shows what a dialog has left pending.
    // The inner ORDER BY gives LIST its order.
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
    // The transaction belongs to the test and not to the dialog, so it outlives the dialog's OK
    // and decides when the rows become final.
    FbQuerySource feeTx(*db);
    TfrmKasse dlg(nullptr, &feeTx, id);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Zahlungsaufstellung"));
    // Five items: the buttons sit below the fifth row and the dialog is 24 * 5 + 88 high.
    EXPECT_EQ(dlg.height(), 208);
    // The arguments are item ids, not positions: items 1 and 2 take an amount only, while item 0
    // has a quantity as well.
    EXPECT_EQ(dlg.sped(1), nullptr);
    EXPECT_EQ(dlg.sped(2), nullptr);
    ASSERT_NE(dlg.sped(0), nullptr);
    ASSERT_NE(dlg.ed(2), nullptr);

    // From the keyboard: quantity 3 of the 8,00 € item, then 20,00 typed over the amount.
    dlg.show();
    // Keys and the Tab order work only in an active window, so the test waits until the dialog has
    // become one.
    QApplication::setActiveWindow(&dlg);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    EXPECT_GE(dlg.btnOK()->mapTo(&dlg, QPoint()).y(), 128);
    dlg.sped(3)->setFocus();
    dlg.sped(3)->selectAll();
    QTest::keyClicks(dlg.sped(3), QStringLiteral("3"));
    // 3 x 8,00 = 24,00, worked out while the quantity is typed, before the field is left.
    EXPECT_EQ(dlg.ed(3)->text(), QStringLiteral("24,00"));
    QTest::keyClick(dlg.sped(3), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), dlg.ed(3));
    dlg.ed(3)->selectAll();
    // An amount typed by hand wins over quantity times price: the quantity stays 3 and the row is
    // stored as 3:3:20.00.
    QTest::keyClicks(dlg.ed(3), QStringLiteral("20,00"));
    QTest::keyClick(dlg.ed(3), Qt::Key_Tab);
    dlg.ed(1)->setText(QStringLiteral("35,5"));
    QTest::keyClick(dlg.ed(3), Qt::Key_Return); // "&OK" is the default button
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // 20,00 + 35,50 = 55,50, counted in cents.
    EXPECT_EQ(dlg.Summe.cents(), 5550);

    // Nothing is committed by the dialog: the caller's transaction holds the rows.
    EXPECT_EQ(feeRows(id), QStringLiteral("0:0:0.00 1:0:0.00 2:0:0.00 3:0:0.00 4:0:0.00"));
    feeTx.commit();
    EXPECT_EQ(feeRows(id), QStringLiteral("0:0:0.00 1:0:35.50 2:0:0.00 3:3:20.00 4:0:0.00"));
}

// Opens three dialogs one after another on a single transaction. The first is accepted, the second
// changes the same rows and is cancelled, and the third must find the values of the first. Cancel
// therefore may not roll back the whole transaction.
TEST_F(Fees, CancelUndoesOnlyItsOwnCallAndSumsStayExact)
{
    FirebirdHost host(*db);
    const qint64 id = newParticipant(QStringLiteral("Berta"));
    FbQuerySource feeTx(*db);
    {
        // Each dialog has a block of its own, so it is destroyed before the next one reads the
        // rows.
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
        // Escape counts as cancelling: quantity 5 and amount 99 must be gone when the third dialog
        // opens.
        QTest::keyClick(&second, Qt::Key_Escape);
        EXPECT_EQ(second.result(), QDialog::Rejected);
    }
    {
        TfrmKasse third(nullptr, &feeTx, id);
        EXPECT_EQ(third.sped(4)->value(), 1);
        EXPECT_EQ(third.ed(1)->text(), QStringLiteral("0,85"));
        // Cancelling without a change must leave the first dialog's rows alone too, as the commit
        // below shows.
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
    // Connection, host, transaction and dialog are made in this order and destroyed in reverse, so
    // the connection outlasts everything that uses it.
    FirebirdHost host(*own);
    const qint64 id = newParticipant(QStringLiteral("Cäsar"), own.get());
    // Makes the gap that the dialog has to fill: the participant has no row for item 2 any more.
    exec(QStringLiteral("DELETE FROM NENNGELD WHERE DATEN_ID = %1 AND KASSEN_ID = 2").arg(id), own.get());
    exec(QStringLiteral("ALTER TABLE NENNGELD DROP CONSTRAINT FK_NENNGELD_KASSE"), own.get());
    // There is no item 77 in KASSE; the insert works only because the foreign key was dropped just
    // before.
    exec(QStringLiteral("INSERT INTO NENNGELD (DATEN_ID, KASSEN_ID, ANZAHL, ZUZAHLEN) VALUES (%1, 77, 2, 5)")
             .arg(id),
         own.get());

    FbQuerySource feeTx(*own);
    TfrmKasse dlg(nullptr, &feeTx, id);
    ASSERT_NE(dlg.ed(2), nullptr);
    // An absent row is offered as 0,00, like a row that was never filled in.
    EXPECT_EQ(dlg.ed(2)->text(), QStringLiteral("0,00"));
    ASSERT_EQ(dlg.Aufstellung().VerwaisteZeilen().size(), 1);
    // The leftover row is reported by VerwaisteZeilen but gets no input field, so nothing can be
    // typed for it.
    EXPECT_EQ(dlg.findChild<QLineEdit*>(QStringLiteral("ed77")), nullptr);
    dlg.ed(2)->setText(QStringLiteral("12,30"));
    dlg.btnOK()->click();
    EXPECT_EQ(dlg.Summe, Money::fromCents(1230)); // the deleted item's 5 € is not owed
    feeTx.commit();
    // Item 2 has its row again with the typed amount, and 77 is as it was inserted. Items 3 and 4
    // do not appear, because they were added to the other copy.
    EXPECT_EQ(feeRows(id, own.get()), QStringLiteral("0:0:0.00 1:0:0.00 2:0:12.30 77:2:5.00"));
}

// Adds a second database with six known participants, so that the sums of the lists can be worked
// out by hand and do not depend on what the payment tests left behind.
class FeeLists : public Fees {
protected:
    static void SetUpTestSuite()
    {
        // This function hides the one of the base class, and the test runner calls only this one.
        // The base call has to come first, since it starts the server that the next copy needs.
        Fees::SetUpTestSuite();
        lists =
            fb->connect(fb->copyDatabase(QStringLiteral(NUVIK_BASE_DB_FILE), QStringLiteral("listen.fdb")));
        SetAppPath(QStringLiteral(NUVIK_STAGE_DIR));
        // name, club, kind, due, paid (NULL: nothing paid yet)
        const QList<QStringList> people = {
            {"Anton", "RV Nord", "2", "50", "NULL"}, {"Bruno", "RV Nord", "2", "50", "50"},
            {"Clara", "RV Süd", "3", "0", "10"},     {"Dora", "RV Süd", "1", "1.37", "1.37"},
            {"Emil", "RV Nord", "2", "0", "NULL"},   {"Frida", "RV Süd", "2", "0.30", "0.10"},
        };
        // Ids follow the order of the table: Anton is 501 and Frida 506, and the fee updates below
        // rely on it.
        qint64 id = 500;
        // The kind is the third column but the second placeholder, which is why p[2] comes first.
        // Due and paid are not quoted, so "NULL" becomes a real NULL in the database.
        for (const QStringList& p : people)
            exec(QStringLiteral("INSERT INTO DATEN (ID, ART_ID, NAME, VEREIN, ZUZAHLEN, GEZAHLT) "
                                "VALUES (%1, %2, '%3', '%4', %5, %6)")
                     .arg(++id)
                     .arg(p[2], p[0], p[1], p[3], p[4]),
                 lists.get());
        // Anton's 50 €: the entry fee and two boxes; Frida's 0,30 € from a 0,52 € levy less a credit.
        exec(QStringLiteral(
                 "INSERT INTO KASSE (ID, BEZEICHNUNG, BETRAG, SORTIERUNG) VALUES (3, 'Boxen', 8, 3)"),
             lists.get());
        // The rows can be updated because the database has already made them, for item 3 too,
        // although it was added after the participants. 34 and 16 make up Anton's 50.
        exec(QStringLiteral(
                 "UPDATE NENNGELD SET ANZAHL = 0, ZUZAHLEN = 34 WHERE DATEN_ID = 501 AND KASSEN_ID = 1"),
             lists.get());
        exec(QStringLiteral(
                 "UPDATE NENNGELD SET ANZAHL = 2, ZUZAHLEN = 16 WHERE DATEN_ID = 501 AND KASSEN_ID = 3"),
             lists.get());
        exec(QStringLiteral(
                 "UPDATE NENNGELD SET ANZAHL = 1, ZUZAHLEN = 0.52 WHERE DATEN_ID = 506 AND KASSEN_ID = 0"),
             lists.get());
    }
    static void TearDownTestSuite()
    {
        // The extra connection has to go before the base class shuts the server down.
        lists.reset();
        Fees::TearDownTestSuite();
    }
    // Prints the window to a PDF and reads it back as text; -layout keeps the columns side by side
    // and "-" sends the result to the output. The file is overwritten by each call. If the tool
    // cannot be started the text is empty, and the first phrase looked for is missing.
    static QString pdfText(TfrmBasisFensterData& w)
    {
        const QString pdf = fb->folder() + QStringLiteral("/liste.pdf");
        w.DruckenAlsPdf(pdf);
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    static inline std::unique_ptr<Connection> lists;
};

TEST_F(FeeLists, StillToPayListsWhatDueAndPaidDifferWithExactSumsAndPrintsThem)
{
    FirebirdHost host(*lists);
    ScriptedMessageUi ui;
    TfrmNochZuZahlen w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Noch zu zahlen ..."));
    // Anton owes 50, Clara was paid 10 too much, Frida owes 0,20; Bruno and Dora are settled
    // and Emil owes nothing with nothing paid.
    QStringList listed;
    RecordSet* q = w.qry();
    for (int r = 0; r < q->rowCount(); ++r) {
        // value() and displayText() read the current row, so the set has to be moved along.
        q->moveTo(r);
        listed << q->value(QStringLiteral("NAME")).toString() + QLatin1Char(' ') +
                      q->displayText(QStringLiteral("NochZuZahlen")) + QLatin1Char(' ') +
                      q->displayText(QStringLiteral("Art"));
    }
    // Sorted, so that the test does not depend on the order in which the list shows its rows.
    listed.sort();
    EXPECT_EQ(listed,
              (QStringList{QStringLiteral("Anton 50,00 Einzel"), QStringLiteral("Clara -10,00 Doppel"),
                           QStringLiteral("Frida 0,20 Einzel")}));
    // 50,00 - 10,00 + 0,20 = 40,20. An overpaid amount lowers the total, here by Clara's 10.
    EXPECT_EQ(w.Summen().noch, Money::fromCents(4020));
    EXPECT_EQ(w.FooterText(),
              QStringLiteral("Zu zahlen: 50,30 €    Gezahlt: 10,10 €    Noch zu zahlen: 40,20 €"));
    EXPECT_EQ(w.grd()->groupFields(), QStringList{QStringLiteral("VEREIN")});

    // Below every club its sums, exact to the cent; Anton's fee items open under his row with "+".
    DataGrid* g = w.grd();
    const QAbstractItemModel* m = g->view()->model();
    // An unknown field returns a visible marker, so a wrong name cannot pass for an empty cell.
    const auto cell = [&](int row, const char* field) {
        for (int c = 0; c < g->model()->columnCount(); ++c)
            if (g->model()->fieldName(c) == QLatin1String(field))
                return m->index(row, c).data().toString();
        return QStringLiteral("<no column>");
    };
    const auto footers = [&] {
        QStringList texts;
        for (int r = 0; r < m->rowCount(); ++r)
            if (g->groups()->isFooterRow(r))
                texts << cell(r, "Art") + QLatin1Char(' ') + cell(r, "ZUZAHLEN") + QLatin1Char(' ') +
                             cell(r, "GEZAHLT") + QLatin1Char(' ') + cell(r, "NochZuZahlen");
        return texts;
    };
    // RV Nord has only Anton, since the settled Bruno is not listed. RV Süd adds Clara and Frida:
    // due 0 + 0,30, paid 10 + 0,10, open -10 + 0,20 = -9,80.
    EXPECT_EQ(footers(), (QStringList{QStringLiteral("Summe 50,00 € 0,00 € 50,00 €"),
                                      QStringLiteral("Summe 0,30 € 10,10 € -9,80 €")}));
    int anton = -1;
    // Only rows with a source row are compared, because the grid's own rows have no participant
    // behind them.
    for (int r = 0; r < m->rowCount(); ++r)
        if (g->sourceRowOf(r) >= 0 && cell(r, "NAME") == QLatin1String("Anton"))
            anton = r;
    ASSERT_GE(anton, 0);
    EXPECT_EQ(m->headerData(anton, Qt::Vertical).toString(), QStringLiteral("+"));
    g->view()->setCurrentIndex(m->index(anton, 1));
    QTest::keyClick(g->view(), Qt::Key_Plus);
    // Opened items appear below the participant in the columns of the list, the item's name under
    // NAME. Rows above Anton do not move, so his row number stays valid.
    EXPECT_EQ(cell(anton + 1, "NAME") + QLatin1Char(' ') + cell(anton + 1, "ZUZAHLEN"),
              QStringLiteral("Boxen 16,00"));
    EXPECT_EQ(cell(anton + 2, "NAME") + QLatin1Char(' ') + cell(anton + 2, "ZUZAHLEN"),
              QStringLiteral("Nenngeld 34,00"));
    // The club's sums move down by the two items. Items at zero get no row, or this one would
    // stand lower still.
    EXPECT_TRUE(g->groups()->isFooterRow(anton + 3));
    EXPECT_EQ(footers().size(), 2);

    // The fee items of the current participant, above 0 only.
    ASSERT_TRUE(q->locate(QStringLiteral("NAME"), QStringLiteral("Anton")));
    // This set follows the current row of the list, so locating Anton has to come before the
    // count.
    RecordSet* d = w.qryKassenposten();
    ASSERT_EQ(d->rowCount(), 2);
    QStringList items;
    for (int r = 0; r < d->rowCount(); ++r)
        items << d->valueAt(r, d->fieldIndex(QStringLiteral("BEZEICHNUNG"))).toString();
    items.sort();
    EXPECT_EQ(items, (QStringList{QStringLiteral("Boxen"), QStringLiteral("Nenngeld")}));

    const QString text = pdfText(w);
    EXPECT_TRUE(text.contains(QStringLiteral("Noch zu zahlen"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Anton"))) << text.toStdString();
    // Bruno has paid in full and must not turn up on paper either.
    EXPECT_FALSE(text.contains(QStringLiteral("Bruno")));
    EXPECT_TRUE(text.contains(QStringLiteral("Boxen")));
    EXPECT_TRUE(text.contains(QStringLiteral("-10,00")));
    EXPECT_TRUE(text.contains(QStringLiteral("40,20 €")));
    EXPECT_TRUE(host.jobs.isEmpty()); // the list only reads
}

// Unlike the list of open amounts, this window also keeps those who are settled or owe nothing, so
// all six appear.
TEST_F(FeeLists, OverviewListsEveryoneAndOnlyTheItemsThatHaveFeeRows)
{
    FirebirdHost host(*lists);
    ScriptedMessageUi ui;
    TfrmAlleNenngelder w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Nenngeld-Übersicht"));
    EXPECT_EQ(w.qry()->rowCount(), 6);
    ASSERT_EQ(w.tabs()->count(), 2);
    EXPECT_EQ(w.tabs()->tabText(0), QStringLiteral("Nenngelder nach Teilnehmer"));
    EXPECT_EQ(w.tabs()->tabText(1), QStringLiteral("Nenngelder nach Abrechnungsposten"));

    // An item nobody has a fee row of is not listed.
    exec(QStringLiteral("INSERT INTO KASSE (ID, BEZEICHNUNG, BETRAG, SORTIERUNG) VALUES (9, 'Leer', 1, 9)"),
         lists.get());
    // A new item gets fee rows from the database at once; deleting them leaves an item without
    // any, which is the case to be tested.
    exec(QStringLiteral("DELETE FROM NENNGELD WHERE KASSEN_ID = 9"), lists.get());
    // The window was opened before these changes and has to read again to see them.
    w.CommitAndRefresh(true, false, QString(), false, false);
    RecordSet* p = w.qryAbrechnungsposten();
    QStringList items;
    for (int r = 0; r < p->rowCount(); ++r) {
        p->moveTo(r);
        items << p->value(QStringLiteral("BEZEICHNUNG")).toString() + QLatin1Char(' ') +
                     p->displayText(QStringLiteral("ANZAHL")) + QLatin1Char(' ') +
                     p->displayText(QStringLiteral("GESAMTBETRAG"));
    }
    items.sort();
    // "Sonstiges" is listed with zero because its fee rows exist; what counts is having rows, not
    // an amount. Quantity 0 beside 34,00 is an amount entered without a quantity.
    EXPECT_EQ(items, (QStringList{QStringLiteral("Boxen 2 16,00"), QStringLiteral("LK-Abgabe 1 0,52"),
                                  QStringLiteral("Nenngeld 0 34,00"), QStringLiteral("Sonstiges 0 0,00")}));
    // 16,00 + 0,52 + 34,00 + 0,00 = 50,52.
    EXPECT_EQ(w.PostenFooterText(), QStringLiteral("Gesamtbetrag: 50,52 €"));

    const QString text = pdfText(w);
    EXPECT_TRUE(text.contains(QStringLiteral("Nenngelder nach Abrechnungsposten"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Bruno")));
    EXPECT_TRUE(text.contains(QStringLiteral("50,52 €")));
    EXPECT_FALSE(text.contains(QStringLiteral("Leer")));
}

// Stores a sixth item in the shared database, so it has to stay behind the tests that expect five.
// Tests of a suite run in the order they are defined unless shuffling is asked for.
TEST_F(Fees, ANewFeeItemStartsAtZeroAndReachesThePaymentBreakdown)
{
    FirebirdHost host(*db);
    ScriptedMessageUi ui;
    {
        TfrmKassenvorbereitung dlg;
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Kassenvorbereitung"));
        QStringList items;
        for (int r = 0; r < dlg.qry()->rowCount(); ++r)
            items << dlg.qry()->valueAt(r, dlg.qry()->fieldIndex(QStringLiteral("BEZEICHNUNG"))).toString();
        items.sort();
        EXPECT_EQ(items, (QStringList{QStringLiteral("Boxen"), QStringLiteral("Sonstiges"),
                                      QStringLiteral("Strohpauschale")})); // items 0 and 1 are not offered
        dlg.show();
        QApplication::setActiveWindow(&dlg);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
        dlg.miEinfuegen()->trigger();
        // Inserting puts the cursor into the name field, so typing can begin without a click.
        EXPECT_EQ(QApplication::focusWidget(), dlg.edBezeichnung());
        EXPECT_EQ(dlg.edBetrag()->text(), QStringLiteral("0,00"));
        QTest::keyClicks(dlg.edBezeichnung(), QStringLiteral("Paddock"));
        QTest::keyClick(dlg.edBezeichnung(), Qt::Key_Tab);
        dlg.edBetrag()->selectAll();
        QTest::keyClicks(dlg.edBetrag(), QStringLiteral("12,5"));
        QTest::keyClick(dlg.edBetrag(), Qt::Key_S, Qt::ControlModifier);
        // Browse means that Ctrl+S has stored the row; the test stops here if it is still being
        // edited.
        ASSERT_EQ(dlg.qry()->state(), RecordSet::State::Browse);
        dlg.btnOK()->click(); // "&Schließen"
        EXPECT_TRUE(host.jobs.isEmpty());
        EXPECT_TRUE(ui.asked.isEmpty());
    }
    // Made after the new item, so that the participant gets a fee row for it as well.
    const qint64 id = newParticipant(QStringLiteral("Dagobert"));
    FbQuerySource feeTx(*db);
    TfrmKasse kasse(nullptr, &feeTx, id);
    const int item = text(QStringLiteral("SELECT ID FROM KASSE WHERE BEZEICHNUNG = 'Paddock'")).toInt();
    // The id is given by the program, so it is looked up; ids up to 4 were taken before. A failed
    // lookup would read as 0 and stop here.
    ASSERT_GT(item, 4);
    ASSERT_NE(kasse.sped(item), nullptr);
    kasse.sped(item)->setValue(2);
    // 2 x 12,50 = 25,00: the price entered a moment ago is already used for the calculation.
    EXPECT_EQ(kasse.ed(item)->text(), QStringLiteral("25,00"));
    kasse.btnAbbruch()->click();
    // The amount belongs to the participant's row; the price of the item itself stays 12.50.
    EXPECT_EQ(text(QStringLiteral("SELECT BETRAG FROM KASSE WHERE ID = %1").arg(item)),
              QStringLiteral("12.50"));
}
