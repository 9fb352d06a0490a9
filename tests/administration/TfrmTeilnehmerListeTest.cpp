// The participants window on a list longer than a screen: the rows at the top of the grid come
// first, the whole list right after the first paint, and what needs the whole list reads it first.
#include "FirebirdHost.h"
#include "TeilnehmerFensterTest.h"
#include "TestFirebird.h"
#include "TournamentGenerator.h"
#include "common/MessageUi.h"
#include "data/Connection.h"
#include "data/Statement.h"
#include "data/Transaction.h"
#include "forms/DataGrid.h"
#include "forms/GridModels.h"
#include "forms/RecordSet.h"
#include "forms/RecordTableModel.h"
#include "windows/administration/TfrmTeilnehmer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QMap>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

// Checks that a participants window starts with just the top rows of a long list, completes it
// from the event loop, and completes it at once when an action needs the rest. open() shows the
// window without running events, so a test begins in the partial state; waitForWholeList() then
// lets the loading happen, or an action forces it. Expected sizes come from listRows(), which
// counts in the database, while shown() reads the order from the grid's own model. The suite
// shares one generated database, and a sort chosen in one window carries over to the next, so a
// test that sorts must put the order back.
class TeilnehmerListe : public TeilnehmerFensterTest {
protected:
    static void SetUpTestSuite()
    {
        fb = std::make_unique<TestFirebird>();
        db = fb->connect(fb->copyDatabase(QStringLiteral(NUVIK_BASE_DB_FILE), QStringLiteral("liste.fdb")));
        // The list of kind 1 must come out longer than the block of rows read first, or the tests
        // would stop at their check that the list is still incomplete.
        TournamentGenerator(*db).generate({30, 400, 1200}, 4711);
    }

    // Made and shown; nothing painted yet.
    std::unique_ptr<TfrmTeilnehmer> open(bool startnummerProPruefung = false)
    {
        TeilnehmerUmgebung env;
        // Captured by value: the window may call this after open() has returned, when a reference
        // to the parameter would dangle.
        env.Optionen = [startnummerProPruefung] {
            TeilnehmerOptionen o;
            o.StartnummerProPruefung = startnummerProPruefung;
            return o;
        };
        env.Vereinsliste = [] { return QStringList(); };
        env.IstAnsage = [] { return false; };
        env.Ausfuehrung = [this] { return exec.get(); };
        auto w = std::make_unique<TfrmTeilnehmer>(nullptr, env);
        w->resize(1400, 900);
        // No processEvents() here on purpose of the tests: running the event loop would load the
        // remaining rows and end the partial state they start from.
        w->show();
        return w;
    }
    static int listRows(int art)
    {
        Transaction tr(*db, TransactionParams::reader());
        // The LEFT JOIN gives one row per entry and one for a participant without any. Someone
        // with three entries counts three times, someone with none once, just as in the window's
        // list.
        Statement q(tr, QStringLiteral("SELECT COUNT(*) FROM DATEN D LEFT JOIN NOTEN N ON N.DATEN_ID = D.ID "
                                       "WHERE D.ART_ID = :ART"));
        q.param(QStringLiteral("ART")) = Value(art);
        q.execute();
        return q.next() ? q.field(0).toVariant().toInt() : -1;
    }
    // The row keys in the order the grid shows them.
    static QStringList shown(TfrmTeilnehmer* w, int art)
    {
        // The loop runs over the view's rows, and sourceRowOf() turns each into its row in the
        // record set. Reading the record set directly would give its own order instead of the
        // displayed one.
        DataGrid* g = w->grid(art);
        QStringList keys;
        const int rowId = w->qry()->fieldIndex(QStringLiteral("RowID"));
        for (int r = 0; r < g->view()->model()->rowCount(); ++r)
            keys << w->qry()->valueAt(g->sourceRowOf(r), rowId).toString();
        return keys;
    }
    static QStringList rowValues(const RecordSet* q, int row)
    {
        QStringList v;
        for (int f = 0; f < q->fields().size(); ++f)
            v << q->valueAt(row, f).toString();
        return v;
    }
    static void waitForWholeList(TfrmTeilnehmer* w)
    {
        QElapsedTimer t;
        t.start();
        // The remaining rows arrive through the event loop, so it has to be pumped. After 10
        // seconds the wait ends without an error; the caller must check ListeVollstaendig()
        // itself.
        while (!w->ListeVollstaendig() && t.elapsed() < 10000)
            QApplication::processEvents();
    }
};

TEST_F(TeilnehmerListe, TheTopRowsComeFirstAndTheWholeListFollowsWithoutMovingTheView)
{
    ScriptedMessageUi ui;
    const int whole = listRows(1);
    // Both forms of the list: the participant's start number, or the entry's.
    for (const bool proPruefung : {false, true}) {
        SCOPED_TRACE(proPruefung);
        auto w = open(proPruefung);
        DataGrid* g = w->grid(1);
        ASSERT_FALSE(w->ListeVollstaendig());
        const QStringList first = shown(w.get(), 1);
        QMap<QString, QStringList> values; // every field of the first rows as read first
        // Keyed by row key and not by position, because a record may sit at another index once the
        // whole list has been read.
        for (int r = 0; r < w->qry()->rowCount(); ++r)
            values.insert(w->qry()->valueAt(r, w->qry()->fieldIndex(QStringLiteral("RowID"))).toString(),
                          rowValues(w->qry(), r));
        ASSERT_LT(first.size(), whole);
        // The first block has to more than fill the view, or empty space would show below it. A
        // view 800 high with rows of 20 would need more than 40 of them.
        ASSERT_GT(first.size(), g->view()->height() / g->view()->verticalHeader()->defaultSectionSize());
        // The footer counts the whole list; the current row is the grid's first.
        EXPECT_EQ(g->footerText(), DataGrid::RowCountText(whole));
        EXPECT_EQ(w->qry()->rowKey(), first.first());
        EXPECT_EQ(g->view()->currentIndex().row(), 0);
        grab(w.get(), QStringLiteral("teilnehmer-liste-anfang"));

        waitForWholeList(w.get());
        ASSERT_TRUE(w->ListeVollstaendig());
        EXPECT_EQ(w->qry()->rowCount(), whole);
        const QStringList all = shown(w.get(), 1);
        // The same rows in the same order at the top, the same row current, the view where it was.
        EXPECT_EQ(all.mid(0, first.size()), first);
        // Compares field by field with what was read first, so a column that the first read left
        // empty or filled differently would show up here.
        for (int r = 0; r < first.size(); ++r)
            EXPECT_EQ(rowValues(w->qry(), g->sourceRowOf(r)), values.value(first[r])) << r;
        EXPECT_EQ(w->qry()->rowKey(), first.first());
        EXPECT_EQ(g->view()->currentIndex().row(), 0);
        EXPECT_EQ(g->view()->verticalScrollBar()->value(), 0);
        EXPECT_EQ(g->footerText(), DataGrid::RowCountText(whole));
        grab(w.get(), QStringLiteral("teilnehmer-liste-ganz"));
        // Rows of one competition stay in the grid's order: by competition number, then group.
        const RecordSet* q = w->qry();
        const int nummer = q->fieldIndex(QStringLiteral("NUMMER"));
        const int gruppe = q->fieldIndex(QStringLiteral("GRUPPE"));
        for (int r = 1; r < all.size(); ++r) {
            const QVariant n0 = q->valueAt(g->sourceRowOf(r - 1), nummer);
            const QVariant n1 = q->valueAt(g->sourceRowOf(r), nummer);
            // Rows without a competition number come first, then the numbers ascend. The sequence
            // null, null, 3, 3, 5 passes; a null after 3 or a 3 after 5 fails.
            ASSERT_TRUE(n0.isNull() || (!n1.isNull() && n0.toInt() <= n1.toInt())) << r;
            if (n0 == n1) {
                // Asks whether the lower row sorts before the upper one, so equal group names
                // pass.
                ASSERT_FALSE(GridValueLess(q->valueAt(g->sourceRowOf(r), gruppe),
                                           q->valueAt(g->sourceRowOf(r - 1), gruppe)))
                    << r;
            }
        }
        w->close();
    }
    // Reading the rest of the list must not put a message in front of the user.
    EXPECT_TRUE(ui.asked.isEmpty());
}

// Whatever needs rows the window does not hold yet reads the whole list first.
TEST_F(TeilnehmerListe, WhatNeedsTheWholeListReadsItFirst)
{
    ScriptedMessageUi ui;
    const int whole = listRows(1);
    // An entry in the competition with the highest number: the bottom of the grid.
    QString unten;
    {
        // The block ends the reading transaction before a window is opened.
        Transaction tr(*db, TransactionParams::reader());
        // Descending by NUMMER, the first row is an entry at the bottom of the grid. The text is
        // built like a row key, so it can be passed to Locate() and compared with rowKey().
        Statement s(
            tr, QStringLiteral("SELECT FIRST 1 N.DATEN_ID || '.' || N.PRUEFUNG_ID FROM NOTEN N "
                               "JOIN DATEN D ON D.ID = N.DATEN_ID JOIN PRUEFUNGEN P ON P.ID = N.PRUEFUNG_ID "
                               "WHERE D.ART_ID = 1 ORDER BY P.NUMMER DESC"));
        s.execute();
        ASSERT_TRUE(s.next());
        unten = s.field(0).toVariant().toString();
    }
    // tun performs the action and pruefen checks its particular result. Between them the loop
    // checks what the cases have in common: the list is complete.
    struct Fall {
        const char* name;
        std::function<void(TfrmTeilnehmer*)> tun;
        std::function<void(TfrmTeilnehmer*)> pruefen;
    };
    const QList<Fall> faelle{
        {"opened on an entry further down (a start list's double click)",
         [&](TfrmTeilnehmer* w) { EXPECT_TRUE(w->Locate(unten)); },
         [&](TfrmTeilnehmer* w) {
             EXPECT_EQ(w->qry()->rowKey(), unten);
             // The record set and the grid keep separate notions of the current row; both must
             // point at the located entry.
             EXPECT_EQ(shown(w, 1).indexOf(unten), w->grid(1)->view()->currentIndex().row());
         }},
        {"Ctrl+End in the grid",
         [](TfrmTeilnehmer* w) {
             w->grid(1)->view()->setFocus();
             QTest::keyClick(w->grid(1)->view(), Qt::Key_End, Qt::ControlModifier);
         },
         [&](TfrmTeilnehmer* w) { EXPECT_EQ(w->qry()->rowKey(), shown(w, 1).last()); }},
        {"next participant (Ctrl+PgDn in the group's name)",
         [](TfrmTeilnehmer* w) {
             // setFocus() takes effect only in an active window.
             QApplication::setActiveWindow(w);
             QWidget* name = w->seite(1).editoren.value(QStringLiteral("GRUPPE"));
             name->setFocus();
             QTest::keyClick(name, Qt::Key_PageDown, Qt::ControlModifier);
         },
         [](TfrmTeilnehmer* w) {
             // Moving on must not leave the record in edit mode.
             EXPECT_EQ(w->qry()->state(), RecordSet::State::Browse);
             EXPECT_GT(w->qry()->recNo(), 0);
         }},
        {"a filter on the club",
         [](TfrmTeilnehmer* w) {
             // Filtering by the club of the current row guarantees at least one match.
             w->grid(1)->setFilter(QStringLiteral("VEREIN"),
                                   w->qry()->value(QStringLiteral("VEREIN")).toString());
         },
         [](TfrmTeilnehmer* w) {
             const QString verein = w->qry()->value(QStringLiteral("VEREIN")).toString();
             // The filter narrows the grid but not the record set, which still holds the whole
             // list. The matches can therefore be counted there and compared with the footer.
             int n = 0;
             for (int r = 0; r < w->qry()->rowCount(); ++r)
                 n += w->qry()->valueAt(r, w->qry()->fieldIndex(QStringLiteral("VEREIN"))).toString() ==
                      verein;
             EXPECT_EQ(w->grid(1)->footerText(), DataGrid::RowCountText(n));
             // Not kept for the next window.
             w->grid(1)->clearFilters();
         }},
        {"an export of the grid",
         [](TfrmTeilnehmer* w) {
             ASSERT_TRUE(w->ExportTo(QDir(fb->folder()).filePath(QStringLiteral("liste.txt"))));
         },
         [&](TfrmTeilnehmer*) {
             QFile f(QDir(fb->folder()).filePath(QStringLiteral("liste.txt")));
             ASSERT_TRUE(f.open(QIODevice::ReadOnly));
             // trimmed() drops the line break at the end, which split() would otherwise count as
             // one more line.
             EXPECT_EQ(f.readAll().trimmed().split('\n').size(), whole + 1); // the head and every row
         }},
        // Last: the window keeps the sort by a head, and the next one opens with the whole list.
        {"a click on the head \"Gruppe\"",
         [](TfrmTeilnehmer* w) {
             QHeaderView* h = w->grid(1)->view()->horizontalHeader();
             const int c = w->grid(1)->model()->columnOf(QStringLiteral("GRUPPE"));
             // Clicks the middle of the column head, away from the edges where a drag would resize
             // it. A head starting at 120 and 80 wide is hit at 160.
             QTest::mouseClick(
                 h->viewport(), Qt::LeftButton, {},
                 QPoint(h->sectionViewportPosition(c) + h->sectionSize(c) / 2, h->height() / 2));
         },
         [](TfrmTeilnehmer* w) {
             // value(0) returns an empty pair when nothing is sorted, so a click without effect
             // fails the comparison instead of reading past the end.
             EXPECT_EQ(w->grid(1)->sortedFields().value(0).first, QStringLiteral("GRUPPE"));
             const QStringList keys = shown(w, 1);
             const int gruppe = w->qry()->fieldIndex(QStringLiteral("GRUPPE"));
             for (int r = 1; r < keys.size(); ++r)
                 ASSERT_FALSE(GridValueLess(w->qry()->valueAt(w->grid(1)->sourceRowOf(r), gruppe),
                                            w->qry()->valueAt(w->grid(1)->sourceRowOf(r - 1), gruppe)))
                     << r;
         }},
    };
    for (const Fall& f : faelle) {
        // A new window per case, because the previous one has already read its whole list.
        auto w = open();
        ASSERT_FALSE(w->ListeVollstaendig()) << f.name;
        f.tun(w.get());
        EXPECT_TRUE(w->ListeVollstaendig()) << f.name;
        // Holds for the filter case too, since the record set keeps the rows that the grid hides.
        EXPECT_EQ(w->qry()->rowCount(), whole) << f.name;
        f.pruefen(w.get());
        w->close();
    }
    // Sorted by a head, the window reads the whole list at once.
    auto w = open();
    EXPECT_TRUE(w->ListeVollstaendig());
    // Puts back the order by competition number and group, so that a window opened later starts
    // with the top rows again.
    w->grid(1)->sortBy(QStringList{QStringLiteral("NUMMER"), QStringLiteral("GRUPPE")});
    w->close();
    EXPECT_TRUE(ui.asked.isEmpty());
}
