// Score entry in the whole program, on a private server with scripted stations: what a scorer
// types reaches the database, the stations and the ranking; two stations never overwrite one
// judge row; the workplace roles restrict the window.
#include "RunningProgram.h"
#include "app/Ribbon.h"
#include "app/TfrmMain.h"
#include "calculation/EntryScoreReader.h"
#include "data/Connection.h"
#include "data/DataMod.h"
#include "data/RefreshRegistry.h"
#include "data/Statement.h"
#include "data/Transaction.h"
#include "forms/DataGrid.h"
#include "forms/Field.h"
#include "forms/RecordSet.h"
#include "windows/scoring/TfrmNoteneingabeFEIEinzel.h"
#include "windows/scoring/TfrmNoteneingabeLPODoppel.h"
#include "windows/scoring/TfrmNoteneingabeLPOEinzel.h"
#include "windows/scoring/TfrmNoteneingabeLPOGruppe.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Message texts as the boxes show them ("||" is a line break).
QString shown(QString text)
{
    // The text is taken by value because replace works in place: "a||b" comes back as "a\r\nb" and
    // the caller's string stays as it was.
    return text.replace(QStringLiteral("||"), QStringLiteral("\r\n"));
}

// Compared as a whole with the recorded messages, so it has to match the program's text letter for
// letter.
const QString msgSperre = shown(QStringLiteral(
    "Dieser Datensatz ist in einem anderen Fenster||oder von einem anderen Anweder in Bearbeitung."));

// A station's own connection to the program's database.
class StationDb {
public:
    // Reads the port from the running data module, so the tests build a StationDb after Start().
    // Declared after the program, it is also destroyed, and its connection closed, before the
    // program goes.
    explicit StationDb(RunningProgram& p)
    {
        m_db.open(p.DataModule().ConnectionParams(TDataMod::LocalServer, p.DataModule().Port()));
    }
    ~StationDb() { m_db.close(); }

    // Runs one statement in a transaction of its own and commits it, so the program can see the
    // change as soon as the call returns.
    void exec(const QString& sql, const QList<Value>& values = {})
    {
        Transaction tr(m_db);
        Statement st(tr, sql);
        // Values bind by position to the names P1, P2 and so on. A name may occur several times in
        // the SQL, as :P1 does in competition(), and is still set once.
        for (int i = 0; i < values.size(); ++i)
            st.param(QStringLiteral("P%1").arg(i + 1)) = values[i];
        st.execute();
        tr.commit();
    }

    // Each call opens a new reading transaction, so it sees what is committed by now and nothing
    // that a window still holds unsaved.
    QVariant scalar(const QString& sql)
    {
        Transaction tr(m_db, TransactionParams::reader());
        Statement st(tr, sql);
        st.execute();
        // Stays invalid both when there is no row and when the field is NULL, so a test comparing
        // with QVariant() accepts either. Other values come back as text.
        QVariant v;
        if (st.next())
            v = st.field(0).isNull() ? QVariant() : QVariant(st.field(0).toString());
        tr.commit();
        return v;
    }

    // A competition on a sheet with judges; judge A carries a name.
    void competition(int id, int sheet, int art, int judges, const QString& istLpo = QStringLiteral("1"),
                     const QString& pferdeRichterA = QStringLiteral("0"))
    {
        // The values go in with the kind before the sheet, while the parameters name the sheet
        // first; swapping two arguments would still compile. The ID also serves as NUMMER. istLpo
        // is "1" for national rules, "2" for FEI and "0" for other competitions. PFERDERICHTER is
        // set along with PFERDERICHTERA, so the two agree.
        exec(QStringLiteral(
                 "INSERT INTO PRUEFUNGEN (ID, NUMMER, DURCHGANG, PRUEFUNGSART_ID, BEWERTUNGSBOGEN_ID, "
                 "RICHTERANZAHL, ISTLPO, RICHTERA, PFERDERICHTER, PFERDERICHTERA) "
                 "VALUES (:P1, :P1, 1, :P2, :P3, :P4, :P5, 'Erna Weiß', :P6, :P7)"),
             {Value(id), Value(art), Value(sheet), Value(judges), Value(istLpo),
              Value(pferdeRichterA == QLatin1String("1") ? 1 : 0), Value(pferdeRichterA)});
    }

    void entry(qint64 id, int art, const QString& name, int pruefung)
    {
        // One name fills both GRUPPE and NAME, so the same helper serves groups, individuals and
        // pairs. The cast names the exact type, since qint64 and std::int64_t can be different
        // types of the same width.
        exec(QStringLiteral("INSERT INTO DATEN (ID, ART_ID, VEREIN, GRUPPE, NAME, VORNAME, NAME2, VORNAME2) "
                            "VALUES (:P1, :P2, 'RV Nord', :P3, :P3, 'Anna', 'Zweite', 'Zoe')"),
             {Value(static_cast<std::int64_t>(id)), Value(art), Value(name)});
        // Puts the entry into the competition, which the tests create beforehand. Tests that
        // update NOTEN right after this call count on the entry's row being there by then.
        exec(QStringLiteral("EXECUTE PROCEDURE ENABLEPRUEFUNG(:P1, :P2, 0)"),
             {Value(static_cast<std::int64_t>(id)), Value(pruefung)});
    }

    // The final score the ranking computes from the stored judge rows.
    double rankingScore(qint64 id, int pruefung, int art, int judges, int voltis)
    {
        // Uses the calculation of the ranking itself on this station's connection. It works from
        // committed rows, so the window has to save before the two scores can be compared.
        Transaction tr(m_db, TransactionParams::reader());
        const double v = RichterNotenRechnen(voltis, pruefung, id, 0, art, judges, 0, tr).finalScore;
        tr.commit();
        return v;
    }

    // For tests that need to hold a transaction open across several steps, which exec() cannot do
    // because it commits at once.
    Connection& db() { return m_db; }

private:
    Connection m_db;
};

// Looks through the open MDI windows by type and returns the first match, or nullptr when none is
// open. The MDI area keeps ownership, so the pointer lasts only as long as the window stays open.
template <typename Window> Window* openWindow(RunningProgram& p)
{
    for (QMdiSubWindow* sub : p.Main().mdiArea()->subWindowList())
        if (auto* w = qobject_cast<Window*>(sub->widget()))
            return w;
    return nullptr;
}

QLineEdit* edit(QWidget* w, const QString& name)
{
    // ASSERT macros work only in functions returning void, so a missing input is recorded with
    // EXPECT and the null pointer goes back to the caller.
    auto* e = w->findChild<QLineEdit*>(name);
    EXPECT_NE(e, nullptr) << name.toStdString();
    return e;
}

// A whole-number input (an element count, the deductions' sum): a spin edit.
QSpinBox* spin(QWidget* w, const QString& name)
{
    // Searching by type as well as by name means that a line edit of the same name counts as
    // missing here.
    auto* s = w->findChild<QSpinBox*>(name);
    EXPECT_NE(s, nullptr) << name.toStdString() << " is no spin edit";
    return s;
}

// An input of either kind.
QWidget* anyInput(QWidget* w, const QString& name)
{
    // The spin edit is tried first and without an expectation, because its absence is normal; a
    // failure is recorded only when edit() finds nothing either.
    if (auto* s = w->findChild<QSpinBox*>(name))
        return s;
    return edit(w, name);
}

// Brings an input into sight as a person scrolls the panel to it.
void scrollTo(QWidget* e)
{
    // Climbs from the input to the nearest scroll area around it. A null input or one outside any
    // scroll area leaves everything as it is.
    for (QWidget* p = e ? e->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(p)) {
            area->ensureWidgetVisible(e);
            // Gives the scrolled panel a moment to settle before the caller clicks into it.
            Desktop::Pause(20);
            return;
        }
}

// Types text into an input as a scorer does: a click into it, the text typed over it, Enter.
void typeInto(QWidget* e, const QString& text)
{
    // Scrolling comes first because the click needs the input in sight. The ASSERTs leave only
    // this helper, not the calling test, so a test goes on after a failure here. Enter also moves
    // the focus, which is why tests ask for the next input's name afterwards.
    scrollTo(e);
    ASSERT_TRUE(Desktop::Fill(e, text));
    ASSERT_TRUE(Desktop::Key(Qt::Key_Return));
}

// The name of the input that has the focus.
QString focused()
{
    // Returns a readable text instead of crashing when nothing has the focus, so a failed
    // comparison shows what happened.
    QWidget* f = Desktop::FocusWidget();
    return f ? f->objectName() : QStringLiteral("(no focus)");
}

// Clicks the entry's row in the list (the list shows the entries sorted).
void clickEntry(TfrmBasisFensterNoteneingabe* w, qint64 id)
{
    // The click needs the row as the view shows it, the ID the row in the record set. sourceRowOf
    // translates between them, and a negative result is passed over. Clicking into the list also
    // saves a row that is being typed.
    QTableView* view = w->grd()->view();
    for (int r = 0; r < view->model()->rowCount(); ++r) {
        const int row = w->grd()->sourceRowOf(r);
        if (row >= 0 &&
            w->qry()->valueAt(row, w->qry()->fieldIndex(QStringLiteral("ID"))).toLongLong() == id) {
            ASSERT_TRUE(Desktop::ClickCell(view, view->model()->index(r, 0)));
            return;
        }
    }
    ADD_FAILURE() << "entry " << id << " is not listed";
}

// Reads one column of one judge's row. The column name is placed into the SQL as text because a
// parameter can stand only for a value. NULL, a missing row and a stored zero all come back as
// 0.0.
double stored(StationDb& db, const QString& column, qint64 id, int pruefung, int richter)
{
    return db
        .scalar(QStringLiteral("SELECT %1 FROM NOTENRICHTER WHERE DATEN_ID = %2 AND PRUEFUNG_ID = %3 AND "
                               "RICHTER = %4")
                    .arg(column)
                    .arg(id)
                    .arg(pruefung)
                    .arg(richter))
        .toDouble();
}

// A picture of the window as the screen shows it, kept in NUVIK_SCREENSHOT_DIR.
void screenshot(QWidget* w, const QString& name)
{
    Desktop::Screenshot(w, QStringLiteral("score-entry-") + name);
}

// Turns the caption back into a number: "Ergebnis: 6,125" becomes 6.125. Text that is no number
// gives 0.
double shownResult(TfrmBasisFensterNoteneingabe* w)
{
    QString t = w->pnlErgebnis()->text();
    t.remove(QStringLiteral("Ergebnis: "));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t.toDouble();
}

} // namespace

// Follows one group from the first key stroke to the ranking: judge A's marks stay private until
// Ctrl+PgDn, then the station is told and the database has them. Judge B follows, and the result
// on screen is compared with the ranking's.
TEST(ScoreEntryProgram, TypedScoresAreSavedCommittedAndReachTheStations)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    StationDb db(p);
    db.competition(1, 1, 1, 2); // groups, national sheet with 7 exercises and parts, 2 judges
    db.entry(500, 1, QStringLiteral("Team Nord"), 1);
    // Set before the window opens, because the four vaulters decide how many rows the grid has and
    // which inputs are enabled.
    db.exec(
        QStringLiteral("UPDATE NOTEN SET VOLTIS = 4, N1 = 'Alpha', N2 = 'Beta', N3 = 'Gamma', N4 = 'Delta' "
                       "WHERE DATEN_ID = 500"));
    // The station has to be listening before the first save, whose job it waits for further down.
    ScriptedStation& station = p.Station(QStringLiteral("Richterturm"));

    p.Click(QStringLiteral("miLPOGruppe"));
    auto* w = openWindow<TfrmNoteneingabeLPOGruppe>(p);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Noteneingabe - Gruppen"));
    // Opening the window alone must not count as a change to the data.
    EXPECT_FALSE(p.Main().DatenSindNeu());
    ASSERT_EQ(w->tcRichter()->count(), 2);
    EXPECT_EQ(w->tcRichter()->tabText(0), QStringLiteral("Erna Weiß (A)"));
    EXPECT_EQ(w->tcRichter()->tabText(1), QStringLiteral("Richter B"));
    EXPECT_FALSE(w->miRichter(3)->isVisible());
    EXPECT_EQ(w->SichtbarePanels(), QStringList{QStringLiteral("pnlStandard")});
    // 4 vaulters on 7 exercises: the grid's rows and columns follow.
    EXPECT_TRUE(edit(w, QStringLiteral("dbedStdN74"))->isEnabled());
    EXPECT_FALSE(edit(w, QStringLiteral("dbedStdN75"))->isEnabled());
    EXPECT_FALSE(edit(w, QStringLiteral("dbedStdN81"))->isEnabled());
    // Each vaulter adds 21 to a fixed height of 49, which makes 133 here; each exercise adds 45 to
    // a fixed width of 105, which makes 420.
    EXPECT_EQ(w->Control(QStringLiteral("pnlPflichtMain"))->height(), 4 * 21 + 49);
    EXPECT_EQ(w->Control(QStringLiteral("pnlPflichtLinks"))->width(), 7 * 45 + 105);

    // Judge A: the first key stroke locks the row; Enter walks on; Ctrl+PgDn saves.
    typeInto(edit(w, QStringLiteral("dbedStdN11")), QStringLiteral("8,57"));
    EXPECT_TRUE(w->tblRichter(1)->isEditing());
    // Vertical means down the column: from vaulter 1 to vaulter 2 within exercise 1.
    EXPECT_EQ(focused(), QStringLiteral("dbedStdN12")); // "vertikal" by default
    typeInto(edit(w, QStringLiteral("dbedSchw")), QStringLiteral("7"));
    typeInto(edit(w, QStringLiteral("dbedGest")), QStringLiteral("6,5"));
    typeInto(edit(w, QStringLiteral("dbedAusf")), QStringLiteral("7,2"));
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT NOTE11 FROM NOTENRICHTER WHERE DATEN_ID = 500 AND RICHTER = 1")),
        QVariant()); // not saved yet
    // Taken while the row is still being edited, to show further down that the window computes a
    // score before anything is saved.
    const QString mitten = w->Control(QStringLiteral("lblEndnoteStd"))->property("text").toString();
    ASSERT_TRUE(Desktop::Key(Qt::Key_PageDown, Qt::ControlModifier)); // saves, stays on the last entry
    // The job reaching the station shows that the save was announced; without a job the test ends
    // here.
    ASSERT_TRUE(station.WaitForJob(DataJob::NotenGruppen).has_value());
    EXPECT_FALSE(w->tblRichter(1)->isEditing());
    // 8,57 keeps one decimal and becomes 8.5; rounding would have given 8.6.
    EXPECT_DOUBLE_EQ(stored(db, QStringLiteral("NOTE11"), 500, 1, 1), 8.5); // cut, not rounded
    EXPECT_DOUBLE_EQ(stored(db, QStringLiteral("GEST"), 500, 1, 1), 6.5);
    // Both flags are read as one text, so "00" means that the save has released the lock and has
    // not marked the row as finished.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT SPERRE || FERTIG FROM NOTENRICHTER WHERE DATEN_ID = 500 AND "
                                       "RICHTER = 1")),
              QVariant(QStringLiteral("00")));
    EXPECT_FALSE(mitten.isEmpty());

    // Judge B by Ctrl+B, then the result the window shows is the ranking's.
    ASSERT_TRUE(Desktop::Key(Qt::Key_B, Qt::ControlModifier));
    EXPECT_EQ(w->tcRichter()->currentIndex(), 1);
    // The tab and the data source have to change together, otherwise judge B's marks would go into
    // judge A's row.
    EXPECT_EQ(w->dsRNoten(), w->tblRichter(2));
    typeInto(edit(w, QStringLiteral("dbedGest")), QStringLiteral("5"));
    typeInto(edit(w, QStringLiteral("dbedAusf")), QStringLiteral("6"));
    ASSERT_TRUE(Desktop::Key(Qt::Key_PageDown, Qt::ControlModifier));
    EXPECT_DOUBLE_EQ(stored(db, QStringLiteral("AUSF"), 500, 1, 2), 6.0);
    const double ranking = db.rankingScore(500, 1, 1, 2, 4);
    EXPECT_GT(ranking, 0);
    // The tolerance is half a unit of the third decimal, enough for the rounding of a displayed
    // score.
    EXPECT_NEAR(shownResult(w), ranking, 0.0005);
    screenshot(w, QStringLiteral("gruppe"));
    EXPECT_TRUE(p.MessageTexts().isEmpty()) << p.MessageTexts().join(QLatin1Char('\n')).toStdString();
}

// Two connections compete for one judge row in both directions: first the other station holds it
// and the window is refused, then the window holds it and the other station fails until the window
// has saved.
TEST(ScoreEntryProgram, ASecondStationOnTheSameJudgeRowGetsTheLockMessage)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    StationDb db(p);
    db.competition(1, 4, 2, 1, QStringLiteral("0"));
    db.entry(600, 2, QStringLiteral("Berg"), 1);
    p.Click(QStringLiteral("miLPOEinzel"));
    auto* w = openWindow<TfrmNoteneingabeLPOEinzel>(p);
    ASSERT_NE(w, nullptr);

    // Another station edits judge A's row: the first key stroke here is refused.
    {
        // Left uncommitted on purpose. The pending update keeps the row locked for the window
        // until the rollback at the end of this block.
        Transaction other(db.db(), TransactionParams::window());
        other.executeImmediate(QStringLiteral(
            "UPDATE NOTENRICHTER SET SPERRE = 1 WHERE DATEN_ID = 600 AND PRUEFUNG_ID = 1 AND RICHTER = 1"));
        QLineEdit* e = edit(w, QStringLiteral("dbedSchw"));
        // Click and type directly instead of using typeInto, because a single key stroke is what
        // has to trigger the refusal.
        ASSERT_TRUE(Desktop::Click(e));
        ASSERT_TRUE(Desktop::Type(QStringLiteral("7")));
        EXPECT_FALSE(w->tblRichter(1)->isEditing());
        EXPECT_EQ(p.MessageTexts(), QStringList{msgSperre});
        // The refused key leaves nothing behind, so the scorer does not see a mark that was never
        // accepted.
        EXPECT_EQ(e->text(), QString());
        // Frees the row. Without it the next attempt would be refused as well.
        other.rollback();
    }

    // Now this window holds the row: the other station fails at once, until this one saved.
    typeInto(edit(w, QStringLiteral("dbedSchw")), QStringLiteral("7"));
    // An ASSERT, because the conflict tried next exists only while this window holds the row.
    ASSERT_TRUE(w->tblRichter(1)->isEditing());
    {
        Transaction other(db.db(), TransactionParams::window());
        // The other transaction gets its error at once instead of waiting for the scorer to
        // finish.
        EXPECT_THROW(
            other.executeImmediate(QStringLiteral("UPDATE NOTENRICHTER SET SCHW = 1 WHERE DATEN_ID = "
                                                  "600 AND PRUEFUNG_ID = 1 AND RICHTER = 1")),
            FbError);
        other.rollback();
    }
    ASSERT_TRUE(Desktop::ClickCell(w->grd()->view(),
                                   w->grd()->view()->model()->index(0, 0))); // entering the list saves
    EXPECT_FALSE(w->tblRichter(1)->isEditing());
    // The same row can now be written. The statement touches only ABZUG, so the 7 saved by the
    // window must still be in SCHW afterwards.
    Transaction other(db.db(), TransactionParams::window());
    EXPECT_NO_THROW(other.executeImmediate(QStringLiteral(
        "UPDATE NOTENRICHTER SET ABZUG = 0 WHERE DATEN_ID = 600 AND PRUEFUNG_ID = 1 AND RICHTER = 1")));
    // The commit ends the second station's hold on the row before the value is read back.
    other.commit();
    EXPECT_DOUBLE_EQ(stored(db, QStringLiteral("SCHW"), 600, 1, 1), 7.0);
    screenshot(w, QStringLiteral("einzel"));
}

// With the option on, marks are typed without a comma: 85 means 8,5. A lone 5 could mean 0,5 or 5,
// so the program asks. Wrong input is tried afterwards on a field that already has a good value.
TEST(ScoreEntryProgram, WithoutCommaTheScorerIsAskedAboutSmallValues)
{
    RunningProgram p;
    // Settings are placed before Start(), so the program comes up with them.
    p.SetSetting(QStringLiteral("frmOptionen/chbKeinKomma/Checked"), QStringLiteral("1"));
    ASSERT_TRUE(p.Start());
    StationDb db(p);
    db.competition(1, 6, 3, 2, QStringLiteral("0"));
    db.entry(700, 3, QStringLiteral("Paar"), 1);
    p.Click(QStringLiteral("miLPODoppel"));
    auto* w = openWindow<TfrmNoteneingabeLPODoppel>(p);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->Optionen().KeinKomma);
    const QString frage = shown(QStringLiteral("Soll die Note tatsächlich 0,5 ||oder eher 5 betragen?"));

    // Two digits are clear enough: 85 becomes 8,5 without a question.
    typeInto(edit(w, QStringLiteral("dbedSchw")), QStringLiteral("85"));
    EXPECT_TRUE(p.MessageTexts().isEmpty());
    // One question per mark; its answer is what is stored, and Enter goes on from the input
    // that asked, on the same judge.
    p.Answer = [](const MessageRequest& r) { return r.buttons.value(1, r.defaultButton); }; // "5": as typed
    typeInto(edit(w, QStringLiteral("dbedGest")), QStringLiteral("5"));
    EXPECT_EQ(p.MessageTexts(), QStringList{frage});
    EXPECT_EQ(focused(), QStringLiteral("dbedAusf"));
    // A message box takes the focus for a while; the test makes sure that this neither switches
    // the judge nor ends the editing.
    EXPECT_EQ(w->tcRichter()->currentIndex(), 0);
    EXPECT_TRUE(w->tblRichter(1)->isEditing());
    // Clears the scripted answer, so the next question gets the default one.
    p.Answer = {};
    typeInto(edit(w, QStringLiteral("dbedAusf")), QStringLiteral("5")); // first button: 0,5
    // The same 5 is asked about again: an answer holds for one mark and is not remembered for the
    // next.
    EXPECT_EQ(p.MessageTexts(), (QStringList{frage, frage}));
    EXPECT_EQ(focused(), QStringLiteral("dbedPferdenote"));
    EXPECT_EQ(w->tcRichter()->currentIndex(), 0);

    // A value the field cannot hold and a text that is no number: one message each, the input
    // keeps the focus and the stored mark stays.
    struct Falsch {
        const char* typed;
        QString message;
    };
    const Falsch faelle[] = {
        {"110", QStringLiteral("11 ist kein gültiger Wert. Der erlaubte Bereich ist 0 bis 10.")},
        {"abc", QStringLiteral("'abc' ist kein gültiger Gleitkommawert.")},
    };
    for (const Falsch& f : faelle) {
        SCOPED_TRACE(f.typed);
        // Counting from here shows that each wrong text brings exactly one message, even though
        // Enter both ends the input and tries to move on.
        const qsizetype vorher = p.MessageTexts().size();
        typeInto(edit(w, QStringLiteral("dbedSchw")), QString::fromLatin1(f.typed));
        ASSERT_EQ(p.MessageTexts().size(), vorher + 1)
            << p.MessageTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(p.MessageTexts().last(), f.message);
        EXPECT_EQ(focused(), QStringLiteral("dbedSchw"));
        EXPECT_EQ(w->tcRichter()->currentIndex(), 0);
        // The field goes back to the 8,5 entered earlier instead of keeping the rejected text.
        EXPECT_EQ(edit(w, QStringLiteral("dbedSchw"))->text(), QStringLiteral("8,5"));
    }
    // The last input of the panel: Enter goes on to judge B.
    typeInto(edit(w, QStringLiteral("dbedPferdenote")), QStringLiteral("100"));
    EXPECT_EQ(w->tcRichter()->currentIndex(), 1);

    ASSERT_TRUE(Desktop::Key(Qt::Key_PageDown, Qt::ControlModifier));
    EXPECT_DOUBLE_EQ(stored(db, QStringLiteral("SCHW"), 700, 1, 1), 8.5);
    EXPECT_DOUBLE_EQ(stored(db, QStringLiteral("GEST"), 700, 1, 1), 5.0);
    EXPECT_DOUBLE_EQ(stored(db, QStringLiteral("AUSF"), 700, 1, 1), 0.5);
    EXPECT_DOUBLE_EQ(stored(db, QStringLiteral("PFERDENOTE"), 700, 1, 1), 10.0);
    // stored() gives 0.0 for NULL too, so this holds whether judge B's field is empty or zero.
    EXPECT_EQ(stored(db, QStringLiteral("SCHW"), 700, 1, 2), 0.0); // judge B untouched
    screenshot(w, QStringLiteral("doppel"));
}

// Runs the same walk through a national and an FEI window: C from a protocol cell, back to A, then
// D and B from a score input, and on to the next entry and back. After each change of judge, the
// tab, the table and the focus are checked.
TEST(ScoreEntryProgram, EveryJudgeIsReachedByItsKeyFromAnyInput)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    StationDb db(p);
    // Freestyle technique with its protocol cells, four judges, national and FEI rules.
    db.competition(1, 250, 2, 4, QStringLiteral("1"));
    db.competition(2, 118, 2, 4, QStringLiteral("2"));
    db.entry(1600, 2, QStringLiteral("Erste"), 1);
    db.entry(1601, 2, QStringLiteral("Zweite"), 1);
    db.entry(1602, 2, QStringLiteral("Dritte"), 2);
    db.entry(1603, 2, QStringLiteral("Vierte"), 2);
    struct Fenster {
        const char* command;
        qint64 first, second;
        int pruefung;
    };
    const Fenster fenster[] = {{"miLPOEinzel", 1600, 1601, 1}, {"miFEIEinzel", 1602, 1603, 2}};
    for (const Fenster& f : fenster) {
        SCOPED_TRACE(f.command);
        p.Click(QString::fromLatin1(f.command));
        // The two windows are different classes, so the window is taken as the active one and cast
        // to their common base.
        auto* w =
            qobject_cast<TfrmBasisFensterNoteneingabe*>(p.Main().mdiArea()->activeSubWindow()->widget());
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->SichtbarePanels(), QStringList{QStringLiteral("pnlTechniqueScore")});
        ASSERT_EQ(w->qry()->value(QStringLiteral("ID")).toLongLong(), f.first);
        const auto judge = [w] { return w->tcRichter()->currentIndex(); };
        // A judge is reached only when the marks go to that judge's table and the cursor is in a
        // line edit, ready for typing.
        const auto onJudge = [w](int position) {
            EXPECT_EQ(w->dsRNoten(), w->tblRichter(position));
            EXPECT_TRUE(qobject_cast<QLineEdit*>(Desktop::FocusWidget())) << focused().toStdString();
        };
        // The scorer starts in the first protocol cell; judge C is one key away, and C's marks
        // go into C's row from the keyboard.
        EXPECT_EQ(focused(), QStringLiteral("edProt1"));
        ASSERT_TRUE(Desktop::Key(Qt::Key_C, Qt::ControlModifier));
        EXPECT_EQ(judge(), 2);
        onJudge(3);
        EXPECT_EQ(focused(), QStringLiteral("edProt1"));
        // Each character fills one cell and moves on: "d" in cell 1, "3" in cell 2, the cursor in
        // cell 3.
        ASSERT_TRUE(Desktop::Type(QStringLiteral("d3")));
        EXPECT_EQ(focused(), QStringLiteral("edProt3"));
        // From a protocol cell back to judge A, which saves C's row.
        ASSERT_TRUE(Desktop::Key(Qt::Key_A, Qt::ControlModifier));
        EXPECT_EQ(judge(), 0);
        onJudge(1);
        // Joining the two columns tests both at once, since in SQL a NULL on either side makes the
        // whole result NULL. The small "d" is stored as a capital.
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT P001 || P002 FROM NOTENRICHTER WHERE DATEN_ID = %1 AND "
                                           "RICHTER = 3")
                                .arg(f.first))
                      .toString(),
                  QStringLiteral("D3"));
        // From a score input to D and B.
        // (a spin edit under national rules, a line edit under FEI rules)
        auto* ausf = w->findChild<QWidget*>(QStringLiteral("edTechAusf"));
        ASSERT_NE(ausf, nullptr);
        scrollTo(ausf);
        ASSERT_TRUE(Desktop::Click(ausf));
        ASSERT_TRUE(Desktop::Key(Qt::Key_D, Qt::ControlModifier));
        EXPECT_EQ(judge(), 3);
        onJudge(4);
        ASSERT_TRUE(Desktop::Key(Qt::Key_B, Qt::ControlModifier));
        EXPECT_EQ(judge(), 1);
        onJudge(2);
        // The next entry keeps judge B's tab; judge A's key brings A back there too.
        ASSERT_TRUE(Desktop::Key(Qt::Key_PageDown, Qt::ControlModifier));
        ASSERT_EQ(w->qry()->value(QStringLiteral("ID")).toLongLong(), f.second);
        EXPECT_EQ(judge(), 1);
        onJudge(2);
        ASSERT_TRUE(Desktop::Key(Qt::Key_A, Qt::ControlModifier));
        EXPECT_EQ(judge(), 0);
        onJudge(1);
        ASSERT_TRUE(Desktop::Key(Qt::Key_PageUp, Qt::ControlModifier));
        EXPECT_EQ(w->qry()->value(QStringLiteral("ID")).toLongLong(), f.first);
        screenshot(w, QString::fromLatin1(f.command));
    }
    // Changing judges and entries saves silently, so the whole walk must pass without a message.
    EXPECT_TRUE(p.MessageTexts().isEmpty()) << p.MessageTexts().join(QLatin1Char('\n')).toStdString();
}

// A refresh in the middle of typing would take the mark away from the scorer. The test stops after
// "6,", lets the refresh become due, finishes the mark and expects the new entry to appear only
// after the save.
TEST(ScoreEntryProgram, ARefreshFromAnotherStationWaitsUntilTheRowIsSaved)
{
    RunningProgram p;
    // "Keine automatische Aktualisierung übers Netzwerk" is on by default.
    p.SetSetting(QStringLiteral("frmOptionen/chbNoteneingabeKeinAutoRefresh/Checked"), QStringLiteral("0"));
    ASSERT_TRUE(p.Start());
    StationDb db(p);
    db.competition(1, 4, 2, 1, QStringLiteral("0"));
    db.entry(800, 2, QStringLiteral("Adler"), 1);
    ScriptedStation& station = p.Station(QStringLiteral("Meldestelle"));
    p.Click(QStringLiteral("miLPOEinzel"));
    auto* w = openWindow<TfrmNoteneingabeLPOEinzel>(p);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->qry()->rowCount(), 1);

    QLineEdit* e = edit(w, QStringLiteral("dbedSchw"));
    ASSERT_TRUE(Desktop::Click(e));
    // No Enter follows, so the row stays in edit with half a number in the input.
    ASSERT_TRUE(Desktop::Type(QStringLiteral("6,")));
    db.entry(801, 2, QStringLiteral("Biber"), 1); // a station adds an entry and tells everyone
    station.Send(DataJob::NotenEinzel);
    // Waits longer than one refresh interval; otherwise an unchanged row count would prove
    // nothing.
    Desktop::Pause(TfrmBasisFensterData::RefreshIntervalMs + 700);
    EXPECT_EQ(w->qry()->rowCount(), 1); // not while the scorer types
    // Typing simply continues: the text is "6,5" only if neither focus nor content was disturbed
    // in the meantime.
    ASSERT_TRUE(Desktop::Type(QStringLiteral("5")));
    EXPECT_EQ(e->text(), QStringLiteral("6,5"));
    ASSERT_TRUE(Desktop::Key(Qt::Key_Return));
    ASSERT_TRUE(Desktop::ClickCell(w->grd()->view(), w->grd()->view()->model()->index(0, 0)));
    // The refresh that was held back is caught up after the save, within nine seconds at most and
    // without a second message from the station.
    EXPECT_TRUE(WaitUntil([&] { return w->qry()->rowCount() == 2; }, 9000));
    EXPECT_DOUBLE_EQ(stored(db, QStringLiteral("SCHW"), 800, 1, 1), 6.5);
}

// Judge table 2 has to find a second judge. Competition 1 has three judges and is listed,
// competition 2 has one and is left out; inside the window only position B can be used.
TEST(ScoreEntryProgram, AJudgeTableSeesOnlyItsOwnPosition)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    StationDb db(p);
    db.competition(1, 4, 2, 3, QStringLiteral("0"));
    db.competition(2, 4, 2, 1, QStringLiteral("0"));
    db.entry(900, 2, QStringLiteral("Drei"), 1);
    db.entry(901, 2, QStringLiteral("Einer"), 2);
    // The role is chosen before the window is opened, so that it opens with the restrictions.
    p.Click(QStringLiteral("miRichterTisch2"));
    p.Click(QStringLiteral("miLPOEinzel"));
    auto* w = openWindow<TfrmNoteneingabeLPOEinzel>(p);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->qry()->rowCount(), 1); // the competition with one judge is not listed
    EXPECT_EQ(w->tcRichter()->count(), 3);
    EXPECT_EQ(w->tcRichter()->currentIndex(), 1);
    // The other judges' tabs stay visible but are disabled, and so is the menu item for judge 1,
    // leaving no way round by the keyboard.
    EXPECT_FALSE(w->tcRichter()->isTabEnabled(0));
    EXPECT_FALSE(w->tcRichter()->isTabEnabled(2));
    EXPECT_FALSE(w->miRichter(1)->isEnabled());
    EXPECT_TRUE(w->miRichter(2)->isEnabled());
    // isHidden tells whether the panel itself was hidden; isVisible would also be false because of
    // a hidden parent.
    EXPECT_TRUE(w->pnlErgebnis()->isHidden());
    typeInto(edit(w, QStringLiteral("dbedSchw")), QStringLiteral("9"));
    ASSERT_TRUE(Desktop::Key(Qt::Key_PageDown, Qt::ControlModifier));
    // The mark has to land in row 2, although the scorer never chose a judge.
    EXPECT_DOUBLE_EQ(stored(db, QStringLiteral("SCHW"), 900, 1, 2), 9.0);
}

// Types marks for judge A on five kinds of sheet, pages on after each one, and compares
// afterwards. The second pass clicks every entry again, so the window works from the saved rows,
// just as the ranking does.
TEST(ScoreEntryProgram, TheRankingGivesTheScoreTheWindowShowedForEverySheetFamily)
{
    struct Case {
        int sheet;
        int judges;
        bool horseJudgeA;
        QList<QPair<QString, QString>> typed; // input, text
        QString panel;
    };
    // Each case brings up a different panel. The second uses the same sheet as the first, but
    // judge A judges the horse there, which leads to pnlHorseScore instead of pnlStandard.
    const QList<Case> cases = {
        {4,
         1,
         false,
         {{"dbedStdN11", "8"},
          {"dbedStdN21", "7,5"},
          {"dbedSchw", "7"},
          {"dbedGest", "6,5"},
          {"dbedAusf", "7"}},
         "pnlStandard"},
        {4,
         2,
         true,
         {{"dbedPN11", "7"}, {"dbedPN21", "6,5"}, {"dbedPN71", "6"}, {"dbedPN12", "0,5"}, {"dbedPN81", "7"}},
         "pnlHorseScore"},
        {351, 3, false, {{"dbedN11", "7,5"}, {"dbedN21", "6,8"}, {"dbedN31", "7"}}, "pnlCompScore"},
        {250,
         3,
         false,
         {{"edANZAHLS", "2"}, {"edANZAHLM", "3"}, {"edANZAHLL", "1"}, {"edTechAusf", "4"}},
         "pnlTechniqueScore"},
        {344,
         3,
         false,
         {{"dbedTNZ", "7"}, {"dbedTNO", "6"}, {"dbedTNP", "8"}, {"edTAusf", "3"}, {"edTAnzahlL", "4"}},
         "pnlTechScore"},
    };
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    StationDb db(p);
    // Case i gets competition i + 1 and entry 1000 + i, so the ID alone tells which case is on
    // screen.
    for (int i = 0; i < cases.size(); ++i) {
        db.competition(i + 1, cases[i].sheet, 2, cases[i].judges, QStringLiteral("1"),
                       cases[i].horseJudgeA ? QStringLiteral("1") : QStringLiteral("0"));
        // The numbered names should keep the list in the order of the cases, because the typing
        // loop moves on with Ctrl+PgDn. The check of the ID in that loop guards this.
        db.entry(1000 + i, 2, QStringLiteral("Voltigierer %1").arg(i), i + 1);
    }
    p.Click(QStringLiteral("miLPOEinzel"));
    auto* w = openWindow<TfrmNoteneingabeLPOEinzel>(p);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->qry()->rowCount(), cases.size());
    for (int i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].sheet);
        ASSERT_EQ(w->qry()->value(QStringLiteral("ID")).toLongLong(), 1000 + i);
        EXPECT_EQ(w->SichtbarePanels(), QStringList{cases[i].panel});
        // anyInput is needed because counts and deductions are spin edits while the marks are line
        // edits.
        for (const auto& [input, text] : cases[i].typed)
            typeInto(anyInput(w, input), text);
        // Read before the save, so it proves that the typed marks already count in the window.
        // Without it, two zeros could agree in the comparison below.
        const double judgeA = w->RichterNote(1);
        EXPECT_GT(judgeA, 0);
        screenshot(w, QStringLiteral("einzel_%1").arg(cases[i].sheet));
        ASSERT_TRUE(Desktop::Key(Qt::Key_PageDown, Qt::ControlModifier)); // saves, next entry
    }
    for (int i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].sheet);
        clickEntry(w, 1000 + i);
        // Where a case has further judges, their rows stay empty on both sides, so the window and
        // the ranking also have to treat missing judges alike. The last argument is 1, as an
        // individual entry has one vaulter.
        EXPECT_NEAR(w->Ergebnis(), db.rankingScore(1000 + i, i + 1, 2, cases[i].judges, 1), 0.0005);
    }
    EXPECT_TRUE(p.MessageTexts().isEmpty()) << p.MessageTexts().join(QLatin1Char('\n')).toStdString();
}

// Three marks are accepted, the fourth turns the check red and brings the message, and setting
// that fourth mark to 0 clears the check again.
TEST(ScoreEntryProgram, TheTechniqueCheckMarksMoreThanThreeOfFiveScores)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    StationDb db(p);
    db.competition(1, 344, 2, 1);
    db.entry(1100, 2, QStringLiteral("Technik"), 1);
    p.Click(QStringLiteral("miLPOEinzel"));
    auto* w = openWindow<TfrmNoteneingabeLPOEinzel>(p);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("lblTechDivisor"))->text(), QStringLiteral("/ 4 ="));
    typeInto(edit(w, QStringLiteral("dbedTNZ")), QStringLiteral("7"));
    typeInto(edit(w, QStringLiteral("dbedTNO")), QStringLiteral("6"));
    typeInto(edit(w, QStringLiteral("dbedTNP")), QStringLiteral("8"));
    EXPECT_FALSE(w->TechnikRot());
    typeInto(edit(w, QStringLiteral("dbedTNA")), QStringLiteral("5"));
    EXPECT_TRUE(w->TechnikRot());
    EXPECT_EQ(p.MessageTexts(), QStringList{shown(TfrmNoteneingabeLPOEinzel::msgTechnikUebungen)});
    // A zero counts as no mark here, so only three remain and the entry can be saved.
    typeInto(edit(w, QStringLiteral("dbedTNA")), QStringLiteral("0"));
    EXPECT_FALSE(w->TechnikRot());
    ASSERT_TRUE(Desktop::Key(Qt::Key_PageDown, Qt::ControlModifier));
    // The mark typed into dbedTNP is found in NOTE31, so the input names do not match the column
    // names on this panel.
    EXPECT_DOUBLE_EQ(stored(db, QStringLiteral("NOTE31"), 1100, 1, 1), 8.0);
}

// The entry gets two different start numbers, 5 of its own and 17 for the competition, so the
// value shown tells which table it came from.
TEST(ScoreEntryProgram, StartNumbersGivenPerCompetitionAreTheEntrysOwn)
{
    RunningProgram p;
    // Switches to start numbers per competition, which the window later reports as
    // StartnummerProPruefung.
    p.SetSetting(QStringLiteral("frmOptionen/rgStartnummern/ItemIndex"), QStringLiteral("1"));
    ASSERT_TRUE(p.Start());
    StationDb db(p);
    db.competition(1, 4, 2, 1, QStringLiteral("0"));
    db.entry(1200, 2, QStringLiteral("Nummer"), 1);
    db.exec(QStringLiteral("UPDATE DATEN SET STARTNR = 5 WHERE ID = 1200"));
    db.exec(QStringLiteral("UPDATE NOTEN SET STARTNR = 17 WHERE DATEN_ID = 1200"));
    p.Click(QStringLiteral("miLPOEinzel"));
    auto* w = openWindow<TfrmNoteneingabeLPOEinzel>(p);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->Optionen().StartnummerProPruefung);
    EXPECT_EQ(w->qry()->value(QStringLiteral("STARTNR")).toInt(), 17);
}

// The scorer leaves the window without any saving command. Activating another window has to end
// the editing, store the mark and inform the stations.
TEST(ScoreEntryProgram, TurningToAnotherWindowSavesTheTypedRow)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    StationDb db(p);
    db.competition(1, 4, 2, 1, QStringLiteral("0"));
    db.entry(1300, 2, QStringLiteral("Wechsel"), 1);
    ScriptedStation& station = p.Station(QStringLiteral("Richterturm"));
    p.Click(QStringLiteral("miLPOEinzel"));
    auto* w = openWindow<TfrmNoteneingabeLPOEinzel>(p);
    ASSERT_NE(w, nullptr);
    typeInto(edit(w, QStringLiteral("dbedGest")), QStringLiteral("6,4"));
    // Makes sure that a row is really open, otherwise the change of window would have nothing to
    // save.
    ASSERT_TRUE(w->tblRichter(1)->isEditing());
    p.Click(QStringLiteral("miNochZuZahlen")); // another working window becomes active
    EXPECT_TRUE(station.WaitForJob(DataJob::NotenEinzel).has_value());
    EXPECT_FALSE(w->tblRichter(1)->isEditing());
    EXPECT_DOUBLE_EQ(stored(db, QStringLiteral("GEST"), 1300, 1, 1), 6.4);
}

// Whether a score window opens depends on three things: the kind of the entry, the rule set of its
// competition, and whether that competition has a judge for the chosen table. If one fails, a
// message and the participants window come instead.
TEST(ScoreEntryProgram, ANewWindowNeedsAnEntryOfItsKindAndRuleSetForThisJudgeTable)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    StationDb db(p);
    db.competition(1, 4, 2, 4, QStringLiteral("1"));   // individuals, national, 4 judges
    db.competition(2, 1, 1, 6, QStringLiteral("0"));   // groups, other competition, 6 judges
    db.competition(3, 119, 3, 5, QStringLiteral("2")); // pas de deux, FEI, 5 judges
    db.entry(1400, 2, QStringLiteral("Einzeln"), 1);
    db.entry(1401, 1, QStringLiteral("Gruppe"), 2);
    db.entry(1402, 3, QStringLiteral("Paar"), 3);
    const QString refusal =
        QStringLiteral("Bitte erfassen Sie zunächst mindestens einen Teilnehmer für diese Kategorie!");
    struct Case {
        const char* role;
        const char* command;
        const char* window; // nullptr: refused
    };
    // A judge table needs a competition with at least that many judges. Table 4 passes with 4
    // judges while table 5 fails there; table 5 passes with 5 judges while table 6 fails. Each
    // combination of kind and rule set occurs in one competition, so a refusal has a single cause.
    const Case cases[] = {
        {"miNormal", "miLPOEinzel", "TfrmNoteneingabeLPOEinzel"},
        {"miNormal", "miFEIEinzel", nullptr},
        {"miNormal", "miLPOGruppe", "TfrmNoteneingabeLPOGruppe"}, // "other" counts as national
        {"miNormal", "miFEIGruppe", nullptr},
        {"miNormal", "miLPODoppel", nullptr},
        {"miNormal", "miFEIDoppel", "TfrmNoteneingabeFEIDoppel"},
        {"miAnsage", "miLPOEinzel", "TfrmNoteneingabeLPOEinzel"},
        {"miRichterTisch4", "miLPOEinzel", "TfrmNoteneingabeLPOEinzel"},
        {"miRichterTisch5", "miLPOEinzel", nullptr}, // only 4 judges there
        {"miRichterTisch5", "miLPOGruppe", "TfrmNoteneingabeLPOGruppe"},
        {"miRichterTisch5", "miFEIDoppel", "TfrmNoteneingabeFEIDoppel"},
        {"miRichterTisch6", "miFEIDoppel", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.role) + " " + c.command);
        // Every case starts without windows; one left open by the previous case could otherwise be
        // taken for the result.
        p.Main().AlleSchliessen();
        p.Click(QString::fromLatin1(c.role));
        // Messages add up over the whole test, so each case compares with the count at its own
        // start.
        const qsizetype messages = p.MessageTexts().size();
        p.Click(QString::fromLatin1(c.command));
        QMdiSubWindow* active = p.Main().mdiArea()->activeSubWindow();
        ASSERT_NE(active, nullptr);
        // The class is compared by name so that the expected window can stand in the table as
        // plain text.
        const QString shownClass = QString::fromLatin1(active->widget()->metaObject()->className());
        if (c.window) {
            EXPECT_EQ(shownClass, QString::fromLatin1(c.window));
            EXPECT_EQ(p.MessageTexts().size(), messages);
        }
        else {
            // The participants window comes up instead, so the missing entry can be made.
            EXPECT_EQ(shownClass, QStringLiteral("TfrmTeilnehmer"));
            // Only the participants window is open, so the refused score window has not been left
            // behind.
            EXPECT_EQ(p.Main().mdiArea()->subWindowList().size(), 1);
            ASSERT_EQ(p.MessageTexts().size(), messages + 1);
            EXPECT_EQ(p.MessageTexts().last(), refusal);
        }
    }

    // An open participants window is brought to the front rather than opened a second time.
    p.Main().AlleSchliessen();
    p.Click(QStringLiteral("miNormal"));
    // Refused, because the only pair competes under FEI rules; this is what opens the participants
    // window. The next command puts a second window in front of it.
    p.Click(QStringLiteral("miLPODoppel"));
    p.Click(QStringLiteral("miNochZuZahlen"));
    ASSERT_EQ(p.Main().mdiArea()->subWindowList().size(), 2);
    // Refused again. Two windows before and two after, with the participants window active, show
    // that the open one was reused.
    p.Click(QStringLiteral("miFEIEinzel"));
    EXPECT_EQ(p.Main().mdiArea()->subWindowList().size(), 2);
    EXPECT_EQ(QString::fromLatin1(p.Main().mdiArea()->activeSubWindow()->widget()->metaObject()->className()),
              QStringLiteral("TfrmTeilnehmer"));

    // A station's new entry counts at once.
    db.entry(1403, 2, QStringLiteral("Spaet"), 3);
    p.Click(QStringLiteral("miFEIEinzel"));
    EXPECT_NE(openWindow<TfrmNoteneingabeFEIEinzel>(p), nullptr);
    p.Main().AlleSchliessen();
}

// Opens all six score windows, one for each combination of group, individual or pair with national
// or FEI rules, and reads the headings of the columns that are visible.
TEST(ScoreEntryProgram, EveryWindowHidesTheHeadNumberInItsList)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    StationDb db(p);
    struct Fenster {
        const char* command;
        int sheet, art;
        const char* istLpo;
    };
    const Fenster fenster[] = {{"miLPOGruppe", 1, 1, "1"},   {"miLPOEinzel", 4, 2, "1"},
                               {"miLPODoppel", 6, 3, "1"},   {"miFEIGruppe", 110, 1, "2"},
                               {"miFEIEinzel", 118, 2, "2"}, {"miFEIDoppel", 119, 3, "2"}};
    // Each window gets its own competition and entry, since it would not open without an entry of
    // its kind and rule set.
    for (int i = 0; i < 6; ++i) {
        db.competition(i + 1, fenster[i].sheet, fenster[i].art, 2, QString::fromLatin1(fenster[i].istLpo));
        db.entry(1800 + i, fenster[i].art, QStringLiteral("Kopf"), i + 1);
    }
    for (const Fenster& f : fenster) {
        SCOPED_TRACE(f.command);
        p.Click(QString::fromLatin1(f.command));
        // The earlier windows stay open, so the one just opened is found as the active window.
        auto* w =
            qobject_cast<TfrmBasisFensterNoteneingabe*>(p.Main().mdiArea()->activeSubWindow()->widget());
        ASSERT_NE(w, nullptr);
        QTableView* view = w->grd()->view();
        // Collects only what the scorer can see, since hidden columns still belong to the model.
        // Inside this loop the name covers the helper function shown().
        QStringList shown;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (!view->isColumnHidden(c))
                shown << view->model()->headerData(c, Qt::Horizontal).toString();
        // Checked first because an empty list of headings would satisfy the second expectation
        // without proving anything.
        EXPECT_TRUE(shown.contains(QStringLiteral("Pferd"))) << shown.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(shown.contains(QStringLiteral("Kopfnr."))) << shown.join(QLatin1Char('|')).toStdString();
    }
}

// Checks the group window's layout: first the standard panel with its captions and sums, then the
// horse, composition and technique panels, which one competition brings up through its three
// judges.
TEST(ScoreEntryProgram, TheGroupPanelsShowEveryCaptionWholeAndEachSumOnItsVaultersRow)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    StationDb db(p);
    db.competition(1, 1, 1, 1); // the standard panel: 7 exercises
    db.entry(1900, 1, QStringLiteral("Team Nord"), 1);
    db.exec(
        QStringLiteral("UPDATE NOTEN SET VOLTIS = 4, N1 = 'Alpha', N2 = 'Beta', N3 = 'Gamma', N4 = 'Delta' "
                       "WHERE DATEN_ID = 1900"));
    // Freestyle: judge A for the horse, B for the composition, C for the technique.
    db.competition(2, 252, 1, 3, QStringLiteral("1"), QStringLiteral("1"));
    // Makes judge B the one for the composition. competition() sets only the horse judge, so this
    // is added before the entry joins and the window opens.
    db.exec(QStringLiteral("UPDATE PRUEFUNGEN SET ARTISTICRICHTER = 1, ARTISTICRICHTERB = '1' WHERE ID = 2"));
    db.entry(1901, 1, QStringLiteral("Team Sued"), 2);

    p.Click(QStringLiteral("miLPOGruppe"));
    auto* w = openWindow<TfrmNoteneingabeLPOGruppe>(p);
    ASSERT_NE(w, nullptr);
    // Gives the panels as much room as possible, so that captions are measured in a window of
    // realistic size.
    qobject_cast<QMdiSubWindow*>(w->parentWidget())->showMaximized();
    clickEntry(w, 1900);
    ASSERT_EQ(w->SichtbarePanels(), QStringList{QStringLiteral("pnlStandard")});
    // Records a missing label and returns null. A caller that uses the pointer directly would stop
    // the program there.
    const auto label = [w](const QString& name) {
        auto* l = w->findChild<QLabel*>(name);
        EXPECT_NE(l, nullptr) << name.toStdString();
        return l;
    };

    // Each exercise's head shows its whole name over its column, hyphenated where a word is
    // wider than the column.
    const QStringList uebungen = {QStringLiteral("Aufsprung"), QStringLiteral("Grundsitz"),
                                  QStringLiteral("Fahne"),     QStringLiteral("Mühle"),
                                  QStringLiteral("Schere"),    QStringLiteral("Stehen"),
                                  QStringLiteral("Flanke")};
    for (int e = 1; e <= 7; ++e) {
        QLabel* kopf = label(QStringLiteral("lblStdPflicht%1").arg(e));
        ASSERT_NE(kopf, nullptr);
        // Taking out hyphen and line break has to give the full word: "Auf-\nsprung" becomes
        // "Aufsprung". A caption that was cut short would fail here.
        EXPECT_EQ(QString(kopf->text()).remove(QStringLiteral("-\n")), uebungen[e - 1]);
        // Each line is measured on its own in the label's real font, because the widest line
        // decides whether the caption fits.
        for (const QString& zeile : kopf->text().split(QLatin1Char('\n')))
            EXPECT_LE(kopf->fontMetrics().horizontalAdvance(zeile), kopf->contentsRect().width())
                << zeile.toStdString();
    }
    EXPECT_EQ(label(QStringLiteral("lblStdPflicht1"))->text(), QStringLiteral("Auf-\nsprung"));
    EXPECT_EQ(label(QStringLiteral("lblStdPflicht2"))->text(), QStringLiteral("Grund-\nsitz"));
    // The exercises' sums are divided by the number of vaulters.
    EXPECT_EQ(label(QStringLiteral("dblblVoltis"))->text(), QStringLiteral(": 4 ="));
    // A vaulter's sum stands on the vaulter's row.
    typeInto(edit(w, QStringLiteral("dbedStdN12")), QStringLiteral("8"));
    for (int v = 1; v <= 4; ++v) {
        SCOPED_TRACE(v);
        QLabel* summe = label(QStringLiteral("lblSummePflicht%1").arg(v));
        QLineEdit* zelle = edit(w, QStringLiteral("dbedStdN1%1").arg(v));
        ASSERT_NE(summe, nullptr);
        // Label and input have different parents, so both centres are converted to the window's
        // coordinates; two pixels of difference are allowed.
        EXPECT_NEAR(summe->mapTo(w, summe->rect().center()).y(), zelle->mapTo(w, zelle->rect().center()).y(),
                    2);
        EXPECT_EQ(summe->text(), v == 2 ? QStringLiteral("8,0") : QStringLiteral("0,0"));
    }
    screenshot(w, QStringLiteral("gruppe-standard"));

    // The horse judge's criteria read as words.
    clickEntry(w, 1901);
    ASSERT_EQ(w->SichtbarePanels(), QStringList{QStringLiteral("pnlHorseScore")});
    // The criteria are looked up by their text among all labels of the panel, so their order and
    // names do not matter.
    QStringList kriterien;
    for (QLabel* l : w->Panel(QStringLiteral("pnlHorseScore"))->findChildren<QLabel*>())
        kriterien << l->text();
    for (const char* k : {"Takt", "Losgelassenheit", "Anlehnung", "Schwung", "Geraderichtung", "Versammlung"})
        EXPECT_TRUE(kriterien.contains(QString::fromLatin1(k))) << k;
    // The composition's parts are weighted in percent.
    ASSERT_TRUE(Desktop::Key(Qt::Key_B, Qt::ControlModifier));
    ASSERT_EQ(w->SichtbarePanels(), QStringList{QStringLiteral("pnlArtisticScore")});
    const char* gewichte[] = {"50 %", "25 %", "25 %"};
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(w->Panel(QStringLiteral("pnlArtisticScore"))
                      ->findChild<QLabel*>(QStringLiteral("dblblART%1_FAKTOR").arg(i))
                      ->text(),
                  QString::fromLatin1(gewichte[i - 1]));
    // The technique's execution: the deductions' sum divided by the number of exercises.
    ASSERT_TRUE(Desktop::Key(Qt::Key_C, Qt::ControlModifier));
    ASSERT_EQ(w->SichtbarePanels(), QStringList{QStringLiteral("pnlTechniqueScore")});
    // 5 and 3 make the 8 exercises that both labels have to show below.
    typeInto(spin(w, QStringLiteral("edANZAHLS")), QStringLiteral("5"));
    typeInto(spin(w, QStringLiteral("edANZAHLM")), QStringLiteral("3"));
    typeInto(spin(w, QStringLiteral("edTechAusf")), QStringLiteral("4"));
    QWidget* technik = w->Panel(QStringLiteral("pnlTechniqueScore"));
    QLabel* anzUebungen = nullptr;
    // This caption is found by its text, and the loop keeps the last match.
    for (QLabel* l : technik->findChildren<QLabel*>())
        if (l->text() == QStringLiteral("/ Anz. Übungen"))
            anzUebungen = l;
    ASSERT_NE(anzUebungen, nullptr);
    EXPECT_TRUE(anzUebungen->isVisible());
    EXPECT_EQ(label(QStringLiteral("lblTechAusfElements"))->text(), QStringLiteral("8"));
    // The count stands in two places on the panel; both have to follow the same inputs.
    EXPECT_EQ(label(QStringLiteral("lblTechAusfElements"))->text(),
              label(QStringLiteral("lblTechElements"))->text());
    screenshot(w, QStringLiteral("gruppe-technik"));
    EXPECT_TRUE(p.MessageTexts().isEmpty()) << p.MessageTexts().join(QLatin1Char('\n')).toStdString();
}

// Sets three counts and a sum of deductions, tries to replace values with 2,5, and then steps a
// count with the arrow keys. After each step the computed execution has to agree with the numbers
// on screen and, after saving, with the database.
TEST(ScoreEntryProgram, AWholeNumberFieldRefusesAFractionAndComputesWithWhatItShows)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    StationDb db(p);
    db.competition(1, 347, 3, 2); // pas de deux freestyle: the technique panel, two judges
    db.entry(2000, 3, QStringLiteral("Paar"), 1);
    p.Click(QStringLiteral("miLPODoppel"));
    auto* w = openWindow<TfrmNoteneingabeLPODoppel>(p);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->SichtbarePanels(), QStringList{QStringLiteral("pnlTechniqueScore")});
    QLabel* ausfuehrung =
        w->Panel(QStringLiteral("pnlTechniqueScore"))->findChild<QLabel*>(QStringLiteral("lblCalcAusf"));
    ASSERT_NE(ausfuehrung, nullptr);
    // Looks the label up anew at each call, so it returns the text of that moment.
    const auto elemente = [w] { return w->findChild<QLabel*>(QStringLiteral("lblTechElements"))->text(); };

    // The counts and the deductions' sum are spin edits: a count is typed, Enter walks on.
    typeInto(spin(w, QStringLiteral("edANZAHLS")), QStringLiteral("4"));
    EXPECT_EQ(focused(), QStringLiteral("edANZAHLM"));
    typeInto(spin(w, QStringLiteral("edANZAHLM")), QStringLiteral("4"));
    typeInto(spin(w, QStringLiteral("edANZAHLL")), QStringLiteral("4"));
    EXPECT_EQ(focused(), QStringLiteral("edANZAHLX"));
    typeInto(spin(w, QStringLiteral("edTechAusf")), QStringLiteral("2"));
    // 4 + 4 + 4, the number by which the deductions are divided.
    EXPECT_EQ(elemente(), QStringLiteral("12"));

    // A fraction is refused with one message, by Enter and by leaving the field with Tab; the
    // field shows its value again.
    struct Fall {
        const char* input;
        const char* shownBefore;
        Qt::Key key;
    };
    // Two cases end the input with Enter and one with Tab, as leaving the field takes another way
    // to the same check.
    const Fall faelle[] = {{"edTechAusf", "2", Qt::Key_Return},
                           {"edANZAHLL", "4", Qt::Key_Return},
                           {"edANZAHLM", "4", Qt::Key_Tab}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.input);
        const qsizetype vorher = p.MessageTexts().size();
        QSpinBox* s = spin(w, QString::fromLatin1(f.input));
        scrollTo(s);
        // Filled without Enter, because the key that ends the input belongs to the case.
        ASSERT_TRUE(Desktop::Fill(s, QStringLiteral("2,5")));
        EXPECT_EQ(s->text(), QStringLiteral("2,5")); // shown as typed, not turned into 25
        QString waehrendDerMeldung;
        // Looks at the field while the message is open. It may still show the typed text or
        // already the old value, but not a number made out of "2,5".
        p.Answer = [&](const MessageRequest& r) {
            waehrendDerMeldung = s->text();
            return r.defaultButton;
        };
        ASSERT_TRUE(Desktop::Key(f.key));
        // The callback refers to variables of this loop pass, so it has to be removed before they
        // go out of scope.
        p.Answer = {};
        EXPECT_TRUE(waehrendDerMeldung == QLatin1String("2,5") ||
                    waehrendDerMeldung == QLatin1String(f.shownBefore))
            << waehrendDerMeldung.toStdString();
        // Exactly one message, although both the key and the loss of focus could start the check.
        ASSERT_EQ(p.MessageTexts().size(), vorher + 1);
        EXPECT_EQ(p.MessageTexts().last(), QStringLiteral("'2,5' ist kein gültiger Ganzzahlwert."));
        // Enter keeps the scorer in the rejected field. For Tab the test leaves open where the
        // focus goes.
        if (f.key == Qt::Key_Return) {
            EXPECT_EQ(focused(), QString::fromLatin1(f.input));
        }
        EXPECT_EQ(s->text(), QString::fromLatin1(f.shownBefore));
    }
    // 3 / 12 is 0.25, so 9,750 appears. A leftover from the rejected 2,5 would show up as a
    // different result.
    typeInto(spin(w, QStringLiteral("edTechAusf")), QStringLiteral("3"));
    // 10 - 3 / 12 exercises
    EXPECT_EQ(ausfuehrung->text(), QStringLiteral("9,750"));
    // There is only one entry, so this saves and the same pair stays on screen for the steps
    // below.
    ASSERT_TRUE(Desktop::Key(Qt::Key_PageDown, Qt::ControlModifier));
    EXPECT_DOUBLE_EQ(stored(db, QStringLiteral("AUSF"), 2000, 1, 1), 3.0);
    EXPECT_DOUBLE_EQ(stored(db, QStringLiteral("ANZAHLL"), 2000, 1, 1), 4.0);

    // The arrow keys step a count; the results follow the value shown at once.
    QSpinBox* l = spin(w, QStringLiteral("edANZAHLL"));
    scrollTo(l);
    ASSERT_TRUE(Desktop::Click(l));
    // From 4 to 5, so the total becomes 4 + 4 + 5 = 13 without Enter or leaving the field.
    ASSERT_TRUE(Desktop::Key(Qt::Key_Up));
    EXPECT_EQ(l->text(), QStringLiteral("5"));
    EXPECT_EQ(elemente(), QStringLiteral("13"));
    // Two steps down from 5 give 3 and a total of 11. Passing the saved 4 on the way makes sure
    // that the row counts as changed at the end.
    ASSERT_TRUE(Desktop::Key(Qt::Key_Down));
    ASSERT_TRUE(Desktop::Key(Qt::Key_Down));
    EXPECT_EQ(l->text(), QStringLiteral("3"));
    EXPECT_EQ(elemente(), QStringLiteral("11"));
    EXPECT_EQ(ausfuehrung->text(), QStringLiteral("9,727")); // 10 - 3 / 11
    EXPECT_EQ(focused(), QStringLiteral("edANZAHLL"));
    screenshot(w, QStringLiteral("doppel-technik"));

    // The judges' keys reach from a spin edit; the stepped count is saved with its row. Judge
    // B's empty count steps up from nothing to one.
    ASSERT_TRUE(Desktop::Key(Qt::Key_B, Qt::ControlModifier));
    EXPECT_EQ(w->tcRichter()->currentIndex(), 1);
    EXPECT_EQ(w->dsRNoten(), w->tblRichter(2));
    // The count was only stepped and not confirmed with Enter; changing to judge B still has to
    // store the 3.
    EXPECT_DOUBLE_EQ(stored(db, QStringLiteral("ANZAHLL"), 2000, 1, 1), 3.0);
    QSpinBox* s = spin(w, QStringLiteral("edANZAHLS"));
    // An empty count is shown as empty and not as 0, so the scorer can see that nothing was
    // entered yet.
    EXPECT_EQ(s->text(), QString());
    ASSERT_TRUE(Desktop::Click(s));
    ASSERT_TRUE(Desktop::Key(Qt::Key_Up));
    EXPECT_EQ(s->text(), QStringLiteral("1"));
    // Going back saves judge B's row and loads judge A's again, so both values are checked after a
    // full round trip.
    ASSERT_TRUE(Desktop::Key(Qt::Key_A, Qt::ControlModifier));
    EXPECT_EQ(w->tcRichter()->currentIndex(), 0);
    EXPECT_EQ(spin(w, QStringLiteral("edANZAHLL"))->text(), QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(stored(db, QStringLiteral("ANZAHLS"), 2000, 1, 2), 1.0);
}

// The table commands belong to the list and appear only while it has the focus. The test goes from
// the inputs to the list and back, watching the ribbon tab together with one command, miFett.
TEST(ScoreEntryProgram, TheTableTabShowsWhileTheListHasTheFocus)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    StationDb db(p);
    db.competition(1, 4, 2, 2, QStringLiteral("1"));
    db.entry(1500, 2, QStringLiteral("Liste"), 1);
    p.Click(QStringLiteral("miLPOEinzel"));
    auto* w = openWindow<TfrmNoteneingabeLPOEinzel>(p);
    ASSERT_NE(w, nullptr);
    // Focus moves only in the active window, as on a desktop.
    QApplication::setActiveWindow(&p.Main());
    // Focus changes arrive only after the window system has activated the window, so the test
    // waits for that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p.Main()));
    // Asks the ribbon at the moment of the call, so the same question can be put before, during
    // and after the visit to the list.
    const auto tab = [&p] { return p.Main().ribbon()->isContextVisible(QStringLiteral("Tabelle")); };
    QAction* fett = p.Main().action(QStringLiteral("miFett"));

    // Enter walks through the inputs without the table's commands.
    typeInto(edit(w, QStringLiteral("dbedSchw")), QStringLiteral("7,5"));
    EXPECT_FALSE(tab());
    EXPECT_FALSE(fett->isEnabled());
    ASSERT_TRUE(w->tblRichter(1)->isEditing());

    // A click into the list saves the typed row and offers the table's commands.
    QTableView* list = w->grd()->view();
    // An item view receives its mouse events on the viewport, and the cell's rectangle is given in
    // the viewport's coordinates, so the click goes there.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(0, 0)).center());
    ASSERT_TRUE(list->hasFocus());
    // Entering the list saves the row just as in the test with two stations, and here the table
    // commands appear in the same step.
    EXPECT_FALSE(w->tblRichter(1)->isEditing());
    EXPECT_DOUBLE_EQ(stored(db, QStringLiteral("SCHW"), 1500, 1, 1), 7.5);
    EXPECT_TRUE(tab());
    // An ASSERT, because triggering a disabled action does nothing and the font check would then
    // blame the wrong thing.
    ASSERT_TRUE(fett->isEnabled());
    fett->trigger();
    EXPECT_TRUE(list->font().bold());
    // On an office screen the tab is there to be seen, not behind the tab strip's scroll arrows.
    p.Main().resize(1500, 800);
    // Lets the resize reach the ribbon before the positions of its tabs are measured.
    QApplication::processEvents();
    // Only direct children are searched, so a tab bar deeper inside the ribbon's pages cannot be
    // picked up by mistake.
    auto* tabs = p.Main().ribbon()->findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(tabs, nullptr);
    // Stays -1 if no tab has that caption, which the ASSERT after the loop reports before the
    // index is used.
    int tabelle = -1;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == QLatin1String("Tabelle"))
            tabelle = i;
    ASSERT_GE(tabelle, 0);
    // The tab's rectangle has to lie completely inside the bar; a tab scrolled out or cut off at
    // the edge fails. The widths are printed to show how much room was lacking.
    EXPECT_TRUE(tabs->rect().contains(tabs->tabRect(tabelle)))
        << tabs->width() << " " << tabs->sizeHint().width();
    // The picture is written only when the environment variable names a directory, so an ordinary
    // run leaves no files.
    if (const QString dir = qEnvironmentVariable("NUVIK_SCREENSHOTS"); !dir.isEmpty())
        p.Main().grab().save(dir + QStringLiteral("/score-entry-table-tab.png"));

    // Enter in the list takes the scorer back into the judge's inputs; the tab goes.
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_TRUE(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
    EXPECT_FALSE(tab());
    EXPECT_FALSE(fett->isEnabled());
}
