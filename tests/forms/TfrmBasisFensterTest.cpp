/*
 * Checks working windows that stay open beside each other: when they save, commit, refresh and
 * tell the main window, and what they keep in the settings. Small subclasses supply the SQL, grid
 * and tabs and then call FormCreate, after which the base classes run the window. The windows of a
 * test share the fixture's in-memory database but have their own transactions, so locks and
 * refreshes between them can be tried out. Rows put straight into the table stand for changes made
 * by another station. Windows are created with new and ended with close(), while the fixture must
 * outlive them.
 */
#include "TempDir.h"
#include "TestHost.h"
#include "common/MessageUi.h"
#include "common/SettingsStore.h"
#include "forms/DataGrid.h"
#include "forms/RecordSet.h"
#include "forms/TfrmBasisFensterData3.h"

#include <QFile>
#include <QHeaderView>
#include <QProcess>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {
// Must match the message shown character for character, line break included.
const QString msgLocked = QStringLiteral(
    "Dieser Datensatz ist in einem anderen Fenster\r\noder von einem anderen Anweder in Bearbeitung.");

// Participants of the three kinds, keyed by ID, with their row key.
std::shared_ptr<MemoryDatabase> ParticipantDatabase()
{
    auto db = std::make_shared<MemoryDatabase>();
    MemoryTable t;
    // The order fixes the indexes used elsewhere: stored() reads NAME at 2 and VEREIN at 3, and
    // rows added by the tests list their values in the same order.
    t.columns = {QueryColumn{QStringLiteral("ID"), QMetaType::Int, true},
                 QueryColumn{QStringLiteral("ART_ID"), QMetaType::Int},
                 QueryColumn{QStringLiteral("NAME"), QMetaType::QString, false, 100},
                 QueryColumn{QStringLiteral("VEREIN"), QMetaType::QString, false, 100},
                 QueryColumn{QStringLiteral("RowID"), QMetaType::QString}};
    // The row key is the ID as text, so locateRowKey("3") finds the participant with ID 3. The
    // names go through fromUtf8 because some contain umlauts.
    auto add = [&t](int id, int art, const char* name, const char* club) {
        t.rows << QVariantList{id, art, QString::fromUtf8(name), QString::fromUtf8(club),
                               QString::number(id)};
    };
    // One row of kind 1, three of kind 2 and one of kind 3; the row counts and footers expected in
    // the tab tests rest on this split.
    add(1, 1, "Gruppe Nord", "RV Nord");
    add(2, 2, "Anna", "RV Ost");
    add(3, 2, "Berta", "RV Süd");
    add(4, 2, "Clara", "RV West");
    add(5, 3, "Dora/Emil", "RV Ost");
    db->tables.insert(QStringLiteral("DATEN"), t);
    return db;
}

// A working window over all participants of one club (no kind switch).
class TestListe : public TfrmBasisFensterData {
    Q_OBJECT
public:
    explicit TestListe(int resetVersion = 0)
        : TfrmBasisFensterData(nullptr, DataJob::Teilnehmer, WindowKind::Participants)
    {
        // Has to be set before FormCreate, because the stored layout is discarded or applied while
        // the window is being built.
        FResetSettingsVersion = resetVersion;
        MitExport = true;
        qry()->setSql(QStringLiteral("select * from DATEN"));
        qry()->setUpdatingTable(QStringLiteral("DATEN"));
        qry()->setKeyFields(QStringLiteral("ID"));
        // RowID is left out: it is read with the row as its key but is not among the columns
        // written back.
        qry()->setUpdateColumns({QStringLiteral("ID"), QStringLiteral("ART_ID"), QStringLiteral("NAME"),
                                 QStringLiteral("VEREIN")});
        MyGrid = new DataGrid(qry(), QStringLiteral("viewDaten"), this);
        MyGrid->setColumns({QStringLiteral("NAME"), QStringLiteral("VEREIN")});
        (new QVBoxLayout(this))->addWidget(MyGrid);
        FormCreate();
    }
    MemorySource& tx() { return *static_cast<MemorySource*>(FBTransaction()); }
    int stores = 0;
    int afterScrolls = 0;
    // Counts the call and still passes it on, since the layout test needs the settings to be
    // really written on closing.
    void EinstellungenSpeichern() override
    {
        ++stores;
        TfrmBasisFensterData::EinstellungenSpeichern();
    }
    void qryAfterScroll() override { ++afterScrolls; }
};

// The query takes the kind as the parameter :Art_ID, which is not set here: the base class fills
// it in when a tab is chosen and reads the rows again.
class TestKinds : public TfrmBasisFensterData3PageControl {
    Q_OBJECT
public:
    TestKinds() : TfrmBasisFensterData3PageControl(nullptr, DataJob::Teilnehmer, WindowKind::Participants)
    {
        qry()->setSql(QStringLiteral("select * from DATEN where ART_ID = :Art_ID"));
        qry()->setUpdatingTable(QStringLiteral("DATEN"));
        qry()->setKeyFields(QStringLiteral("ID"));
        qry()->setUpdateColumns({QStringLiteral("ID"), QStringLiteral("ART_ID"), QStringLiteral("NAME"),
                                 QStringLiteral("VEREIN")});
        MyGrid = new DataGrid(qry(), QStringLiteral("viewDaten"), this);
        MyGrid->setFooterVisible(true);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(pgc());
        layout->addWidget(MyGrid);
        FormCreate();
    }
    QList<int> applied;
    // Records each kind as it is applied, so a test can check the order and also that no kind was
    // applied twice.
    void ArtAnwenden() override { applied << Art(); }
};

// Adds a second query that makes sense for groups only. It is entered in two lists:
// FGruppenQueries ties it to the groups tab, and FDetailQueries is the list it is registered in
// while that tab is shown.
class TestTabs : public TfrmBasisFensterData3TabControl {
    Q_OBJECT
public:
    RecordSet* qryLineUp;
    TestTabs() : TfrmBasisFensterData3TabControl(nullptr, 0, WindowKind::StartLists)
    {
        qry()->setSql(QStringLiteral("select * from DATEN where ART_ID = :Art_ID"));
        qryLineUp = new RecordSet(FBTransaction(), this);
        qryLineUp->setSql(QStringLiteral("select * from DATEN where ART_ID = :ONE"));
        // Fixed at 1, unlike the main query's :Art_ID, so this query does not follow the tab; it
        // is opened and closed instead.
        qryLineUp->setParam(QStringLiteral("ONE"), 1);
        FGruppenQueries << qryLineUp;
        RegisterQuery(qryLineUp, FDetailQueries);
        FormCreate();
    }
};

struct Fixture {
    TestHost host{ParticipantDatabase()};
    ScriptedMessageUi ui;
    // Reads the table itself, past any window, so an edit that is not posted does not show. An
    // unknown ID gives a null string.
    QString stored(int id, int column = 2) const
    {
        for (const auto& row : host.db->tables[QStringLiteral("DATEN")].rows) {
            if (row[0].toInt() == id)
                return row[column].toString();
        }
        return {};
    }
};
} // namespace

TEST(TfrmBasisFenster, LayoutVersionDiscardsStoredLayoutsOncePerRise)
{
    Fixture f;
    SettingsStore::remove(QStringLiteral("TestListe"));
    const QString key = QStringLiteral("TestListe");
    {
        // No version is stored yet, which reads as 0. Since 2 is higher, stored layouts are
        // discarded and 2 is written as soon as the window is built.
        auto* w = new TestListe(2);
        EXPECT_EQ(SettingsStore::readInt(key, QStringLiteral("ResetSettings"), 0), 2);
        w->MyGrid->view()->horizontalHeader()->resizeSection(0, 250);
        // Closing writes the width of 250 to the settings, where the next window picks it up.
        w->close();
    }
    {
        auto* w = new TestListe(2); // the next opening applies the stored layout
        EXPECT_EQ(w->MyGrid->view()->horizontalHeader()->sectionSize(0), 250);
        w->MyGrid->view()->horizontalHeader()->resizeSection(0, 260);
        w->close();
    }
    {
        // 3 is higher than the stored 2, so the width of 260 is dropped. The window after this one
        // finds 3 equal to 3 and keeps its 270.
        auto* w = new TestListe(3); // a later version discards it once
        EXPECT_NE(w->MyGrid->view()->horizontalHeader()->sectionSize(0), 260);
        EXPECT_EQ(SettingsStore::readInt(key, QStringLiteral("ResetSettings"), 0), 3);
        w->MyGrid->view()->horizontalHeader()->resizeSection(0, 270);
        w->close();
    }
    {
        auto* w = new TestListe(3);
        EXPECT_EQ(w->MyGrid->view()->horizontalHeader()->sectionSize(0), 270);
        w->close();
    }
    // Clears the stored 3 as well, so that any version value found below must come from the window
    // with version 0.
    SettingsStore::remove(key);
    {
        auto* w = new TestListe(0); // version 0 never reads or writes the value
        EXPECT_FALSE(SettingsStore::contains(key, QStringLiteral("ResetSettings")));
        w->close();
        EXPECT_FALSE(SettingsStore::contains(key, QStringLiteral("ResetSettings")));
    }
}

TEST(TfrmBasisFenster, ClosingTwiceStoresTheSettingsOnceAndLeavesTheWindowList)
{
    Fixture f;
    QPointer<TestListe> w = new TestListe;
    EXPECT_TRUE(f.host.windows.contains(w.data()));
    // Keeps the window alive after the first close event; otherwise it could be deleted before the
    // second event and the counters could not be read.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    QCloseEvent first;
    QApplication::sendEvent(w, &first);
    QCloseEvent second;
    QApplication::sendEvent(w, &second);
    EXPECT_EQ(w->stores, 1);
    EXPECT_EQ(w->tx().commits, 1); // the window's transaction ends with a commit
    // With delete-on-close switched off, the test owns the window and has to delete it itself.
    delete w.data();
    EXPECT_TRUE(f.host.windows.isEmpty());
}

TEST(TfrmBasisFensterData, AnEditLocksTheRowAndASecondWindowsEditFails)
{
    Fixture f;
    auto* first = new TestListe;
    auto* second = new TestListe;
    first->qry()->setValue(QStringLiteral("NAME"), QStringLiteral("Gruppe Nordost"));
    QAbstractItemModel* model = second->MyGrid->view()->model();
    // The first window has only started its edit and posted nothing, yet the row is locked
    // already. The refused write returns false and shows the message.
    EXPECT_FALSE(model->setData(model->index(0, 0), QStringLiteral("Gruppe Süd")));
    ASSERT_EQ(f.ui.asked.size(), 1);
    EXPECT_EQ(f.ui.asked[0].text, msgLocked);
    EXPECT_EQ(second->qry()->state(), RecordSet::State::Browse);
    EXPECT_EQ(f.stored(1), QStringLiteral("Gruppe Nord"));
    first->close();
    second->close();
}

TEST(TfrmBasisFensterData, LeavingAnEditedRowSavesCommitsAndSendsTheJobOnce)
{
    Fixture f;
    auto* w = new TestListe;
    f.host.active = w;
    w->qry()->setValue(QStringLiteral("NAME"), QStringLiteral("Gruppe Nordost"));
    // Moving to another row posts the open edit first. The commit is a retaining one, and the
    // window goes on working with its rows afterwards.
    w->qry()->next();
    EXPECT_EQ(f.stored(1), QStringLiteral("Gruppe Nordost"));
    EXPECT_EQ(w->tx().commitsRetaining, 1);
    ASSERT_EQ(f.host.jobs.size(), 1);
    EXPECT_EQ(f.host.jobs[0].first, 71);
    EXPECT_EQ(f.host.jobs[0].second, w);
    // Record numbers count from 0, so 1 is the second row, Anna.
    EXPECT_EQ(w->qry()->recNo(), 1);

    // Cancel throws the edit away and sends nothing.
    w->qry()->setValue(QStringLiteral("NAME"), QStringLiteral("Anne"));
    w->qry()->cancel();
    EXPECT_EQ(w->qry()->value(QStringLiteral("NAME")).toString(), QStringLiteral("Anna"));
    EXPECT_EQ(f.host.jobs.size(), 1);

    // A refresh without a save sends none.
    w->RefreshNw();
    EXPECT_EQ(f.host.jobs.size(), 1);
    w->close();
}

TEST(TfrmBasisFensterData, ARefreshDuringAnEditRunsAfterThePostAndReturnsToTheRow)
{
    Fixture f;
    auto* w = new TestListe;
    // Berta stands at index 2. The row put in front below moves her to 3, so coming back to her
    // shows that the refresh searches by key and not by position.
    w->qry()->locateRowKey(QStringLiteral("3"));
    w->qry()->setValue(QStringLiteral("VEREIN"), QStringLiteral("RV Mitte"));
    // Another station adds a participant that sorts before the edited one.
    f.host.db->tables[QStringLiteral("DATEN")].rows.prepend(
        QVariantList{9, 2, QStringLiteral("Aaron"), QString(), QStringLiteral("9")});
    // Only starts the timer of 5000 ms; nothing is read yet. The test then calls RefreshNw itself
    // instead of waiting.
    w->RefreshNow();
    EXPECT_TRUE(w->tiRefresh().isActive());
    EXPECT_EQ(w->tiRefresh().interval(), 5000);
    w->RefreshNw(); // the timer fires while the user types
    // During an edit the refresh is only noted. Reading the rows now would throw away what the
    // user is typing, so the count stays at 5.
    EXPECT_TRUE(w->DoRefresh);
    EXPECT_EQ(w->qry()->rowCount(), 5);
    EXPECT_EQ(w->qry()->state(), RecordSet::State::Edit);

    // Saving the edit also runs the noted refresh and stops the timer, which would otherwise read
    // the rows a second time.
    w->SpeichernPruefen(false);
    EXPECT_FALSE(w->DoRefresh);
    EXPECT_FALSE(w->tiRefresh().isActive());
    EXPECT_EQ(w->qry()->rowCount(), 6);
    EXPECT_EQ(w->qry()->rowKey(), QStringLiteral("3"));
    EXPECT_EQ(w->qry()->value(QStringLiteral("VEREIN")).toString(), QStringLiteral("RV Mitte"));
    EXPECT_EQ(f.stored(3, 3), QStringLiteral("RV Mitte"));

    // The same after a cancel.
    w->qry()->setValue(QStringLiteral("VEREIN"), QStringLiteral("weg"));
    // Noted before the next row is added, yet that row is there after the cancel (7 rows): the
    // rows are read when the edit ends, not when the refresh was asked for.
    w->RefreshNw();
    f.host.db->tables[QStringLiteral("DATEN")].rows.prepend(
        QVariantList{10, 2, QStringLiteral("Abel"), QString(), QStringLiteral("10")});
    w->qry()->cancel();
    EXPECT_FALSE(w->DoRefresh);
    EXPECT_EQ(w->qry()->rowCount(), 7);
    EXPECT_EQ(w->qry()->rowKey(), QStringLiteral("3"));
    w->close();
}

TEST(TfrmBasisFensterData, CommitAndRefreshWithTheDashKeyReopensOnTheFirstRow)
{
    Fixture f;
    auto* w = new TestListe;
    w->qry()->last();
    // The dash asks for no particular row, so the window leaves the last row for the first one. A
    // real row key such as "4" below is searched for after reopening.
    w->CommitAndRefresh(true, false, QStringLiteral("-"), true, true);
    EXPECT_EQ(w->qry()->recNo(), 0);
    w->CommitAndRefresh(true, false, QStringLiteral("4"), true, true);
    EXPECT_EQ(w->qry()->rowKey(), QStringLiteral("4"));
    w->close();
}

TEST(TfrmBasisFensterData, PrintsItsTemplateToPdfAndExportsByExtension)
{
    Fixture f;
    TempDir dir;
    auto* w = new TestListe;
    // Without a template, print and preview do nothing.
    w->miDruckenClick();
    w->DruckenAlsPdf(dir.file(QStringLiteral("none.pdf")));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("none.pdf"))));
    EXPECT_TRUE(f.ui.asked.isEmpty());
    // A missing template file is the user's to know about.
    w->ReportFileName = dir.file(QStringLiteral("Fehlt.rtm"));
    w->miSeitenvorschauClick();
    ASSERT_EQ(f.ui.asked.size(), 1);
    EXPECT_EQ(f.ui.asked[0].caption, QStringLiteral("Fehler"));
    EXPECT_TRUE(f.ui.asked[0].text.contains(QStringLiteral("Fehlt.rtm")));

    QFile t(dir.file(QStringLiteral("Liste.rtm")));
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    // The section {{#Daten}} repeats its paragraph for each row, with {{_nr}} as the running
    // number. The footer object is empty in the template's header; its text comes from the
    // settings written below.
    t.write(R"(<!--nuvik-report { "objects": { "pplblFusszeile": { "text": "" } } } -->
<h2>Teilnehmerliste</h2>{{#Daten}}<p>{{_nr}}. {{NAME}} ({{VEREIN}})</p>{{/Daten}}
<p>{{obj.pplblFusszeile.text}}</p>)");
    // Closing flushes the buffered text to disk before the window reads the template.
    t.close();
    SettingsStore::writeString(QStringLiteral("Settings"), QStringLiteral("Fusszeile"),
                               QStringLiteral("NUVIK 2025 | Musterweg 1"));
    w->ReportFileName = dir.file(QStringLiteral("Liste.rtm"));
    // Descending by club gives West, Süd, Ost, Ost, Nord: Clara is number 1, Berta 2 and Gruppe
    // Nord 5. The table holds them in another order, so the numbers prove that the report follows
    // the grid. The two rows with equal clubs are not checked, as their order is open.
    w->MyGrid->sortBy(QStringLiteral("VEREIN"), true);
    w->DruckenAlsPdf(dir.file(QStringLiteral("liste.pdf")));
    QProcess p;
    // Needs the pdftotext program on the search path; "-" sends the text to standard output. If it
    // cannot be started, the wait returns false and the test ends here.
    p.start(QStringLiteral("pdftotext"), {dir.file(QStringLiteral("liste.pdf")), QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("1. Clara (RV West)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("2. Berta (RV Süd)")));
    EXPECT_TRUE(text.contains(QStringLiteral("5. Gruppe Nord (RV Nord)")));
    EXPECT_TRUE(text.contains(QStringLiteral("NUVIK 2025 | Musterweg 1")));

    // An extension without an export is refused, and no empty file is left behind.
    EXPECT_FALSE(w->ExportTo(dir.file(QStringLiteral("liste.csv"))));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("liste.csv"))));
    // The upper-case extension shows that case does not matter. The text file has a header line,
    // quoted fields and CRLF line ends, and it keeps the grid's sorting with Clara first.
    EXPECT_TRUE(w->ExportTo(dir.file(QStringLiteral("liste.TXT"))));
    QFile txt(dir.file(QStringLiteral("liste.TXT")));
    ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
    EXPECT_TRUE(txt.readAll().startsWith("\"NAME\",\"VEREIN\"\r\n\"Clara\",\"RV West\""));
    w->close();
}

TEST(TfrmBasisFensterData3, ChangingTheKindSavesFirstAndShowsTheOtherKind)
{
    Fixture f;
    auto* w = new TestKinds;
    w->show();
    w->activateWindow();
    // The key press below is a shortcut, and Qt matches shortcuts only in the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    EXPECT_EQ(w->Art(), 1);
    EXPECT_EQ(w->applied, QList<int>{1});
    EXPECT_EQ(w->qry()->rowCount(), 1);
    EXPECT_EQ(w->MyGrid->footerText(), QStringLiteral("1 Eintrag"));

    w->qry()->setValue(QStringLiteral("NAME"), QStringLiteral("Gruppe Nordwest"));
    // Ctrl+E selects the second tab; the kind is the tab index plus 1. The open edit must be saved
    // before the query is read for kind 2, because the edited row is no longer in the result.
    QTest::keyClick(w, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(w->pgc()->currentIndex(), 1);
    EXPECT_EQ(w->Art(), 2);
    EXPECT_EQ(f.stored(1), QStringLiteral("Gruppe Nordwest"));
    ASSERT_EQ(f.host.jobs.size(), 1);
    EXPECT_EQ(f.host.jobs[0].first, 71);
    EXPECT_EQ(w->qry()->rowCount(), 3);
    EXPECT_EQ(w->qry()->recNo(), 0);
    EXPECT_EQ(w->applied, (QList<int>{1, 2}));
    EXPECT_EQ(w->MyGrid->footerText(), QStringLiteral("3 Einträge"));

    // A saved row is committed at once and sends the job.
    w->qry()->setValue(QStringLiteral("VEREIN"), QStringLiteral("RV Nord"));
    w->qry()->post();
    EXPECT_EQ(f.host.jobs.size(), 2);
    // A delete is reported to the main window just like a post, and the footer follows from 3 to
    // 2.
    w->qry()->deleteRow();
    EXPECT_EQ(f.host.jobs.size(), 3);
    EXPECT_EQ(w->MyGrid->footerText(), QStringLiteral("2 Einträge"));

    w->miDoppel()->trigger();
    EXPECT_EQ(w->Art(), 3);
    // The last row is Dora/Emil, the only one of kind 3. The window does not notice until
    // CommitAndRefresh reads again; the footer then uses the plural for 0.
    f.host.db->tables[QStringLiteral("DATEN")].rows.removeLast();
    w->CommitAndRefresh(true, false, QString(), false, false);
    EXPECT_EQ(w->MyGrid->footerText(), QStringLiteral("0 Einträge"));
    w->close();
}

TEST(TfrmBasisFensterData3, GroupOnlyQueriesAreOpenOnlyOnTheGroupsTab)
{
    Fixture f;
    auto* w = new TestTabs;
    EXPECT_TRUE(w->qryLineUp->isOpen());
    w->tc()->setCurrentIndex(1);
    EXPECT_EQ(w->Art(), 2);
    // Leaving the groups tab closes the query and also takes it off the detail list, while the
    // main query goes on with the three rows of kind 2.
    EXPECT_FALSE(w->qryLineUp->isOpen());
    EXPECT_FALSE(TfrmBasisFensterData::IsQueryRegistered(w->qryLineUp, w->FDetailQueries));
    EXPECT_EQ(w->qry()->rowCount(), 3);
    // The menu action has to move the tab as well as the kind, and coming back must open the query
    // again.
    w->miGruppe()->trigger();
    EXPECT_EQ(w->tc()->currentIndex(), 0);
    EXPECT_TRUE(w->qryLineUp->isOpen());
    EXPECT_EQ(w->qry()->rowCount(), 1);
    w->close();
}

#include "TfrmBasisFensterTest.moc"
