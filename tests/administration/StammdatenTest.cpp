// The lunger list on the tournament schema: editing, printing in the grid's order, export.
#include "FirebirdHost.h"
#include "TestFirebird.h"
#include "common/CommonRoutines.h"
#include "common/MessageUi.h"
#include "common/SettingsStore.h"
#include "data/Connection.h"
#include "data/Statement.h"
#include "data/Transaction.h"
#include "forms/DataGrid.h"
#include "forms/RecordSet.h"
#include "windows/administration/TfrmLongenfuehrer.h"
#include "windows/administration/TfrmPferde.h"
#include "windows/administration/TfrmPferdeSortOptionen.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

// One server and one database copy serve the whole suite, so rows saved by one test are seen by
// the next. The footer count of 3 in the first test holds because it runs before any other test
// has added a lunger.
class Stammdaten : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The server has to exist before a connection to it can be opened. Working on a copy keeps
        // the base database unchanged for other runs.
        fb = std::make_unique<TestFirebird>();
        db = fb->connect(fb->copyDatabase(QStringLiteral(NUVIK_BASE_DB_FILE), QStringLiteral("turnier.fdb")));
        SetAppPath(QStringLiteral(NUVIK_STAGE_DIR));
        Transaction tr(*db);
        tr.executeImmediate(QStringLiteral("INSERT INTO LONGENFUEHRER (ID, FN_NUMMER, NAME, VEREIN, ERSATZ) "
                                           "VALUES (1, 10400012345, 'Berger', 'RV Alt', '0')"));
        tr.executeImmediate(QStringLiteral("INSERT INTO LONGENFUEHRER (ID, FN_NUMMER, NAME, VEREIN, ERSATZ) "
                                           "VALUES (2, NULL, 'Adler', 'RV Zell', '1')"));
        tr.executeImmediate(QStringLiteral("INSERT INTO LONGENFUEHRER (ID, FN_NUMMER, NAME, VEREIN, ERSATZ) "
                                           "VALUES (3, NULL, 'Claus', 'RV Alt', '0')"));
        // The dialogs read in transactions of their own and would not see these rows without the
        // commit.
        tr.commit();
    }
    static void TearDownTestSuite()
    {
        // The connection goes first, while its server still exists.
        db.reset();
        fb.reset();
    }
    // Turns a printed PDF into text with the external pdftotext tool; "-" sends the text to
    // standard output. If the tool cannot be started the result is empty, so the checks for
    // expected words fail. The -layout option keeps the page's arrangement, which lets the tests
    // compare positions in the text to check the order of rows.
    static QString pdfText(const QString& pdf)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // Static because the suite set-up fills them before any fixture object exists.
    static inline std::unique_ptr<TestFirebird> fb;
    static inline std::unique_ptr<Connection> db;
};

// Follows one record from the insert key to the committed row. The steps build on each other, so
// those the rest depends on use ASSERT and end the test at once.
TEST_F(Stammdaten, ANewLungerTakesTheClubFromTheKeyboardAndClosingSendsTheJob)
{
    FirebirdHost host(*db);
    ScriptedMessageUi ui;
    TfrmLongenfuehrer dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Liste der Longenführer"));
    EXPECT_EQ(dlg.grd()->footerText(), QStringLiteral("3 Einträge"));
    // Set before the insert, because the new record takes its club from here.
    dlg.Verein = QStringLiteral("RV Neu");
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    // Without an active window QApplication::focusWidget() returns null and the focus check below
    // would fail.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));

    QTest::keyClick(dlg.grd()->view(), Qt::Key_Insert, Qt::ControlModifier);
    ASSERT_EQ(dlg.qry()->state(), RecordSet::State::Insert);
    EXPECT_EQ(QApplication::focusWidget(), dlg.edName());
    EXPECT_EQ(dlg.edVerein()->text(), QStringLiteral("RV Neu"));
    QTest::keyClicks(dlg.edName(), QStringLiteral("Dietz"));
    // Tab leaves the field, which ends its editing before the next one is filled.
    QTest::keyClick(dlg.edName(), Qt::Key_Tab);
    QTest::keyClicks(dlg.edPersonennr(), QStringLiteral("10400099999"));
    QTest::keyClick(dlg.edPersonennr(), Qt::Key_Tab);
    // The key goes to an edit field and not to the grid, so saving has to work while the user is
    // still typing.
    QTest::keyClick(dlg.edVerein(), Qt::Key_S, Qt::ControlModifier); // "&Speichern"
    ASSERT_EQ(dlg.qry()->state(), RecordSet::State::Browse);
    EXPECT_EQ(dlg.ID, dlg.qry()->value(QStringLiteral("ID")).toLongLong());
    // The number does not fit into 32 bits, whose signed maximum is 2147483647, hence toLongLong
    // here.
    EXPECT_EQ(dlg.qry()->value(QStringLiteral("FN_NUMMER")).toLongLong(), 10400099999LL);
    EXPECT_EQ(dlg.grd()->footerText(), QStringLiteral("4 Einträge"));
    dlg.btnOK()->click(); // "&Schließen"
    // Comparing the whole list proves that closing sent exactly one job; the horse list sends 62
    // instead.
    EXPECT_EQ(host.jobs, QList<int>{63});
    EXPECT_TRUE(ui.asked.isEmpty());

    // A separate transaction sees committed data alone, so finding the row proves that it was
    // really stored. ERSATZ was never typed: the '0' comes with the new record. Were it NULL, the
    // whole concatenation would be NULL and the comparison would fail.
    Transaction tr(*db, TransactionParams::reader());
    Statement q(tr, QStringLiteral("SELECT VEREIN || '/' || ERSATZ FROM LONGENFUEHRER WHERE NAME = 'Dietz'"));
    q.execute();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.field(0).toString(), QStringLiteral("RV Neu/0"));
}

// Sorting the grid drives both the statement and the printed page; the export is tried with an
// ending that is refused and one that is accepted.
TEST_F(Stammdaten, TheListPrintsInTheGridsOrderAndExportsOnlyKnownFormats)
{
    FirebirdHost host(*db);
    ScriptedMessageUi ui;
    TfrmLongenfuehrer dlg;
    dlg.grd()->sortBy(QStringLiteral("VEREIN"), true);
    // Inside a club the names in alphabetical order, as the grid shows them.
    EXPECT_EQ(dlg.DruckSql(), QStringLiteral("select * from longenfuehrer order by VEREIN DESC, NAME"));
    const QString pdf = fb->folder() + QStringLiteral("/lf.pdf");
    dlg.DruckenAlsPdf(pdf);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Liste der Longenführer"))) << text.toStdString();
    EXPECT_LT(text.indexOf(QStringLiteral("Adler")), text.indexOf(QStringLiteral("Berger"))); // RV Zell first
    // The number must appear as plain digits, without thousands separators.
    EXPECT_TRUE(text.contains(QStringLiteral("10400012345")));

    const QString csv = fb->folder() + QStringLiteral("/lf.csv");
    // A refused ending returns false, leaves no file behind and shows one error that names the
    // file without its folder.
    EXPECT_FALSE(dlg.ExportNach(csv));
    EXPECT_FALSE(QFile::exists(csv));
    ASSERT_EQ(ui.asked.size(), 1);
    EXPECT_EQ(ui.asked[0].caption, QStringLiteral("Fehler"));
    EXPECT_TRUE(
        ui.asked[0].text.startsWith(QStringLiteral("Die Datei \"lf.csv\" kann nicht exportiert werden.")));

    // The upper-case ending shows that the format is recognised regardless of case.
    const QString txt = fb->folder() + QStringLiteral("/lf.TXT");
    EXPECT_TRUE(dlg.ExportNach(txt));
    QFile f(txt);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString exported = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(exported.startsWith(QStringLiteral("\"Personennr.\",\"Name\",\"Verein\",\"Ersatz?\"")))
        << exported.toStdString();
    // Adler is stored with ERSATZ '1'; the export writes the text "Ja" and not the stored value.
    EXPECT_TRUE(exported.contains(QStringLiteral("\"Adler\",\"RV Zell\",\"Ja\"")));
}

// The scripted answer is No to every question, so the second click has to ask again. If a refusal
// were remembered, the count would stay at 1.
TEST_F(Stammdaten, TheTemplateQuestionIsRememberedOnlyOnceAccepted)
{
    FirebirdHost host(*db);
    ScriptedMessageUi ui([](const MessageRequest&) { return mrNo; });
    TfrmLongenfuehrer dlg;
    dlg.btnAnpassen()->click();
    dlg.btnAnpassen()->click();
    ASSERT_EQ(ui.asked.size(), 2); // "Nein" is asked again next time
    EXPECT_EQ(ui.asked[0].caption, QStringLiteral("Achtung"));
    EXPECT_TRUE(
        ui.asked[0].text.startsWith(QStringLiteral("Das Ändern der Vorlage geschieht auf eigenes Risiko.")));
    // The default passed is true, so a missing entry does not pass for a stored false.
    EXPECT_FALSE(
        SettingsStore::value(QStringLiteral("frmLongenfuehrer/ReportBuilder"), QStringLiteral("Risiko"), true)
            .toBool());
}

namespace {
// Answers the sort options dialog as soon as it is shown.
void whenSortOptionsShown(const QString& letter, bool reserveLast, bool ok)
{
    // Has to be called before the click that opens the dialog, because that click does not return
    // until the dialog closes. The zero timer fires once the dialog's own event loop runs, when it
    // is the active modal widget. Values are captured by copy, as this function has long returned
    // by then.
    QTimer::singleShot(0, [=] {
        auto* d = qobject_cast<TfrmPferdeSortOptionen*>(QApplication::activeModalWidget());
        // ASSERT leaves just this lambda, not the test, and protects the calls below from a null
        // dialog.
        ASSERT_NE(d, nullptr);
        d->cbAnfangsbuchstabe()->setCurrentText(letter);
        d->chbErsatzpferde()->setChecked(reserveLast);
        (ok ? d->btnOK() : d->btnAbbruch())->click();
    });
}
} // namespace

// Inherits the suite set-up, which runs again for this suite and gives it a fresh copy with no
// horses. The tests build on each other: Zorro from the first is expected by the second, and the
// five horses added there are used by the third.
class Pferde : public Stammdaten {
protected:
    // Joins the column T of all rows into one string separated by blanks, so the given select must
    // name its column T and sort its rows itself. It reads in a transaction of its own and
    // therefore shows committed data, not a dialog's pending changes.
    static QString list(const QString& sql)
    {
        Transaction tr(*db, TransactionParams::reader());
        Statement q(tr, QStringLiteral("SELECT LIST(T, ' ') FROM (") + sql + QStringLiteral(")"));
        q.execute();
        return q.next() ? q.field(0).toString() : QString();
    }
};

TEST_F(Pferde, TheFirstHorseGetsHeadNumberOneAndDEAndARequiredFieldLeftEmptyIsNamed)
{
    FirebirdHost host(*db);
    ScriptedMessageUi ui;
    TfrmPferde dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Pferdeliste"));
    EXPECT_EQ(dlg.grd()->footerText(), QStringLiteral("0 Einträge"));
    dlg.Verein = QStringLiteral("RV Nord");
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    QTest::keyClick(dlg.grd()->view(), Qt::Key_Insert, Qt::ControlModifier);
    RecordSet* q = dlg.qry();
    ASSERT_EQ(q->state(), RecordSet::State::Insert);
    EXPECT_EQ(QApplication::focusWidget(), dlg.edName());
    // Head number 1 is shown with three digits; the record itself holds a number, as the check for
    // 2 further down shows.
    EXPECT_EQ(dlg.edKopfnummer()->text(), QStringLiteral("001"));
    EXPECT_EQ(dlg.edEintragungsnr()->text(), QStringLiteral("DE"));
    EXPECT_EQ(dlg.edVerein()->text(), QStringLiteral("RV Nord"));
    QTest::keyClicks(dlg.edName(), QStringLiteral("Zorro"));
    // Empties the field directly in the record, so that saving meets a required field without a
    // value.
    q->setValue(QStringLiteral("ERSATZ"), QVariant());
    QTest::keyClick(dlg.edName(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(ui.asked.size(), 1);
    EXPECT_EQ(ui.asked[0].text, QStringLiteral("Bitte füllen Sie das Feld \"Ersatz\" aus."));
    // The refused save must leave the record in Insert, so that the user's entry is not lost.
    EXPECT_EQ(q->state(), RecordSet::State::Insert);
    dlg.chbErsatz()->setFocus();
    // Space ticks the box, which fills the field; the same save now succeeds and stores '1'. Zorro
    // is thus a reserve horse, which matters for the numbering in the next test.
    QTest::keyClick(dlg.chbErsatz(), Qt::Key_Space);
    QTest::keyClick(dlg.chbErsatz(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(q->state(), RecordSet::State::Browse);
    EXPECT_EQ(q->value(QStringLiteral("ERSATZ")).toString(), QStringLiteral("1"));
    EXPECT_EQ(dlg.ID, q->value(QStringLiteral("ID")).toLongLong());

    // The next one follows; a cancelled one goes back to the saved horse.
    dlg.miEinfuegen()->trigger();
    // Zorro holds 1, so the next horse is offered 2.
    EXPECT_EQ(q->value(QStringLiteral("KOPFNUMMER")).toInt(), 2);
    dlg.miAbbrechen()->trigger();
    EXPECT_EQ(q->value(QStringLiteral("NAME")).toString(), QStringLiteral("Zorro"));
    dlg.btnOK()->click();
    // One job in all, although a second horse was begun and cancelled.
    EXPECT_EQ(host.jobs, QList<int>{62});
}

TEST_F(Pferde, HeadNumbersGivenAnewFromALetterWithTheReserveHorsesLast)
{
    {
        Transaction tr(*db);
        // Each text fills two columns, NAME and ERSATZ, through the single %1. Nabucco is the
        // reserve horse here, and all five are 7 years old, which the age test relies on.
        for (const char* h :
             {"'Amadeus', '0'", "'Bolero', '0'", "'Merlin', '0'", "'Nabucco', '1'", "'Odin', '0'"})
            tr.executeImmediate(QStringLiteral("INSERT INTO PFERDE (NAME, ERSATZ, AGE) VALUES (%1, 7)")
                                    .arg(QString::fromUtf8(h)));
        tr.commit();
    }
    FirebirdHost host(*db);
    // Captured by reference, so changing it later changes the answer of the same message script.
    bool agree = false;
    ScriptedMessageUi ui([&](const MessageRequest& r) {
        EXPECT_EQ(r.caption, QStringLiteral("Achtung"));
        return agree ? mrYes : mrNo;
    });
    TfrmPferde dlg;
    const QString order =
        QStringLiteral("SELECT NAME AS T FROM PFERDE WHERE NAME <> 'Zorro' ORDER BY KOPFNUMMER");
    const QString before = list(order);
    dlg.btnSortieren()->click(); // "&Nein" to the warning
    EXPECT_EQ(list(order), before);
    // After the refusal nothing is pending, so there is nothing to cancel.
    EXPECT_FALSE(dlg.btnAbbruch()->isEnabled());

    agree = true;
    // Queued first, since the click on the next line blocks inside the options dialog.
    whenSortOptionsShown(QStringLiteral("M"), true, true);
    dlg.btnSortieren()->click();
    dlg.btnOK()->click(); // "&Schließen"
    // Numbering starts at M and wraps round: Merlin 1, Odin 2, then Amadeus 3 and Bolero 4. The
    // reserve horses come after all others, in the same order: Nabucco 5, Zorro 6. Without the
    // reserve option Nabucco would stand between Merlin and Odin.
    EXPECT_EQ(list(QStringLiteral("SELECT NAME || '=' || KOPFNUMMER AS T FROM PFERDE ORDER BY KOPFNUMMER")),
              QStringLiteral("Merlin=1 Odin=2 Amadeus=3 Bolero=4 Nabucco=5 Zorro=6"));
    EXPECT_EQ(host.jobs, QList<int>{62});
    // A newly built dialog shows the chosen letter and tick, so both were kept beyond the dialog
    // that set them.
    TfrmPferdeSortOptionen kept;
    EXPECT_EQ(kept.Anfangsbuchstabe(), QStringLiteral("M"));
    EXPECT_TRUE(kept.ErsatzpferdeHinten());
}

TEST_F(Pferde, AgesGoUpByOneAndCancellingAfterwardsAsksAndUndoesIt)
{
    FirebirdHost host(*db);
    ScriptedMessageUi ui([](const MessageRequest&) { return mrYes; });
    TfrmPferde dlg;
    const QString ages = QStringLiteral("SELECT NAME || '=' || AGE AS T FROM PFERDE WHERE NAME = 'Odin'");
    dlg.btnAlterErhoehen()->click();
    ASSERT_EQ(ui.asked.size(), 1);
    EXPECT_EQ(ui.asked[0].text, TfrmPferde::msgAlterErhoehen);
    // Moves to Odin first, because value() reads the current row.
    ASSERT_TRUE(dlg.qry()->locate(QStringLiteral("NAME"), QStringLiteral("Odin")));
    EXPECT_EQ(dlg.qry()->value(QStringLiteral("AGE")).toInt(), 8);
    dlg.btnAbbruch()->click();
    ASSERT_EQ(ui.asked.size(), 2);
    EXPECT_TRUE(ui.asked[1].text.startsWith(QStringLiteral("Möchten Sie wirklich abbrechen?")));
    // The age was 7, rose to 8 in the dialog and is 7 again in the database. A cancelled change
    // must not send a job either, which the next line checks.
    EXPECT_EQ(list(ages), QStringLiteral("Odin=7"));
    EXPECT_TRUE(host.jobs.isEmpty());

    // Printed in the grid's order: clubs descending.
    dlg.grd()->sortBy(QStringLiteral("NAME"), true);
    const QString pdf = fb->folder() + QStringLiteral("/pferde.pdf");
    dlg.DruckenAlsPdf(pdf);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Pferdeliste"))) << text.toStdString();
    // With NAME descending Zorro stands above Amadeus; in ascending order it would be the other
    // way round.
    EXPECT_LT(text.indexOf(QStringLiteral("Zorro")), text.indexOf(QStringLiteral("Amadeus")));
    EXPECT_TRUE(text.contains(QStringLiteral("006")));
}
