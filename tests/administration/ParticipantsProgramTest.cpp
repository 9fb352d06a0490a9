// The participants window in the running program: opened by its ribbon command on a private
// server with a generated tournament and the made-up base data, used from the keyboard, and its
// change reaching a station on 127.0.0.1.
#include "CommonRoutines.h"
#include "Connection.h"
#include "DataGrid.h"
#include "DataMod.h"
#include "DemoBaseData.h"
#include "Desktop.h"
#include "MarkierteTabBar.h"
#include "RecordSet.h"
#include "RefreshRegistry.h"
#include "Ribbon.h"
#include "RunningProgram.h"
#include "Statement.h"
#include "TfrmMain.h"
#include "TfrmNochZuZahlen.h"
#include "TfrmPferde.h"
#include "TfrmTeilnehmer.h"
#include "TournamentGenerator.h"
#include "Transaction.h"
#include <QTableView>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {
QVariant scalar(Connection& db, const QString& sql)
{
    Transaction tr(db, TransactionParams::reader());
    Statement q(tr, sql);
    q.execute();
    return q.next() ? q.field(0).toVariant() : QVariant();
}
} // namespace

TEST(ParticipantsProgram, TheOfficeEntersAVaulterFromBaseDataAndTheStationsHearOfIt)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    Connection& db = p.DataModule().FBConnection;
    TournamentGenerator(db).generate({4, 12, 20}, 99);
    ASSERT_EQ(LoadDemoBaseData(db, p.DataDir()), 1);
    ScriptedStation& station = p.Station(QStringLiteral("Meldestelle"));

    p.Click(QStringLiteral("miTeilnehmer"));
    QMdiSubWindow* sub = p.Main().mdiArea()->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    auto* w = qobject_cast<TfrmTeilnehmer*>(sub->widget());
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(p.Main().DatenSindNeu());
    sub->showMaximized();
    QApplication::processEvents();
    if (const QByteArray dir = qgetenv("NUVIK_SCREENSHOT_DIR"); !dir.isEmpty())
        p.Main().grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/programm-teilnehmer.png"));

    // From the keyboard: the individuals' page, a new vaulter, the federation number.
    auto key = [w](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target && w->isAncestorOf(target) ? target : w, k, m);
    };
    w->seite(2).editoren.value(QStringLiteral("BEMERKUNG"))->setFocus();
    w->setFocus();
    key(Qt::Key_E, Qt::ControlModifier);
    ASSERT_EQ(w->Art(), 2);
    key(Qt::Key_Insert, Qt::ControlModifier);
    ASSERT_EQ(w->qry()->state(), RecordSet::State::Insert);
    auto* fn = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(fn->objectName(), QStringLiteral("dbedFN_NUMMER_2"));
    QTest::keyClicks(fn, QStringLiteral("10000002"));
    QTest::keyClick(fn, Qt::Key_Tab);
    EXPECT_EQ(w->qry()->value(QStringLiteral("NAME")).toString(), QStringLiteral("Beispiel"));
    // Ctrl+G saves before the groups' page is shown.
    key(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(w->Art(), 1) << p.MessageTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(
        scalar(db, QStringLiteral("SELECT VORNAME || ' ' || NAME || ', ' || VEREIN || ', ' || LK FROM DATEN "
                                  "WHERE FN_NUMMER = 10000002"))
            .toString(),
        QStringLiteral("Ben Beispiel, VV Beispielhausen, S"));
    EXPECT_TRUE(station.WaitForJob(DataJob::Teilnehmer).has_value());

    // The command again asks whether to switch to the open window; Yes switches.
    p.Answer = [](const MessageRequest&) { return mrYes; };
    p.Click(QStringLiteral("miTeilnehmer"));
    EXPECT_TRUE(
        p.MessageTexts().last().startsWith(QStringLiteral("Es ist bereits ein Fenster mit den Teilnehmern")));
    EXPECT_EQ(p.Main().mdiArea()->subWindowList().size(), 1);
}

TEST(ParticipantsProgram, TheOfficeEntersAVaulterInACompetitionWithANewHorseAndPreviewsTheList)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    Connection& db = p.DataModule().FBConnection;
    TournamentGenerator(db).generate({4, 12, 20}, 98);
    SetAppPath(QStringLiteral(NUVIK_STAGE_DIR)); // the staged templates
    {
        Transaction tr(db);
        tr.executeImmediate(
            QStringLiteral("INSERT INTO DATEN (ID, ART_ID, NAME, VORNAME, VEREIN, GESCHLECHT, LK, "
                           "ZUZAHLEN, GEZAHLT) VALUES (9501, 2, 'Neu', 'Nora', 'RV Nord', 'D', 'L', 0, 0)"));
        tr.commit();
    }
    ScriptedStation& station = p.Station(QStringLiteral("Meldestelle"));
    p.Click(QStringLiteral("miTeilnehmer"));
    auto* w = qobject_cast<TfrmTeilnehmer*>(p.Main().mdiArea()->activeSubWindow()->widget());
    ASSERT_NE(w, nullptr);
    p.Main().mdiArea()->activeSubWindow()->showMaximized();
    auto key = [w](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target && w->isAncestorOf(target) ? target : w, k, m);
    };
    w->setFocus();
    key(Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(w->qry()->locate(QStringLiteral("ID"), 9501));
    const TfrmTeilnehmer::Seite& s = w->seite(2);
    const int pruefung = s.tcPruefungen->currentId();
    ASSERT_GT(pruefung, 0);
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(
        scalar(db, QStringLiteral("SELECT COUNT(*) FROM NOTEN WHERE DATEN_ID = 9501 AND PRUEFUNG_ID = %1")
                       .arg(pruefung))
            .toInt(),
        1);
    EXPECT_TRUE(station.WaitForJob(DataJob::Teilnehmer).has_value());
    EXPECT_EQ(QApplication::focusWidget(), s.cbLonge);

    // "+" beside the horse: the horse list with a new horse of the participant's club, typed and
    // taken with OK, becomes the entry's horse.
    p.Answer = [](const MessageRequest& r) {
        return r.text.startsWith(QStringLiteral("Sie haben")) ? mrNo : r.defaultButton;
    };
    QString verein;
    RecordSet::State zustand = RecordSet::State::Inactive;
    p.WhenModal([&verein, &zustand](QWidget* d) {
        auto* pferde = qobject_cast<TfrmPferde*>(d);
        if (!pferde) {
            d->close();
            return;
        }
        QApplication::processEvents();
        zustand = pferde->qry()->state();
        verein = pferde->qry()->value(QStringLiteral("VEREIN")).toString();
        if (zustand == RecordSet::State::Insert) {
            QTest::keyClicks(pferde->edName(), QStringLiteral("Plusquamperfekt"));
            QTest::keyClick(pferde->edName(), Qt::Key_Tab);
            pferde->btnOK()->click(); // saves the new horse
            pferde->btnOK()->click(); // and takes it
        }
        if (pferde->isVisible())
            pferde->QDialog::done(QDialog::Rejected);
    });
    s.btnNeuesPferd->click();
    ASSERT_EQ(zustand, RecordSet::State::Insert);
    EXPECT_EQ(verein, QStringLiteral("RV Nord"));
    w->SpeichernPruefen(false);
    EXPECT_EQ(
        scalar(db, QStringLiteral("SELECT P.NAME FROM NOTEN N JOIN PFERDE P ON P.ID = N.PFERDE_ID WHERE "
                                  "N.DATEN_ID = 9501"))
            .toString(),
        QStringLiteral("Plusquamperfekt"))
        << p.MessageTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(s.cbPferd->currentText(), QStringLiteral("Plusquamperfekt"));

    // The participant list in the preview of the main window's command.
    bool vorschau = false;
    p.WhenModal([&vorschau](QWidget* d) {
        vorschau = qobject_cast<QPrintPreviewDialog*>(d) != nullptr;
        d->close();
    });
    p.Click(QStringLiteral("miSeitenvorschau"));
    EXPECT_TRUE(vorschau) << p.MessageTexts().join(QLatin1Char('\n')).toStdString();
}

TEST(ParticipantsProgram, WithoutACompetitionTheCompetitionsOpenInsteadOfTheParticipants)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    QString gezeigt;
    p.WhenModal([&gezeigt](QWidget* d) {
        gezeigt = QString::fromLatin1(d->metaObject()->className());
        d->close();
    });
    p.Click(QStringLiteral("miTeilnehmer"));
    ASSERT_FALSE(p.MessageTexts().isEmpty());
    EXPECT_EQ(p.MessageTexts().first(), QStringLiteral("Bitte richten Sie erst eine Prüfung ein!"));
    // The competitions command ran: without event data its organiser dialog comes first.
    EXPECT_FALSE(gezeigt.isEmpty());
    EXPECT_TRUE(p.Main().mdiArea()->subWindowList().isEmpty());
}

TEST(ParticipantsProgram, TheTableTabShowsWhileAListsGridHasTheFocus)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    TournamentGenerator(p.DataModule().FBConnection).generate({4, 12, 20}, 99);
    p.Click(QStringLiteral("miTeilnehmer"));
    auto* w = qobject_cast<TfrmTeilnehmer*>(p.Main().mdiArea()->activeSubWindow()->widget());
    ASSERT_NE(w, nullptr);
    // Focus moves only in the active window, as on a desktop.
    QApplication::setActiveWindow(&p.Main());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p.Main()));
    const auto tab = [&p] { return p.Main().ribbon()->isContextVisible(QStringLiteral("Tabelle")); };

    w->grid(w->Art())->view()->setFocus();
    EXPECT_TRUE(tab());
    EXPECT_TRUE(p.Main().action(QStringLiteral("miFett"))->isEnabled());
    w->seite(w->Art()).editoren.value(QStringLiteral("BEMERKUNG"))->setFocus();
    EXPECT_FALSE(tab());
    EXPECT_FALSE(p.Main().action(QStringLiteral("miFett"))->isEnabled());

    // The fee list's grid likewise; going back to the participants' edit hides the tab again.
    p.Click(QStringLiteral("miNochZuZahlen"));
    auto* list = qobject_cast<TfrmNochZuZahlen*>(p.Main().mdiArea()->activeSubWindow()->widget());
    ASSERT_NE(list, nullptr);
    list->grd()->view()->setFocus();
    EXPECT_TRUE(tab());
    p.Main().mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
    w->seite(w->Art()).editoren.value(QStringLiteral("BEMERKUNG"))->setFocus();
    EXPECT_FALSE(tab());
}

TEST(ParticipantsProgram, TheWindowTakesKeysWhileTheRestOfALongListArrives)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    TournamentGenerator(p.DataModule().FBConnection).generate({20, 3000, 3000}, 97);
    // The list shows a row per entry, and one for a group without any.
    const int groups = scalar(p.DataModule().FBConnection,
                              QStringLiteral("SELECT COUNT(*) FROM DATEN D LEFT OUTER JOIN NOTEN N"
                                             " ON N.DATEN_ID = D.ID WHERE D.ART_ID = 1"))
                           .toInt();
    ASSERT_GT(groups, 200);

    // The down arrow typed through the X server the moment the list first shows, as a person who
    // starts at once; noted when it reaches the window.
    struct Watch : QObject {
        TfrmTeilnehmer* window() const
        {
            for (QWidget* w : QApplication::allWidgets())
                if (auto* t = qobject_cast<TfrmTeilnehmer*>(w))
                    return t;
            return nullptr;
        }
        bool eventFilter(QObject* o, QEvent* e) override
        {
            // The rest read in the background is taken on a timer's tick, held back here until the
            // key is in: on a busy machine the read can be faster than a key through the X server,
            // and would hide a window that waits for it.
            if (!taken && e->type() == QEvent::Timer && o->objectName() == QLatin1String("tiRest"))
                return true;
            TfrmTeilnehmer* t = typed ? taker : nullptr;
            if (!typed && e->type() == QEvent::Paint && (t = window()) && t->grid(1) &&
                o == t->grid(1)->view()->viewport()) {
                typed = true;
                taker = t;
                partAtPaint = !t->ListeVollstaendig();
                typedOk = Desktop::TypeAhead({Qt::Key_Down});
            }
            else if (typed && !taken && t && e->type() == QEvent::KeyPress &&
                     static_cast<QKeyEvent*>(e)->key() == Qt::Key_Down && qobject_cast<QWidget*>(o) &&
                     t->isAncestorOf(static_cast<QWidget*>(o))) {
                taken = true;
                completeWhenTaken = t->ListeVollstaendig();
            }
            return false;
        }
        bool typed = false, typedOk = false, partAtPaint = false, taken = false, completeWhenTaken = true;
        TfrmTeilnehmer* taker = nullptr;
    } watch;
    qApp->installEventFilter(&watch);
    ASSERT_TRUE(p.Click(QStringLiteral("miTeilnehmer")));
    auto* w = qobject_cast<TfrmTeilnehmer*>(p.Main().mdiArea()->activeSubWindow()->widget());
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return watch.taken && w->ListeVollstaendig(); }, 20000));
    qApp->removeEventFilter(&watch);

    EXPECT_TRUE(watch.typedOk);
    EXPECT_TRUE(watch.partAtPaint) << "the first rows show before the whole list is read";
    EXPECT_FALSE(watch.completeWhenTaken) << "the key waited for the whole list";
    // The whole list arrives after the key.
    EXPECT_EQ(w->qry()->rowCount(), groups);
}
