// The horse, lunger and fee commands in the whole program, on a private server with scripted
// stations: what the office does there reaches the stations, and what a station changes reaches
// the office's fee lists.
#include "Connection.h"
#include "DataGrid.h"
#include "DataMod.h"
#include "DataModLookups.h"
#include "RecordSet.h"
#include "RefreshRegistry.h"
#include "RunningProgram.h"
#include "Statement.h"
#include "TfrmAlleNenngelder.h"
#include "TfrmLongenfuehrer.h"
#include "TfrmMain.h"
#include "TfrmNochZuZahlen.h"
#include "TfrmPferde.h"
#include "Transaction.h"

#include <QAction>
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
    Connection db;
    db.open(p.DataModule().ConnectionParams(TDataMod::LocalServer, p.DataModule().Port()));
    Transaction tr(db);
    tr.executeImmediate(sql);
    tr.commit();
    db.close();
}

template <typename Window> QList<Window*> openWindows(RunningProgram& p)
{
    QList<Window*> result;
    for (QMdiSubWindow* sub : p.Main().mdiArea()->subWindowList())
        if (auto* w = qobject_cast<Window*>(sub->widget()))
            result << w;
    return result;
}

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
    p.WhenModal([](QWidget* w) {
        auto* d = qobject_cast<TfrmLongenfuehrer*>(w);
        ASSERT_NE(d, nullptr);
        QTest::keyClick(d->grd()->view(), Qt::Key_Insert, Qt::ControlModifier);
        QTest::keyClicks(d->edName(), QStringLiteral("Longa"));
        QTest::keyClick(d->edName(), Qt::Key_S, Qt::ControlModifier);
        d->btnOK()->click(); // "&Schließen"
    });
    p.Trigger(QStringLiteral("miLongenfuehrer"));
    EXPECT_TRUE(station.WaitForJob(DataJob::Longenfuehrer).has_value());
    EXPECT_EQ(rowsNamed(*p.Lookups().qryLF, QStringLiteral("Longa")), 1);
    EXPECT_FALSE(p.Main().DatenSindNeu());
    EXPECT_TRUE(p.MessageTexts().isEmpty()) << p.MessageTexts().join(QLatin1Char('\n')).toStdString();
}

TEST(FeesProgram, AgesRaisedInTheHorseListReachTheStations)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    stationWrites(p, QStringLiteral("INSERT INTO PFERDE (NAME, AGE, ERSATZ) VALUES ('Rubin', 9, '0')"));
    ScriptedStation& station = p.Station(QStringLiteral("Meldestelle"));
    p.WhenModal([](QWidget* w) {
        auto* d = qobject_cast<TfrmPferde*>(w);
        ASSERT_NE(d, nullptr);
        d->btnAlterErhoehen()->click(); // "&Ja" is the default answer
        d->btnOK()->click();            // "&Schließen"
    });
    p.Trigger(QStringLiteral("miPferde"));
    EXPECT_TRUE(station.WaitForJob(DataJob::Pferde).has_value());
    EXPECT_EQ(p.MessageTexts(), QStringList{TfrmPferde::msgAlterErhoehen});
}

TEST(FeesProgram, FeeListsOpenFromTheRibbonAndFollowAStationsParticipants)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    ScriptedStation& station = p.Station(QStringLiteral("Kasse"));

    // "Noch zu zahlen ..." opens a new window every time; the overview offers the open one.
    p.Trigger(QStringLiteral("miNochZuZahlen"));
    p.Trigger(QStringLiteral("miNochZuZahlen"));
    EXPECT_EQ(openWindows<TfrmNochZuZahlen>(p).size() - openWindows<TfrmAlleNenngelder>(p).size(), 2);
    p.Trigger(QStringLiteral("miNenngeldUebersicht"));
    p.Answer = [](const MessageRequest&) { return mrYes; };
    p.Trigger(QStringLiteral("miNenngeldUebersicht"));
    EXPECT_EQ(openWindows<TfrmAlleNenngelder>(p).size(), 1);
    ASSERT_EQ(p.MessageTexts().size(), 1);
    EXPECT_TRUE(p.MessageTexts()[0].startsWith(
        QStringLiteral("Es ist bereits ein Fenster mit der Nenngeld-Übersicht geöffnet.")));
    EXPECT_TRUE(p.Main().DatenSindNeu()); // the fee lists are no change of the tournament

    // A participant booked at a station shows up in the office's lists.
    stationWrites(p, QStringLiteral("INSERT INTO DATEN (ID, ART_ID, NAME, VEREIN, ZUZAHLEN) "
                                    "VALUES (4711, 2, 'Tamara', 'RV Ost', 20.5)"));
    station.Send(DataJob::Teilnehmer);
    TfrmNochZuZahlen* list = openWindows<TfrmNochZuZahlen>(p).first();
    TfrmAlleNenngelder* overview = openWindows<TfrmAlleNenngelder>(p).first();
    EXPECT_TRUE(WaitUntil([&] { return rowsNamed(*list->qry(), QStringLiteral("Tamara")) == 1; }, 9000));
    EXPECT_TRUE(WaitUntil([&] { return rowsNamed(*overview->qry(), QStringLiteral("Tamara")) == 1; }, 9000));
    EXPECT_EQ(list->Summen().noch, Money::fromCents(2050));
}
