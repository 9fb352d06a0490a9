// The horse, lunger and fee commands in the whole program, on a private server with scripted
// stations: what the office does there reaches the stations, and what a station changes reaches
// the office's fee lists.
#include "RunningProgram.h"
#include "app/TfrmMain.h"
#include "data/Connection.h"
#include "data/DataMod.h"
#include "data/RefreshRegistry.h"
#include "data/Statement.h"
#include "data/Transaction.h"
#include "forms/DataGrid.h"
#include "forms/DataModLookups.h"
#include "forms/RecordSet.h"
#include "forms/RecordTableModel.h"
#include "windows/administration/TfrmAlleNenngelder.h"
#include "windows/administration/TfrmKassenvorbereitung.h"
#include "windows/administration/TfrmLongenfuehrer.h"
#include "windows/administration/TfrmNochZuZahlen.h"
#include "windows/administration/TfrmPferde.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// What a station writes on its own connection to the program's database.
void stationWrites(RunningProgram& p, const QString& sql)
{
    // Writes past the program, on a connection of its own, and commits before returning. The
    // office is not told: a test that wants it to read again sends a job afterwards, when the row
    // can already be seen.
    Connection db;
    db.open(p.DataModule().ConnectionParams(TDataMod::LocalServer, p.DataModule().Port()));
    Transaction tr(db);
    tr.executeImmediate(sql);
    tr.commit();
    db.close();
}

// qobject_cast also accepts subclasses, so asking for a base class returns the windows of derived
// classes as well.
template <typename Window> QList<Window*> openWindows(RunningProgram& p)
{
    QList<Window*> result;
    for (QMdiSubWindow* sub : p.Main().mdiArea()->subWindowList())
        if (auto* w = qobject_cast<Window*>(sub->widget()))
            result << w;
    return result;
}

// Counts exact matches, so a test can tell a row that is missing (0) from one that was loaded
// twice (2).
int rowsNamed(const RecordSet& q, const QString& name)
{
    int n = 0;
    for (int row = 0; row < q.rowCount(); ++row)
        if (q.valueAt(row, q.fieldIndex(QStringLiteral("NAME"))).toString() == name)
            ++n;
    return n;
}
} // namespace

TEST(FeesProgram, ALungerTypedInTheListReachesTheStationsAndTheLookup)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    ScriptedStation& station = p.Station(QStringLiteral("Meldestelle"));
    // Has to be set before the click that opens the dialog, because this handler is what fills it
    // in and closes it again.
    p.WhenModal([](QWidget* w) {
        auto* d = qobject_cast<TfrmLongenfuehrer*>(w);
        ASSERT_NE(d, nullptr);
        // Ctrl+Ins starts a new row and Ctrl+S stores it, so the whole edit runs through the
        // keyboard as in the office.
        QTest::keyClick(d->grd()->view(), Qt::Key_Insert, Qt::ControlModifier);
        QTest::keyClicks(d->edName(), QStringLiteral("Longa"));
        QTest::keyClick(d->edName(), Qt::Key_S, Qt::ControlModifier);
        d->btnOK()->click(); // "&Schließen"
    });
    p.Click(QStringLiteral("miLongenfuehrer"));
    EXPECT_TRUE(station.WaitForJob(DataJob::Longenfuehrer).has_value());
    EXPECT_EQ(rowsNamed(*p.Lookups().qryLF, QStringLiteral("Longa")), 1);
    // A stored edit ends this state, whereas windows that only read leave it true, as the fee list
    // test shows.
    EXPECT_FALSE(p.Main().DatenSindNeu());
    EXPECT_TRUE(p.MessageTexts().isEmpty()) << p.MessageTexts().join(QLatin1Char('\n')).toStdString();
}

TEST(FeesProgram, AgesRaisedInTheHorseListReachTheStations)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    // Written before the station is set up and the list is opened, so that there is a horse whose
    // age can be raised.
    stationWrites(p, QStringLiteral("INSERT INTO PFERDE (NAME, AGE, ERSATZ) VALUES ('Rubin', 9, '0')"));
    ScriptedStation& station = p.Station(QStringLiteral("Meldestelle"));
    p.WhenModal([](QWidget* w) {
        auto* d = qobject_cast<TfrmPferde*>(w);
        ASSERT_NE(d, nullptr);
        d->btnAlterErhoehen()->click(); // "&Ja" is the default answer
        d->btnOK()->click();            // "&Schließen"
    });
    p.Click(QStringLiteral("miPferde"));
    EXPECT_TRUE(station.WaitForJob(DataJob::Pferde).has_value());
    // Exactly one question was asked, and it was the one about raising the ages.
    EXPECT_EQ(p.MessageTexts(), QStringList{TfrmPferde::msgAlterErhoehen});
}

TEST(FeesProgram, FeeListsOpenFromTheRibbonAndFollowAStationsParticipants)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    ScriptedStation& station = p.Station(QStringLiteral("Kasse"));

    // "Noch zu zahlen ..." opens a new window every time; the overview offers the open one.
    p.Click(QStringLiteral("miNochZuZahlen"));
    p.Click(QStringLiteral("miNochZuZahlen"));
    // Subtracting the overviews keeps the count to the plain lists, even where the cast in
    // openWindows takes an overview for a list.
    EXPECT_EQ(openWindows<TfrmNochZuZahlen>(p).size() - openWindows<TfrmAlleNenngelder>(p).size(), 2);
    p.Click(QStringLiteral("miNenngeldUebersicht"));
    // Set only now, because the first overview opens without a question. Yes to the second click
    // goes to the open window, so the count stays at 1.
    p.Answer = [](const MessageRequest&) { return mrYes; };
    p.Click(QStringLiteral("miNenngeldUebersicht"));
    EXPECT_EQ(openWindows<TfrmAlleNenngelder>(p).size(), 1);
    ASSERT_EQ(p.MessageTexts().size(), 1);
    EXPECT_TRUE(p.MessageTexts()[0].startsWith(
        QStringLiteral("Es ist bereits ein Fenster mit der Nenngeld-Übersicht geöffnet.")));
    EXPECT_TRUE(p.Main().DatenSindNeu()); // the fee lists are no change of the tournament

    // A participant booked at a station shows up in the office's lists.
    stationWrites(p, QStringLiteral("INSERT INTO DATEN (ID, ART_ID, NAME, VEREIN, ZUZAHLEN) "
                                    "VALUES (4711, 2, 'Tamara', 'RV Ost', 20.5)"));
    // Sent after the commit; a job that came earlier would make the office read without the new
    // participant.
    station.Send(DataJob::Teilnehmer);
    TfrmNochZuZahlen* list = openWindows<TfrmNochZuZahlen>(p).first();
    TfrmAlleNenngelder* overview = openWindows<TfrmAlleNenngelder>(p).first();
    // The job arrives through the event loop at some later time, so the lists are polled for up to
    // nine seconds instead of being read at once.
    EXPECT_TRUE(WaitUntil([&] { return rowsNamed(*list->qry(), QStringLiteral("Tamara")) == 1; }, 9000));
    EXPECT_TRUE(WaitUntil([&] { return rowsNamed(*overview->qry(), QStringLiteral("Tamara")) == 1; }, 9000));
    // 20.5 in the database is 2050 cents; the sum is compared as whole cents, without rounding.
    EXPECT_EQ(list->Summen().noch, Money::fromCents(2050));

    // Her club's sums stand below it; from the keyboard "+" opens her fee items under her row.
    stationWrites(p, QStringLiteral("UPDATE NENNGELD SET ANZAHL = 0, ZUZAHLEN = 20.5 "
                                    "WHERE DATEN_ID = 4711 AND KASSEN_ID = 1"));
    station.Send(DataJob::Teilnehmer);
    DataGrid* g = list->grd();
    const QAbstractItemModel* m = g->view()->model();
    // Looks the column up by field name, so that moving columns in the grid does not disturb the
    // test. An unknown field reads as empty text.
    const auto cell = [&](int row, const char* field) {
        for (int c = 0; c < g->model()->columnCount(); ++c)
            if (g->model()->fieldName(c) == QLatin1String(field))
                return m->index(row, c).data().toString();
        return QString();
    };
    // Rows the grid adds by itself, such as sums, have no source row and are passed over. The
    // result is -1 while the participant is not listed.
    const auto tamaraRow = [&] {
        for (int r = 0; r < m->rowCount(); ++r)
            if (g->sourceRowOf(r) >= 0 && cell(r, "NAME") == QLatin1String("Tamara"))
                return r;
        return -1;
    };
    // The row is looked up again in each round, because reading the list again can move it. The
    // "+" appears once the fee item is there to be opened.
    ASSERT_TRUE(
        WaitUntil([&] { return m->headerData(tamaraRow(), Qt::Vertical) == QStringLiteral("+"); }, 9000));
    const int row = tamaraRow();
    // She is the only one listed for her club, so its sums follow directly. Opening her items
    // pushes that row down, and "-" brings it back to row + 1.
    EXPECT_TRUE(g->groups()->isFooterRow(row + 1));
    // The sum shows the currency, while the fee item below is expected without it.
    EXPECT_EQ(cell(row + 1, "NochZuZahlen"), QStringLiteral("20,50 €"));
    // The window must be active and the grid focused with her row current, or "+" would not act on
    // her.
    p.Main().mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(list->parentWidget()));
    g->view()->setFocus();
    g->view()->setCurrentIndex(m->index(row, 1));
    QTest::keyClick(g->view(), Qt::Key_Plus);
    EXPECT_TRUE(g->groups()->isDetailRow(row + 1));
    EXPECT_EQ(cell(row + 1, "ZUZAHLEN"), QStringLiteral("20,50"));
    // Pictures are taken only when the variable names a folder; a normal run skips this block.
    const QString shots = qEnvironmentVariable("NUVIK_TEST_SCREENSHOTS");
    if (!shots.isEmpty()) {
        p.Main().resize(1600, 900);
        list->parentWidget()->showMaximized();
        QApplication::processEvents();
        p.Main().grab().save(shots + QStringLiteral("/noch-zu-zahlen.png"));
    }
    QTest::keyClick(g->view(), Qt::Key_Minus);
    EXPECT_TRUE(g->groups()->isFooterRow(row + 1));
}

TEST(FeesProgram, AFeeItemTypedIntoKassenvorbereitungIsStoredWithoutAJob)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    ScriptedStation& station = p.Station(QStringLiteral("Kasse"));
    // Set to true first, so that the false at the end has to come from the stored fee item.
    p.Main().setDatenSindNeu(true);
    p.WhenModal([](QWidget* w) {
        auto* d = qobject_cast<TfrmKassenvorbereitung*>(w);
        // A wrong dialog is closed as well as reported, since a modal window left open would keep
        // the click from returning.
        if (!d) {
            ADD_FAILURE() << "not the fee-item editor: " << w->metaObject()->className();
            w->close();
            return;
        }
        // Typed into the active dialog, as on a desktop.
        QApplication::setActiveWindow(d);
        EXPECT_TRUE(QTest::qWaitForWindowActive(d));
        QTest::keyClick(d->grd()->view(), Qt::Key_Insert, Qt::ControlModifier);
        EXPECT_EQ(d->edBetrag()->text(), QStringLiteral("0,00"));
        QTest::keyClicks(d->edBezeichnung(), QStringLiteral("Paddock"));
        // The field already holds "0,00"; selecting it makes the typed amount replace that text
        // instead of joining it.
        d->edBetrag()->selectAll();
        QTest::keyClicks(d->edBetrag(), QStringLiteral("12,5"));
        QTest::keyClick(d->edBetrag(), Qt::Key_S, Qt::ControlModifier);
        d->btnOK()->click(); // "&Schließen"
        // Still being visible means that closing was refused. Rejecting it lets the test end with
        // a failure instead of hanging.
        if (d->isVisible()) {
            ADD_FAILURE() << "the fee-item editor stayed open";
            static_cast<QDialog*>(d)->reject();
        }
    });
    p.Click(QStringLiteral("miKassenvorbereitung"));
    Transaction tr(p.DataModule().FBConnection);
    tr.start();
    Statement q(tr, QStringLiteral("select BETRAG from KASSE where BEZEICHNUNG = 'Paddock'"));
    q.execute();
    ASSERT_TRUE(q.next());
    // Typed as "12,5" and stored with two decimals; the database text uses a point whatever the
    // screen shows.
    EXPECT_EQ(q.field(0).toString(), QStringLiteral("12.50"));
    tr.commit();
    EXPECT_FALSE(p.Main().DatenSindNeu());
    EXPECT_TRUE(p.MessageTexts().isEmpty()) << p.MessageTexts().join(QLatin1Char('\n')).toStdString();
    // No change job: the fee items concern no other window.
    QTest::qWait(300);
    // That nothing was sent can only be seen by waiting a little and then looking at all that came
    // in; each job must have a number below 54.
    for (const auto& line : station.Received())
        EXPECT_LT(line.job, 54) << line.job;
}
