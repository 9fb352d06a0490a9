// The main window of the running program as the user meets it: the status line during a
// calculation, the commands of the active working window, Alt+F4, the colour of odd grid rows,
// the warning sound of a lost station and the hourglass while the stations are ordered off.
#include "RunningProgram.h"
#include "TournamentGenerator.h"
#include "app/Optionen.h"
#include "app/ProgramIcons.h"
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
#include "forms/TfrmBasisDialogData.h"
#include "forms/TfrmBasisFensterData.h"
#include "net/NetProtocol.h"
#include "net/NetworkServer.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {
// The smallest data window that offers preview and export but sets nothing for printing or the
// designer, so a test can tell served commands from unserved ones. Q_OBJECT in a .cpp file is why
// the .moc file is included at the end.
class PrintableWindow : public TfrmBasisFensterData {
    Q_OBJECT
public:
    PrintableWindow() : TfrmBasisFensterData(nullptr, 0, WindowKind::StartLists)
    {
        qry()->setSql(QStringLiteral("select p.*, cast(p.ID as varchar(20)) as RowID from PFERDE p"));
        // The query and both flags are set before FormCreate, so that the window is created with
        // them already in place.
        MitSeitenvorschau = true;
        MitExport = true;
        FormCreate();
    }
};

// Runs work on a second connection to the program's own local server and leaves the program's
// connection alone. The program must have been started, since the port comes from its data module.
// What work changes must be committed inside it; the connection is closed right afterwards.
void withProgramDatabase(RunningProgram& p, const std::function<void(Connection&)>& work)
{
    Connection db;
    db.open(p.DataModule().ConnectionParams(TDataMod::LocalServer, p.DataModule().Port()));
    work(db);
    db.close();
}

// Adds horses named "Pferd 1" up to "Pferd <count>" in one transaction. The IDs come from the
// database's generator, so they do not collide with IDs the generator gave out earlier.
void addHorses(RunningProgram& p, int count)
{
    withProgramDatabase(p, [count](Connection& db) {
        Transaction tr(db);
        tr.start();
        for (int i = 0; i < count; ++i) {
            Statement s(tr, QStringLiteral("insert into PFERDE (ID, NAME, ERSATZ) "
                                           "values (gen_id(GEN_PFERDEID, 1), :name, '0')"));
            s.param(QStringLiteral("name")) = QStringLiteral("Pferd %1").arg(i + 1);
            s.execute();
        }
        tr.commit();
    });
}
} // namespace

TEST(ProgramMainWindow, TheCalculationsStatusTextAppearsInTheStatusLineAndGoesAgain)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    int ranking = 0;
    withProgramDatabase(p, [&](Connection& db) {
        TournamentGenerator(db).generate({3, 12, 20}, 7);
        Transaction tr(db);
        tr.start();
        // Only a ranking with detail rows will do: the flag set below needs rows to mark.
        Statement first(tr,
                        QStringLiteral("select first 1 r.ID from RANGFOLGEN r where exists "
                                       "(select 1 from RANGFOLGENDETAIL d where d.RANGFOLGEN_ID = r.ID)"));
        first.execute();
        ASSERT_TRUE(first.next());
        ranking = first.field(0).toInt();
        // Marks the details as changed, so that the calculation has something to do and reports
        // its steps.
        Statement flag(tr,
                       QStringLiteral("update RANGFOLGENDETAIL set GEAENDERT = 1 where RANGFOLGEN_ID = :id"));
        flag.param(QStringLiteral("id")) = ranking;
        flag.execute();
        tr.commit();
    });
    QStringList shown;
    QObject::connect(&p.Main(), &TfrmMain::statusTextShown, [&](const QString& t) { shown << t; });

    // The second argument is the silent switch: false here lets the status texts through, true
    // further down must suppress them for the same ranking.
    p.DataModule().RangfolgeRechnen(ranking, false);

    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.first().startsWith(QStringLiteral("Rechne "))) << shown.first().toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Platzieren")));
    EXPECT_EQ(p.Main().statusText(), QString()); // the slot is reset at the end
    shown.clear();
    p.DataModule().RangfolgeRechnen(ranking, true);
    EXPECT_TRUE(shown.isEmpty()); // silent
}

TEST(ProgramMainWindow, TheActiveWindowBindsTheCommandsItServesUntilItCloses)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    TfrmMain& m = p.Main();
    auto* w = new PrintableWindow;
    QMdiSubWindow* sub = m.mdiArea()->addSubWindow(w);
    // Closing then deletes the sub-window together with the window inside it. The test relies on
    // this when it waits for the QPointer to become null.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    m.mdiArea()->setActiveSubWindow(sub);
    // The main window attaches the data window on activation, and the commands are enabled by
    // that, so they are checked only once it is attached.
    ASSERT_TRUE(WaitUntil([&] { return m.attachedDataWindow() == w; }));
    EXPECT_TRUE(m.action(QStringLiteral("miSeitenvorschau"))->isEnabled());
    // The window offers a preview, yet that alone must not enable direct printing or the designer.
    EXPECT_FALSE(m.action(QStringLiteral("miDrucken"))->isEnabled());
    EXPECT_FALSE(m.action(QStringLiteral("miDesigner"))->isEnabled());
    for (const char* n : {"miExportExcel", "miExportHTML", "miExportText", "miExportXML"})
        EXPECT_TRUE(m.action(QLatin1String(n))->isEnabled()) << n;

    // The raw pointer w dangles once the window is deleted; the QPointer turns null instead and
    // can be polled.
    QPointer<PrintableWindow> window(w);
    // "Schließen" of the ribbon's window commands, there once the window count was taken (a
    // second after the window came).
    ASSERT_TRUE(WaitUntil([&] { return m.action(QStringLiteral("miSchliessen"))->isEnabled(); }));
    ASSERT_TRUE(p.Click(QStringLiteral("miSchliessen")));
    ASSERT_TRUE(WaitUntil([&] { return window.isNull(); }));
    // The main window must drop its pointer along with the window, and the commands it had bound
    // must be disabled again.
    EXPECT_EQ(m.attachedDataWindow(), nullptr);
    EXPECT_FALSE(m.action(QStringLiteral("miSeitenvorschau"))->isEnabled());
    EXPECT_FALSE(m.action(QStringLiteral("miExportText"))->isEnabled());
}

TEST(ProgramMainWindow, AltF4EndsTheProgram)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    TfrmMain& m = p.Main();
    QSignalSpy closed(&m, &TfrmMain::closed);
    // A key press goes to the active window, so Alt+F4 is sent only after the main window has
    // become active.
    ASSERT_TRUE(Desktop::WaitActive(&m));
    ASSERT_TRUE(Desktop::Key(Qt::Key_F4, Qt::AltModifier));
    EXPECT_TRUE(WaitUntil([&] { return closed.count() == 1; }));
    EXPECT_FALSE(m.isVisible());
}

// One full program run for each setting of the option. The colours are read from the painted grid,
// not from a model or palette, so the test covers what is really shown.
TEST(ProgramMainWindow, OddGridRowsFollowTheTwoColourOption)
{
    for (const bool twoColours : {false, true}) {
        SCOPED_TRACE(twoColours ? "zweifarbig" : "einfarbig");
        RunningProgram p;
        // The option is stored before Start, so that the program already finds it when it comes
        // up.
        Optionen o;
        o.load();
        o.setChecked(Opt::TabellenMitFarbe, twoColours);
        o.store();
        ASSERT_TRUE(p.Start());
        addHorses(p, 4);
        QColor even, odd;
        // Registered before the click, because the click on the command does not come back until
        // the modal dialog is closed; the Escape at the end of the handler closes it.
        RunningProgram::WhenModal([&](QWidget* w) {
            auto* d = qobject_cast<TfrmBasisDialogData*>(w);
            QTableView* v = d->grd()->view();
            // Four rows are the least that works: with the current row at 0 the pair compared is
            // rows 2 and 3, with the current row at 2 or 3 it is rows 0 and 1.
            WaitUntil([&] { return v->model()->rowCount() >= 4; });
            // A pair of rows (even, odd) away from the current row, which shows the selection.
            const int top = v->currentIndex().row() <= 1 ? 2 : 0;
            const int c = v->model()->columnCount() - 1;
            // The right end of the last visible column: no text there, only the row's colour.
            const int x =
                std::min(v->columnViewportPosition(c) + v->columnWidth(c), v->viewport()->width()) - 3;
            // The grab has the viewport's coordinates, so x and the row positions apply unchanged.
            // With a last column from 300 to 500 in a viewport 450 wide, x is 447. Two pixels
            // below a row's top edge keeps clear of the line between rows.
            const QImage image = v->viewport()->grab().toImage();
            even = image.pixelColor(x, v->rowViewportPosition(top) + 2);
            odd = image.pixelColor(x, v->rowViewportPosition(top + 1) + 2);
            Desktop::Key(Qt::Key_Escape);
        });
        p.Click(QStringLiteral("miPferde"));
        // A default QColor is invalid, so this also fails when the dialog never came and the
        // handler did not run.
        ASSERT_TRUE(even.isValid() && odd.isValid());
        // With one colour the two rows are only compared with each other; two unpainted black
        // pixels would otherwise count as equal.
        EXPECT_NE(odd, QColor(Qt::black));
        if (twoColours)
            EXPECT_EQ(odd, QColor(240, 251, 255));
        else
            EXPECT_EQ(odd, even);
    }
}

TEST(ProgramMainWindow, ALostStationSoundsTheWarningOnlyAtANormalWorkplace)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    QSignalSpy sound(&p.Main(), &TfrmMain::warnTonGespielt);
    // Abort cuts the connection without the station signing off, which is what makes it a lost
    // station.
    p.Station(QStringLiteral("Kasse")).Abort();
    EXPECT_TRUE(WaitUntil([&] { return sound.count() == 1; }));

    p.Click(QStringLiteral("miRichterTisch1"));
    p.Station(QStringLiteral("Richter")).Abort();
    // Waits until the server has noticed the second loss. Checking the count earlier would pass
    // simply because nothing had happened yet.
    EXPECT_TRUE(WaitUntil([&] { return p.Server().ConnectedClientsCount() == 0; }));
    // A sound that must not come cannot be waited for, so it gets a short time in which it could
    // still arrive.
    QTest::qWait(200);
    EXPECT_EQ(sound.count(), 1);
}

TEST(ProgramMainWindow, OrderingTheStationsOffShowsTheHourglass)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    ScriptedStation& s = p.Station(QStringLiteral("Kasse"));
    // The station goes when it is told to; what the office sees meanwhile is the hourglass (the
    // warning box before it shows the arrow).
    int cursorAtWarning = -1;
    // Runs while close() below is still working: the station's handler is the one place from which
    // the cursor can be seen in the middle of signing off.
    QObject::connect(&s, &ScriptedStation::JobReceived, &s, [&](const NetProtocol::JobLine& line) {
        if (line.job != NetJob::GoodBye)
            return;
        // -1 stands for no override cursor, so a missing hourglass fails the comparison instead of
        // dereferencing null.
        cursorAtWarning = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : -1;
        // The station has to leave by itself; the main window is signing the stations off at this
        // moment.
        s.Close();
    });
    // Only the question about ending the network is answered with yes. Any other box gets its
    // default button, so it does not hold up the closing.
    p.Answer = [&](const MessageRequest& r) {
        if (r.text == ExpandLineBreaks(TfrmMain::FrageNetzwerkBeenden))
            return mrYes;
        return r.defaultButton;
    };
    EXPECT_TRUE(p.Main().close());
    EXPECT_TRUE(p.MessageTexts().join(u'|').contains(QStringLiteral("Die noch offenen Verbindungen")));
    EXPECT_EQ(cursorAtWarning, Qt::WaitCursor);
    // Override cursors form a stack, so null here shows that each one set was also taken back.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(ProgramMainWindow, EveryCommandShowsAPictureOfTheIconThemeStagedWithTheProgram)
{
    SetAppPath(QStringLiteral(NUVIK_STAGE_DIR));
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    for (QAction* a : p.Main().ribbonActions()) {
        const QString command = a->objectName();
        if (command.startsWith(QStringLiteral("miTausch"))) // the judges of the swap menu: text only
            continue;
        SCOPED_TRACE(command.toStdString());
        const QIcon theme = ProgramIcons::themeIcon(ProgramIcons::commandIconName(command));
        // Fatal, because two missing icons would give equal empty images and the comparison below
        // would pass.
        ASSERT_FALSE(theme.isNull());
        for (int size : {16, 32}) {
            // The theme must hold this size itself; otherwise Qt could supply a pixmap made from
            // another size and the pictures would still match.
            EXPECT_TRUE(theme.availableSizes().contains(QSize(size, size)));
            EXPECT_EQ(a->icon().pixmap(size).toImage(), theme.pixmap(size).toImage());
        }
    }
}

TEST(ProgramMainWindow, TheRibbonShowsEveryTabAndCaptionWholeAndTheTitleOnce)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    TfrmMain& m = p.Main();
    // The list of fees to pay opens with its grid in the focus: the context tab comes.
    p.Click(QStringLiteral("miNochZuZahlen"));
    ASSERT_TRUE(WaitUntil([&] { return m.ribbon()->isContextVisible(QStringLiteral("Tabelle")); }));
    Desktop::Pause(100);
    const QImage shot = Desktop::Screenshot(&m, QStringLiteral("ribbon-tabs"));
    ASSERT_FALSE(shot.isNull());

    // Direct children only, so that a tab bar nested deeper in the ribbon's pages is not taken for
    // the ribbon's own.
    auto* tabs = m.ribbon()->findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(tabs, nullptr);
    for (int i = 0; i < tabs->count(); ++i) {
        if (!tabs->isTabVisible(i))
            continue;
        SCOPED_TRACE(tabs->tabText(i).toStdString());
        // In sight, not behind the scroll arrows, and not cut short.
        EXPECT_TRUE(tabs->rect().contains(tabs->tabRect(i))) << tabs->width();
        // The tab must be wider than its text alone; a tab of the same width or less would have no
        // room around the caption or would cut it short.
        EXPECT_GT(tabs->tabRect(i).width(), tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)));
    }
    for (QToolButton* arrow : tabs->findChildren<QToolButton*>())
        EXPECT_FALSE(arrow->isVisible()) << "scroll arrows on a screen wide enough for every tab";

    // The ribbon's buttons carry their captions as they are written.
    const auto caption = [&m](const char* command) {
        // Finds the button through its action, so the text compared is the button's own and not
        // the action's. A command without a button gives an empty string and fails the comparison.
        for (QToolButton* b : m.ribbon()->findChildren<QToolButton*>())
            if (b->defaultAction() == m.action(QLatin1String(command)))
                return b->text();
        return QString();
    };
    EXPECT_EQ(caption("miNochZuZahlen"), QStringLiteral("Noch zu zahlen ..."));
    EXPECT_EQ(caption("miNotenTauschen"), QStringLiteral("Noten tauschen mit ..."));

    // The title bar shows the program's caption, the program's name once.
    EXPECT_EQ(Desktop::Title(&m), QStringLiteral("NUVIK 2025 - Netzwerk - [Neues Turnier]"));
    m.AlleSchliessen();
}

TEST(ProgramMainWindow, QtsOwnDialogsSpeakGerman)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    // Built after Start, since the standard buttons take their texts from the translations loaded
    // at that moment. The box is never shown; creating it is enough to read the captions.
    QDialogButtonBox buttons(QDialogButtonBox::Open | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Open)->text(), QStringLiteral("Öffnen"));
}

#include "ProgramMainWindowTest.moc"
