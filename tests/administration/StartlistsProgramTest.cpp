// The start lists in the whole program, on a private server with a scripted station: a list is
// made from the ribbon by keyboard, rows are dragged with the mouse, a pause goes in, a row is
// deleted, the list is printed, and every change reaches the station as job 72.
#include "CommonRoutines.h"
#include "Connection.h"
#include "DataGrid.h"
#include "DataMod.h"
#include "RecordSet.h"
#include "RefreshRegistry.h"
#include "RunningProgram.h"
#include "TfrmMain.h"
#include "TfrmStartfolgen.h"
#include "TfrmStartfolgenVorauswahl.h"
#include "Transaction.h"

#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {
void stationWrites(RunningProgram& p, const QStringList& sql)
{
    Connection db;
    db.open(p.DataModule().ConnectionParams(TDataMod::LocalServer, p.DataModule().Port()));
    Transaction tr(db);
    for (const QString& s : sql)
        tr.executeImmediate(s);
    tr.commit();
    db.close();
}

// The start order of the current list as participant ids (pause rows by their text).
QStringList order(const RecordSet& d)
{
    QStringList out;
    for (int r = 0; r < d.rowCount(); ++r) {
        const QVariant daten = d.valueAt(r, d.fieldIndex(QStringLiteral("DATEN_ID")));
        out << (daten.isNull() ? d.valueAt(r, d.fieldIndex(QStringLiteral("PAUSEN_TEXT"))).toString()
                               : daten.toString());
    }
    return out;
}

void mouse(QWidget* viewport, QEvent::Type type, const QPoint& pos, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, pos, viewport->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(viewport, &e);
}

QPoint rowCentre(QTableView* v, int row)
{
    return v->visualRect(v->model()->index(row, 2)).center();
}
} // namespace

TEST(StartlistsProgram, AListIsMadeReorderedGivenAPausePrintedAndReachesTheStation)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    SetAppPath(QStringLiteral(NUVIK_STAGE_DIR));
    QStringList fixture = {
        QStringLiteral("UPDATE CONF SET VERANSTALTER = 'RV Musterstadt', DATUMVON = DATE '2025-07-10', "
                       "DATUMBIS = DATE '2025-07-11'"),
        QStringLiteral(
            "INSERT INTO PRUEFUNGEN (ID, NUMMER, DURCHGANG, PRUEFUNGSART_ID, BEWERTUNGSBOGEN_ID, TITEL, "
            "RICHTERANZAHL, ISTLPO, ST_ZEIT1, ST_ZEIT2) VALUES (2, 2, 1, 2, 351, 'Einzel M', 3, '1', "
            "TIME '00:01:00', TIME '00:02:00')"),
        QStringLiteral("INSERT INTO PFERDE (ID, NAME, ERSATZ) VALUES (3, 'Merlin', '0')")};
    for (int id = 20; id < 26; ++id) {
        fixture << QStringLiteral("INSERT INTO DATEN (ID, ART_ID, VEREIN, NAME, VORNAME, LK, STARTNR) VALUES "
                                  "(%1, 2, 'RV Nord', 'Name%1', 'Vorname', 'M', %1)")
                       .arg(id)
                << QStringLiteral("EXECUTE PROCEDURE ENABLEPRUEFUNG(%1, 2, 0)").arg(id);
    }
    fixture << QStringLiteral("UPDATE NOTEN SET PFERDE_ID = 3");
    stationWrites(p, fixture);
    ScriptedStation& station = p.Station(QStringLiteral("Meldestelle"));

    p.Trigger(QStringLiteral("miStartfolgen"));
    auto* w = qobject_cast<TfrmStartfolgen*>(p.Main().mdiArea()->activeSubWindow()->widget());
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(p.Main().DatenSindNeu());
    EXPECT_EQ(w->Tage(), (QStringList{QStringLiteral("-- bitte auswählen --"), QStringLiteral("10.07.2025"),
                                      QStringLiteral("11.07.2025")}));
    EXPECT_FALSE(w->btnPause()->isEnabled());           // no list yet
    QTest::keyClick(w, Qt::Key_E, Qt::ControlModifier); // individual vaulters
    ASSERT_EQ(w->tc()->currentIndex(), 1);

    // The new list by keyboard: all competitions offered, the second day, OK.
    RunningProgram::WhenModal([](QWidget* m) {
        auto* d = qobject_cast<TfrmStartfolgenVorauswahl*>(m);
        ASSERT_NE(d, nullptr);
        d->grid()->view()->clearSelection();
        EXPECT_FALSE(d->btnOK()->isEnabled());
        QTest::keyClick(d->grid()->view(), Qt::Key_A, Qt::ControlModifier);
        EXPECT_TRUE(d->btnOK()->isEnabled());
        d->cbDatum()->setCurrentIndex(2);
        QTest::keyClick(d->btnOK(), Qt::Key_Return);
    });
    QTest::keyClick(w->grdKopf()->view(), Qt::Key_Insert, Qt::ControlModifier);
    ASSERT_TRUE(station.WaitForJob(DataJob::Startfolgen).has_value());
    RecordSet* d = w->qryDetail();
    ASSERT_EQ(d->rowCount(), 6);
    EXPECT_EQ(w->qry()->value(QStringLiteral("DATEVALUE")).toDate(), QDate(2025, 7, 11));
    EXPECT_EQ(w->lblAnzTeilnehmer()->text(), QStringLiteral("(6 Einzel)"));
    EXPECT_TRUE(w->btnPause()->isEnabled());
    const QStringList start = order(*d);

    // Rows 4 to 6 dragged with the mouse onto row 2.
    QTableView* v = w->ActiveDetailView()->view();
    w->show();
    v->selectionModel()->clearSelection();
    for (int r = 3; r < 6; ++r)
        v->selectionModel()->select(v->model()->index(r, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QPoint from = rowCentre(v, 4);
    mouse(v->viewport(), QEvent::MouseButtonPress, from, Qt::LeftButton);
    mouse(v->viewport(), QEvent::MouseMove, from + QPoint(5, 5), Qt::LeftButton); // not yet a drag
    mouse(v->viewport(), QEvent::MouseMove, rowCentre(v, 1), Qt::LeftButton);
    mouse(v->viewport(), QEvent::MouseButtonRelease, rowCentre(v, 1), Qt::NoButton);
    ASSERT_TRUE(station.WaitForJob(DataJob::Startfolgen).has_value());
    EXPECT_EQ(order(*d), (QStringList{start[0], start[3], start[4], start[5], start[1], start[2]}));
    EXPECT_EQ(v->selectionModel()->selectedRows().size(), 3); // the moved rows stay selected

    // A pause of 45 minutes before the row at place 4, with automatic start times from 10:00.
    w->qry()->setValue(QStringLiteral("AUTOZEIT"), QStringLiteral("1"));
    w->qry()->setValue(QStringLiteral("BEGINN"), QTime(10, 0));
    w->qry()->post();
    ASSERT_TRUE(station.WaitForJob(DataJob::Startfolgen).has_value());
    d->moveTo(3);
    RunningProgram::WhenModal([](QWidget* m) {
        auto* pause = m->findChild<QSpinBox*>(QStringLiteral("spedDauer"));
        ASSERT_NE(pause, nullptr);
        EXPECT_EQ(m->windowTitle(), QStringLiteral("Pause einfügen"));
        pause->setValue(45);
        QTest::keyClick(m, Qt::Key_Return);
    });
    w->btnPause()->click();
    ASSERT_TRUE(station.WaitForJob(DataJob::Startfolgen).has_value());
    ASSERT_EQ(d->rowCount(), 7);
    EXPECT_EQ(order(*d)[3], QStringLiteral("Pause"));
    d->moveTo(4);
    EXPECT_EQ(d->value(QStringLiteral("STARTZEIT")).toTime(), QTime(10, 52)); // 3 starts, then 45 minutes
    EXPECT_EQ(w->lblAnzTeilnehmer()->text(), QStringLiteral("(6 Einzel)"));   // pauses do not count

    // The pause is deleted again by its key; the places close up.
    d->moveTo(3);
    p.Answer = [](const MessageRequest&) { return mrYes; };
    QTest::keyClick(v, Qt::Key_Delete);
    ASSERT_TRUE(station.WaitForJob(DataJob::Startfolgen).has_value());
    EXPECT_EQ(d->rowCount(), 6);
    EXPECT_FALSE(order(*d).contains(QStringLiteral("Pause")));
    EXPECT_TRUE(p.MessageTexts().contains(TfrmStartfolgen::msgZeileLoeschen));

    // The printout with the list's rows and times.
    const QString pdf = p.DataDir() + QStringLiteral("starterliste.pdf");
    w->DruckenAlsPdf(pdf);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(20000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(out.contains(w->qry()->value(QStringLiteral("TITEL")).toString())) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Name20"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("10:01:00"))) << out.toStdString();

    if (qEnvironmentVariableIsSet("NUVIK_SCREENSHOTS"))
        p.Main().grab().save(qEnvironmentVariable("NUVIK_SCREENSHOTS") + QStringLiteral("/startfolgen.png"));
}
