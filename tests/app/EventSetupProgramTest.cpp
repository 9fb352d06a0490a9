// Setting up the event in the running program: organiser data before competitions, the
// competitions dialog, the judging-sheet editor, each reaching a scripted station.
#include "Connection.h"
#include "DataMod.h"
#include "RecordSet.h"
#include "RefreshRegistry.h"
#include "RunningProgram.h"
#include "Statement.h"
#include "TfrmBewertungsbogenverwaltung.h"
#include "TfrmMain.h"
#include "TfrmPruefungen.h"
#include "TfrmVeranstalter.h"
#include "Transaction.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
QVariant scalar(RunningProgram& p, const QString& sql)
{
    Connection db;
    db.open(p.DataModule().ConnectionParams(TDataMod::LocalServer, p.DataModule().Port()));
    Transaction tr(db, TransactionParams::reader());
    Statement q(tr, sql);
    q.execute();
    const QVariant v = q.next() ? q.field(0).toVariant() : QVariant();
    tr.commit();
    db.close();
    return v;
}

// Hands every modal dialog of the test to one handler, each dialog once, also the dialogs that
// a dialog opens, so a test sees which dialogs came and in what order.
class DialogDriver {
public:
    explicit DialogDriver(std::function<void(QWidget*)> handler) : handle(std::move(handler))
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            // Message boxes are answered by the running program's fixture.
            if (!w || m_handled.contains(w) || qobject_cast<QMessageBox*>(w))
                return;
            m_handled << w;
            shown << QString::fromLatin1(w->metaObject()->className());
            // Handled outside the timer's call, so a dialog that this one opens (its tips) is
            // seen and handled too.
            QTimer::singleShot(0, w, [this, w] {
                w->activateWindow();
                // Some platforms never report the activation; the handler runs anyway.
                (void)QTest::qWaitForWindowActive(w);
                handle(w);
            });
        });
        m_timer.start();
    }
    std::function<void(QWidget*)> handle;
    QStringList shown;

private:
    QTimer m_timer;
    QList<QPointer<QWidget>> m_handled;
};

void typeInto(QLineEdit* e, const QString& text)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Return); // takes the text, as leaving the field does
    QTest::keyClick(e, Qt::Key_Tab);
}
} // namespace

TEST(EventSetup, CompetitionsWaitForTheOrganiserDataWhoseOkUpdatesTheStatusLineAndTheStations)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    ScriptedStation& station = p.Station(QStringLiteral("Meldestelle"));

    // No event number yet: the organiser dialog comes first, and closing it without OK ends
    // the command.
    DialogDriver driver([](QWidget* w) {
        QTest::keyClick(w, Qt::Key_Escape); // leaves the edit of the new tournament
        w->close();                         // and the dialog, without OK
    });
    p.Click(QStringLiteral("miPruefungen"));
    ASSERT_FALSE(p.MessageTexts().isEmpty());
    EXPECT_EQ(p.MessageTexts().first(), QStringLiteral("Bitte geben Sie erst die Veranstaltungsdaten ein!"));
    EXPECT_EQ(driver.shown, QStringList{QStringLiteral("TfrmVeranstalter")});

    // With OK the competitions follow, and a competition made there is saved.
    driver.shown.clear();
    driver.handle = [&](QWidget* w) {
        if (auto* dlg = qobject_cast<TfrmVeranstalter*>(w)) {
            typeInto(dlg->edit(QStringLiteral("VNR")), QStringLiteral("312345678"));
            typeInto(dlg->edit(QStringLiteral("VERANSTALTER")), QStringLiteral("RV Nord"));
            dlg->dbedDatumVon()->setFocus();
            dlg->dbedDatumVon()->setDate(QDate(2026, 7, 5));
            dlg->dbedDatumBis()->setFocus();
            dlg->dbedDatumBis()->setDate(QDate(2026, 7, 6));
            QTest::keyClick(dlg->dbedDatumBis(), Qt::Key_Tab);
            dlg->btnOK()->click(); // "&Speichern"
            dlg->btnOK()->click(); // "&Schließen"
        }
        else if (auto* pr = qobject_cast<TfrmPruefungen*>(w)) {
            // Its first activation shows the tips, and then a new competition is ready.
            if (!pr->qry()->isEditing()) {
                QTimer::singleShot(50, pr, [&driver, pr] { driver.handle(pr); });
                return;
            }
            typeInto(pr->edit(QStringLiteral("NUMMER")), QStringLiteral("1"));
            typeInto(pr->edit(QStringLiteral("TITEL")), QStringLiteral("Gruppe Kl. L"));
            pr->btnOK()->click(); // "&Speichern"
            EXPECT_FALSE(pr->qry()->isEditing()) << p.MessageTexts().join(QLatin1Char('\n')).toStdString();
            pr->btnOK()->click(); // "&Schließen"
        }
        else {
            w->close();
        }
    };
    p.Click(QStringLiteral("miPruefungen"));
    EXPECT_EQ(driver.shown.mid(0, 2),
              (QStringList{QStringLiteral("TfrmVeranstalter"), QStringLiteral("TfrmPruefungen")}));

    EXPECT_EQ(p.Main().statusItem(QStringLiteral("statVeranstalter"))->text(), QStringLiteral("RV Nord"));
    EXPECT_FALSE(p.Main().statusItem(QStringLiteral("statDatum"))->text().isEmpty());
    EXPECT_TRUE(station.WaitForJob(DataJob::Veranstalter).has_value());
    EXPECT_TRUE(station.WaitForJob(DataJob::Pruefungen).has_value());
    EXPECT_EQ(scalar(p, QStringLiteral("select count(*) from PRUEFUNGEN where NUMMER = 1")).toInt(), 1);
    EXPECT_EQ(scalar(p, QStringLiteral("select VERANSTALTER from PRUEFUNGEN")).toString(),
              QStringLiteral("RV Nord"));
    EXPECT_FALSE(p.Main().DatenSindNeu());
}

TEST(EventSetup, TheSheetEditorKeepsTheProgramFromEndingAndAnnouncesANewSheet)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    ScriptedStation& station = p.Station(QStringLiteral("Richter A"));
    p.Answer = [](const MessageRequest& r) {
        return r.text == TfrmBewertungsbogenverwaltung::FrageVorlage ? mrNo : r.defaultButton;
    };
    bool beendenWhileShown = true;
    DialogDriver driver([&](QWidget* w) {
        auto* dlg = qobject_cast<TfrmBewertungsbogenverwaltung*>(w);
        if (!dlg)
            return w->close(), void();
        beendenWhileShown = p.Main().action(QStringLiteral("miBeenden"))->isEnabled();
        QTest::keyClick(w, Qt::Key_E, Qt::ControlModifier); // individual vaulters
        QTest::keyClick(w, Qt::Key_Insert, Qt::ControlModifier);
        typeInto(dlg->edit(QStringLiteral("NAME")), QStringLiteral("Einzel Verein"));
        typeInto(dlg->edit(QStringLiteral("TITEL")), QStringLiteral("Einzel"));
        for (int n = 1; n <= 6; ++n)
            typeInto(dlg->edit(QStringLiteral("PFLICHT%1").arg(n)), QStringLiteral("Element %1").arg(n));
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
        dlg->btnOK()->click();
    });
    p.Click(QStringLiteral("miBewertungsbogen"));

    EXPECT_FALSE(beendenWhileShown);
    EXPECT_TRUE(p.Main().action(QStringLiteral("miBeenden"))->isEnabled());
    EXPECT_TRUE(station.WaitForJob(DataJob::Bewertungsboegen).has_value());
    EXPECT_EQ(
        scalar(p, QStringLiteral("select PRUEFUNGSART_ID from BEWERTUNGSBOEGEN where NAME = 'Einzel Verein'"))
            .toInt(),
        2);
}
