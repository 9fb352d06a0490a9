// The participants window on the tournament schema: a generated tournament in a copy of the
// base database with the made-up base data, on a private server; driven from the keyboard.
#include "windows/administration/TfrmTeilnehmer.h"
#include "DemoBaseData.h"
#include "FirebirdHost.h"
#include "TeilnehmerFensterTest.h"
#include "TestFirebird.h"
#include "TournamentGenerator.h"
#include "common/MessageUi.h"
#include "data/Connection.h"
#include "data/Statement.h"
#include "data/Transaction.h"
#include "forms/DataGrid.h"
#include "forms/FormsRoutines.h"
#include "forms/RecordSet.h"
#include "windows/administration/MarkierteTabBar.h"
#include "windows/administration/TfrmKasse.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {
// Compared as a whole string, so the CR LF between the two lines and every letter have to match
// the window's message character for character.
const QString msgLocked = QStringLiteral(
    "Dieser Datensatz ist in einem anderen Fenster\r\noder von einem anderen Anweder in Bearbeitung.");

} // namespace

// One server and one database serve all tests of this suite, while the fixture object itself is
// new for each test. Rows a test commits are therefore still there for the tests after it, which
// is why tests that insert participants or competitions with their own ids delete them at the end
// and why counts are read from the database instead of being written down as numbers.
class Teilnehmer : public TeilnehmerFensterTest {
protected:
    // Runs once before the first test. The order matters: the server has to run before it can copy
    // the base database, the connection is opened on that copy, and only then can the tournament
    // be generated and the base data be loaded into it.
    static void SetUpTestSuite()
    {
        fb = std::make_unique<TestFirebird>();
        db = fb->connect(fb->copyDatabase(QStringLiteral(NUVIK_BASE_DB_FILE), QStringLiteral("turnier.fdb")));
        TournamentGenerator(*db).generate({6, 24, 40}, 4711);
        LoadDemoBaseData(*db, fb->folder());
    }

    // Makes a shown, active window that the caller owns; it has no parent. The options come by
    // value, so the default federations can be added here without changing the caller's object.
    std::unique_ptr<TfrmTeilnehmer> open(TeilnehmerOptionen options = {})
    {
        if (options.Landesverbaende.isEmpty())
            options.Landesverbaende = {QStringLiteral("Hessen"), QStringLiteral("Bayern")};
        TeilnehmerUmgebung env;
        // The options are captured by copy because the window calls this function after open() has
        // returned and its parameter is gone. The announcer flag and the executor further down are
        // read through the fixture at the moment of each call instead.
        env.Optionen = [options] { return options; };
        env.Vereinsliste = [] {
            return QStringList{QStringLiteral("RV Musterstadt"), QStringLiteral("RFV Süd"),
                               QStringLiteral("VV Beispielhausen")};
        };
        env.IstAnsage = [this] { return ansage; };
        env.Ausfuehrung = [this] { return exec.get(); };
        auto w = std::make_unique<TfrmTeilnehmer>(nullptr, env);
        w->show();
        // Qt reports a focus widget only for the active window, and press() sends its keys to that
        // widget, so the window is made active right away.
        QApplication::setActiveWindow(w.get());
        return w;
    }
    // Reads the first column of the first row in a transaction of its own, so it sees what is
    // committed and not what a window still holds in its open transaction; several tests rely on
    // this to tell the two apart. Without a row the result is an invalid QVariant, which toInt()
    // turns into 0 just like a stored 0.
    static QVariant scalar(const QString& sql)
    {
        Transaction tr(*db, TransactionParams::reader());
        Statement q(tr, sql);
        q.execute();
        return q.next() ? q.field(0).toVariant() : QVariant();
    }
    template <class T> static T* find(QWidget* w, const QString& name)
    {
        T* found = w->findChild<T*>(name);
        // EXPECT and not ASSERT, because ASSERT leaves with a plain return, which a function with
        // a result cannot do. A missing name is thus recorded with the name in the message, and
        // the null pointer is returned.
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // A key as the office presses it, to the field that has the focus in the window.
    static void press(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mod = Qt::NoModifier)
    {
        QApplication::setActiveWindow(w->window());
        QWidget* target = QApplication::focusWidget();
        // The focus can be nowhere or in another window, as in the test with two windows; the key
        // then goes to the window itself. isAncestorOf() is false for the widget itself too, but
        // that case ends with the same target.
        if (!target || !w->isAncestorOf(target)) {
            w->activateWindow();
            w->setFocus();
            target = w;
        }
        QTest::keyClick(target, key, mod);
    }
    // Types into a field as the office does: focus, keys, leave with Tab.
    static void type(QWidget* w, const QString& name, const QString& text)
    {
        // The whole text is selected first so that the typed one replaces it instead of being
        // added to it. The closing Tab moves the focus on, which makes the line edit emit
        // editingFinished; look at the record only after that.
        auto* ed = find<QLineEdit>(w, name);
        ed->setFocus();
        ed->selectAll();
        QTest::keyClicks(ed, text);
        QTest::keyClick(ed, Qt::Key_Tab);
    }

    // Has to be set before open() if the window is to start as the announcer's; the next test
    // begins with false again.
    bool ansage = false;
};

TEST_F(Teilnehmer, EachPageListsItsKindWithOneRowPerEntry)
{
    // Declared before the window and so destroyed after it: messages raised while the window is
    // being torn down still find it. The same order is kept in the other tests.
    ScriptedMessageUi ui;
    auto w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Teilnehmerdaten"));
    EXPECT_EQ(w->Job, 71);
    // The window opens on kind 1, so only kinds 2 and 3 need a key.
    for (int art = 1; art <= 3; ++art) {
        if (art == 2)
            QTest::keyClick(w.get(), Qt::Key_E, Qt::ControlModifier);
        if (art == 3)
            QTest::keyClick(w.get(), Qt::Key_D, Qt::ControlModifier);
        EXPECT_EQ(w->Art(), art);
        // The left join mirrors the list: a participant with two entries counts twice, one without
        // an entry still counts once. A plain count of DATEN would give 1 in both cases.
        const int rows =
            scalar(QStringLiteral("SELECT COUNT(*) FROM DATEN D LEFT JOIN NOTEN N ON N.DATEN_ID = D.ID "
                                  "WHERE D.ART_ID = %1")
                       .arg(art))
                .toInt();
        EXPECT_EQ(w->qry()->rowCount(), rows) << art;
        EXPECT_EQ(w->MyGrid, w->grid(art));
        EXPECT_EQ(w->grid(art)->footerText(), DataGrid::RowCountText(rows));
        // Lets the pending paint and layout events run so that the picture shows the finished
        // page.
        QApplication::processEvents();
        grab(w.get(), QStringLiteral("teilnehmer-%1").arg(art));
    }
    // A participant without an entry is listed once, its row key ending with ".".
    execSql(QStringLiteral("INSERT INTO DATEN (ID, ART_ID, NAME, VORNAME, VEREIN, GESCHLECHT, LK) "
                           "VALUES (8001, 2, 'Ohne', 'Eintrag', 'RV Nord', 'D', 'L')"));
    // The loop ended on the pairs' page, so this is a real change of page, and the list is
    // expected to show the row that was inserted behind the window's back.
    QTest::keyClick(w.get(), Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(w->qry()->locate(QStringLiteral("ID"), 8001));
    EXPECT_EQ(w->qry()->rowKey(), QStringLiteral("8001."));
    EXPECT_TRUE(ui.asked.isEmpty());
    // The window stands on the row, so it is closed before the row is deleted from outside.
    w->close();
    execSql(QStringLiteral("DELETE FROM DATEN WHERE ID = 8001"));
}

// Each case but the last leaves out one required field and expects its label in the message; the
// last one is complete and has to be saved. In the failing cases the record stays in insert state
// and nothing reaches the table until Esc drops it.
TEST_F(Teilnehmer, RequiredFieldsPerKindNameTheFirstEmptyOneAndKeepTheRecord)
{
    struct Case {
        int art;
        QStringList filled; // field=value
        const char* label;  // "" : saved
    };
    // The first case, for example, fills club and group name but no class, so the message has to
    // name "Klasse"; the second has the class and no club, so it names "Verein".
    const Case cases[] = {
        {1, {QStringLiteral("VEREIN=RV A"), QStringLiteral("GRUPPE=Team")}, "Klasse"},
        {1, {QStringLiteral("GRUPPE=Team"), QStringLiteral("LK=M*")}, "Verein"},
        {2,
         {QStringLiteral("VEREIN=RV A"), QStringLiteral("NAME=Muster"), QStringLiteral("LK=L")},
         "Vorname"},
        {2,
         {QStringLiteral("VEREIN=RV A"), QStringLiteral("NAME=Muster"), QStringLiteral("VORNAME=Mia")},
         "Klasse"},
        {3,
         {QStringLiteral("VEREIN=RV A"), QStringLiteral("NAME=A"), QStringLiteral("VORNAME=B"),
          QStringLiteral("NAME2=C"), QStringLiteral("VORNAME2=D")},
         "Verein (2. Voltigierer)"},
        // A pair needs no class.
        {3,
         {QStringLiteral("VEREIN=RV A"), QStringLiteral("VEREIN2=RV B"), QStringLiteral("NAME=A"),
          QStringLiteral("VORNAME=B"), QStringLiteral("NAME2=C"), QStringLiteral("VORNAME2=D")},
         ""},
    };
    for (const Case& c : cases) {
        ScriptedMessageUi ui;
        auto w = open();
        // Kinds count from 1, the tabs from 0.
        w->pgc()->setCurrentIndex(c.art - 1);
        const int before = scalar(QStringLiteral("SELECT COUNT(*) FROM DATEN")).toInt();
        QTest::keyClick(w.get(), Qt::Key_Insert, Qt::ControlModifier); // "Neuer Teilnehmer"
        ASSERT_EQ(w->qry()->state(), RecordSet::State::Insert) << c.art;
        // While a new record is open it can be cancelled but not deleted, as there is no stored
        // row yet.
        EXPECT_TRUE(w->seite(c.art).btnAbbrechen->isVisible());
        EXPECT_FALSE(w->seite(c.art).btnLoeschen->isEnabled());
        for (const QString& f : c.filled) {
            // "VEREIN=RV A" is cut into "VEREIN" and "RV A". The value runs from the first equals
            // sign to the end of the string, so one that contained another such sign would stay
            // whole.
            const QString field = f.section(QLatin1Char('='), 0, 0);
            const QString value = f.section(QLatin1Char('='), 1);
            // The page keeps its editors under the database field's name, so the cases need no
            // object names. The field must be present there for the kind, otherwise the case stops
            // here.
            QWidget* ed = w->seite(c.art).editoren.value(field);
            ASSERT_NE(ed, nullptr) << field.toStdString();
            // For a combo box the keys have to go to its inner line edit; type() cannot be used,
            // since it looks up a QLineEdit by the editor's own object name.
            if (auto* cb = qobject_cast<QComboBox*>(ed)) {
                cb->setFocus();
                QTest::keyClicks(cb->lineEdit(), value);
                QTest::keyClick(cb->lineEdit(), Qt::Key_Tab);
            }
            else
                type(w.get(), ed->objectName(), value);
        }
        UserAction([&w] { w->SpeichernPruefen(false); });
        if (QString::fromUtf8(c.label).isEmpty()) {
            EXPECT_TRUE(ui.asked.isEmpty()) << c.art;
            EXPECT_EQ(w->qry()->state(), RecordSet::State::Browse);
            // Counted in a separate transaction, so this also shows that the save was committed.
            // Afterwards the new participant is deleted again from the keyboard.
            EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM DATEN")).toInt(), before + 1);
            QTest::keyClick(w.get(), Qt::Key_Delete, Qt::ControlModifier);
            continue;
        }
        ASSERT_EQ(ui.asked.size(), 1) << c.art << c.label;
        EXPECT_EQ(ui.asked[0].text,
                  QStringLiteral("Bitte füllen Sie das Feld \"%1\" aus.").arg(QString::fromUtf8(c.label)));
        EXPECT_EQ(w->qry()->state(), RecordSet::State::Insert);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM DATEN")).toInt(), before);
        // Switching the kind keeps the page while the record cannot be saved.
        w->pgc()->setCurrentIndex(c.art == 1 ? 1 : 0);
        // The tab asked for is always a different one: index 1, the individuals, from the groups'
        // page and index 0, the groups, from the other two. The kind must not have followed.
        EXPECT_EQ(w->Art(), c.art);
        press(w.get(), Qt::Key_Escape); // "Abbruch"
        EXPECT_EQ(w->qry()->state(), RecordSet::State::Browse);
        EXPECT_FALSE(w->seite(c.art).btnAbbrechen->isVisible());
    }
}

TEST_F(Teilnehmer, TypingFillsFromBaseDataWarnsOfDuplicatesAndAppliesTheTextRules)
{
    ScriptedMessageUi ui;
    auto w = open();
    QTest::keyClick(w.get(), Qt::Key_E, Qt::ControlModifier);
    QTest::keyClick(w.get(), Qt::Key_Insert, Qt::ControlModifier);
    ASSERT_EQ(w->qry()->state(), RecordSet::State::Insert);
    EXPECT_GT(w->qry()->value(QStringLiteral("STARTNR")).toInt(), 0); // drawn by GETSTARTNR
    // The surname is typed before the federation number on purpose. The base data then fills the
    // empty fields, such as first name, club and federation, but must leave the surname that is
    // already there.
    type(w.get(), QStringLiteral("dbedNAME_2"), QStringLiteral("eigen"));
    type(w.get(), QStringLiteral("dbedFN_NUMMER_2"), QStringLiteral("10000001"));
    RecordSet* q = w->qry();
    EXPECT_EQ(q->value(QStringLiteral("NAME")).toString(),
              QStringLiteral("Eigen")); // typed, capitalised, kept
    EXPECT_EQ(q->value(QStringLiteral("VORNAME")).toString(), QStringLiteral("Anna"));
    EXPECT_EQ(q->value(QStringLiteral("VEREIN")).toString(), QStringLiteral("RV Musterstadt"));
    EXPECT_EQ(q->value(QStringLiteral("LANDESVERBAND")).toString(), QStringLiteral("Westfalen"));
    // The record and the editor are checked separately, because a value set by the program also
    // has to appear in the field.
    EXPECT_EQ(find<QLineEdit>(w.get(), QStringLiteral("dbedVORNAME_2"))->text(), QStringLiteral("Anna"));
    // Two-digit years.
    type(w.get(), QStringLiteral("dbedGEBJAHR_2"), QStringLiteral("87"));
    EXPECT_EQ(q->value(QStringLiteral("GEBJAHR")).toString(), QStringLiteral("1987"));
    // The club completes from the club list; the rest stays selected.
    auto* verein = find<QLineEdit>(w.get(), QStringLiteral("dbedVEREIN_2"));
    verein->setFocus();
    verein->selectAll();
    // Typed without type(), as the completion has to be seen before Tab leaves the field. The
    // three typed letters match regardless of case and take the spelling of the list entry; the
    // remaining four characters, blank included, are selected, so further typing would replace
    // them.
    QTest::keyClicks(verein, QStringLiteral("rfv"));
    EXPECT_EQ(verein->text(), QStringLiteral("RFV Süd"));
    EXPECT_EQ(verein->selectedText(), QStringLiteral(" Süd"));
    QTest::keyClick(verein, Qt::Key_Tab);
    EXPECT_EQ(q->value(QStringLiteral("VEREIN")).toString(), QStringLiteral("RFV Süd"));
    // The contact person, deciphered.
    type(w.get(), QStringLiteral("dbedFN_NUMMER_AP_2"), QStringLiteral("40000001"));
    EXPECT_EQ(q->value(QStringLiteral("ANSPRECHPARTNER")).toString(), QStringLiteral("Petra Pfeffer"));
    EXPECT_EQ(q->value(QStringLiteral("EMAIL")).toString(), QStringLiteral("petra.pfeffer@example.org"));
    w->SpeichernPruefen(false);
    ASSERT_EQ(q->state(), RecordSet::State::Browse);
    // Read only after the save, when the record set stands on the stored row; the id is needed for
    // the check in the database and for the clean-up.
    const qint64 id = q->value(QStringLiteral("ID")).toLongLong();
    EXPECT_EQ(scalar(QStringLiteral("SELECT GEBJAHR FROM DATEN WHERE ID = %1").arg(id)).toString(),
              QStringLiteral("1987"));
    EXPECT_TRUE(ui.asked.isEmpty());

    // A second individual with the same federation number: the warning and the number is gone.
    QTest::keyClick(w.get(), Qt::Key_Insert, Qt::ControlModifier);
    type(w.get(), QStringLiteral("dbedFN_NUMMER_2"), QStringLiteral("10000001"));
    // The list was empty just before the second insert, so this one message belongs to the number
    // typed now.
    ASSERT_EQ(ui.asked.size(), 1);
    EXPECT_EQ(ui.asked[0].caption, QStringLiteral("Warnung"));
    EXPECT_TRUE(ui.asked[0].text.startsWith(
        QStringLiteral("Es existiert bereits ein Datensatz für diesen Voltigierer.")));
    // The number has to be gone from the record and from the editor alike; if only one were
    // cleared, the other could still bring the duplicate back.
    EXPECT_TRUE(q->isNull(QStringLiteral("FN_NUMMER")));
    EXPECT_TRUE(find<QLineEdit>(w.get(), QStringLiteral("dbedFN_NUMMER_2"))->text().isEmpty());
    // Drops the unsaved second participant, so only the first one is left to delete.
    press(w.get(), Qt::Key_Escape);
    execSql(QStringLiteral("DELETE FROM DATEN WHERE ID = %1").arg(id));
}

TEST_F(Teilnehmer, ASecondWindowEditingTheSameParticipantGetsTheLockMessage)
{
    ScriptedMessageUi ui;
    auto first = open();
    auto second = open();
    const qint64 id = first->qry()->value(QStringLiteral("ID")).toLongLong();
    // The lock can only collide if both windows stand on the same participant, hence ASSERT: with
    // different rows the rest would prove nothing.
    ASSERT_EQ(second->qry()->value(QStringLiteral("ID")).toLongLong(), id);
    auto* bemerkung = find<QLineEdit>(first.get(), QStringLiteral("dbedBEMERKUNG_1"));
    bemerkung->setFocus();
    // One typed letter is enough to turn browsing into editing. From here the first window holds
    // the record, although nothing has been saved.
    QTest::keyClicks(bemerkung, QStringLiteral("x"));
    ASSERT_EQ(first->qry()->state(), RecordSet::State::Edit);
    auto* other = find<QLineEdit>(second.get(), QStringLiteral("dbedBEMERKUNG_1"));
    other->setFocus();
    QTest::keyClicks(other, QStringLiteral("y"));
    // The refused window must not be left half in edit state: it stays in browse state and reports
    // exactly one message.
    EXPECT_EQ(second->qry()->state(), RecordSet::State::Browse);
    ASSERT_EQ(ui.asked.size(), 1);
    EXPECT_EQ(ui.asked[0].text, msgLocked);
    // Ends the first window's edit, so neither the letter nor the lock is left for the next test.
    press(first.get(), Qt::Key_Escape);
}

// Tries each way of changing data, first by keys, then by typing, then by calling the operations
// directly, and checks that state, row count and name are the same as at the start. The refusal is
// silent: no message may appear.
TEST_F(Teilnehmer, AtTheAnnouncersWorkplaceNothingChanges)
{
    ScriptedMessageUi ui;
    // Set before open(), so the window already finds the announcer's setting while it is being
    // built.
    ansage = true;
    auto w = open();
    QTest::keyClick(w.get(), Qt::Key_D, Qt::ControlModifier);
    const int rows = w->qry()->rowCount();
    const QString name = w->qry()->value(QStringLiteral("NAME")).toString();
    QTest::keyClick(w.get(), Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(w->qry()->state(), RecordSet::State::Browse);
    auto* ed = find<QLineEdit>(w.get(), QStringLiteral("dbedNAME_3"));
    ed->setFocus();
    QTest::keyClicks(ed, QStringLiteral("zz"));
    EXPECT_EQ(w->qry()->state(), RecordSet::State::Browse);
    // The typed letters must not even remain visible; the field still shows the name that was read
    // before.
    EXPECT_EQ(ed->text(), name);
    QTest::keyClick(w.get(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_FALSE(w->seite(3).btnNeu->isEnabled());
    EXPECT_FALSE(w->seite(3).btnLoeschen->isEnabled());
    EXPECT_FALSE(w->seite(3).btnDetails->isEnabled());
    EXPECT_FALSE(w->seite(3).btnTausch->isEnabled());
    w->DoppelTauschen(); // the operations refuse by themselves as well
    w->DetailsKlick();
    EXPECT_EQ(w->qry()->state(), RecordSet::State::Browse);
    // Covers the Ctrl+Del above: a deletion would have shortened the list.
    EXPECT_EQ(w->qry()->rowCount(), rows);
    EXPECT_EQ(w->qry()->value(QStringLiteral("NAME")).toString(), name);
    EXPECT_TRUE(ui.asked.isEmpty());
}

TEST_F(Teilnehmer, APairSwapsItsVaultersAndADeletedParticipantIsGone)
{
    // Answers each question with yes, since the deletion below asks for confirmation.
    ScriptedMessageUi ui([](const MessageRequest&) { return mrYes; });
    auto w = open();
    QTest::keyClick(w.get(), Qt::Key_D, Qt::ControlModifier);
    RecordSet* q = w->qry();
    const qint64 id = q->value(QStringLiteral("ID")).toLongLong();
    const QString a = q->value(QStringLiteral("NAME")).toString();
    const QString b = q->value(QStringLiteral("NAME2")).toString();
    // Emptied first, so the 71 found afterwards, which is this window's job number, must have been
    // reported by the swap and not by the opening.
    host->jobs.clear();
    w->seite(3).btnTausch->click();
    EXPECT_EQ(q->value(QStringLiteral("ID")).toLongLong(), id); // back on the same row
    // Read from the database and not from the window, so the swap has to be committed by the click
    // itself, without a separate save.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT NAME || '/' || NAME2 FROM DATEN WHERE ID = %1").arg(id)).toString(),
        b + QLatin1Char('/') + a);
    EXPECT_TRUE(host->jobs.contains(71));

    const int entries =
        scalar(QStringLiteral("SELECT COUNT(*) FROM NOTEN WHERE DATEN_ID = %1").arg(id)).toInt();
    const int rows = q->rowCount();
    w->seite(3).btnLoeschen->click();
    // A single question in total also shows that the swap before it asked nothing.
    ASSERT_EQ(ui.asked.size(), 1);
    EXPECT_EQ(ui.asked[0].caption, QStringLiteral("Achtung"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM DATEN WHERE ID = %1").arg(id)).toInt(), 0);
    // The list loses one row per entry: three entries take away three rows, while a pair without
    // entries still had one row, hence at least 1.
    EXPECT_EQ(q->rowCount(), rows - std::max(entries, 1));
    // The grid goes to its first row as it shows the rows.
    EXPECT_EQ(q->recNo(), w->grid(3)->sourceRowOf(0));
}

// With this option the start number belongs to the entry in NOTEN and not to the participant in
// DATEN. The test follows it from the hidden editor through the list to the saved record.
TEST_F(Teilnehmer, WithANumberPerCompetitionTheParticipantGetsNone)
{
    ScriptedMessageUi ui;
    TeilnehmerOptionen options;
    options.StartnummerProPruefung = true;
    auto w = open(options);
    QTest::keyClick(w.get(), Qt::Key_E, Qt::ControlModifier);
    // isVisibleTo() asks whether the editor would show together with the window, so the result
    // depends on the editor being hidden and not on whether the window is on screen at the moment.
    EXPECT_FALSE(w->seite(2).editoren.value(QStringLiteral("STARTNR"))->isVisibleTo(w.get()));
    // The list shows the entry's number.
    const QVariant pr = w->qry()->value(QStringLiteral("PR_ID"));
    // A participant without an entry has no competition and so no number to compare; the check
    // needs a row with one.
    ASSERT_FALSE(pr.isNull());
    const qint64 id = w->qry()->value(QStringLiteral("ID")).toLongLong();
    EXPECT_EQ(w->qry()->value(QStringLiteral("STARTNR")),
              scalar(QStringLiteral("SELECT STARTNR FROM NOTEN WHERE DATEN_ID = %1 AND PRUEFUNG_ID = %2")
                         .arg(id)
                         .arg(pr.toInt())));
    QTest::keyClick(w.get(), Qt::Key_Insert, Qt::ControlModifier);
    // Without the option a new participant gets its number at this point; here the field has to
    // stay empty.
    EXPECT_TRUE(w->qry()->isNull(QStringLiteral("STARTNR")));
    for (const auto& [field, value] :
         {std::pair{"NAME", "Nummernlos"}, {"VORNAME", "Nina"}, {"VEREIN", "RV A"}})
        w->qry()->setValue(QString::fromLatin1(field), QString::fromUtf8(value));
    w->qry()->setValue(QStringLiteral("LK"), QStringLiteral("L"));
    // A number is put into the record by force so that the NULL found after saving shows it was
    // left out of the write, not merely never set.
    w->qry()->setValue(QStringLiteral("STARTNR"), 99); // not written with this option
    w->SpeichernPruefen(false);
    const qint64 neu = w->qry()->value(QStringLiteral("ID")).toLongLong();
    EXPECT_TRUE(scalar(QStringLiteral("SELECT STARTNR FROM DATEN WHERE ID = %1").arg(neu)).isNull());
    execSql(QStringLiteral("DELETE FROM DATEN WHERE ID = %1").arg(neu));
}

// Runs through one line-up in steps that build on each other: refused sorting, sorting by
// positions, the printed form, then the swap by drop. The letters stand for whole rows, so the
// federation number has to travel with its name each time.
TEST_F(Teilnehmer, TheLineUpSortsByTypedPositionsSwapsByDropAndIsCopiedToTheOtherRounds)
{
    // A group with two entries and a known line-up.
    const qint64 group =
        scalar(QStringLiteral("SELECT FIRST 1 DATEN_ID FROM NOTEN N JOIN DATEN D ON D.ID = N.DATEN_ID "
                              "WHERE D.ART_ID = 1 ORDER BY DATEN_ID"))
            .toLongLong();
    // The group's lowest competition id is the entry that is edited; the changes are then looked
    // for in the other one as well.
    const int first =
        scalar(QStringLiteral("SELECT MIN(PRUEFUNG_ID) FROM NOTEN WHERE DATEN_ID = %1").arg(group)).toInt();
    // Any groups' competition the group is not entered in yet. The result is null if it is entered
    // in all of them; nothing is added then and the checks of the copy are skipped.
    const QVariant other =
        scalar(QStringLiteral("SELECT FIRST 1 ID FROM PRUEFUNGEN WHERE PRUEFUNGSART_ID = 1 AND ID NOT IN "
                              "(SELECT PRUEFUNG_ID FROM NOTEN WHERE DATEN_ID = %1)")
                   .arg(group));
    if (!other.isNull())
        execSql(QStringLiteral("EXECUTE PROCEDURE ENABLEPRUEFUNG(%1, %2, 0)").arg(group).arg(other.toInt()));
    // Gives all entries of the group the same known start: Alpha with a number, Beta with none,
    // Gamma, and an empty fourth row. The missing number and the empty row are needed later to see
    // how NULL is moved and copied.
    execSql(QStringLiteral("UPDATE NOTEN SET N1 = 'Alpha', V1 = 'Ann', FN_NUMMER1 = 3000000001, N2 = 'Beta', "
                           "V2 = 'Bea', FN_NUMMER2 = NULL, N3 = 'Gamma', N4 = NULL, V4 = NULL, J4 = NULL, "
                           "FN_NUMMER4 = NULL WHERE DATEN_ID = %1")
                .arg(group));

    QList<QString> answers;
    ScriptedMessageUi ui([&answers](const MessageRequest& r) {
        answers << r.text;
        return mrYes;
    });
    auto w = open();
    // The list's row key is the participant's id, a dot and the competition's id, so this finds
    // the entry in that competition and not just the group.
    ASSERT_TRUE(w->qry()->locate(QStringLiteral("RowID"), QStringLiteral("%1.%2").arg(group).arg(first)));
    // Called directly so that the line-up belongs to the located row before it is checked in the
    // next line.
    w->qryAfterScroll();
    ASSERT_EQ(w->qryDetail()->value(QStringLiteral("PRUEFUNG_ID")).toInt(), first);
    EXPECT_EQ(w->aufstellungEdit(QStringLiteral("N1"))->text(), QStringLiteral("Alpha"));
    grab(w.get(), QStringLiteral("teilnehmer-aufstellung"));

    // Two filled rows on one position: the warning, nothing changes.
    w->edPos(2)->setValue(1);
    w->btnSortieren()->click();
    ASSERT_EQ(ui.asked.size(), 1);
    EXPECT_EQ(ui.asked[0].caption, QStringLiteral("Warnung"));
    EXPECT_EQ(w->qryDetail()->value(QStringLiteral("N1")).toString(), QStringLiteral("Alpha"));

    // Positions 2, 1: Enter in a position field sorts and offers the copy.
    w->edPos(1)->setValue(2);
    w->edPos(2)->setValue(1);
    w->edPos(2)->setFocus();
    QTest::keyClick(w->edPos(2), Qt::Key_Return);
    EXPECT_EQ(w->edPos(1)->value(), 1);
    // arg() replaces the lowest placeholder that is left, so the group takes %1 here and %2 stays
    // open. Each later where.arg(...) fills in a competition, and one string serves both entries.
    const QString where = QStringLiteral(" FROM NOTEN WHERE DATEN_ID = %1 AND PRUEFUNG_ID = %2").arg(group);
    EXPECT_EQ(scalar(QStringLiteral("SELECT N1 || '/' || N2") + where.arg(first)).toString(),
              QStringLiteral("Beta/Alpha"));
    // The number has moved to row 2 along with Alpha, and Beta's missing one to row 1. It is above
    // 2147483647, the largest signed 32-bit value, so it has to be read as a 64-bit number.
    EXPECT_EQ(scalar(QStringLiteral("SELECT FN_NUMMER2") + where.arg(first)).toLongLong(), 3000000001LL);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT FN_NUMMER1") + where.arg(first)).isNull());
    if (!other.isNull()) {
        EXPECT_TRUE(
            ui.asked.last().text.startsWith(QStringLiteral("Sollen die Voltigierer auch in den anderen")));
        EXPECT_EQ(scalar(QStringLiteral("SELECT N1 || '/' || N2") + where.arg(other.toInt())).toString(),
                  QStringLiteral("Beta/Alpha"));
        // The empty number arrives as NULL, not 0.
        EXPECT_TRUE(scalar(QStringLiteral("SELECT FN_NUMMER1") + where.arg(other.toInt())).isNull());
    }

    // The position form names the group and its vaulters, with blank positions.
    const QString pdf = fb->folder() + QStringLiteral("/pos.pdf");
    w->FormularPosAlsPdf(pdf);
    if (const QByteArray dir = qgetenv("NUVIK_SCREENSHOT_DIR"); !dir.isEmpty())
        QFile::copy(pdf, QString::fromLocal8Bit(dir) + QStringLiteral("/formular-pos.pdf"));
    QProcess text;
    // The text is taken from the PDF by the external program pdftotext, whose last argument "-"
    // sends it to standard output. If the program cannot be started or takes longer than 20
    // seconds, waitForFinished() returns false and the test stops here.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(20000));
    const QString form = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(form.contains(w->qry()->value(QStringLiteral("GRUPPE")).toString())) << form.toStdString();
    EXPECT_TRUE(form.contains(QStringLiteral("Beta"))) << form.toStdString();
    EXPECT_TRUE(form.contains(QStringLiteral("Position")));
    EXPECT_TRUE(form.contains(QStringLiteral("Meldeschluss")));

    // Dropping row 3 onto row 4 swaps them; saving offers the copy with the longer question.
    const int askedBefore = static_cast<int>(ui.asked.size());
    auto* source = w->aufstellungEdit(QStringLiteral("N3"));
    auto* target = w->aufstellungEdit(QStringLiteral("V4"));
    QMimeData mime;
    // The dragged row is carried as decimal text under the window's own format, taken from the
    // "tag" property of the editor it starts from.
    mime.setData(QStringLiteral("application/x-nuvik-aufstellung-zeile"),
                 QByteArray::number(source->property("tag").toInt()));
    // The events are sent straight to the target, as a real drag would run its own loop and wait
    // for the mouse. The drop goes to a first-name field although the drag began at a surname: the
    // row counts, not the column.
    QDragEnterEvent enter(QPoint(2, 2), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(2, 2), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    EXPECT_TRUE(w->Umsortiert());
    EXPECT_EQ(w->qryDetail()->value(QStringLiteral("N4")).toString(), QStringLiteral("Gamma"));
    // Row 4 was empty, so the swap leaves row 3 empty as well; a mere copy would show Gamma twice.
    EXPECT_TRUE(w->qryDetail()->isNull(QStringLiteral("N3")));
    w->SpeichernPruefen(false);
    EXPECT_EQ(scalar(QStringLiteral("SELECT N4") + where.arg(first)).toString(), QStringLiteral("Gamma"));
    if (!other.isNull()) {
        ASSERT_GT(ui.asked.size(), askedBefore);
        EXPECT_TRUE(ui.asked.last().text.startsWith(
            QStringLiteral("Sie haben die Reihenfolge der Voltigierer geändert.")));
        EXPECT_EQ(scalar(QStringLiteral("SELECT N4") + where.arg(other.toInt())).toString(),
                  QStringLiteral("Gamma"));
    }
}

// The payment dialog writes fees while the participant's own change is still open. The first round
// is cancelled and must leave no trace, the second is saved and must raise both stored sums by 5.
TEST_F(Teilnehmer, FeesAreCommittedWithTheParticipantAndUndoneWithItsCancel)
{
    ScriptedMessageUi ui;
    auto w = open();
    QTest::keyClick(w.get(), Qt::Key_E, Qt::ControlModifier);
    RecordSet* q = w->qry();
    const qint64 id = q->value(QStringLiteral("ID")).toLongLong();
    // SUM over no rows is NULL, so COALESCE makes a participant without fees start at 0.
    const QString sumSql =
        QStringLiteral("SELECT COALESCE(SUM(ZUZAHLEN), 0) FROM NENNGELD WHERE DATEN_ID = %1").arg(id);
    const double before = scalar(sumSql).toDouble();
    // The payment dialog: raise item 2 ("Sonstiges") by 5 and confirm.
    auto pay = [&](bool accept) {
        // The click on the details button does not return until the modal dialog is closed. The
        // timer is therefore set first and fires inside the dialog's own event loop, where it
        // fills in and closes the dialog.
        QTimer::singleShot(0, [accept] {
            auto* dlg = qobject_cast<TfrmKasse*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            QLineEdit* ed = dlg->ed(2);
            ed->setText(
                QString::number(ed->text().replace(QLatin1Char(','), QLatin1Char('.')).toDouble() + 5, 'f', 2)
                    .replace(QLatin1Char('.'), QLatin1Char(',')));
            // setText() does not emit editingFinished, so the signal is sent by hand to let the
            // dialog take the new amount.
            emit ed->editingFinished();
            if (accept)
                dlg->btnOK()->click();
            else
                dlg->close();
        });
        w->seite(2).btnDetails->click();
    };
    pay(true);
    // A confirmed payment puts the participant into edit state, which ties the fees to its save or
    // cancel.
    EXPECT_EQ(q->state(), RecordSet::State::Edit);
    EXPECT_NEAR(scalar(sumSql).toDouble(), before, 0.001); // nothing committed yet
    press(w.get(), Qt::Key_Escape);
    EXPECT_NEAR(scalar(sumSql).toDouble(), before, 0.001);
    // The total shown in the list has to return to the old value too, not only the one in the
    // database.
    EXPECT_NEAR(q->value(QStringLiteral("ZUZAHLEN")).toDouble(), before, 0.001);

    pay(true);
    w->SpeichernPruefen(false);
    EXPECT_EQ(q->state(), RecordSet::State::Browse);
    // The sum over the fee items and the total kept with the participant are stored in two tables
    // and have to agree after the save.
    EXPECT_NEAR(scalar(sumSql).toDouble(), before + 5, 0.001);
    EXPECT_NEAR(scalar(QStringLiteral("SELECT ZUZAHLEN FROM DATEN WHERE ID = %1").arg(id)).toDouble(),
                before + 5, 0.001);
    EXPECT_TRUE(ui.asked.isEmpty());
}

// The path goes from an entry with a line-up to the local store and back: saving offers to store
// the group, and a new group with the same name then takes over the stored data.
TEST_F(Teilnehmer, AGroupWithoutNumberIsStoredLocallyAndRecalledByItsExactName)
{
    // A group entered in a competition outside the national rules, without federation number.
    // Sheet 3 is the groups' competition outside the national rules.
    execSql(
        QStringLiteral("INSERT INTO PRUEFUNGEN (ID, NUMMER, DURCHGANG, PRUEFUNGSART_ID, BEWERTUNGSBOGEN_ID, "
                       "ISTLPO, TITEL) VALUES (8100, 81, 1, 1, 3, '0', 'Spielgruppen')"));
    const int pr = 8100;
    // The test rests on this property of the base data; if sheet 3 were changed there, it stops
    // here and not at some later, less clear check.
    ASSERT_EQ(scalar(QStringLiteral("SELECT LPO FROM BEWERTUNGSBOEGEN WHERE ID = 3")).toString(),
              QStringLiteral("0"));
    execSql(
        QStringLiteral("INSERT INTO DATEN (ID, ART_ID, GRUPPE, VEREIN, LK, ANSPRECHPARTNER, TELEFON) VALUES "
                       "(8101, 1, 'Die Wilden', 'RV Spiel', 'E', 'Wanda Wild', '0123')"));
    // The procedure enters the group in the competition, which gives the list a row with a line-up
    // to type into.
    execSql(QStringLiteral("EXECUTE PROCEDURE ENABLEPRUEFUNG(8101, %1, 0)").arg(pr));
    QStringList asked;
    ScriptedMessageUi ui([&asked](const MessageRequest& r) {
        asked << r.text;
        return mrYes;
    });
    TeilnehmerOptionen options;
    options.AutoGruppeNamen = true;
    auto w = open(options);
    ASSERT_TRUE(w->qry()->locate(QStringLiteral("ID"), 8101));
    w->qryAfterScroll();
    // Surnames complete from the other rows of the line-up.
    auto* n1 = w->aufstellungEdit(QStringLiteral("N1"));
    n1->setFocus();
    QTest::keyClicks(n1, QStringLiteral("Wildfang"));
    QTest::keyClick(n1, Qt::Key_Tab);
    auto* n2 = w->aufstellungEdit(QStringLiteral("N2"));
    n2->setFocus();
    // "wil" is completed from row 1 and takes its capital letter; the five letters not typed are
    // selected. Tab accepts them, so both rows hold the same surname.
    QTest::keyClicks(n2, QStringLiteral("wil"));
    EXPECT_EQ(n2->text(), QStringLiteral("Wildfang"));
    EXPECT_EQ(n2->selectedText(), QStringLiteral("dfang"));
    QTest::keyClick(n2, Qt::Key_Tab);
    // Saving the entry offers the local store once; the row holds the group's data and line-up.
    UserAction([&w] { w->SpeichernPruefen(false); });
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_TRUE(asked.last().startsWith(
        QStringLiteral("Soll die Gruppe in den lokalen Grunddaten gespeichert werden?")));
    // In SQL a NULL makes the whole joined text NULL, so this one comparison also shows that none
    // of the four columns is empty.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT VEREIN || '/' || LK || '/' || N1 || '/' || N2 FROM GRUNDDATEN_LOKAL "
                              "WHERE GRUPPE = 'Die Wilden'"))
            .toString(),
        QStringLiteral("RV Spiel/E/Wildfang/Wildfang"));

    // A new group typed with that exact name takes the stored club, class and contact.
    QTest::keyClick(w.get(), Qt::Key_Insert, Qt::ControlModifier);
    // Typed with a small first letter: the name is capitalised before the stored group is looked
    // up, otherwise the exact comparison with "Die Wilden" would find nothing.
    type(w.get(), QStringLiteral("dbedGRUPPE_1"), QStringLiteral("die Wilden"));
    EXPECT_EQ(w->qry()->value(QStringLiteral("GRUPPE")).toString(),
              QStringLiteral("Die Wilden")); // capital first
    EXPECT_EQ(w->qry()->value(QStringLiteral("VEREIN")).toString(), QStringLiteral("RV Spiel"));
    EXPECT_EQ(w->qry()->value(QStringLiteral("ANSPRECHPARTNER")).toString(), QStringLiteral("Wanda Wild"));
    press(w.get(), Qt::Key_Escape);
    // The window is closed before its rows disappear, and the competition is deleted last because
    // the group's entry refers to it.
    w->close();
    execSql(QStringLiteral("EXECUTE PROCEDURE TEILNEHMERLOESCHEN(8101)"));
    execSql(QStringLiteral("DELETE FROM GRUNDDATEN_LOKAL WHERE GRUPPE = 'Die Wilden'"));
    execSql(QStringLiteral("DELETE FROM PRUEFUNGEN WHERE ID = 8100"));
}

// Moving to another row stores the text within the window's open transaction, and only the change
// of page commits it. The test follows the text through both steps.
TEST_F(Teilnehmer, CtrlPageDownKeepsTheTypedTextAndMovesToTheNextRow)
{
    ScriptedMessageUi ui;
    auto w = open();
    QTest::keyClick(w.get(), Qt::Key_E, Qt::ControlModifier);
    const int row = w->qry()->recNo();
    const qint64 id = w->qry()->value(QStringLiteral("ID")).toLongLong();
    auto* bemerkung = find<QLineEdit>(w.get(), QStringLiteral("dbedBEMERKUNG_2"));
    // No Tab follows the typing, so the text is still only in the editor when the next key
    // arrives.
    bemerkung->setFocus();
    bemerkung->selectAll();
    QTest::keyClicks(bemerkung, QStringLiteral("Bitte Startnummer abholen"));
    // Ctrl+PgDn saves the text still being typed (without a commit yet) and moves on.
    press(w.get(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(w->qry()->recNo(), row + 1);
    EXPECT_EQ(w->qry()->state(), RecordSet::State::Browse);
    // Coming back shows that the text was kept with its row and not merely left standing in the
    // field.
    press(w.get(), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(w->qry()->recNo(), row);
    EXPECT_EQ(w->qry()->value(QStringLiteral("BEMERKUNG")).toString(),
              QStringLiteral("Bitte Startnummer abholen"));
    // The next commit (here: another page) carries it into the database.
    press(w.get(), Qt::Key_G, Qt::ControlModifier);
    // scalar() reads in its own transaction, so finding the text here proves that the change of
    // page has committed it.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT CAST(BEMERKUNG AS VARCHAR(200)) FROM DATEN WHERE ID = %1").arg(id))
            .toString(),
        QStringLiteral("Bitte Startnummer abholen"));
    EXPECT_TRUE(ui.asked.isEmpty());
}

// The individuals' and pairs' pages are made when first shown and the horse and lunger lists read
// after the first paint; the keyboard reaches every page and its fields all the same, and the
// drop-downs show the entry's names before the lists are read and offer the whole lists after.
TEST_F(Teilnehmer, LaterPagesTakeTheKeyboardAndTheDropDownsShowTheirNamesBeforeAndAfterTheLists)
{
    ScriptedMessageUi ui;
    // Gives each horse a number that can be recognised, so the label has something to show; it is
    // set back to NULL at the end.
    execSql(QStringLiteral("UPDATE PFERDE SET KOPFNUMMER = 100 + ID"));
    auto w = open();
    // The pages' header widgets are looked up by name; null means that the page has not been built
    // yet.
    EXPECT_EQ(w->findChild<QWidget*>(QStringLiteral("tcEinzelKopf")), nullptr);
    EXPECT_EQ(w->findChild<QWidget*>(QStringLiteral("tcDoppelKopf")), nullptr);
    const int pferde = scalar(QStringLiteral("SELECT COUNT(*) FROM PFERDE")).toInt();
    const int longen = scalar(QStringLiteral("SELECT COUNT(*) FROM LONGENFUEHRER")).toInt();
    // The list row's entry, and the horse and lunger its fields show (the list has their names).
    auto zeigtEintrag = [&w](int art, const QString& where) {
        RecordSet* q = w->qry();
        bool found = false;
        for (int row = 0; row < q->rowCount() && !found; ++row) {
            q->moveTo(row);
            found = !q->value(QStringLiteral("PFERD")).toString().isEmpty() &&
                    !q->value(QStringLiteral("LONGE")).toString().isEmpty();
        }
        // A failed ASSERT leaves only this lambda, not the test, so the caller goes on with its
        // next check.
        ASSERT_TRUE(found) << where.toStdString();
        const TfrmTeilnehmer::Seite& s = w->seite(art);
        EXPECT_EQ(s.cbPferd->currentText(), q->value(QStringLiteral("PFERD")).toString())
            << where.toStdString();
        EXPECT_EQ(s.cbLonge->currentText(), q->value(QStringLiteral("LONGE")).toString())
            << where.toStdString();
        const QVariant kopf = q->value(QStringLiteral("KOPFNUMMER"));
        // The number is padded with zeros to three digits, so 7 would read "007" and 107 stays
        // "107"; a horse without a number leaves the label empty.
        EXPECT_EQ(s.lblKopfnr->text(),
                  kopf.isNull() ? QString() : QStringLiteral("%1").arg(kopf.toInt(), 3, 10, QLatin1Char('0')))
            << where.toStdString();
    };
    zeigtEintrag(1, QStringLiteral("before the lists"));
    // Still false after the check above, so the names came from the list row. No events may be
    // processed between open() and this line, otherwise the lists could already be read.
    EXPECT_FALSE(w->StammdatenGelesen());
    // Right after the first paint the lists are read.
    QTRY_VERIFY(w->StammdatenGelesen());
    EXPECT_EQ(w->seite(1).cbPferd->count(), pferde);
    EXPECT_EQ(w->seite(1).cbLonge->count(), longen);
    zeigtEintrag(1, QStringLiteral("groups"));

    const struct {
        // The order goes through both pages that are built late and returns to the groups' page,
        // so a page that existed from the start is entered by key as well.
        Qt::Key key;
        int art;
    } pages[] = {{Qt::Key_E, 2}, {Qt::Key_D, 3}, {Qt::Key_G, 1}};
    for (const auto& p : pages) {
        press(w.get(), p.key, Qt::ControlModifier);
        ASSERT_EQ(w->Art(), p.art);
        const int rows =
            scalar(QStringLiteral("SELECT COUNT(*) FROM DATEN D LEFT JOIN NOTEN N ON N.DATEN_ID = D.ID "
                                  "WHERE D.ART_ID = %1")
                       .arg(p.art))
                .toInt();
        // Asks the model behind the visible table, so the rows have to have arrived in the grid
        // and not only in the record set.
        EXPECT_EQ(w->grid(p.art)->view()->model()->rowCount(), rows) << p.art;
        const TfrmTeilnehmer::Seite& s = w->seite(p.art);
        EXPECT_TRUE(s.kopf->isVisible()) << p.art;
        EXPECT_EQ(
            s.tcPruefungen->count(),
            scalar(QStringLiteral("SELECT COUNT(*) FROM PRUEFUNGEN WHERE PRUEFUNGSART_ID = %1").arg(p.art))
                .toInt())
            << p.art;
        EXPECT_EQ(s.lbStatus->count(), scalar(QStringLiteral("SELECT COUNT(*) FROM STATUS")).toInt())
            << p.art;
        zeigtEintrag(p.art, QStringLiteral("page %1").arg(p.art));
        EXPECT_EQ(s.cbPferd->count(), pferde) << p.art;
        // Ctrl+Ins puts the focus into the page's first field, where typing goes; Esc cancels.
        press(w.get(), Qt::Key_Insert, Qt::ControlModifier);
        ASSERT_EQ(w->qry()->state(), RecordSet::State::Insert) << p.art;
        // The focus itself is compared, since on a page that was only just built the keys could
        // otherwise still go to the page before.
        EXPECT_EQ(QApplication::focusWidget(), s.editoren.value(QStringLiteral("FN_NUMMER"))) << p.art;
        EXPECT_TRUE(s.btnAbbrechen->isVisible()) << p.art;
        press(w.get(), Qt::Key_Escape);
        EXPECT_EQ(w->qry()->state(), RecordSet::State::Browse) << p.art;
        EXPECT_FALSE(s.btnAbbrechen->isVisible()) << p.art;
        QApplication::processEvents();
        grab(w.get(), QStringLiteral("teilnehmer-spaeter-%1").arg(p.art));
    }
    EXPECT_TRUE(ui.asked.isEmpty());
    w->close();
    execSql(QStringLiteral("UPDATE PFERDE SET KOPFNUMMER = NULL"));
}

// A drop-down used before the lists are read reads them first.
TEST_F(Teilnehmer, ADropDownUsedBeforeTheListsAreReadOffersTheWholeList)
{
    ScriptedMessageUi ui;
    auto w = open();
    // The lists are read on their own after the first paint. Nothing has run the event loop since
    // open(), so they are still unread, which the rest of the test needs.
    ASSERT_FALSE(w->StammdatenGelesen());
    QComboBox* cb = w->seite(1).cbLonge;
    // The focus alone has to trigger the reading: the event is delivered within this call because
    // open() made the window active, and the next line checks without waiting.
    cb->setFocus();
    EXPECT_TRUE(w->StammdatenGelesen());
    EXPECT_EQ(cb->count(), scalar(QStringLiteral("SELECT COUNT(*) FROM LONGENFUEHRER")).toInt());
}
