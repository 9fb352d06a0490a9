// The participants window in the running program: opened by its ribbon command on a private
// server with a generated tournament and the made-up base data, used from the keyboard, and its
// change reaching a station on 127.0.0.1.
#include "DemoBaseData.h"
#include "Printouts.h"
#include "RunningProgram.h"
#include "TournamentGenerator.h"
#include "app/Ribbon.h"
#include "app/TfrmMain.h"
#include "common/CommonRoutines.h"
#include "data/Connection.h"
#include "data/DataMod.h"
#include "data/RefreshRegistry.h"
#include "data/Statement.h"
#include "data/Transaction.h"
#include "forms/DataGrid.h"
#include "forms/RecordSet.h"
#include "forms/RecordTableModel.h"
#include "windows/administration/MarkierteTabBar.h"
#include "windows/administration/TfrmKasse.h"
#include "windows/administration/TfrmKassenvorbereitung.h"
#include "windows/administration/TfrmNochZuZahlen.h"
#include "windows/administration/TfrmPferde.h"
#include "windows/administration/TfrmStammdatenDlg.h"
#include "windows/administration/TfrmTeilnehmer.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace {
QVariant scalar(Connection& db, const QString& sql)
{
    Transaction tr(db, TransactionParams::reader());
    Statement q(tr, sql);
    q.execute();
    return q.next() ? q.field(0).toVariant() : QVariant();
}

// The participants window opened by its ribbon command, maximised, once the window manager gave it
// the focus.
TfrmTeilnehmer* openParticipants(RunningProgram& p)
{
    if (!p.Click(QStringLiteral("miTeilnehmer")))
        return nullptr;
    QMdiSubWindow* sub = p.Main().mdiArea()->activeSubWindow();
    auto* w = sub ? qobject_cast<TfrmTeilnehmer*>(sub->widget()) : nullptr;
    if (!w)
        return nullptr;
    sub->showMaximized();
    Desktop::WaitActive(w);
    Desktop::Pause(100);
    return w;
}

// Clicks the participant's row of that competition in the grid of the window's page, as a person
// picks it; false when the grid does not show it.
bool clickRow(TfrmTeilnehmer* w, qint64 id, int pruefungId)
{
    DataGrid* g = w->grid(w->Art());
    RecordSet* q = w->qry();
    q->completeRows();
    const int idCol = q->fieldIndex(QStringLiteral("ID"));
    const int prCol = q->fieldIndex(QStringLiteral("PR_ID"));
    QAbstractItemModel* model = g->view()->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        const int row = g->sourceRowOf(r);
        if (row < 0 || q->valueAt(row, idCol).toLongLong() != id ||
            q->valueAt(row, prCol).toInt() != pruefungId)
            continue;
        int col = 0;
        while (col < model->columnCount() && g->view()->isColumnHidden(col))
            ++col;
        return Desktop::ClickCell(g->view(), model->index(r, col)) &&
               q->value(QStringLiteral("ID")).toLongLong() == id;
    }
    ADD_FAILURE() << "the grid shows no row of participant " << id << " in competition " << pruefungId;
    return false;
}

// What a person changes of a group on the groups page: the remark of the participant, the horse
// of its entry chosen in the drop-down list, and a ninth vaulter typed into the empty row 9 of its
// line-up. The window is left with all three pending, the remark's field holding the focus.
struct GruppeGeaendert {
    qint64 datenId = 0;
    int pruefungId = 0;
    qint64 pferdVorher = 0;
    qint64 pferd = 0;
};

GruppeGeaendert gruppeBearbeiten(RunningProgram& p, TfrmTeilnehmer* w)
{
    GruppeGeaendert g;
    const QString eintrag =
        p.Scalar(QStringLiteral("SELECT FIRST 1 N.DATEN_ID || '.' || N.PRUEFUNG_ID FROM NOTEN N "
                                "JOIN DATEN D ON D.ID = N.DATEN_ID WHERE D.ART_ID = 1 AND "
                                "N.PFERDE_ID IS NOT NULL ORDER BY N.DATEN_ID, N.PRUEFUNG_ID"))
            .toString();
    g.datenId = eintrag.section(u'.', 0, 0).toLongLong();
    g.pruefungId = eintrag.section(u'.', 1, 1).toInt();
    // Row 9 of the line-up starts empty.
    p.ExecSql({QStringLiteral(
                   "UPDATE NOTEN SET N9 = NULL, V9 = NULL, J9 = NULL, FN_NUMMER9 = NULL WHERE DATEN_ID = "
                   "%1 AND PRUEFUNG_ID = %2")
                   .arg(g.datenId)
                   .arg(g.pruefungId)});
    g.pferdVorher =
        p.Scalar(QStringLiteral("SELECT PFERDE_ID FROM NOTEN WHERE DATEN_ID = %1 AND PRUEFUNG_ID = %2")
                     .arg(g.datenId)
                     .arg(g.pruefungId))
            .toLongLong();
    EXPECT_EQ(w->Art(), 1);
    if (!clickRow(w, g.datenId, g.pruefungId))
        return g;
    const TfrmTeilnehmer::Seite& s = w->seite(1);
    EXPECT_TRUE(s.btnDeaktivieren->isEnabled());

    // The horse: the drop-down opens on a click, the next horse is taken with the arrow key.
    Desktop::Click(s.cbPferd);
    Desktop::Key(Qt::Key_Down);
    Desktop::Key(Qt::Key_Return);
    g.pferd = s.cbPferd->currentData().toLongLong();
    EXPECT_NE(g.pferd, g.pferdVorher);
    // The ninth vaulter.
    Desktop::Fill(w->aufstellungEdit(QStringLiteral("N9")), QStringLiteral("Neuner"));
    Desktop::Fill(w->aufstellungEdit(QStringLiteral("V9")), QStringLiteral("Nina"));
    Desktop::Key(Qt::Key_Tab);
    // The participant's remark.
    Desktop::Fill(s.editoren.value(QStringLiteral("BEMERKUNG")), QStringLiteral("Kommt mit dem Bus"));
    return g;
}

// What the database holds of the group's changes: remark, horse, row 9.
QString gespeichert(RunningProgram& p, const GruppeGeaendert& g)
{
    return p
        .Scalar(
            QStringLiteral("SELECT D.BEMERKUNG || '|' || COALESCE(N.PFERDE_ID, 0) || '|' || COALESCE(N.V9, "
                           "'') || ' ' || COALESCE(N.N9, '') FROM DATEN D JOIN NOTEN N ON N.DATEN_ID = D.ID "
                           "WHERE D.ID = %1 AND N.PRUEFUNG_ID = %2")
                .arg(g.datenId)
                .arg(g.pruefungId))
        .toString();
}
// "participant.competition" of the first group's first entry.
QString ersteGruppe(RunningProgram& p)
{
    return p
        .Scalar(
            QStringLiteral("SELECT FIRST 1 N.DATEN_ID || '.' || N.PRUEFUNG_ID FROM NOTEN N JOIN DATEN D ON "
                           "D.ID = N.DATEN_ID WHERE D.ART_ID = 1 ORDER BY N.DATEN_ID, N.PRUEFUNG_ID"))
        .toString();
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

// A person changes a group on the groups page, its entry and a row of its line-up (gruppeBearbeiten),
// and leaves all three pending in the participants window.
class GruppeBearbeitet : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(p.Start());
        TournamentGenerator(p.DataModule().FBConnection).generate({4, 12, 20}, 97);
        // Whether the horse goes to the group's other entries too: no.
        p.Answer = [](const MessageRequest& r) {
            return r.text.startsWith(QStringLiteral("Sie haben")) ? mrNo : r.defaultButton;
        };
        w = openParticipants(p);
        ASSERT_NE(w, nullptr);
        g = gruppeBearbeiten(p, w);
        ASSERT_GT(g.pferd, 0);
    }
    // Everything the person changed is in the database.
    void allesGespeichert()
    {
        EXPECT_EQ(gespeichert(p, g).toStdString(),
                  QStringLiteral("Kommt mit dem Bus|%1|Nina Neuner").arg(g.pferd).toStdString())
            << p.MessageTexts().join(u'\n').toStdString();
    }

    RunningProgram p;
    TfrmTeilnehmer* w = nullptr;
    GruppeGeaendert g;
};

// Closing the window (or saving the tournament, which closes the working windows) saves every
// change, without a question.
TEST_F(GruppeBearbeitet, ClosingTheWindowSavesTheParticipantItsEntryAndItsLineUp)
{
    Desktop::Screenshot(w, QStringLiteral("teilnehmer-vor-dem-schliessen"));
    p.Click(QStringLiteral("miSchliessen"));
    EXPECT_TRUE(p.Main().mdiArea()->subWindowList().isEmpty());
    allesGespeichert();
}

TEST_F(GruppeBearbeitet, SavingTheTournamentSavesTheParticipantItsEntryAndItsLineUp)
{
    // "Speichern" of a tournament without a file asks for its name.
    const QString datei = p.DataDir() + QStringLiteral("Turnier mit Gruppe");
    Desktop::WhenShown(QStringLiteral("QFileDialog"), [&datei](QWidget* d) {
        auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        Desktop::Fill(name, datei);
        // The name completion may take the first Enter for its list.
        for (int i = 0; i < 10 && d->isVisible(); ++i) {
            if (name->completer() && name->completer()->popup()->isVisible())
                Desktop::Key(Qt::Key_Escape);
            Desktop::Key(Qt::Key_Return);
            Desktop::Pause(100);
        }
    });
    p.Click(QStringLiteral("miSpeichern"));
    EXPECT_TRUE(QFileInfo::exists(datei + QStringLiteral(".tur")))
        << p.MessageTexts().join(u'\n').toStdString();
    EXPECT_TRUE(p.Main().mdiArea()->subWindowList().isEmpty());
    allesGespeichert();
}

// A click into the grid saves what the row has pending, its entry too: the panel goes on showing
// the entry, the grid keeps the focus, and the next page comes without a question of the row left
// behind.
TEST_F(GruppeBearbeitet, AClickIntoTheGridSavesTheRowAndItsEntry)
{
    ASSERT_TRUE(clickRow(w, g.datenId, g.pruefungId));
    allesGespeichert();
    const TfrmTeilnehmer::Seite& s = w->seite(1);
    EXPECT_FALSE(w->qryDetail()->isEditing());
    EXPECT_TRUE(s.btnDeaktivieren->isEnabled());
    EXPECT_FALSE(s.btnAktivieren->isEnabled());
    EXPECT_TRUE(s.cbPferd->isEnabled());
    EXPECT_EQ(s.cbPferd->currentData().toLongLong(), g.pferd);
    const QStringList gefragt = p.MessageTexts();

    // Ctrl+E from the grid: the individuals' page, without a question of the group left behind.
    ASSERT_TRUE(w->pgc()->isTabEnabled(1));
    EXPECT_EQ(Desktop::FocusWidget(), w->grid(1)->view());
    Desktop::Key(Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(w->Art(), 2);
    EXPECT_EQ(p.MessageTexts(), gefragt);
}

// Money typed into "Gezahlt" is read as a German reader reads it and shown back in the form the
// program shows amounts in, which can be edited and stored again; text that is no amount without
// doubt is refused with the field's name and nothing is stored.
TEST(ParticipantsProgram, AmountsTypedIntoGezahltAreReadAsTheProgramShowsThem)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    TournamentGenerator(p.DataModule().FBConnection).generate({4, 12, 20}, 96);
    const QString eintrag = ersteGruppe(p);
    const qint64 id = eintrag.section(u'.', 0, 0).toLongLong();
    p.ExecSql({QStringLiteral("UPDATE DATEN SET ZUZAHLEN = 1300, GEZAHLT = NULL WHERE ID = %1").arg(id)});
    TfrmTeilnehmer* w = openParticipants(p);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(clickRow(w, id, eintrag.section(u'.', 1, 1).toInt()));
    const TfrmTeilnehmer::Seite& s = w->seite(1);
    QWidget* gezahlt = s.editoren.value(QStringLiteral("GEZAHLT"));
    auto* offen = qobject_cast<QLineEdit*>(s.editoren.value(QStringLiteral("NochZuZahlen")));
    ASSERT_NE(offen, nullptr);

    struct Fall {
        const char* getippt;
        const char* gezeigt; // after the field is left; nullptr: refused
        const char* offen;
    };
    const Fall faelle[] = {
        {"1.250", "1.250,00", "50,00"},     // a thousand two hundred and fifty, as a German reads it
        {"1.250,01", "1.250,01", "49,99"},  // the shown form, edited
        {"1250,5", "1.250,50", "49,50"},    // without the thousands dot
        {"0,10", "0,10", "1.299,90"},       //
        {"12.34", "12,34", "1.287,66"},     // a decimal point with two places is no thousand
        {"-20", "-20,00", "1.320,00"},      // money paid back
        {"1.2500", nullptr, nullptr},       // grouped wrongly
        {"1,250.00", nullptr, nullptr},     // the English way
        {"12,345", nullptr, nullptr},       // a third of a cent
        {"zwölf", nullptr, nullptr},        //
        {"1.250,00 €", "1.250,00", "50,00"} // with the sign the program prints
    };
    for (const Fall& f : faelle) {
        const QString getippt = QString::fromUtf8(f.getippt);
        SCOPED_TRACE(f.getippt);
        const qsizetype gefragt = p.MessageTexts().size();
        const QString vorher = offen->text();
        ASSERT_TRUE(Desktop::Fill(gezahlt, getippt));
        Desktop::Key(Qt::Key_Tab);
        if (f.gezeigt) {
            EXPECT_EQ(qobject_cast<QLineEdit*>(gezahlt)->text().toStdString(), f.gezeigt);
            EXPECT_EQ(offen->text().toStdString(), f.offen);
            EXPECT_EQ(p.MessageTexts().size(), gefragt);
        }
        else {
            EXPECT_EQ(
                p.MessageTexts().mid(gefragt),
                QStringList{QStringLiteral("'%1' ist kein gültiger Wert für das Feld 'Bereits gezahlt'.")
                                .arg(getippt)});
            EXPECT_EQ(offen->text(), vorher);
        }
    }
    Desktop::Screenshot(w, QStringLiteral("teilnehmer-gezahlt"));
    p.Click(QStringLiteral("miSchliessen"));
    EXPECT_EQ(p.Scalar(QStringLiteral("SELECT CAST(GEZAHLT AS VARCHAR(20)) FROM DATEN WHERE ID = %1").arg(id))
                  .toString(),
              QStringLiteral("1250.00"));
}

// The payment dialog reads its amounts the same way: "1.000" is a thousand, and OK refuses an
// amount it cannot read, naming the fee item, instead of going on with an older one.
TEST(ParticipantsProgram, ThePaymentDialogRefusesAnAmountItCannotRead)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    TournamentGenerator(p.DataModule().FBConnection).generate({4, 12, 20}, 95);
    const QString eintrag = ersteGruppe(p);
    const qint64 id = eintrag.section(u'.', 0, 0).toLongLong();
    TfrmTeilnehmer* w = openParticipants(p);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(clickRow(w, id, eintrag.section(u'.', 1, 1).toInt()));

    bool gezeigt = false;
    Desktop::WhenShown(QStringLiteral("TfrmKasse"), [&](QWidget* d) {
        gezeigt = true;
        auto* kasse = qobject_cast<TfrmKasse*>(d);
        ASSERT_NE(kasse, nullptr);
        QLineEdit* sonstiges = kasse->ed(2);
        ASSERT_NE(sonstiges, nullptr);
        Desktop::Fill(sonstiges, QStringLiteral("1.000"));
        Desktop::Key(Qt::Key_Tab);
        EXPECT_EQ(sonstiges->text(), QStringLiteral("1.000,00"));

        Desktop::Fill(sonstiges, QStringLiteral("1.000,5x"));
        Desktop::ClickButton(d, QStringLiteral("&OK"));
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(p.MessageTexts(),
                  QStringList{QStringLiteral("'1.000,5x' ist kein gültiger Wert für das Feld 'Sonstiges'.")});
        Desktop::Fill(sonstiges, QStringLiteral("1.000,5"));
        Desktop::ClickButton(d, QStringLiteral("&OK"));
        EXPECT_FALSE(d->isVisible());
    });
    ASSERT_TRUE(Desktop::Click(w->seite(1).btnDetails));
    ASSERT_TRUE(gezeigt);
    p.Click(QStringLiteral("miSchliessen"));
    EXPECT_EQ(
        p.Scalar(QStringLiteral("SELECT CAST(ZUZAHLEN AS VARCHAR(20)) FROM NENNGELD WHERE DATEN_ID = %1 "
                                "AND KASSEN_ID = 2")
                     .arg(id))
            .toString(),
        QStringLiteral("1000.50"));
    EXPECT_EQ(
        p.Scalar(QStringLiteral("SELECT CAST(D.ZUZAHLEN - (SELECT SUM(N.ZUZAHLEN) FROM NENNGELD N WHERE "
                                "N.DATEN_ID = D.ID) AS VARCHAR(20)) FROM DATEN D WHERE D.ID = %1")
                     .arg(id))
            .toString(),
        QStringLiteral("0.00"));
}

// The fee items' "Betrag" in "Kassenvorbereitung": what the list shows can be typed back, a
// thousands dot is a thousands dot, and text that is no amount is refused with the field's name.
TEST(ParticipantsProgram, FeeItemAmountsAreReadAsTheyAreShown)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    bool gezeigt = false;
    Desktop::WhenShown(QStringLiteral("TfrmKassenvorbereitung"), [&](QWidget* d) {
        gezeigt = true;
        auto* dlg = qobject_cast<TfrmKassenvorbereitung*>(d);
        ASSERT_NE(dlg, nullptr);
        // The list starts on "Sonstiges", the only item offered.
        ASSERT_EQ(dlg->edBezeichnung()->text(), QStringLiteral("Sonstiges"));
        struct Fall {
            const char* getippt;
            const char* gezeigt; // nullptr: refused
        };
        for (const Fall& f :
             {Fall{"1,000.00", nullptr}, Fall{"1.000", "1.000,00"}, Fall{"1.250,01", "1.250,01"}}) {
            SCOPED_TRACE(f.getippt);
            const qsizetype gefragt = p.MessageTexts().size();
            Desktop::Fill(dlg->edBetrag(), QString::fromUtf8(f.getippt));
            Desktop::Key(Qt::Key_S, Qt::ControlModifier);
            if (f.gezeigt) {
                EXPECT_EQ(dlg->edBetrag()->text().toStdString(), f.gezeigt);
                EXPECT_EQ(p.MessageTexts().size(), gefragt);
            }
            else
                EXPECT_EQ(p.MessageTexts().mid(gefragt),
                          QStringList{QStringLiteral("'%1' ist kein gültiger Wert für das Feld 'Betrag'.")
                                          .arg(QString::fromUtf8(f.getippt))});
        }
        Desktop::ClickButton(d, QStringLiteral("&Schließen"));
    });
    p.Click(QStringLiteral("miKassenvorbereitung"));
    ASSERT_TRUE(gezeigt);
    EXPECT_EQ(
        p.Scalar(QStringLiteral("SELECT CAST(BETRAG AS VARCHAR(20)) FROM KASSE WHERE ID = 2")).toString(),
        QStringLiteral("1250.01"));
}

// The horse list's own actions are changes of the list: "Schließen" commits and announces them,
// so the open participants window and the stations show the new head numbers at once.
TEST(ParticipantsProgram, HeadNumbersGivenInTheHorseListReachTheOpenWindowAndTheStations)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    TournamentGenerator(p.DataModule().FBConnection).generate({4, 12, 20}, 94);
    // Head numbers far from what the renumbering gives.
    p.ExecSql({QStringLiteral("UPDATE PFERDE SET KOPFNUMMER = 500 + ID")});
    const QString eintrag =
        p.Scalar(
             QStringLiteral("SELECT FIRST 1 N.DATEN_ID || '.' || N.PRUEFUNG_ID || '.' || N.PFERDE_ID FROM "
                            "NOTEN N JOIN DATEN D ON D.ID = N.DATEN_ID WHERE D.ART_ID = 1 AND N.PFERDE_ID "
                            "IS NOT NULL ORDER BY N.DATEN_ID, N.PRUEFUNG_ID"))
            .toString();
    const qint64 pferd = eintrag.section(u'.', 2, 2).toLongLong();
    ScriptedStation& station = p.Station(QStringLiteral("Meldestelle"));
    TfrmTeilnehmer* w = openParticipants(p);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(clickRow(w, eintrag.section(u'.', 0, 0).toLongLong(), eintrag.section(u'.', 1, 1).toInt()));
    ASSERT_EQ(w->qry()->value(QStringLiteral("KOPFNUMMER")).toLongLong(), 500 + pferd);

    // The warning is answered "Ja", the sort options taken as they are.
    bool gezeigt = false;
    Desktop::WhenShown(QStringLiteral("TfrmPferde"), [&](QWidget* d) {
        gezeigt = true;
        Desktop::WhenShown(QStringLiteral("TfrmPferdeSortOptionen"),
                           [](QWidget* o) { Desktop::ClickButton(o, QStringLiteral("&OK")); });
        ASSERT_TRUE(Desktop::ClickButton(d, QStringLiteral("Kopfnummern neu vergeben")));
        Desktop::Pause(200);
        EXPECT_TRUE(Desktop::Button(d, QStringLiteral("&Abbruch"))->isEnabled());
        Desktop::ClickButton(d, QStringLiteral("&Schließen"));
    });
    p.Click(QStringLiteral("miPferde"));
    ASSERT_TRUE(gezeigt);
    EXPECT_TRUE(station.WaitForJob(DataJob::Pferde).has_value());
    const qint64 neu =
        p.Scalar(QStringLiteral("SELECT KOPFNUMMER FROM PFERDE WHERE ID = %1").arg(pferd)).toLongLong();
    EXPECT_LT(neu, 500);
    EXPECT_TRUE(
        WaitUntil([&] { return w->qry()->value(QStringLiteral("KOPFNUMMER")).toLongLong() == neu; }, 9000));
    ASSERT_EQ(p.MessageTexts().size(), 1);
    EXPECT_TRUE(p.MessageTexts()[0].startsWith(QStringLiteral("ACHTUNG, die bisherigen Kopfnummern")));
}

// Ages raised by a mistake are undone with "Abbruch", after its question.
TEST(ParticipantsProgram, AgesRaisedInTheHorseListAreUndoneWithAbbruch)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    p.ExecSql({QStringLiteral("INSERT INTO PFERDE (NAME, AGE, ERSATZ) VALUES ('Rubin', 9, '0')")});
    p.Answer = [](const MessageRequest&) { return mrYes; };
    bool gezeigt = false;
    Desktop::WhenShown(QStringLiteral("TfrmPferde"), [&](QWidget* d) {
        gezeigt = true;
        ASSERT_TRUE(Desktop::ClickButton(d, QStringLiteral("Alter um ein Jahr erhöhen")));
        Desktop::Pause(200);
        ASSERT_TRUE(Desktop::ClickButton(d, QStringLiteral("&Abbruch")));
        EXPECT_FALSE(d->isVisible());
    });
    p.Click(QStringLiteral("miPferde"));
    ASSERT_TRUE(gezeigt);
    EXPECT_EQ(p.Scalar(QStringLiteral("SELECT AGE FROM PFERDE WHERE NAME = 'Rubin'")).toInt(), 9);
    ASSERT_EQ(p.MessageTexts().size(), 2);
    EXPECT_EQ(p.MessageTexts()[0], TfrmPferde::msgAlterErhoehen);
    EXPECT_TRUE(p.MessageTexts()[1].startsWith(QStringLiteral("Möchten Sie wirklich abbrechen?")));
}

// The window's short-cuts work while a text field has the focus: Ctrl+E shows the individuals,
// Ctrl+A enters the participant in the competition of the chosen tab.
TEST(ParticipantsProgram, ShortCutsWorkWhileATextFieldHasTheFocus)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    TournamentGenerator(p.DataModule().FBConnection).generate({4, 12, 20}, 93);
    // An individual vaulter and a competition of individuals he is not entered in.
    const QString frei =
        p.Scalar(
             QStringLiteral("SELECT FIRST 1 N.DATEN_ID || '.' || N.PRUEFUNG_ID || '.' || P.ID FROM NOTEN N "
                            "JOIN DATEN D ON D.ID = N.DATEN_ID JOIN PRUEFUNGEN P ON P.PRUEFUNGSART_ID = 2 "
                            "WHERE D.ART_ID = 2 AND NOT EXISTS (SELECT 1 FROM NOTEN M WHERE M.DATEN_ID = "
                            "D.ID AND M.PRUEFUNG_ID = P.ID) ORDER BY N.DATEN_ID, N.PRUEFUNG_ID, P.ID"))
            .toString();
    const qint64 id = frei.section(u'.', 0, 0).toLongLong();
    const int neuePruefung = frei.section(u'.', 2, 2).toInt();
    ASSERT_GT(neuePruefung, 0);
    TfrmTeilnehmer* w = openParticipants(p);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(Desktop::Click(w->seite(1).editoren.value(QStringLiteral("BEMERKUNG"))));
    ASSERT_TRUE(Desktop::Key(Qt::Key_E, Qt::ControlModifier));
    ASSERT_EQ(w->Art(), 2);

    ASSERT_TRUE(clickRow(w, id, frei.section(u'.', 1, 1).toInt()));
    const TfrmTeilnehmer::Seite& s = w->seite(2);
    const int tab = s.tcPruefungen->indexOfId(neuePruefung);
    ASSERT_GE(tab, 0);
    ASSERT_TRUE(Desktop::Click(s.tcPruefungen, s.tcPruefungen->tabRect(tab).center()));
    ASSERT_TRUE(s.btnAktivieren->isEnabled());
    ASSERT_TRUE(Desktop::Click(s.editoren.value(QStringLiteral("BEMERKUNG"))));
    ASSERT_TRUE(Desktop::Key(Qt::Key_A, Qt::ControlModifier));
    EXPECT_EQ(p.Scalar(QStringLiteral("SELECT COUNT(*) FROM NOTEN WHERE DATEN_ID = %1 AND PRUEFUNG_ID = %2")
                           .arg(id)
                           .arg(neuePruefung))
                  .toInt(),
              1);
    EXPECT_TRUE(s.btnDeaktivieren->isEnabled());
}

// "+" beside "Pferd" or "Longe" opens the list to choose from: its button reads "Aus&wählen", and
// a double click on a row or the button takes that row into the entry. The new row the list
// offers for typing is not saved when another row is taken. Opened from the ribbon afterwards,
// the list is a plain list again.
TEST(ParticipantsProgram, TheHorseAndLungerListsChooseTheEntrysHorseAndLunger)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    TournamentGenerator(p.DataModule().FBConnection).generate({4, 12, 20}, 92);
    p.Answer = [](const MessageRequest& r) {
        return r.text.startsWith(QStringLiteral("Sie haben")) ? mrNo : r.defaultButton;
    };
    const QString eintrag =
        p.Scalar(QStringLiteral("SELECT FIRST 1 N.DATEN_ID || '.' || N.PRUEFUNG_ID || '.' || N.PFERDE_ID || "
                                "'.' || N.LONGENFUEHRER_ID FROM NOTEN N JOIN DATEN D ON D.ID = N.DATEN_ID "
                                "WHERE D.ART_ID = 1 AND N.PFERDE_ID IS NOT NULL AND N.LONGENFUEHRER_ID IS "
                                "NOT NULL ORDER BY N.DATEN_ID, N.PRUEFUNG_ID"))
            .toString();
    const qint64 id = eintrag.section(u'.', 0, 0).toLongLong();
    const int pruefung = eintrag.section(u'.', 1, 1).toInt();
    const auto anderer = [&](const QString& table, const QString& bisher) {
        return p.Scalar(QStringLiteral("SELECT MAX(ID) FROM %1 WHERE ID <> %2").arg(table, bisher))
            .toLongLong();
    };
    const qint64 pferd = anderer(QStringLiteral("PFERDE"), eintrag.section(u'.', 2, 2));
    const qint64 longe = anderer(QStringLiteral("LONGENFUEHRER"), eintrag.section(u'.', 3, 3));
    const qint64 pferde = p.Scalar(QStringLiteral("SELECT COUNT(*) FROM PFERDE")).toLongLong();
    const qint64 longen = p.Scalar(QStringLiteral("SELECT COUNT(*) FROM LONGENFUEHRER")).toLongLong();
    TfrmTeilnehmer* w = openParticipants(p);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(clickRow(w, id, pruefung));

    // The row of that record clicked in the list, then taken by a double click or the button.
    const auto waehlen = [&](QWidget* plus, const QString& klasse, qint64 gesucht, bool doppelklick) {
        bool gezeigt = false;
        Desktop::WhenShown(klasse, [&](QWidget* d) {
            gezeigt = true;
            auto* liste = qobject_cast<TfrmStammdatenDlg*>(d);
            ASSERT_NE(liste, nullptr);
            DataGrid* g = liste->grd();
            QAbstractItemModel* m = g->view()->model();
            const int idCol = liste->qry()->fieldIndex(QStringLiteral("ID"));
            const auto zeile = [&] {
                for (int r = 0; r < m->rowCount(); ++r) {
                    const int row = g->sourceRowOf(r);
                    if (row >= 0 && liste->qry()->valueAt(row, idCol).toLongLong() == gesucht)
                        return m->index(r, 1);
                }
                return QModelIndex();
            };
            // The first click leaves the new row, which goes away: the record's row moves up.
            if (zeile().isValid() && Desktop::ClickCell(g->view(), zeile())) {
                EXPECT_EQ(liste->btnOK()->text(), QStringLiteral("Aus&wählen"));
                Desktop::Screenshot(d, klasse + QStringLiteral("-auswahl"));
                if (doppelklick)
                    Desktop::DoubleClickCell(g->view(), zeile());
                else
                    Desktop::ClickButton(d, QStringLiteral("Aus&wählen"));
            }
            else
                ADD_FAILURE() << "the list shows no row " << gesucht << " among " << m->rowCount();
            EXPECT_FALSE(d->isVisible());
            if (d->isVisible())
                liste->QDialog::done(QDialog::Rejected); // the test goes on without a modal list left open
        });
        return Desktop::Click(plus) && gezeigt;
    };
    const TfrmTeilnehmer::Seite& s = w->seite(1);
    ASSERT_TRUE(waehlen(s.btnNeuesPferd, QStringLiteral("TfrmPferde"), pferd, true));
    ASSERT_TRUE(waehlen(s.btnNeueLonge, QStringLiteral("TfrmLongenfuehrer"), longe, false));
    EXPECT_EQ(s.cbPferd->currentData().toLongLong(), pferd);
    EXPECT_EQ(s.cbLonge->currentData().toLongLong(), longe);
    p.Click(QStringLiteral("miSchliessen"));
    EXPECT_EQ(p.Scalar(QStringLiteral("SELECT PFERDE_ID || '.' || LONGENFUEHRER_ID FROM NOTEN WHERE "
                                      "DATEN_ID = %1 AND PRUEFUNG_ID = %2")
                           .arg(id)
                           .arg(pruefung))
                  .toString(),
              QStringLiteral("%1.%2").arg(pferd).arg(longe));
    EXPECT_EQ(p.Scalar(QStringLiteral("SELECT COUNT(*) FROM PFERDE")).toLongLong(), pferde);
    EXPECT_EQ(p.Scalar(QStringLiteral("SELECT COUNT(*) FROM LONGENFUEHRER")).toLongLong(), longen);

    Desktop::WhenShown(QStringLiteral("TfrmPferde"), [](QWidget* d) {
        EXPECT_EQ(qobject_cast<TfrmPferde*>(d)->btnOK()->text(), QStringLiteral("&Schließen"));
        Desktop::ClickButton(d, QStringLiteral("&Schließen"));
    });
    p.Click(QStringLiteral("miPferde"));
}

// A new group shows no entry of the row before; "Prüfung aktivieren" saves it and enters it in
// the competition of the chosen tab, also once it was saved by a click into the list. A group
// with a single entry is not asked whether its new horse goes to its other entries.
TEST(ParticipantsProgram, ANewGroupIsEnteredInTheChosenCompetition)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    TournamentGenerator(p.DataModule().FBConnection).generate({4, 12, 20}, 91);
    const QString eintrag = ersteGruppe(p);
    TfrmTeilnehmer* w = openParticipants(p);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(clickRow(w, eintrag.section(u'.', 0, 0).toLongLong(), eintrag.section(u'.', 1, 1).toInt()));
    const TfrmTeilnehmer::Seite& s = w->seite(1);
    ASSERT_TRUE(s.btnDeaktivieren->isEnabled());
    const auto ohneEintrag = [&] {
        EXPECT_FALSE(s.btnDeaktivieren->isEnabled());
        EXPECT_FALSE(s.cbLonge->isEnabled());
        EXPECT_FALSE(s.cbPferd->isEnabled());
        EXPECT_FALSE(s.btnNeuesPferd->isEnabled());
        EXPECT_TRUE(s.btnAktivieren->isEnabled());
        for (int i = 0; i < s.tcPruefungen->count(); ++i)
            EXPECT_FALSE(s.tcPruefungen->isMarkiert(i)) << i;
    };
    const auto neueGruppe = [&](const QString& name) {
        ASSERT_TRUE(Desktop::Click(s.btnNeu));
        ohneEintrag();
        Desktop::Fill(s.editoren.value(QStringLiteral("VEREIN")), QStringLiteral("RV Neuland"));
        Desktop::Key(Qt::Key_Tab);
        Desktop::Fill(s.editoren.value(QStringLiteral("GRUPPE")), name);
        Desktop::Key(Qt::Key_Tab);
        Desktop::Fill(s.editoren.value(QStringLiteral("LK")), QStringLiteral("A"));
        Desktop::Key(Qt::Key_Tab);
    };
    const auto eingetragen = [&](const QString& name) {
        return p
            .Scalar(QStringLiteral("SELECT COUNT(*) FROM NOTEN N JOIN DATEN D ON D.ID = N.DATEN_ID WHERE "
                                   "D.GRUPPE = '%1' AND N.PRUEFUNG_ID = %2")
                        .arg(name)
                        .arg(s.tcPruefungen->currentId()))
            .toInt();
    };

    // Entered straight from the new row.
    neueGruppe(QStringLiteral("Neulinge"));
    ASSERT_TRUE(Desktop::Click(s.btnAktivieren));
    EXPECT_EQ(eingetragen(QStringLiteral("Neulinge")), 1) << p.MessageTexts().join(u'\n').toStdString();
    EXPECT_TRUE(s.btnDeaktivieren->isEnabled());
    EXPECT_TRUE(s.cbPferd->isEnabled());
    // Its horse, without a question about other entries it does not have.
    Desktop::Click(s.cbPferd);
    Desktop::Key(Qt::Key_Down);
    Desktop::Key(Qt::Key_Return);
    const qint64 pferd = s.cbPferd->currentData().toLongLong();
    ASSERT_TRUE(Desktop::Click(w->grid(1)->view()));
    EXPECT_EQ(
        p.Scalar(QStringLiteral("SELECT N.PFERDE_ID FROM NOTEN N JOIN DATEN D ON D.ID = N.DATEN_ID WHERE "
                                "D.GRUPPE = 'Neulinge'"))
            .toLongLong(),
        pferd);

    // Saved first by a click into the list, then entered.
    neueGruppe(QStringLiteral("Spätstarter"));
    ASSERT_TRUE(Desktop::Click(w->grid(1)->view()));
    const qint64 spaet =
        p.Scalar(QStringLiteral("SELECT ID FROM DATEN WHERE GRUPPE = 'Spätstarter'")).toLongLong();
    ASSERT_GT(spaet, 0);
    ASSERT_TRUE(clickRow(w, spaet, 0));
    EXPECT_TRUE(s.btnAktivieren->isEnabled());
    ASSERT_TRUE(Desktop::Key(Qt::Key_A, Qt::ControlModifier));
    EXPECT_EQ(eingetragen(QStringLiteral("Spätstarter")), 1);
    for (const QString& t : p.MessageTexts())
        EXPECT_FALSE(t.startsWith(QStringLiteral("Sie haben"))) << t.toStdString();
}

namespace {
// What a print path shows in its preview, printed from there into a PDF file as a person does;
// the file is kept for looking at.
QString previewToPdf(const std::function<void()>& act, const QString& name)
{
    static QTemporaryDir dir;
    const QString pdf = dir.filePath(name);
    bool gezeigt = false;
    Desktop::WhenShown(QStringLiteral("QPrintPreviewDialog"), [&](QWidget* v) {
        gezeigt = true;
        Printouts::PreviewToPdf(v, pdf);
    });
    act();
    EXPECT_TRUE(gezeigt) << "no preview for " << name.toStdString();
    Printouts::Keep(pdf, name);
    return pdf;
}
} // namespace

namespace {
// The rows of a participant list as printed, page by page: the lines below a page's column heads
// cut where a row starts. Lines below the heads before a page's first row are the rest of a row
// that the page before cut off.
struct GedruckteSeite {
    QStringList zeilen;
    int kopf = -1;     // the line of the column heads; -1 on a page without rows
    int titel = -1;    // the line of the competition above them
    QList<int> reihen; // the first line of each row
    QStringList rest;  // what a row left over from the page before
};

QList<GedruckteSeite> gedruckteSeiten(const QString& pdf, const QRegularExpression& kopf,
                                      const QRegularExpression& anfang)
{
    QList<GedruckteSeite> seiten;
    for (const QString& text : Printouts::PdfText(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts)) {
        GedruckteSeite s;
        s.zeilen = text.split(QLatin1Char('\n'));
        for (int z = 0; z < s.zeilen.size(); ++z) {
            if (s.zeilen[z].contains(QRegularExpression(QStringLiteral("Prüfung \\d+ / \\d+:"))))
                s.titel = z;
            else if (s.zeilen[z].contains(kopf))
                s.kopf = z;
            else if (s.kopf >= 0 && anfang.match(s.zeilen[z]).hasMatch())
                s.reihen << z;
            else if (s.kopf >= 0 && s.reihen.isEmpty() && !s.zeilen[z].trimmed().isEmpty())
                s.rest << s.zeilen[z];
        }
        seiten << s;
    }
    return seiten;
}

// The lines of row r of a page, up to the next row or the next competition's title.
QStringList reiheAufSeite(const GedruckteSeite& s, int r)
{
    int bis = r + 1 < s.reihen.size() ? s.reihen[r + 1] : static_cast<int>(s.zeilen.size());
    for (int z = s.reihen[r] + 1; z < bis; ++z) {
        if (s.zeilen[z].contains(QStringLiteral("Prüfung ")))
            bis = z;
    }
    return s.zeilen.mid(s.reihen[r], bis - s.reihen[r]);
}
} // namespace

// The groups' list as printed: every page starts with its competition and the column heads, only
// the named vaulters take a line, and no group is cut by the end of a page: its name, number,
// horse, lunger and every vaulter stand on one page.
TEST(ParticipantsProgram, TheGroupListPrintsTheHeadsOfItsCompetitionOnEveryPage)
{
    SetAppPath(QStringLiteral(NUVIK_STAGE_DIR));
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    TournamentGenerator(p.DataModule().FBConnection).generate({4, 90, 200}, 89);
    TfrmTeilnehmer* w = openParticipants(p);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->Art(), 1);
    const QString pdf = previewToPdf([&p] { p.Click(QStringLiteral("miSeitenvorschau")); },
                                     QStringLiteral("teilnehmerliste-gruppen.pdf"));
    const QList<GedruckteSeite> seiten =
        gedruckteSeiten(pdf, QRegularExpression(QStringLiteral("Gruppe\\s+Verein\\s+Klasse")),
                        QRegularExpression(QStringLiteral("^\\s*Team \\S+ \\d+")));
    ASSERT_GE(seiten.size(), 3);
    const QRegularExpression volti(QStringLiteral("\\(20\\d\\d\\)"));
    int gruppen = 0;
    for (int n = 0; n < seiten.size(); ++n) {
        const GedruckteSeite& s = seiten[n];
        SCOPED_TRACE(QStringLiteral("page %1:\n%2").arg(n + 1).arg(s.zeilen.join(u'\n')).toStdString());
        // The heads of the competition on every page that shows rows.
        if (s.kopf < 0) {
            EXPECT_FALSE(s.zeilen.join(u'\n').contains(QRegularExpression(QStringLiteral("Team \\S+ \\d+"))));
            continue;
        }
        EXPECT_GE(s.titel, 0);
        EXPECT_GT(s.kopf, s.titel);
        EXPECT_TRUE(s.rest.isEmpty()) << "a group went on from the page before:\n"
                                      << s.rest.join(u'\n').toStdString();
        for (int r = 0; r < s.reihen.size(); ++r) {
            const QStringList reihe = reiheAufSeite(s, r);
            // Its number and the horse's under their names, then one line for each of the seven
            // named vaulters of a line-up.
            ASSERT_GE(reihe.size(), 2) << reihe.join(u'\n').toStdString();
            EXPECT_TRUE(reihe[1].contains(QRegularExpression(QStringLiteral("^\\s*9\\d{9}\\s+DE \\d{9}"))))
                << reihe.join(u'\n').toStdString();
            int letzte = 0;
            for (int z = 0; z < reihe.size(); ++z) {
                if (volti.match(reihe[z]).hasMatch())
                    letzte = z;
            }
            EXPECT_EQ(letzte, 6) << reihe.join(u'\n').toStdString();
            // No empty lines before the next row.
            if (r + 1 < s.reihen.size()) {
                EXPECT_LE(reihe.size() - letzte, 2) << reihe.join(u'\n').toStdString();
            }
        }
        gruppen += s.reihen.size();
    }
    EXPECT_EQ(gruppen,
              p.Scalar(QStringLiteral("SELECT COUNT(*) FROM NOTEN N JOIN DATEN D ON D.ID = N.DATEN_ID "
                                      "WHERE D.ART_ID = 1"))
                  .toInt());
}

// The individuals' list as printed: each vaulter's row, the horse's registration number under its
// name, stands whole on one page.
TEST(ParticipantsProgram, TheIndividualsListKeepsEachRowOnOnePage)
{
    SetAppPath(QStringLiteral(NUVIK_STAGE_DIR));
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    TournamentGenerator(p.DataModule().FBConnection).generate({4, 240, 300}, 84);
    TfrmTeilnehmer* w = openParticipants(p);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(Desktop::Key(Qt::Key_E, Qt::ControlModifier));
    ASSERT_EQ(w->Art(), 2);
    const QString pdf = previewToPdf([&p] { p.Click(QStringLiteral("miSeitenvorschau")); },
                                     QStringLiteral("teilnehmerliste-einzel.pdf"));
    const QList<GedruckteSeite> seiten =
        gedruckteSeiten(pdf, QRegularExpression(QStringLiteral("Startnr\\.\\s+Voltigierer\\s+Jahrgang")),
                        QRegularExpression(QStringLiteral("^\\s*\\d{3}\\s+\\S")));
    ASSERT_GE(seiten.size(), 3);
    int reihen = 0;
    for (int n = 0; n < seiten.size(); ++n) {
        const GedruckteSeite& s = seiten[n];
        SCOPED_TRACE(QStringLiteral("page %1:\n%2").arg(n + 1).arg(s.zeilen.join(u'\n')).toStdString());
        if (s.kopf < 0)
            continue;
        EXPECT_TRUE(s.rest.isEmpty()) << "a row went on from the page before:\n"
                                      << s.rest.join(u'\n').toStdString();
        for (int r = 0; r < s.reihen.size(); ++r) {
            const QStringList reihe = reiheAufSeite(s, r);
            ASSERT_GE(reihe.size(), 2) << reihe.join(u'\n').toStdString();
            EXPECT_TRUE(reihe[1].contains(QRegularExpression(QStringLiteral("^\\s*DE \\d{9}\\s*$"))))
                << reihe.join(u'\n').toStdString();
        }
        reihen += s.reihen.size();
    }
    EXPECT_EQ(reihen,
              p.Scalar(QStringLiteral("SELECT COUNT(*) FROM NOTEN N JOIN DATEN D ON D.ID = N.DATEN_ID "
                                      "WHERE D.ART_ID = 2"))
                  .toInt());
}

// "Formular für Pos." of a group's entry: without a printer its preview, whose page shows the
// group, its horse and lunger and its line-up in order.
TEST(ParticipantsProgram, ThePositionFormShowsTheGroupsLineUp)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    TournamentGenerator(p.DataModule().FBConnection).generate({4, 12, 20}, 88);
    const QString eintrag = ersteGruppe(p);
    const qint64 id = eintrag.section(u'.', 0, 0).toLongLong();
    const int pruefung = eintrag.section(u'.', 1, 1).toInt();
    TfrmTeilnehmer* w = openParticipants(p);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(clickRow(w, id, pruefung));
    const QString pdf = previewToPdf([w] { ASSERT_TRUE(Desktop::Click(w->btnFormularPos())); },
                                     QStringLiteral("formular-pos.pdf"));
    EXPECT_EQ(Printouts::PdfPages(pdf), 1);
    const QString text = Printouts::PdfText(pdf);
    const QStringList erwartet =
        p.Scalar(
             QStringLiteral("SELECT D.GRUPPE || '|' || P.NAME || '|' || L.NAME || '|' || N.N1 || '|' || "
                            "N.V1 || '|' || N.J1 || '|' || N.N7 || '|' || N.V7 FROM NOTEN N JOIN DATEN D ON "
                            "D.ID = N.DATEN_ID JOIN PFERDE P ON P.ID = N.PFERDE_ID JOIN LONGENFUEHRER L ON "
                            "L.ID = N.LONGENFUEHRER_ID WHERE N.DATEN_ID = %1 AND N.PRUEFUNG_ID = %2")
                 .arg(id)
                 .arg(pruefung))
            .toString()
            .split(u'|');
    ASSERT_EQ(erwartet.size(), 8);
    for (const QString& t : erwartet)
        EXPECT_TRUE(text.contains(t)) << t.toStdString() << " missing in\n" << text.toStdString();
    // The first vaulter in the first row, the seventh below, the deadline at the end.
    EXPECT_LT(text.indexOf(erwartet[3]), text.indexOf(erwartet[6]));
    EXPECT_LT(text.indexOf(erwartet[6]), text.indexOf(QStringLiteral("Meldeschluss")));
    EXPECT_TRUE(p.MessageTexts().isEmpty()) << p.MessageTexts().join(u'\n').toStdString();
}

// A fee item typed into "Kassenvorbereitung" has no sort order: in "Zahlungsaufstellung" it
// comes after the items that have one, "Nenngeld" first.
TEST(ParticipantsProgram, AFeeItemWithoutASortOrderComesAfterTheSortedOnes)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    TournamentGenerator(p.DataModule().FBConnection).generate({4, 12, 20}, 87);
    p.ExecSql({QStringLiteral("INSERT INTO KASSE (ID, BEZEICHNUNG, BETRAG) VALUES (7, 'Boxenmiete', 10)")});
    const QString eintrag = ersteGruppe(p);
    TfrmTeilnehmer* w = openParticipants(p);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(clickRow(w, eintrag.section(u'.', 0, 0).toLongLong(), eintrag.section(u'.', 1, 1).toInt()));
    bool gezeigt = false;
    Desktop::WhenShown(QStringLiteral("TfrmKasse"), [&](QWidget* d) {
        gezeigt = true;
        auto* kasse = qobject_cast<TfrmKasse*>(d);
        ASSERT_NE(kasse, nullptr);
        Desktop::Screenshot(d, QStringLiteral("zahlungsaufstellung"));
        ASSERT_NE(kasse->ed(7), nullptr);
        QList<int> oben;
        for (int item : {1, 0, 2, 7})
            oben << kasse->ed(item)->y();
        EXPECT_TRUE(std::is_sorted(oben.begin(), oben.end()))
            << oben[0] << " " << oben[1] << " " << oben[2] << " " << oben[3];
        Desktop::Key(Qt::Key_Escape);
    });
    ASSERT_TRUE(Desktop::Click(w->seite(1).btnDetails));
    EXPECT_TRUE(gezeigt);
}

// Sorted by club with a click on its head, the horse list shows and prints the names of each
// club in alphabetical order.
TEST(ParticipantsProgram, TheHorseListByClubKeepsTheNamesInOrderOnScreenAndPrinted)
{
    SetAppPath(QStringLiteral(NUVIK_STAGE_DIR));
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    p.ExecSql(
        {QStringLiteral("INSERT INTO PFERDE (NAME, VEREIN, ERSATZ) VALUES ('Zorro', 'RV Alpha', '0')"),
         QStringLiteral("INSERT INTO PFERDE (NAME, VEREIN, ERSATZ) VALUES ('Anton', 'RV Beta', '0')"),
         QStringLiteral("INSERT INTO PFERDE (NAME, VEREIN, ERSATZ) VALUES ('Moritz', 'RV Alpha', '0')"),
         QStringLiteral("INSERT INTO PFERDE (NAME, VEREIN, ERSATZ) VALUES ('Bella', 'RV Alpha', '0')"),
         QStringLiteral("INSERT INTO PFERDE (NAME, VEREIN, ERSATZ) VALUES ('Xaver', 'RV Beta', '0')"),
         QStringLiteral("INSERT INTO PFERDE (NAME, VEREIN, ERSATZ) VALUES ('Caesar', 'RV Beta', '0')")});
    const QStringList erwartet{QStringLiteral("Bella"), QStringLiteral("Moritz"), QStringLiteral("Zorro"),
                               QStringLiteral("Anton"), QStringLiteral("Caesar"), QStringLiteral("Xaver")};
    QString pdf;
    QStringList gezeigt;
    Desktop::WhenShown(QStringLiteral("TfrmPferde"), [&](QWidget* d) {
        auto* liste = qobject_cast<TfrmPferde*>(d);
        ASSERT_NE(liste, nullptr);
        QTableView* view = liste->grd()->view();
        QHeaderView* kopf = view->horizontalHeader();
        const auto kopfKlick = [&](const QString& feldname) {
            const int spalte = liste->grd()->model()->columnOf(feldname);
            ASSERT_GE(spalte, 0);
            const QRect feld(kopf->sectionViewportPosition(spalte), 0, kopf->sectionSize(spalte),
                             kopf->height());
            ASSERT_TRUE(Desktop::Click(kopf->viewport(), feld.center()));
        };
        const int name = liste->grd()->model()->columnOf(QStringLiteral("NAME"));
        // First the names backwards (a click on their head, a second one when the first sorted them
        // forwards), so that sorting by club has to put them in order itself.
        kopfKlick(QStringLiteral("NAME"));
        if (view->model()->index(0, name).data().toString() != QLatin1String("Zorro"))
            kopfKlick(QStringLiteral("NAME"));
        ASSERT_EQ(view->model()->index(0, name).data().toString(), QStringLiteral("Zorro"));
        kopfKlick(QStringLiteral("VEREIN"));
        for (int r = 0; r < view->model()->rowCount(); ++r)
            gezeigt << view->model()->index(r, name).data().toString();
        pdf = previewToPdf([d] { Desktop::ClickButton(d, QStringLiteral("&Vorschau")); },
                           QStringLiteral("pferdeliste-verein.pdf"));
        Desktop::ClickButton(d, QStringLiteral("&Schließen"));
    });
    p.Click(QStringLiteral("miPferde"));
    EXPECT_EQ(gezeigt, erwartet);
    const QString text = Printouts::PdfText(pdf);
    QList<qsizetype> stellen;
    for (const QString& n : erwartet)
        stellen << text.indexOf(n);
    EXPECT_TRUE(std::is_sorted(stellen.begin(), stellen.end()) && stellen.first() >= 0) << text.toStdString();
}

// The tips of the participants window at its first opening: all twelve to the last line, on
// the screen, with a scroll bar where the screen has no room for all of them.
TEST(ParticipantsProgram, TheTipsShowEveryTipToItsLastLine)
{
    RunningProgram p;
    p.SetSetting(QStringLiteral("frmOptionen/chbTippsTfrmTeilnehmer/Checked"), QStringLiteral("1"));
    ASSERT_TRUE(p.Start());
    TournamentGenerator(p.DataModule().FBConnection).generate({4, 12, 20}, 86);
    bool gezeigt = false;
    Desktop::WhenShown(QStringLiteral("QDialog"), [&](QWidget* d) {
        if (d->objectName() != QLatin1String("dlgTipps"))
            return;
        gezeigt = true;
        Desktop::Screenshot(d, QStringLiteral("tipps-teilnehmer"));
        const QRect schirm = d->screen()->availableGeometry();
        EXPECT_TRUE(schirm.contains(d->frameGeometry())) << "the tips run off the screen";
        QLabel* text = nullptr;
        for (QLabel* l : d->findChildren<QLabel*>())
            if (l->text().contains(QStringLiteral("Vornoten eingeben.")))
                text = l;
        ASSERT_NE(text, nullptr);
        // The text has the height its lines need; what the window does not show, it scrolls to.
        EXPECT_GE(text->height(), text->heightForWidth(text->width()));
        const QRect sichtbar = text->visibleRegion().boundingRect();
        if (sichtbar.height() < text->height()) {
            auto* scroll = d->findChild<QScrollArea*>();
            ASSERT_NE(scroll, nullptr);
            EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
        }
        Desktop::Key(Qt::Key_Escape);
    });
    TfrmTeilnehmer* w = openParticipants(p);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(gezeigt);
}

// The participants' grids show their column heads in full and no numbers in the rows' heads.
TEST(ParticipantsProgram, TheGridsShowWholeColumnHeadsAndNoRowNumbers)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    TournamentGenerator(p.DataModule().FBConnection).generate({4, 12, 20}, 85);
    TfrmTeilnehmer* w = openParticipants(p);
    ASSERT_NE(w, nullptr);
    for (const Qt::Key seite : {Qt::Key_G, Qt::Key_D}) {
        ASSERT_TRUE(Desktop::Key(seite, Qt::ControlModifier));
        QTableView* view = w->grid(w->Art())->view();
        Desktop::Pause(100);
        const QImage bild = Desktop::Screenshot(w, QStringLiteral("teilnehmer-art%1").arg(w->Art()));
        QHeaderView* kopf = view->horizontalHeader();
        for (int c = 0; c < kopf->count(); ++c) {
            if (kopf->isSectionHidden(c))
                continue;
            const QString titel = view->model()->headerData(c, Qt::Horizontal).toString();
            EXPECT_GE(kopf->sectionSize(c), kopf->sectionSizeHint(c)) << titel.toStdString();
        }
        // No digits in the rows' heads: nothing dark inside the head of a row.
        QHeaderView* reihen = view->verticalHeader();
        ASSERT_GT(view->model()->rowCount(), 0);
        // The picture is the whole main window with its frame, as the X server shows it.
        const QPoint oben = reihen->viewport()->mapToGlobal(QPoint(0, reihen->sectionViewportPosition(0))) -
                            w->window()->frameGeometry().topLeft();
        int dunkel = 0;
        for (int y = oben.y() + 2; y < oben.y() + reihen->sectionSize(0) - 2; ++y)
            for (int x = oben.x() + 2; x < oben.x() + reihen->viewport()->width() - 2; ++x)
                if (qGray(bild.pixel(x, y)) < 100)
                    ++dunkel;
        EXPECT_EQ(dunkel, 0) << "art " << w->Art();
    }
}
