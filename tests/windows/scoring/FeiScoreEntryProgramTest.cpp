// The FEI score-entry windows and the output side of score entry in the whole program, on a
// private server with a scripted station: the panels per sheet and judge role, the protocol, the
// result into the chat, the judge swap, the result print-out and what each workplace may do.
#include "Printouts.h"
#include "RunningProgram.h"
#include "app/ChatPanel.h"
#include "app/TfrmMain.h"
#include "app/TfrmPrintPos.h"
#include "calculation/EntryScoreReader.h"
#include "common/CommonRoutines.h"
#include "data/Connection.h"
#include "data/DataMod.h"
#include "data/RefreshRegistry.h"
#include "data/Statement.h"
#include "data/Transaction.h"
#include "forms/RecordSet.h"
#include "windows/scoring/TNoteneingabeAusgabe.h"
#include "windows/scoring/TfrmNoteneingabeFEIDoppel.h"
#include "windows/scoring/TfrmNoteneingabeFEIEinzel.h"
#include "windows/scoring/TfrmNoteneingabeFEIGruppe.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The station's own connection to the program's database.
class Datenbank {
public:
    // Opens a second connection to the server the program under test is running on. What the tests
    // read here has been committed by the program, not merely typed into a form.
    explicit Datenbank(RunningProgram& p)
    {
        m_db.open(p.DataModule().ConnectionParams(TDataMod::LocalServer, p.DataModule().Port()));
    }

    // Commits at once, because the program's connections cannot see the row before that.
    void exec(const QString& sql)
    {
        Transaction tr(m_db);
        Statement st(tr, sql);
        st.execute();
        tr.commit();
    }

    // Returns the first column of the first row as text. A null field and a missing row both come
    // back as a null QString, which compares equal to QString().
    QString wert(const QString& sql)
    {
        Transaction tr(m_db, TransactionParams::reader());
        Statement st(tr, sql);
        st.execute();
        return st.next() && !st.field(0).isNull() ? st.field(0).toString() : QString();
    }

    // An FEI competition (ISTLPO 2) on a sheet, with the roles given as "A" horse, "B" artistic ...
    void pruefung(int id, int art, int bogen, int richter, const QString& pferd = {},
                  const QString& artistic = {})
    {
        // The column list and the value list grow in step. With pferd "A" and artistic "B" the
        // columns PFERDERICHTERA and ARTISTICRICHTERB are added, each with '1' at the end of the
        // values, and the counts %5 and %6 become 1. Without a role its count is 0 and its column
        // is left out. The id also serves as the competition number.
        QString sql =
            QStringLiteral("INSERT INTO PRUEFUNGEN (ID, NUMMER, DURCHGANG, PRUEFUNGSART_ID, "
                           "BEWERTUNGSBOGEN_ID, RICHTERANZAHL, ISTLPO, RICHTERB, PFERDERICHTER, "
                           "ARTISTICRICHTER")
                .append(pferd.isEmpty() ? QString() : QStringLiteral(", PFERDERICHTER") + pferd)
                .append(artistic.isEmpty() ? QString() : QStringLiteral(", ARTISTICRICHTER") + artistic)
                .append(QStringLiteral(") VALUES (%1, %1, 1, %2, %3, %4, '2', 'Berta Brandt', %5, %6")
                            .arg(id)
                            .arg(art)
                            .arg(bogen)
                            .arg(richter)
                            .arg(pferd.isEmpty() ? 0 : 1)
                            .arg(artistic.isEmpty() ? 0 : 1))
                .append(pferd.isEmpty() ? QString() : QStringLiteral(", '1'"))
                .append(artistic.isEmpty() ? QString() : QStringLiteral(", '1'"))
                .append(QLatin1Char(')'));
        exec(sql);
    }

    void teilnehmer(qint64 id, int art, int pruefung, int voltis = 1)
    {
        // The same two names go in for every kind of entry; a pas de deux shows them as "Anna
        // Adler / Ben Berg".
        exec(QStringLiteral("INSERT INTO DATEN (ID, ART_ID, VEREIN, GRUPPE, NAME, VORNAME, NAME2, VORNAME2) "
                            "VALUES (%1, %2, 'RV Nord', 'Team Nord', 'Adler', 'Anna', 'Berg', 'Ben')")
                 .arg(id)
                 .arg(art));
        // Has to run before the next statement, which only updates: without an entry in NOTEN the
        // number of vaulters would be written nowhere.
        exec(QStringLiteral("EXECUTE PROCEDURE ENABLEPRUEFUNG(%1, %2, 0)").arg(id).arg(pruefung));
        // Selects by participant alone, which is enough here because each test enters a
        // participant in one competition only.
        exec(QStringLiteral("UPDATE NOTEN SET VOLTIS = %1 WHERE DATEN_ID = %2").arg(voltis).arg(id));
    }

    // The final score as the calculation behind the ranking gives it, to be held against the
    // figure the window shows.
    double rangfolge(qint64 id, int pruefung, int art, int richter, int voltis)
    {
        return rechnung(id, pruefung, art, richter, voltis).finalScore;
    }
    // Calls the program's calculation directly, past the window. The order of arguments changes on
    // the way: voltis goes first, and the competition comes before the participant.
    JudgeScoresResult rechnung(qint64 id, int pruefung, int art, int richter, int voltis)
    {
        Transaction tr(m_db, TransactionParams::reader());
        return RichterNotenRechnen(voltis, pruefung, id, 0, art, richter, 0, tr);
    }

private:
    Connection m_db;
};

// Finds the first MDI child whose content is of the wanted type and returns null if none is open.
// A window left open from an earlier step would be found as well.
template <typename Window> Window* geoeffnet(RunningProgram& p)
{
    for (QMdiSubWindow* sub : p.Main().mdiArea()->subWindowList())
        if (auto* w = qobject_cast<Window*>(sub->widget()))
            return w;
    return nullptr;
}

// gtest's ASSERT macros only work in functions returning void, so a missing field is reported with
// EXPECT and the name, and null is returned.
QLineEdit* eingabe(QWidget* w, const QString& name)
{
    auto* e = w->findChild<QLineEdit*>(name);
    EXPECT_NE(e, nullptr) << name.toStdString();
    return e;
}

void tippen(QLineEdit* e, const QString& text)
{
    e->setFocus();
    // With everything selected, the typed text replaces the old mark instead of being added to it.
    e->selectAll();
    QTest::keyClicks(e, text);
    // Return finishes the entry as it does for the user, so the window's own handling of the input
    // takes part in the test.
    QTest::keyClick(e, Qt::Key_Return);
}

// Asks isHidden() and not isVisible(), since isVisible() is also false when merely a parent is not
// shown. A control that does not exist counts as not visible.
bool sichtbar(TfrmBasisFensterNoteneingabe* w, const QString& name)
{
    QWidget* c = w->Control(name);
    return c && !c->isHidden();
}

// NUVIK_SCREENSHOTS=<folder> keeps a picture of the window for a look at it.
void bild(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("NUVIK_SCREENSHOTS");
    if (dir.isEmpty())
        return;
    // The picture is taken of the MDI frame if there is one, so that it includes the title bar;
    // otherwise of the window alone.
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    if (sub)
        sub->showMaximized();
    // Gives the maximised window time to lay itself out and paint before it is grabbed.
    QTest::qWait(50);
    (sub ? static_cast<QWidget*>(sub) : w)
        ->grab()
        .save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

double angezeigt(TfrmBasisFensterNoteneingabe* w)
{
    QString t = w->pnlErgebnis()->text();
    t.remove(QStringLiteral("Ergebnis: "));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t.toDouble();
}

// The program folder is the staged one: templates and spoken scores are there.
class FeiScoreEntryProgram : public ::testing::Test {
protected:
    // Set before the test body creates its RunningProgram, and put back only after that program
    // has been destroyed at the end of the body.
    void SetUp() override { SetAppPath(QStringLiteral(NUVIK_STAGE_DIR)); }
    void TearDown() override { SetAppPath(QString()); }
};

} // namespace

// Follows one window from a compulsory sheet to a technique sheet: the input fields must change
// with the sheet, and the result shown while typing must agree with the ranking's calculation.
TEST_F(FeiScoreEntryProgram, SquadCompulsoriesAndTechniqueFollowTheSheetAndTheLiveScoreIsTheRankings)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    Datenbank db(p);
    // Both competitions have four judges and differ in their sheet. The entries differ in size
    // too: 500 has four vaulters, 501 has six.
    db.pruefung(1, 1, 110, 4);
    db.pruefung(2, 1, 117, 4);
    db.teilnehmer(500, 1, 1, 4);
    db.teilnehmer(501, 1, 2, 6);
    // Connected before any score is typed, so that it is there to receive the job sent on saving.
    ScriptedStation& station = p.Station(QStringLiteral("Richterturm"));

    p.Click(QStringLiteral("miFEIGruppe"));
    auto* w = geoeffnet<TfrmNoteneingabeFEIGruppe>(p);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Noteneingabe - Squad"));
    ASSERT_TRUE(w->qry()->locate(QStringLiteral("ID"), 500));
    EXPECT_EQ(w->SichtbarePanels(), QStringList{QStringLiteral("pnlCompScore")});
    EXPECT_EQ(w->tcRichter()->tabText(1), QStringLiteral("Berta Brandt (B)"));
    // Seven exercises of four vaulters.
    EXPECT_TRUE(sichtbar(w, QStringLiteral("dbedN74")));
    // The field names end in exercise and vaulter: dbedN74 is exercise 7 of vaulter 4 and the last
    // one needed. dbedN75 would be a fifth vaulter, dbedN81 an eighth exercise.
    EXPECT_FALSE(sichtbar(w, QStringLiteral("dbedN75")));
    EXPECT_FALSE(sichtbar(w, QStringLiteral("dbedN81")));
    EXPECT_FALSE(sichtbar(w, QStringLiteral("dblblPflicht8")));
    // Each of the 28 fields gets its own mark, (5 + v),e: the first is "6,1", the last "9,7". A
    // mark stored in the wrong column would therefore be noticed.
    for (int e = 1; e <= 7; ++e)
        for (int v = 1; v <= 4; ++v)
            tippen(eingabe(w, QStringLiteral("dbedN%1%2").arg(e).arg(v)),
                   QStringLiteral("%1,%2").arg(5 + v).arg(e));
    // Going to judge B stores the marks of judge A; the job arriving at the station shows that the
    // others are told.
    QTest::keyClick(w, Qt::Key_B, Qt::ControlModifier);
    ASSERT_TRUE(station.WaitForJob(DataJob::NotenGruppen).has_value());
    for (int v = 1; v <= 4; ++v)
        tippen(eingabe(w, QStringLiteral("dbedN1%1").arg(v)), QStringLiteral("7"));
    // Back to judge A, which also stores the four marks of judge B before the database is read.
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    // Typed as "9,7" with a comma, the mark of exercise 7, vaulter 4 is read back with a point.
    EXPECT_EQ(db.wert(QStringLiteral("SELECT NOTE74 FROM NOTENRICHTER WHERE DATEN_ID = 500 AND RICHTER = 1")),
              QStringLiteral("9.7"));
    const double rangfolge = db.rangfolge(500, 1, 1, 4, 4);
    // Without this check the comparison below would also pass if both sides were 0.
    EXPECT_GT(rangfolge, 0);
    EXPECT_NEAR(angezeigt(w), rangfolge, 0.0005);
    bild(w, QStringLiteral("fei-squad-compulsory"));

    // The freestyle sheet: the technique panel with its protocol; D counts as D-exercise, E as E.
    ASSERT_TRUE(w->qry()->locate(QStringLiteral("ID"), 501));
    EXPECT_EQ(w->SichtbarePanels(), QStringList{QStringLiteral("pnlTechniqueScore")});
    EXPECT_TRUE(sichtbar(w, QStringLiteral("pnlDoD")));
    // This sheet counts difficulty, so the heading is "Score"; the sheet without a difficulty
    // factor in the next test shows "No Score".
    EXPECT_EQ(qobject_cast<QLabel*>(w->Control(QStringLiteral("lblDoDScore")))->text(),
              QStringLiteral("Score"));
    QLineEdit* zelle = eingabe(w, QStringLiteral("edProt1"));
    zelle->setFocus();
    // Typed in lower case, the letter is stored as "D", as the database check at the end shows.
    QTest::keyClicks(zelle, QStringLiteral("d"));
    // Each key goes to whichever cell has the focus, because the protocol moves on by itself after
    // an entry. Sending them all to the first cell would miss that.
    for (const char* t : {"2", "m", "e", "f"})
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(t));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("10"));
    QTest::qWait(700); // the count after half a second of rest
    // One d, one m and one e give 1 in each of the three counts.
    EXPECT_EQ(w->dsRNoten()->value(QStringLiteral("ANZAHLS")).toInt(), 1);
    EXPECT_EQ(w->dsRNoten()->value(QStringLiteral("ANZAHLM")).toInt(), 1);
    EXPECT_EQ(w->dsRNoten()->value(QStringLiteral("ANZAHLL")).toInt(), 1);
    // The 2 typed after the d is the execution deduction; the f with its 10 appears separately as
    // a deduction of 1.0.
    EXPECT_DOUBLE_EQ(w->dsRNoten()->value(QStringLiteral("AUSF")).toDouble(), 2);
    EXPECT_DOUBLE_EQ(w->dsRNoten()->value(QStringLiteral("ABZUG")).toDouble(), 1.0);
    bild(w, QStringLiteral("fei-squad-technique"));
    // Leaving the record writes it, so the other connection can read the protocol.
    QTest::keyClick(w, Qt::Key_PageUp, Qt::ControlModifier);
    // Joined without separators: "D", "2", "F", "10" and the count 1 make "D2F101". P003 and P004,
    // the m and the e, are left out.
    EXPECT_EQ(db.wert(QStringLiteral("SELECT P001 || P002 || P005 || P006 || ANZAHLM FROM NOTENRICHTER "
                                     "WHERE DATEN_ID = 501 AND RICHTER = 1")),
              QStringLiteral("D2F101"));
    EXPECT_TRUE(p.MessageTexts().isEmpty()) << p.MessageTexts().join(QLatin1Char('\n')).toStdString();
}

// Uses one window for four competitions. The panel must follow both the role of the judge and the
// sheet, and moving from entry to entry must leave nothing of the previous layout behind.
TEST_F(FeiScoreEntryProgram, IndividualPanelsPerJudgeRoleAndSheet)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    Datenbank db(p);
    // A user's own FEI sheet, to see what is offered when neither the sheet nor a role calls for a
    // known panel.
    db.exec(QStringLiteral("INSERT INTO BEWERTUNGSBOEGEN (ID, PRUEFUNGSART_ID, NAME, TITEL, END_FAKTOR, "
                           "SCHW_FAKTOR, FEI) VALUES (1000, 2, 'Eigener', 'Eigener', 1, 0, '1')"));
    // Judge A is the horse judge and B the artistic judge; C and D have no role and judge
    // technique. The second competition has only the artistic judge.
    db.pruefung(1, 2, 126, 4, QStringLiteral("A"), QStringLiteral("B"));
    db.pruefung(2, 2, 124, 4, {}, QStringLiteral("B"));
    db.pruefung(3, 2, 1000, 2);
    db.exec(QStringLiteral(
        "INSERT INTO BEWERTUNGSBOEGEN (ID, PRUEFUNGSART_ID, NAME, TITEL, END_FAKTOR, "
        "SCHW_FAKTOR, AUSF_FAKTOR, SCHWNOTEN, FEI) VALUES (120, 2, 'Ohne', 'Ohne', 1, 0, 1, 10, '1')"));
    db.pruefung(4, 2, 120, 4);
    // One participant for each competition, so locating an id from 600 to 603 also selects the
    // sheet.
    db.teilnehmer(600, 2, 1);
    db.teilnehmer(601, 2, 2);
    db.teilnehmer(602, 2, 3);
    db.teilnehmer(603, 2, 4);
    p.Click(QStringLiteral("miFEIEinzel"));
    auto* w = geoeffnet<TfrmNoteneingabeFEIEinzel>(p);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Noteneingabe - Individual"));

    ASSERT_TRUE(w->qry()->locate(QStringLiteral("ID"), 600));
    EXPECT_EQ(w->SichtbarePanels(), QStringList{QStringLiteral("pnlHorseScore")});
    // The horse judge's sheet in the order of the paper, Enter walking on from input to input.
    QLineEdit* erste = eingabe(w, QStringLiteral("dbedHN11"));
    erste->setFocus();
    // Twenty inputs in the order of the paper. An empty string leaves its field blank and only
    // steps over it.
    const QStringList horse = {"7,5", "7",   "6,5", "8", "7", "6", // gaits
                               "8",   "7",   "6,5",                // vault ability
                               "0,5", "",    "",    "",  "",       // its deductions
                               "7,5", "0,2", "",    "",  "",  ""}; // lunging and its deductions
    for (const QString& t : horse) {
        // The field is taken from the focus and not by name, so the order in which Return moves is
        // tested too. A wrong step would put the following marks into other columns.
        auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(e, nullptr);
        e->selectAll();
        QTest::keyClicks(e, t);
        QTest::keyClick(e, Qt::Key_Return);
    }
    QTest::keyClick(w, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(db.wert(QStringLiteral("SELECT NOTE24 FROM NOTENRICHTER WHERE DATEN_ID = 600 AND RICHTER = 1")),
              QStringLiteral("7"));
    // 0,2 occurs only once in the list, as the first lunging deduction, so finding it in NOTE13
    // proves that the walk arrived at the right place.
    EXPECT_EQ(db.wert(QStringLiteral("SELECT NOTE13 FROM NOTENRICHTER WHERE DATEN_ID = 600 AND RICHTER = 1")),
              QStringLiteral("0.2"));
    const double pferd = w->RichterNote(1);
    EXPECT_GT(pferd, 5);
    // Judges are numbered from 1 in the window but from 0 in the result array, so RichterNote(1)
    // belongs to judgeScore[0].
    EXPECT_NEAR(pferd, db.rechnung(600, 1, 2, 4, 1).judgeScore[0], 0.0005);
    bild(w, QStringLiteral("fei-individual-horse"));
    // Ctrl+B has moved on to the artistic judge, so the panel has changed with the same
    // participant selected.
    EXPECT_EQ(w->SichtbarePanels(), QStringList{QStringLiteral("pnlTechArtisticScore")});
    // This sheet takes four exercises: the fifth input and the sixth label are hidden and the
    // divisor is 4. The sheet of participant 601 shows all six and divides by 6.
    EXPECT_FALSE(sichtbar(w, QStringLiteral("dbedS5")));
    EXPECT_FALSE(sichtbar(w, QStringLiteral("lblS6")));
    EXPECT_EQ(qobject_cast<QLabel*>(w->Control(QStringLiteral("lblT1")))->text(), QStringLiteral("/ 4 ="));
    QTest::keyClick(w, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(w->SichtbarePanels(), QStringList{QStringLiteral("pnlTechScore")});
    EXPECT_EQ(qobject_cast<QLabel*>(w->Control(QStringLiteral("lblTechDivisor")))->text(),
              QStringLiteral("/ 4 ="));
    // Four of five technique exercises scored on a four-exercise sheet: the cells turn red.
    for (const char* c : {"dbedTNZ", "dbedTNO", "dbedTNP", "dbedTNA"})
        tippen(eingabe(w, QString::fromLatin1(c)), QStringLiteral("7"));
    EXPECT_TRUE(w->TechnikRot());
    EXPECT_TRUE(p.MessageTexts().last().startsWith(QStringLiteral("Es dürfen nur bei 3 der 5 Felder")));
    // A 0 counts as not scored, so three exercises are left and the warning colour goes away.
    tippen(eingabe(w, QStringLiteral("dbedTNA")), QStringLiteral("0"));
    EXPECT_FALSE(w->TechnikRot());
    bild(w, QStringLiteral("fei-individual-technical"));

    ASSERT_TRUE(w->qry()->locate(QStringLiteral("ID"), 601));
    // Judge B is chosen explicitly, since the artistic role in this competition belongs to B.
    QTest::keyClick(w, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(w->SichtbarePanels(), QStringList{QStringLiteral("pnlTechArtisticScore")});
    EXPECT_TRUE(sichtbar(w, QStringLiteral("dbedS6")));
    EXPECT_EQ(qobject_cast<QLabel*>(w->Control(QStringLiteral("lblT1")))->text(), QStringLiteral("/ 6 ="));

    // A technique sheet without difficulty factor: no counts, "No Score".
    ASSERT_TRUE(w->qry()->locate(QStringLiteral("ID"), 603));
    EXPECT_EQ(w->SichtbarePanels(), QStringList{QStringLiteral("pnlTechniqueScore")});
    EXPECT_FALSE(sichtbar(w, QStringLiteral("pnlDoD")));
    EXPECT_FALSE(sichtbar(w, QStringLiteral("lblMaxDoD")));
    EXPECT_EQ(qobject_cast<QLabel*>(w->Control(QStringLiteral("lblDoDScore")))->text(),
              QStringLiteral("No Score"));

    // A judge without role on a user sheet sees no input panel.
    ASSERT_TRUE(w->qry()->locate(QStringLiteral("ID"), 602));
    EXPECT_TRUE(w->SichtbarePanels().isEmpty());
}

// Takes one pas de deux through everything that leaves the window: the chat text, the swap of two
// judges, the small result print and the judging sheet. The later steps rely on the swap having
// been made.
TEST_F(FeiScoreEntryProgram, ResultToChatSwapAndPrintOut)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    Datenbank db(p);
    db.pruefung(1, 3, 119, 3);
    db.teilnehmer(700, 3, 1, 2);
    db.exec(QStringLiteral("INSERT INTO PFERDE (ID, NAME) VALUES (70, 'Sirius')"));
    db.exec(QStringLiteral("UPDATE NOTEN SET PFERDE_ID = 70 WHERE DATEN_ID = 700"));
    // Judge A's values are written before the window opens, so it loads them with the entry.
    // Judges B and C stay empty.
    db.exec(QStringLiteral("UPDATE NOTENRICHTER SET ANZAHLS = 3, AUSF = 4, NOTE11 = 1.5 WHERE DATEN_ID = 700 "
                           "AND RICHTER = 1"));
    ScriptedStation& station = p.Station(QStringLiteral("Ansage"));
    p.Click(QStringLiteral("miFEIDoppel"));
    auto* w = geoeffnet<TfrmNoteneingabeFEIDoppel>(p);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Noteneingabe - Pas-de-Deux"));
    bild(w, QStringLiteral("fei-pas-de-deux"));

    // The result into the chat: three judge lines and the total; nothing is sent yet.
    const double a = w->RichterNote(1);
    EXPECT_GT(a, 0);
    p.Click(QStringLiteral("miErgebnisSenden"));
    const QStringList zeilen = p.Main().chat()->ChatSendMemo->toPlainText().split(QLatin1Char('\n'));
    // Five lines: the heading, one for each of the three judges, and the total.
    ASSERT_EQ(zeilen.size(), 5) << zeilen.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(zeilen[0], QStringLiteral("Pas-de-Deux: Anna Adler / Ben Berg"));
    EXPECT_EQ(zeilen[1], QStringLiteral("Judge Table A: ") + ErgebnisZahl(a));
    // Judge C has no scores yet and is listed with 0 instead of being left out.
    EXPECT_EQ(zeilen[3], QStringLiteral("Judge Table C: ") + ErgebnisZahl(0));
    EXPECT_EQ(zeilen[4], QStringLiteral("Total: ") + ErgebnisZahl(w->Ergebnis()));

    // Judge A's sheet went to position C: swapped after Yes, with the job to the stations.
    EXPECT_FALSE(p.Main().action(QStringLiteral("miTauschA"))->isEnabled());
    EXPECT_TRUE(p.Main().action(QStringLiteral("miTauschC"))->isEnabled());
    // Says Yes to the swap question only; any other message gets its default button.
    p.Answer = [](const MessageRequest& r) {
        return r.text == TNoteneingabeAusgabe::FrageTauschen ? mrYes : r.defaultButton;
    };
    // Forgets earlier jobs, so the wait below can only be met by one that the swap sends.
    station.ClearReceived();
    p.Click(QStringLiteral("miTauschC"));
    ASSERT_TRUE(station.WaitForJob(DataJob::NotenPdD).has_value());
    // The 3 and the 4 written for judge A now stand with judge C. The cast drops the decimals, so
    // the joined text is exactly "3/4".
    EXPECT_EQ(db.wert(QStringLiteral("SELECT ANZAHLS || '/' || CAST(AUSF AS INTEGER) FROM NOTENRICHTER WHERE "
                                     "DATEN_ID = 700 AND RICHTER = 3")),
              QStringLiteral("3/4"));
    EXPECT_EQ(
        db.wert(QStringLiteral("SELECT ANZAHLS FROM NOTENRICHTER WHERE DATEN_ID = 700 AND RICHTER = 1")),
        QString());
    // The same scores must weigh the same at position C, hence the very narrow tolerance.
    EXPECT_NEAR(w->RichterNote(3), a, 1e-9);

    // The result small in the third field of the page: printed as a PDF through the print dialog.
    TempDir dir;
    const QString pdf = dir.file(QStringLiteral("ergebnis.pdf"));
    // Both dialogs are modal and hold up the code that opened them, so each answer is prepared
    // beforehand. The one for the print dialog is set up inside the first, just before the click
    // that leads to it.
    Desktop::WhenShown(QStringLiteral("TfrmPrintPos"), [pdf](QWidget* pos) {
        Desktop::WhenShown(QStringLiteral("QPrintDialog"),
                           [pdf](QWidget* print) { Printouts::PrintDialogToPdf(print, pdf); });
        // The positions count from 0, so 2 is the third field of the page.
        Desktop::Click(static_cast<TfrmPrintPos*>(pos)->positionButton(2));
    });
    p.Click(QStringLiteral("miErgebnisDrucken"));
    // The file is waited for, up to ten seconds; if it does not come, the messages shown by the
    // program explain the failure.
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(pdf); }, 10000))
        << p.MessageTexts().join(QLatin1Char('|')).toStdString();
    const QString text = Printouts::PdfText(pdf);
    Printouts::Keep(pdf, QStringLiteral("Esd-Feld3.pdf"));
    EXPECT_TRUE(text.contains(QStringLiteral("Anna Adler / Ben Berg"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Richter C:"))) << text.toStdString();
    // With three judges the list must end at C.
    EXPECT_FALSE(text.contains(QStringLiteral("Richter D:"))) << text.toStdString();

    // The judging sheet: the competition, the horse and the sheet's title at its head, every
    // judge with name and protocol, no judge struck through.
    db.exec(QStringLiteral(
        "UPDATE NOTENRICHTER SET P001 = 'S', P002 = '3' WHERE DATEN_ID = 700 AND RICHTER = 2"));
    const QString blatt = dir.file(QStringLiteral("blatt.pdf"));
    // The judging sheet asks for no position, so only the print dialog has to be answered.
    Desktop::WhenShown(QStringLiteral("QPrintDialog"),
                       [blatt](QWidget* print) { Printouts::PrintDialogToPdf(print, blatt); });
    p.Click(QStringLiteral("miDrucken"));
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(blatt); }, 10000))
        << p.MessageTexts().join('|').toStdString();
    const QString bogen = Printouts::PdfText(blatt);
    Printouts::Keep(blatt, QStringLiteral("BwdBasis.pdf"));
    // The name comes from RICHTERB, which pruefung() fills in for every competition.
    EXPECT_TRUE(bogen.contains(QStringLiteral("Judge B: Berta Brandt"))) << bogen.toStdString();
    EXPECT_TRUE(bogen.contains(QStringLiteral("Anna Adler / Ben Berg"))) << bogen.toStdString();
    // S and 3 were written as two neighbouring protocol cells; the text taken from the PDF may
    // have any white space between them.
    EXPECT_TRUE(bogen.contains(QRegularExpression(QStringLiteral("S\\s+3")))) << bogen.toStdString();
    EXPECT_EQ(w->report().reportTemplate().text().isEmpty(), false);
    ASSERT_FALSE(p.Printed().isEmpty());
    // The finished HTML is checked as well as the PDF, because markup such as <s> cannot be seen
    // in the extracted text.
    const QString html = p.Printed().last().html;
    EXPECT_TRUE(p.Printed().last().templateFile.endsWith(QStringLiteral("BwdBasis.rtm")));
    EXPECT_TRUE(html.contains(QStringLiteral("Wertnotenübersicht &ndash; Pas de Deux Freestyle Test")))
        << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("Prüfung: 1 / Durchgang 1"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("Pferd: Sirius"))) << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("<s>"))) << html.toStdString();
    // A value that is missing must not leave an empty pair of brackets on the sheet.
    EXPECT_FALSE(html.contains(QStringLiteral("()"))) << html.toStdString();
}

// Each workplace role allows its own set of output commands. The table lists what is expected, and
// the loop sets the role, opens the window anew and compares.
TEST_F(FeiScoreEntryProgram, OutputCommandsPerWorkplace)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    Datenbank db(p);
    db.pruefung(1, 2, 118, 6);
    db.teilnehmer(800, 2, 1);
    struct Fall {
        const char* rolle;
        bool drucken, senden, tauschen, tauschB;
    };
    // The normal workplace may do everything, the announcer may print and send but not swap, and
    // the judge's table may do none of it.
    const Fall faelle[] = {
        {"miNormal", true, true, true, true},
        {"miAnsage", true, true, false, false},
        {"miRichterTisch1", false, false, false, false},
    };
    for (const Fall& f : faelle) {
        // Adds the role to each failure message, since all three passes run through the same
        // lines.
        SCOPED_TRACE(f.rolle);
        // The role is set before the window opens, so the window starts out with the rights of
        // that workplace.
        p.Click(QString::fromLatin1(f.rolle));
        p.Click(QStringLiteral("miFEIEinzel"));
        auto* w = geoeffnet<TfrmNoteneingabeFEIEinzel>(p);
        ASSERT_NE(w, nullptr);
        TfrmMain& m = p.Main();
        EXPECT_EQ(m.action(QStringLiteral("miErgebnisDrucken"))->isEnabled(), f.drucken);
        EXPECT_EQ(m.action(QStringLiteral("miErgebnisSenden"))->isEnabled(), f.senden);
        EXPECT_EQ(m.action(QStringLiteral("miNotenTauschen"))->isEnabled(), f.tauschen);
        EXPECT_EQ(m.action(QStringLiteral("miTauschB"))->isEnabled(), f.tauschB);
        // Judge A is selected when the window opens, so this swap is disabled even where swapping
        // is allowed.
        EXPECT_FALSE(m.action(QStringLiteral("miTauschA"))->isEnabled());
        // No sound card on the test machine: reading aloud is not offered.
        EXPECT_FALSE(m.action(QStringLiteral("miVorlesen"))->isEnabled());
        // Closes the MDI frame and not just its content. The short wait lets Qt process the
        // closing, so that geoeffnet() finds the new window in the next pass and not this one.
        w->parentWidget()->close();
        QTest::qWait(20);
    }
}
