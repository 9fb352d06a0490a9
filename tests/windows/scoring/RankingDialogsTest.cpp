// The ranking definition, the new-ranking wizard and the ranking selection on a fresh copy of the base
// database for every test, through a private server; the entries are made by the database's own
// procedures, as the participants window makes them.
#include "FirebirdHost.h"
#include "TestFirebird.h"
#include "calculation/Calculations.h"
#include "calculation/RankingDefinition.h"
#include "common/CommonRoutines.h"
#include "common/MessageUi.h"
#include "data/Connection.h"
#include "data/Statement.h"
#include "data/Transaction.h"
#include "forms/DataGrid.h"
#include "forms/RecordSet.h"
#include "scoring/ScoreCalculationError.h"
#include "windows/scoring/TfrmRangfolgenAuswahl.h"
#include "windows/scoring/TfrmRangfolgenDef.h"
#include "windows/scoring/TfrmRangfolgenNeu.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace RankingWizardRules;

namespace {

// Does nothing unless NUVIK_SCREENSHOT_DIR is set, so a normal run writes no files. The directory
// is used as given and not created here.
void SaveScreenshot(QWidget& w, const QString& name)
{
    const QString dir = qEnvironmentVariable("NUVIK_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Runs act on the next modal dialog of type T once it is shown (before what shows it).
template <typename T> void WhenModal(std::function<void(T*)> act)
{
    // The timer has no parent and must outlive this function, because the dialog appears only
    // after the caller has returned and gone on to show it. It deletes itself once the dialog has
    // been found.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        // The cast gives null both when nothing is modal and when the modal dialog is of another
        // type, so a message or other dialog in between only makes the timer wait for its next
        // tick.
        auto* d = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible())
            return;
        // Stopped before act runs, because act may spin an event loop of its own in which the
        // timer would fire again and call act a second time. deleteLater keeps the timer, and with
        // it the captured act, alive until control is back in the event loop.
        timer->stop();
        timer->deleteLater();
        act(d);
    });
    timer->start(10);
}

// Selects rows of the wizard's competition list as Ctrl+click would, one after the other.
void choose(TfrmRangfolgenNeu* w, const QList<int>& rows)
{
    // Each row is its own select call, so the wizard sees the selection grow step by step and the
    // first entry of rows is the first one chosen. Nothing is deselected here: a test that wants a
    // new choice calls clearSelection first.
    for (int r : rows)
        w->grdPruefungen()->selectionModel()->select(w->grdPruefungen()->model()->index(r, 0),
                                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

QStringList itemTexts(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

} // namespace

// The server is started once for the whole suite, while each test gets its own database copy,
// connection, host and message script. What one test commits therefore never shows up in another,
// and the expected counts can be absolute.
class RankingDialogs : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fb = std::make_unique<TestFirebird>(); }
    static void TearDownTestSuite() { fb.reset(); }

    void SetUp() override
    {
        // Static, so it counts on across the tests: the first copy is rangfolgen1.fdb, the next
        // rangfolgen2.fdb, and no two tests in a run share a file.
        static int n = 0;
        const QString path =
            fb->copyDatabase(QStringLiteral(NUVIK_BASE_DB_FILE), QStringLiteral("rangfolgen%1.fdb").arg(++n));
        db = fb->connect(path);
        host = std::make_unique<FirebirdHost>(*db);
        // Individual vaulters: 601 and 602 with four judges, 603 with six, 604 with a horse judge;
        // pas de deux 611; groups 621.
        competition(601, 2, 4, 4);
        competition(602, 2, 4, 4);
        competition(603, 2, 4, 6);
        competition(604, 2, 4, 4, 1);
        competition(611, 3, 6, 3);
        competition(621, 1, 1, 3);
        // Number 1 is the only one with D, so a ranking for women only must contain exactly this
        // entry. Class A occurs twice, L once.
        participant(1, 2, QStringLiteral("A"), QStringLiteral("D"));
        participant(2, 2, QStringLiteral("L"), QStringLiteral("H"));
        participant(3, 2, QStringLiteral("A"), QStringLiteral("H"));
        for (int d = 1; d <= 3; ++d) {
            enter(d, 601);
            enter(d, 602);
        }
        // Pairs: two without a class, one of class A.
        participant(11, 3, QString(), QString());
        // An empty string is stored as such, while the null string of number 11 becomes NULL. Both
        // forms have to count as having no class.
        participant(12, 3, QStringLiteral(""), QString());
        participant(13, 3, QStringLiteral("A"), QString());
        for (int d = 11; d <= 13; ++d)
            enter(d, 611);
    }
    void TearDown() override
    {
        // The host was built on a reference to the connection, so it goes first.
        host.reset();
        db.reset();
    }

    // Commits in a transaction of its own, so that dialogs and readers started afterwards see the
    // data.
    void exec(const QString& sql, const std::map<QString, Value>& params = {})
    {
        Transaction tr(*db);
        Statement q(tr, sql);
        for (const auto& [name, value] : params)
            q.param(name) = value;
        q.execute();
        tr.commit();
    }
    // Opens a new read transaction on each call and so sees only what has been committed. The
    // tests use this to tell what a dialog still holds in its own transaction from what has
    // reached the database. Without a row the result is an invalid QVariant, which toInt turns
    // into 0.
    QVariant scalar(const QString& sql)
    {
        Transaction tr(*db, TransactionParams::reader());
        Statement q(tr, sql);
        q.execute();
        return q.next() ? q.field(0).toVariant() : QVariant();
    }
    // The id also serves as the competition's number, so lists ordered by number follow the ids
    // and the tests can address competitions by row: for individual vaulters row 0 is 601 and row
    // 3 is 604.
    void competition(int id, int art, int bogen, int richter, int pferderichter = 0)
    {
        exec(QStringLiteral(
                 "INSERT INTO PRUEFUNGEN (ID, NUMMER, DURCHGANG, PRUEFUNGSART_ID, BEWERTUNGSBOGEN_ID,"
                 " RICHTERANZAHL, PFERDERICHTER, ISTLPO, TITEL, DATUM)"
                 " VALUES (:id, :id, 1, :art, :b, :n, :p, '1', 'Prüfung', DATE '2025-07-05')"),
             {{"id", id}, {"art", art}, {"b", bogen}, {"n", richter}, {"p", pferderichter}});
    }
    // For lk a null string becomes NULL but an empty one stays an empty text; for geschlecht both
    // become NULL.
    void participant(qint64 id, int art, const QString& lk, const QString& geschlecht)
    {
        exec(QStringLiteral("INSERT INTO DATEN (ID, ART_ID, VEREIN, NAME, VORNAME, NAME2, LK, GESCHLECHT)"
                            " VALUES (:id, :art, 'RV Nord', :name, 'Anna', 'Berta', :lk, :g)"),
             {{"id", Value(static_cast<std::int64_t>(id))},
              {"art", art},
              {"name", QStringLiteral("Name%1").arg(id)},
              {"lk", lk.isNull() ? Value() : Value(lk)},
              {"g", geschlecht.isEmpty() ? Value() : Value(geschlecht)}});
    }
    void enter(qint64 datenId, int pruefungId)
    {
        exec(QStringLiteral("EXECUTE PROCEDURE ENABLEPRUEFUNG(:d, :p, 0)"),
             {{"d", Value(static_cast<std::int64_t>(datenId))}, {"p", pruefungId}});
    }

    // Stands in for the application's calculation and hands on the dialog's transaction, because a
    // ranking just made by the wizard is not committed yet and no other transaction could see it.
    // The function captures the fixture, so it must not outlive the test.
    RangfolgenRechner rechner()
    {
        return [this](int id, bool silent, Transaction* tr) {
            // Counted before the possible throw, so a test can also wait for a calculation that
            // fails.
            ++calculations;
            if (failCalculation)
                throw ScoreCalculationError(QStringLiteral("Die Note kann nicht berechnet werden."));
            NoStatusBar status;
            RangfolgeRechnen(*db, id, silent, tr, false, status);
        };
    }

    // Page 1 and 2 of the wizard from the keyboard where a user would use it.
    void toPage3(TfrmRangfolgenNeu* w, int art, bool temporaer, const QList<int>& rows)
    {
        // Seite counts from 0, so page 2 is 1 and page 3 is 2. The ASSERT leaves only this helper,
        // not the test that called it; callers that depend on page 3 check Seite themselves.
        w->rgArt()->button(art)->click();
        w->rgTemp()->button(temporaer ? 1 : 0)->click();
        QTest::keyClick(w, Qt::Key_Return); // "&Weiter" is the default button
        ASSERT_EQ(w->Seite(), 1);
        choose(w, rows);
        QTest::keyClick(w, Qt::Key_Return);
    }

    static inline std::unique_ptr<TestFirebird> fb;
    std::unique_ptr<Connection> db;
    std::unique_ptr<FirebirdHost> host;
    // Answers every question with yes, including the confirmation when a definition is cancelled,
    // and keeps the requests in asked, where the tests look up the last message text.
    ScriptedMessageUi ui{[](const MessageRequest&) { return mrYes; }};
    int calculations = 0;
    bool failCalculation = false;
};

TEST_F(RankingDialogs, AnEmptyTournamentOpensTheWizardAtOnceAndCancellingItLeavesAnEmptyList)
{
    TfrmRangfolgenDef dlg(rechner());
    bool wizardShown = false;
    // Has to be set up before dlg.show(): the wizard opens by itself when the list is empty, and
    // while it is modal only the timer can reach it.
    WhenModal<TfrmRangfolgenNeu>([&](TfrmRangfolgenNeu* w) {
        wizardShown = true;
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Neue Rangfolge erstellen"));
        EXPECT_FALSE(w->btnWeiter()->isEnabled());
        // Best horse cannot be final: page 1 stays incomplete.
        w->rgArt()->button(5)->click();
        w->rgTemp()->button(0)->click();
        EXPECT_FALSE(w->btnWeiter()->isEnabled());
        w->rgTemp()->button(1)->click();
        EXPECT_TRUE(w->btnWeiter()->isEnabled());
        SaveScreenshot(*w, QStringLiteral("TfrmRangfolgenNeu1"));
        QTest::keyClick(w, Qt::Key_Escape);
    });
    dlg.show();
    // Both conditions are needed. No dialog is modal before the wizard opens, and wizardShown is
    // already true while it is still open.
    ASSERT_TRUE(QTest::qWaitFor([&] { return wizardShown && !QApplication::activeModalWidget(); }));
    EXPECT_TRUE(dlg.qry()->isEmpty());
    EXPECT_FALSE(dlg.btnAbbruch()->isEnabled()); // nothing changed
    EXPECT_EQ(calculations, 0);
}

TEST_F(RankingDialogs, TheWizardMakesAndCalculatesARankingThatCancellingTheDefinitionRemovesAgain)
{
    TfrmRangfolgenDef dlg(rechner());
    int folgenId = 0;
    WhenModal<TfrmRangfolgenNeu>([&](TfrmRangfolgenNeu* w) {
        // Rows 0 and 1 are competitions 601 and 602, in which the vaulters 1 to 3 are all entered.
        toPage3(w, 2, false, {0, 1});
        ASSERT_EQ(w->Seite(), 2);
        EXPECT_EQ(itemTexts(w->lbKlassen()), (QStringList{"A", "L"}));
        EXPECT_EQ(itemTexts(w->lbGeschlecht()), (QStringList{"D", "H"}));
        EXPECT_EQ(w->edTitel()->text(), QStringLiteral("Rangfolge der A-/L-Einzelvoltigierer"));
        // A final ranking counts compulsory and freestyle.
        EXPECT_FALSE(w->chbPflicht()->isEnabled());
        EXPECT_TRUE(w->chbPflicht()->isChecked() && w->chbKuer()->isChecked());
        EXPECT_FALSE(w->chbSelektiv()->isEnabled());
        // Item 1 is H, so only D stays selected.
        w->lbGeschlecht()->item(1)->setSelected(false); // women only
        SaveScreenshot(*w, QStringLiteral("TfrmRangfolgenNeu3"));
        QTest::keyClick(w, Qt::Key_Return); // "&Fertig"
        // Read while the wizard still exists. A value above 0 also tells the wait below that the
        // ranking was made.
        folgenId = w->FolgenID;
    });
    dlg.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return folgenId > 0 && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(calculations, 1);
    EXPECT_EQ(dlg.qry()->value(QStringLiteral("ID")).toInt(), folgenId);
    EXPECT_EQ(dlg.qry()->value(QStringLiteral("TITEL")).toString(),
              QStringLiteral("Rangfolge der A-/L-Einzelvoltigierer"));
    EXPECT_TRUE(dlg.chbDamen()->isVisibleTo(&dlg));
    SaveScreenshot(dlg, QStringLiteral("TfrmRangfolgenDef"));

    // One row for the only woman, calculated in the dialog's transaction.
    const QueryResult rows = dlg.FBTransaction()->select(
        QStringLiteral("SELECT DATEN_ID, GEAENDERT FROM RANGFOLGENDETAIL WHERE RANGFOLGEN_ID = :ID"),
        {{QStringLiteral("ID"), folgenId}});
    // Number 1 is entered in both chosen competitions but gets a single row; 2 and 3 drop out
    // because of their gender.
    ASSERT_EQ(rows.rows.size(), 1);
    EXPECT_EQ(rows.rows[0][0].toInt(), 1);
    EXPECT_EQ(rows.rows[0][1].toString(), QStringLiteral("0"));
    // Nothing reached the database yet; cancelling (and confirming) drops it.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM RANGFOLGEN")).toInt(), 0);
    // The confirmation is answered with yes by ui. The count below is 0 as before, and no job is
    // sent for a ranking that was never committed.
    dlg.btnAbbruch()->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM RANGFOLGEN")).toInt(), 0);
    EXPECT_TRUE(host->jobs.isEmpty());
}

TEST_F(RankingDialogs, AFailedCalculationAtTheEndLeavesNoHalfMadeRanking)
{
    // rechner() reads the flag at each call, so it only has to be set before the wizard
    // calculates.
    failCalculation = true;
    TfrmRangfolgenDef dlg(rechner());
    bool stayed = false;
    WhenModal<TfrmRangfolgenNeu>([&](TfrmRangfolgenNeu* w) {
        toPage3(w, 3, false, {0});
        w->btnFertig()->click();
        // After the failure the wizard must still be open on page 3, so the user can change
        // something or leave with Escape, as the next line does.
        stayed = w->isVisible() && w->Seite() == 2;
        QTest::keyClick(w, Qt::Key_Escape);
    });
    dlg.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return calculations > 0 && !QApplication::activeModalWidget(); }));
    EXPECT_TRUE(stayed);
    ASSERT_FALSE(ui.asked.isEmpty());
    EXPECT_TRUE(ui.asked.last().text.contains(QStringLiteral("Die Note kann nicht berechnet werden.")));
    // Asked through the dialog's own transaction, since leftovers of the failed attempt would be
    // uncommitted and invisible to scalar(). RDB$DATABASE has exactly one row, which makes both
    // counts come back in one result row.
    const QueryResult n = dlg.FBTransaction()->select(
        QStringLiteral("SELECT (SELECT COUNT(*) FROM RANGFOLGEN), (SELECT COUNT(*) FROM RANGFOLGENDETAIL)"
                       " FROM RDB$DATABASE"),
        {});
    EXPECT_EQ(n.rows[0][0].toInt(), 0);
    EXPECT_EQ(n.rows[0][1].toInt(), 0);
    EXPECT_TRUE(dlg.qry()->isEmpty());
}

TEST_F(RankingDialogs, PairsWithoutAClassAreOfferedAsAClassOfTheirOwn)
{
    TfrmRangfolgenDef dlg(rechner());
    int folgenId = 0;
    WhenModal<TfrmRangfolgenNeu>([&](TfrmRangfolgenNeu* w) {
        toPage3(w, 3, false, {0});
        // The NULL of pair 11 and the empty text of pair 12 appear together as one entry, next to
        // the A of pair 13.
        EXPECT_EQ(itemTexts(w->lbKlassen()), (QStringList{"A", OhneKlasseText}));
        EXPECT_TRUE(w->lbGeschlecht()->isHidden());
        // Takes A out and leaves only the entry for pairs without a class.
        w->lbKlassen()->item(0)->setSelected(false);
        EXPECT_TRUE(w->btnFertig()->isEnabled());
        w->btnFertig()->click();
        folgenId = w->FolgenID;
    });
    dlg.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return folgenId > 0 && !QApplication::activeModalWidget(); }));
    // OK commits the dialog's transaction, so scalar() can see the rows from here on.
    dlg.btnOK()->click();
    EXPECT_EQ(host->jobs, QList<int>{76});
    // The two pairs without a class, not the one of class A.
    EXPECT_EQ(scalar(QStringLiteral("SELECT LIST(DATEN_ID) FROM (SELECT DATEN_ID FROM RANGFOLGENDETAIL"
                                    " ORDER BY DATEN_ID)"))
                  .toString(),
              QStringLiteral("11,12"));
    // A pair of class A entered later joins a ranking of class A, not this one.
    participant(14, 3, QString(), QString());
    // Pair 14 has no class either. Entering it after the ranking was saved adds a row to that
    // ranking, so the count goes from 2 (pairs 11 and 12) to 3.
    enter(14, 611);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM RANGFOLGENDETAIL")).toInt(), 3);
}

TEST_F(RankingDialogs, CompetitionsWithOtherJudgesThanTheFirstChosenBlockThePage)
{
    Transaction tr(*db);
    // The wizard is shown without a modal loop here, so the test can drive it directly and needs
    // no timer. It is declared after tr and is therefore destroyed before the transaction it works
    // in.
    TfrmRangfolgenNeu w(tr, rechner());
    w.show();
    w.rgArt()->button(2)->click();
    w.rgTemp()->button(1)->click();
    w.Weiter();
    ASSERT_EQ(w.Seite(), 1);
    // Rows by number: 601, 602, 603 (six judges), 604 (a horse judge).
    choose(&w, {0});
    EXPECT_TRUE(w.btnWeiter()->isEnabled());
    // Added to row 0, which is still selected: 601 has four judges and 603 has six, so the page is
    // blocked.
    choose(&w, {2});
    EXPECT_FALSE(w.btnWeiter()->isEnabled());
    ASSERT_FALSE(ui.asked.isEmpty());
    EXPECT_EQ(ui.asked.last().text, ExpandLineBreaks(msgRichterzahlen));
    w.grdPruefungen()->clearSelection();
    // 601 and 604 both have four judges and differ only in the horse judge, which brings a
    // different message from the one for the number of judges.
    choose(&w, {0, 3});
    EXPECT_EQ(ui.asked.last().text, ExpandLineBreaks(msgSelektivesRichten));
    EXPECT_FALSE(w.btnWeiter()->isEnabled());
    w.grdPruefungen()->clearSelection();
    choose(&w, {0, 1});
    EXPECT_TRUE(w.btnWeiter()->isEnabled());
    // Row 3 is 604: the column shows its four judges without adding the horse judge.
    EXPECT_EQ(w.grdPruefungen()->item(3, 2)->text(), QStringLiteral("4"));
    SaveScreenshot(w, QStringLiteral("TfrmRangfolgenNeu2"));
    w.reject();
}

TEST_F(RankingDialogs, MoreThanTenClassesOrThirtyCompetitionsAreRefusedOnTheirPage)
{
    for (int i = 0; i < 11; ++i) {
        // Pads the number to two digits, giving the classes K00 to K10. With A and L from SetUp
        // that makes 13.
        participant(100 + i, 2, QStringLiteral("K%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("D"));
        enter(100 + i, 601);
    }
    for (int id = 700; id < 731; ++id)
        competition(id, 2, 4, 4);
    // Started after the inserts above were committed, so the wizard finds them.
    Transaction tr(*db);
    TfrmRangfolgenNeu w(tr, rechner());
    w.show();
    w.rgArt()->button(2)->click();
    w.rgTemp()->button(0)->click();
    w.Weiter();
    // 601 .. 604 and 700 .. 730 with four judges but 603: all 34 of them chosen.
    QList<int> rows;
    // Leaves out 603 and 604, whose judges differ from those of 601 and would bring another
    // message. What remains is 601, 602 and the 31 from 700 to 730, 33 in all and so over the
    // limit of thirty.
    for (int r = 0; r < w.grdPruefungen()->rowCount(); ++r)
        if (w.grdPruefungen()->item(r, 0)->text() != QStringLiteral("603") &&
            w.grdPruefungen()->item(r, 0)->text() != QStringLiteral("604"))
            rows << r;
    choose(&w, rows);
    EXPECT_EQ(ui.asked.last().text, ExpandLineBreaks(msgZuVielePruefungen));
    EXPECT_FALSE(w.btnWeiter()->isEnabled());
    w.grdPruefungen()->clearSelection();
    choose(&w, {0});
    ASSERT_TRUE(w.btnWeiter()->isEnabled());

    // Remembered to prove that opening page 3 raises a message of its own, before the user has
    // changed anything there.
    const int before = static_cast<int>(ui.asked.size());
    w.Weiter();
    ASSERT_EQ(w.Seite(), 2);
    // 13 classes: A, L and the eleven above, all chosen at first.
    EXPECT_EQ(w.lbKlassen()->count(), 13);
    ASSERT_GT(ui.asked.size(), before);
    EXPECT_EQ(ui.asked.last().text, ExpandLineBreaks(msgZuVieleKlassen));
    EXPECT_FALSE(w.btnFertig()->isEnabled());
    // 13 less 3 leaves 10, exactly the limit, which must still be accepted.
    for (int i = 0; i < 3; ++i)
        w.lbKlassen()->item(i)->setSelected(false);
    EXPECT_TRUE(w.btnFertig()->isEnabled());
    w.reject();
}

TEST_F(RankingDialogs, FinalRankingsThatOverlapAreRefusedAndTheGenderNarrowsTheCheck)
{
    Transaction tr(*db);
    RankingDefinition definition(tr);
    Parameter herren;
    herren.IPRUEFUNGSART = 2;
    herren.ITITEL = QStringLiteral("Herren");
    herren.PR[0] = 601;
    herren.LK[0] = QStringLiteral("A");
    herren.IHERREN = true;
    // Makes the ranking inside tr without committing it; the checks below use the same transaction
    // and so can see it. The callback has nothing to do here.
    const int id = definition.Anlegen(herren, [](int) {});
    EXPECT_GT(id, 0);

    // An unchanged copy overlaps. From here on one condition at a time is varied and then put
    // back, so each result can be traced to gender, class or competition alone.
    Parameter p = herren;
    EXPECT_TRUE(definition.Ueberschneidung(p));
    p.IHERREN = false;
    p.IDAMEN = true; // women only: the ranking for men does not overlap
    EXPECT_FALSE(definition.Ueberschneidung(p));
    p.IHERREN = true; // both
    EXPECT_TRUE(definition.Ueberschneidung(p));
    p.LK[0] = QStringLiteral("L"); // another class
    EXPECT_FALSE(definition.Ueberschneidung(p));
    p.LK[0] = QStringLiteral("A");
    p.PR[0] = 602; // another competition
    EXPECT_FALSE(definition.Ueberschneidung(p));
    // A class text with a quote is a value, not SQL.
    p.PR[0] = 601;
    p.LK[0] = QStringLiteral("A' OR 1");
    EXPECT_FALSE(definition.Ueberschneidung(p));
    // The dialog below works in its own transaction and would not see the ranking otherwise.
    tr.commit();

    // The wizard stays on its page with the message.
    TfrmRangfolgenDef dlg(rechner());
    bool stayed = false;
    WhenModal<TfrmRangfolgenNeu>([&](TfrmRangfolgenNeu* w) {
        // Page 3 starts with all classes and genders selected, so competition 601 with class A and
        // men is included and meets the ranking made above.
        toPage3(w, 2, false, {0});
        w->btnFertig()->click();
        stayed = w->isVisible();
        QTest::keyClick(w, Qt::Key_Escape);
    });
    dlg.show();
    // The list already holds a ranking, so the wizard does not open by itself and has to be called
    // from the menu action.
    dlg.miEinfuegen()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QApplication::activeModalWidget(); }));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(ui.asked.last().text, ExpandLineBreaks(msgUeberschneidung));
    EXPECT_EQ(dlg.qry()->rowCount(), 1);
}

TEST_F(RankingDialogs, TitleDateAndDivisionsChangedSendTheJobAndNothingChangedSendsNone)
{
    {
        Transaction tr(*db);
        Parameter p;
        p.IPRUEFUNGSART = 3;
        p.ITITEL = QStringLiteral("Doppel");
        p.PR[0] = 611;
        RankingDefinition(tr).Anlegen(p, [](int) {});
        tr.commit();
    }
    {
        TfrmRangfolgenDef dlg(rechner());
        dlg.show();
        dlg.activateWindow();
        // Key events for the focused field and the shortcut need an active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
        ASSERT_EQ(dlg.qry()->rowCount(), 1);
        EXPECT_FALSE(dlg.chbDamen()->isVisibleTo(&dlg));
        EXPECT_EQ(dlg.seAbteilungen()->maximum(), 100);
        dlg.edTitel()->setFocus();
        dlg.edTitel()->selectAll();
        QTest::keyClicks(dlg.edTitel(), QStringLiteral("Doppel Finale"));
        dlg.seAbteilungen()->setFocus();
        // One step up from 1 gives the 2 expected in the database below.
        QTest::keyClick(dlg.seAbteilungen(), Qt::Key_Up);
        // Saves with the shortcut before OK closes the dialog. Together the two must still send
        // only one job.
        QTest::keyClick(&dlg, Qt::Key_S, Qt::ControlModifier);
        dlg.btnOK()->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    EXPECT_EQ(host->jobs, QList<int>{76});
    EXPECT_EQ(scalar(QStringLiteral("SELECT TITEL || '/' || ABTEILUNGEN FROM RANGFOLGEN")).toString(),
              QStringLiteral("Doppel Finale/2"));
    {
        // Opened and confirmed without any change: the list of jobs must stay at the single entry
        // from before.
        TfrmRangfolgenDef dlg(rechner());
        dlg.show();
        dlg.btnOK()->click();
    }
    EXPECT_EQ(host->jobs, QList<int>{76});
}

TEST_F(RankingDialogs, TheSelectionListsFinalRankingsAndHandsTheirIdsOnAfterCalculatingThem)
{
    // Commits each ranking, because the selection dialog and the calculation read them outside
    // this transaction.
    auto make = [&](const QString& titel, bool temp, int pr, const QString& lk) {
        Transaction tr(*db);
        Parameter p;
        p.IPRUEFUNGSART = 2;
        p.ITITEL = titel;
        p.PR[0] = pr;
        p.LK[0] = lk;
        p.ITEMP = temp;
        const int id = RankingDefinition(tr).Anlegen(p, [](int) {});
        tr.commit();
        return id;
    };
    // The titles sort the other way round from the order of creation, so the expected list b, a
    // shows that the dialog orders by title and not by id.
    const int a = make(QStringLiteral("B Einzel A"), false, 601, QStringLiteral("A"));
    const int b = make(QStringLiteral("A Einzel L"), false, 601, QStringLiteral("L"));
    make(QStringLiteral("Zwischenstand"), true, 601, QStringLiteral("A"));

    TfrmRangfolgenAuswahl dlg([this](const QList<int>& ids, bool silent) {
        // Counts rankings and not calls, so one call with two ids gives the 2 expected at the end.
        calculations += static_cast<int>(ids.size());
        NoStatusBar status;
        RangfolgenRechnen(*db, ids, silent, status);
    });
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Rangfolgen auswählen"));
    ASSERT_EQ(dlg.qry()->rowCount(), 2); // the temporary one is not offered
    // Both rankings are selected from the start, in the order of the list.
    EXPECT_EQ(dlg.Gewaehlt(), (QList<int>{b, a}));
    EXPECT_EQ(dlg.btnOK()->text(), QStringLiteral("&OK"));
    EXPECT_TRUE(dlg.btnAbbruch()->isEnabled());
    SaveScreenshot(dlg, QStringLiteral("TfrmRangfolgenAuswahl"));
    dlg.grd()->view()->clearSelection();
    EXPECT_FALSE(dlg.btnOK()->isEnabled());
    // Row 1 is a and row 0 is b. Chosen in this order the result is a, b, so Gewaehlt follows the
    // order of choosing and not that of the rows.
    dlg.grd()->view()->selectRow(1);
    dlg.grd()->view()->selectRow(0);
    EXPECT_EQ(dlg.Gewaehlt(), (QList<int>{a, b}));
    QTest::keyClick(&dlg, Qt::Key_Return);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The ids are handed on as a bracketed text, in the order chosen.
    EXPECT_EQ(dlg.IDs, TfrmRangfolgenAuswahl::IdListe({a, b}));
    EXPECT_EQ(TfrmRangfolgenAuswahl::IdListe({7, 12}), QStringLiteral("(7,12)"));
    EXPECT_EQ(calculations, 2);
    // After the calculation no row of a final ranking may still be marked as changed. The
    // temporary ranking is left out because it was not among the calculated ids.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM RANGFOLGENDETAIL WHERE GEAENDERT = '1'"
                                    " AND RANGFOLGEN_ID IN (SELECT ID FROM RANGFOLGEN WHERE TEMP = '0')"))
                  .toInt(),
              0);
}
