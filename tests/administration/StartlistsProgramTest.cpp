// The start lists in the whole program, on a private server with a scripted station: a list is
// made from the ribbon by keyboard, rows are dragged with the mouse, a pause goes in, a row is
// deleted, the list is printed, and every change reaches the station as job 72.
#include "Printouts.h"
#include "RunningProgram.h"
#include "administration/JudgeSetup.h"
#include "administration/Vordruck.h"
#include "app/TfrmMain.h"
#include "common/CommonRoutines.h"
#include "data/Connection.h"
#include "data/DataMod.h"
#include "data/RefreshRegistry.h"
#include "data/Transaction.h"
#include "forms/DataGrid.h"
#include "forms/FbQuerySource.h"
#include "forms/FormsHost.h"
#include "forms/RecordSet.h"
#include "forms/RecordTableModel.h"
#include "windows/administration/TfrmStartfolgen.h"
#include "windows/administration/TfrmStartfolgenVorauswahl.h"
#include "windows/administration/TfrmTeilnehmer.h"
#include "windows/administration/TfrmVordruck.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <QTimeEdit>

#include <gtest/gtest.h>

namespace {
// Plays another workstation: it opens a connection of its own to the program's private server,
// runs the statements in one transaction and commits. The program gets no job from this, so a
// window that is already open does not hear of the change. Because it is one transaction, a later
// statement can build on rows an earlier one inserted, and if a statement throws, nothing is
// committed.
void stationWrites(RunningProgram& p, const QStringList& sql)
{
    Connection db;
    db.open(p.DataModule().ConnectionParams(TDataMod::LocalServer, p.DataModule().Port()));
    Transaction tr(db);
    for (const QString& s : sql)
        tr.executeImmediate(s);
    tr.commit();
    db.close();
}

// The start order of the current list as participant ids (pause rows by their text).
QStringList order(const RecordSet& d)
{
    QStringList out;
    for (int r = 0; r < d.rowCount(); ++r) {
        // A null DATEN_ID is what marks a row as a pause here. Such a row has no participant, so
        // its PAUSEN_TEXT stands in for the id and a test can look for "Pause" by name.
        const QVariant daten = d.valueAt(r, d.fieldIndex(QStringLiteral("DATEN_ID")));
        out << (daten.isNull() ? d.valueAt(r, d.fieldIndex(QStringLiteral("PAUSEN_TEXT"))).toString()
                               : daten.toString());
    }
    return out;
}

// Competition 2 for individual vaulters with six entries on one horse, made as the
// participants window makes them.
void sixVaulters(RunningProgram& p)
{
    // The order matters: the competition and the horse come before the entries that refer to them.
    // ST_ZEIT1 of one minute and ST_ZEIT2 of two minutes are the numbers behind the start times
    // the tests expect. With a start at 10:00 the first vaulter is due at 10:01 and each further
    // one two minutes later.
    QStringList fixture = {
        QStringLiteral("UPDATE CONF SET VERANSTALTER = 'RV Musterstadt', DATUMVON = DATE '2025-07-10', "
                       "DATUMBIS = DATE '2025-07-11'"),
        QStringLiteral(
            "INSERT INTO PRUEFUNGEN (ID, NUMMER, DURCHGANG, PRUEFUNGSART_ID, BEWERTUNGSBOGEN_ID, TITEL, "
            "RICHTERANZAHL, ISTLPO, ST_ZEIT1, ST_ZEIT2, RICHTERA, RICHTERB, RICHTERC) VALUES (2, 2, 1, 2, "
            "351, 'Einzel M', 3, '1', TIME '00:01:00', TIME '00:02:00', 'Frau Alpha', 'Herr Beta', "
            "'Frau Gamma')"),
        QStringLiteral("INSERT INTO PFERDE (ID, NAME, ERSATZ) VALUES (3, 'Merlin', '0')")};
    // Ids 20 to 25. Both statements belong together for each id: the first creates the
    // participant, the procedure then enters it into competition 2. Since arg replaces every %1,
    // id 20 gives the name "Name20" and the start number 20, which the printout checks look for.
    for (int id = 20; id < 26; ++id) {
        fixture << QStringLiteral("INSERT INTO DATEN (ID, ART_ID, VEREIN, NAME, VORNAME, LK, STARTNR) VALUES "
                                  "(%1, 2, 'RV Nord', 'Name%1', 'Vorname', 'M', %1)")
                       .arg(id)
                << QStringLiteral("EXECUTE PROCEDURE ENABLEPRUEFUNG(%1, 2, 0)").arg(id);
    }
    // Has to follow the loop, because the NOTEN rows it gives the horse to belong to the entries
    // made there. It has no WHERE clause and so reaches all rows in NOTEN at that moment.
    fixture << QStringLiteral("UPDATE NOTEN SET PFERDE_ID = 3");
    stationWrites(p, fixture);
}

// Turns a PDF into text with the external tool pdftotext. The last "-" sends the text to standard
// output, where it is read after at most 20 seconds. If the tool cannot be started the result is
// empty, so checks that look for a text in it fail.
QString pdfText(const QString& pdf)
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    text.waitForFinished(20000);
    return QString::fromUtf8(text.readAllStandardOutput());
}

// Delivers one mouse event straight to the viewport with sendEvent, so the handlers have run when
// it returns and a test can look at the state between press and release. The buttons argument is
// the state after the event: LeftButton for a press or a move with the button held, NoButton for a
// release.
void mouse(QWidget* viewport, QEvent::Type type, const QPoint& pos, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, pos, viewport->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(viewport, &e);
}

// The point is in viewport coordinates, as mouse() and doubleClick() take them. It lies in column
// 2, so the press lands on a plain cell of the row. The row number is that of the view, which need
// not be the row number in the record set.
QPoint rowCentre(QTableView* v, int row)
{
    return v->visualRect(v->model()->index(row, 2)).center();
}

// Selects the entries at these rows of the view (group rows come first in their groups).
void selectRows(QTableView* v, const QList<int>& rows)
{
    // The old selection has to go first, since Select only adds to what is selected. Going through
    // the selection model leaves the current row alone, which the drop test relies on when it
    // checks that the current row stays current.
    v->selectionModel()->clearSelection();
    for (int r : rows)
        v->selectionModel()->select(v->model()->index(r, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// A double click as the system delivers it: a click, then a second press that comes with the
// double-click event, then the release.
void doubleClick(QWidget* viewport, const QPoint& pos)
{
    QTest::mouseClick(viewport, Qt::LeftButton, {}, pos);
    QTest::mousePress(viewport, Qt::LeftButton, {}, pos, 50);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, pos);
}
} // namespace

// One list goes through its whole life in this test, and the steps build on each other: the order
// after the drag, the start times set for the pause and the answer given to the delete question
// are all still in force further down. A step put in between changes what the later checks see.
TEST(StartlistsProgram, AListIsMadeReorderedGivenAPausePrintedAndReachesTheStation)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    SetAppPath(QStringLiteral(NUVIK_STAGE_DIR));
    // The entries must exist before the window is opened. Without them the command leads to the
    // participants window instead, and the cast below would give null.
    sixVaulters(p);
    ScriptedStation& station = p.Station(QStringLiteral("Meldestelle"));

    p.Click(QStringLiteral("miStartfolgen"));
    auto* w = qobject_cast<TfrmStartfolgen*>(p.Main().mdiArea()->activeSubWindow()->widget());
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(p.Main().DatenSindNeu());
    // The first entry is the placeholder, then comes one entry for each day from DATUMVON to
    // DATUMBIS. That puts 11.07.2025 at index 2, the index chosen in the dialog below.
    EXPECT_EQ(w->Tage(), (QStringList{QStringLiteral("-- bitte auswählen --"), QStringLiteral("10.07.2025"),
                                      QStringLiteral("11.07.2025")}));
    EXPECT_FALSE(w->btnPause()->isEnabled()); // no list yet, nothing to print
    EXPECT_FALSE(p.Main().action(QStringLiteral("miDrucken"))->isEnabled());
    EXPECT_FALSE(p.Main().action(QStringLiteral("miDesigner"))->isEnabled());
    QTest::keyClick(w, Qt::Key_E, Qt::ControlModifier); // individual vaulters
    ASSERT_EQ(w->tc()->currentIndex(), 1);

    // The new list by keyboard: all competitions offered, the second day, OK.
    RunningProgram::WhenModal([](QWidget* m) {
        // The handler runs while the dialog is open. An ASSERT in it leaves just the handler and
        // not the test, so a failure here also shows in the checks that follow the key press.
        auto* d = qobject_cast<TfrmStartfolgenVorauswahl*>(m);
        ASSERT_NE(d, nullptr);
        // Starts from an empty selection to show that OK depends on it: disabled with nothing
        // selected, enabled again once Ctrl+A has selected the competitions.
        d->grid()->view()->clearSelection();
        EXPECT_FALSE(d->btnOK()->isEnabled());
        QTest::keyClick(d->grid()->view(), Qt::Key_A, Qt::ControlModifier);
        EXPECT_TRUE(d->btnOK()->isEnabled());
        d->cbDatum()->setCurrentIndex(2);
        QTest::keyClick(d->btnOK(), Qt::Key_Return);
    });
    // Ctrl+Insert opens the dialog, so the handler above has to be registered before this key is
    // sent.
    QTest::keyClick(w->grdKopf()->view(), Qt::Key_Insert, Qt::ControlModifier);
    ASSERT_TRUE(station.WaitForJob(DataJob::Startfolgen).has_value());
    // The pointer is kept for the whole test. The window refills this same record set after each
    // change, so order(*d) further down shows the list as it stands then.
    RecordSet* d = w->qryDetail();
    ASSERT_EQ(d->rowCount(), 6);
    EXPECT_EQ(w->qry()->value(QStringLiteral("DATEVALUE")).toDate(), QDate(2025, 7, 11));
    EXPECT_EQ(w->lblAnzTeilnehmer()->text(), QStringLiteral("(6 Einzel)"));
    EXPECT_TRUE(w->btnPause()->isEnabled());
    EXPECT_TRUE(p.Main().action(QStringLiteral("miDrucken"))->isEnabled());
    EXPECT_TRUE(p.Main().action(QStringLiteral("miSeitenvorschau"))->isEnabled());
    // The starting order is taken as it comes rather than assumed to be 20 to 25. The later checks
    // speak of positions in this list and hold for whatever order the new list was given.
    const QStringList start = order(*d);

    // Rows 4 to 6 dragged with the mouse onto row 2.
    QTableView* v = w->ActiveDetailView()->view();
    // The positions for the drag come from the view's layout, so the window is shown before they
    // are worked out.
    w->show();
    v->selectionModel()->clearSelection();
    // View rows 3 to 5 are the places 4 to 6, since view rows count from 0.
    for (int r = 3; r < 6; ++r)
        v->selectionModel()->select(v->model()->index(r, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The press lands on the middle one of the three selected rows. A press on a row that is
    // already selected takes the whole selection along, not just the row under the mouse.
    const QPoint from = rowCentre(v, 4);
    mouse(v->viewport(), QEvent::MouseButtonPress, from, Qt::LeftButton);
    mouse(v->viewport(), QEvent::MouseMove, from + QPoint(5, 5), Qt::LeftButton); // not yet a drag
    mouse(v->viewport(), QEvent::MouseMove, rowCentre(v, 1), Qt::LeftButton);
    mouse(v->viewport(), QEvent::MouseButtonRelease, rowCentre(v, 1), Qt::NoButton);
    ASSERT_TRUE(station.WaitForJob(DataJob::Startfolgen).has_value());
    // The block goes in before the row it is dropped on and keeps its own order. Numbered by their
    // old places, 1 2 3 4 5 6 becomes 1 4 5 6 2 3: the rows from 4, 5 and 6 take places 2, 3 and
    // 4, and the old rows 2 and 3 move down to 5 and 6.
    EXPECT_EQ(order(*d), (QStringList{start[0], start[3], start[4], start[5], start[1], start[2]}));
    EXPECT_EQ(v->selectionModel()->selectedRows().size(), 3); // the moved rows stay selected

    // A pause of 45 minutes before the row at place 4, with automatic start times from 10:00.
    w->qry()->setValue(QStringLiteral("AUTOZEIT"), QStringLiteral("1"));
    w->qry()->setValue(QStringLiteral("BEGINN"), QTime(10, 0));
    // One post stores both header values. Its job is awaited before the pause goes in, so the wait
    // after the pause is not met by the job of this change.
    w->qry()->post();
    ASSERT_TRUE(station.WaitForJob(DataJob::Startfolgen).has_value());
    // The current row decides where the pause goes: it is put before row 3, takes index 3 itself
    // and pushes the old row 3 to index 4.
    d->moveTo(3);
    RunningProgram::WhenModal([](QWidget* m) {
        auto* pause = m->findChild<QSpinBox*>(QStringLiteral("spedDauer"));
        ASSERT_NE(pause, nullptr);
        EXPECT_EQ(m->windowTitle(), QStringLiteral("Pause einfügen"));
        pause->setValue(45);
        QTest::keyClick(m, Qt::Key_Return);
    });
    // Opens the pause dialog, which the handler registered above fills in and confirms with
    // Return.
    w->btnPause()->click();
    ASSERT_TRUE(station.WaitForJob(DataJob::Startfolgen).has_value());
    ASSERT_EQ(d->rowCount(), 7);
    EXPECT_EQ(order(*d)[3], QStringLiteral("Pause"));
    d->moveTo(4);
    // Worked out: start 10:00 plus one minute gives 10:01 for the first vaulter, then 10:03 and
    // 10:05. The third is done at 10:07, and 45 minutes of pause make 10:52 for the row behind the
    // pause.
    EXPECT_EQ(d->value(QStringLiteral("STARTZEIT")).toTime(), QTime(10, 52)); // 3 starts, then 45 minutes
    EXPECT_EQ(w->lblAnzTeilnehmer()->text(), QStringLiteral("(6 Einzel)"));   // pauses do not count

    // The pause is deleted again by its key; the places close up.
    d->moveTo(3);
    // The answer stays set for the rest of the test. The deletion of two rows near the end asks
    // again and gets its yes from here.
    p.Answer = [](const MessageRequest&) { return mrYes; };
    // Delete works on the current row here, and moveTo(3) has just made the pause the current one.
    QTest::keyClick(v, Qt::Key_Delete);
    ASSERT_TRUE(station.WaitForJob(DataJob::Startfolgen).has_value());
    EXPECT_EQ(d->rowCount(), 6);
    EXPECT_FALSE(order(*d).contains(QStringLiteral("Pause")));
    EXPECT_TRUE(p.MessageTexts().contains(TfrmStartfolgen::msgZeileLoeschen));

    // The printout with the list's rows and times.
    const QString pdf = p.DataDir() + QStringLiteral("starterliste.pdf");
    // Prints straight into the file without a printer choice, so no dialog has to be handled here.
    w->DruckenAlsPdf(pdf);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(20000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(out.contains(w->qry()->value(QStringLiteral("TITEL")).toString())) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Name20"))) << out.toStdString();
    // 10:01:00 is the first start, 10:00 plus the one minute of ST_ZEIT1. It is printed with
    // seconds.
    EXPECT_TRUE(out.contains(QStringLiteral("10:01:00"))) << out.toStdString();

    // The designer offers the header and the fields of the individual vaulters' rows.
    QStringList offered;
    // The tags are read from the UserRole data, not from the text shown in the list. The handler
    // then closes the designer, so that the command that opened it can return and the collected
    // tags can be checked.
    RunningProgram::WhenModal([&offered](QWidget* m) {
        auto* felder = m->findChild<QListWidget*>(QStringLiteral("lbFelder"));
        ASSERT_NE(felder, nullptr);
        for (int i = 0; i < felder->count(); ++i)
            offered << felder->item(i)->data(Qt::UserRole).toString();
        m->close();
    });
    p.Click(QStringLiteral("miDesigner"));
    for (const char* tag : {"{{Titel}}", "{{STARTPLATZ}}", "{{STARTZEIT}}", "{{NAME}}", "{{PFERD}}"})
        EXPECT_TRUE(offered.contains(QString::fromLatin1(tag))) << tag;
    // Keys such as DATEN_ID are not for printing, and NAME2 is the second person of a pair, which
    // an individual vaulter's row does not have.
    for (const char* tag : {"{{DATEN_ID}}", "{{PRUEFUNG_ID}}", "{{NAME2}}"})
        EXPECT_FALSE(offered.contains(QString::fromLatin1(tag))) << tag;

    // Two selected rows go together; the places close up behind them.
    const QStringList vorher = order(*d);
    // With several rows selected, Delete takes the selected rows and not the current one. The
    // message is then the one for several rows, where the deletion of the pause showed the one for
    // a single row.
    selectRows(v, {1, 2});
    QTest::keyClick(v, Qt::Key_Delete);
    ASSERT_TRUE(station.WaitForJob(DataJob::Startfolgen).has_value());
    EXPECT_EQ(p.MessageTexts().last(), TfrmStartfolgen::msgZeilenLoeschen);
    EXPECT_EQ(order(*d), (QStringList{vorher[0], vorher[3], vorher[4], vorher[5]}));
    // STARTPLATZ counts from 1 without gaps. After the rows at places 2 and 3 are gone, the old
    // places 4, 5 and 6 have to read 2, 3 and 4.
    for (int r = 0; r < d->rowCount(); ++r)
        EXPECT_EQ(d->valueAt(r, d->fieldIndex(QStringLiteral("STARTPLATZ"))).toInt(), r + 1);

    if (qEnvironmentVariableIsSet("NUVIK_SCREENSHOTS"))
        p.Main().grab().save(qEnvironmentVariable("NUVIK_SCREENSHOTS") + QStringLiteral("/startfolgen.png"));
}

namespace {

// Reads the printed flag of one entry in competition 2 over a connection and a transaction of its
// own, so it sees what has been committed and not what a window merely shows. The value is trimmed
// so that padding does not disturb the comparison. An entry without a row gives an empty string,
// which equals neither "0" nor "1".
QString gedruckt(RunningProgram& p, const QVariant& datenId)
{
    Connection db;
    db.open(p.DataModule().ConnectionParams(TDataMod::LocalServer, p.DataModule().Port()));
    FbQuerySource s(db);
    s.startTransaction();
    const QueryResult r =
        s.select(QStringLiteral("SELECT GEDRUCKT FROM NOTEN WHERE DATEN_ID = :D AND PRUEFUNG_ID = 2"),
                 {{QStringLiteral("D"), datenId}});
    s.commit();
    return r.rows.isEmpty() ? QString() : r.rows.first().value(0).toString().trimmed();
}
} // namespace

// The three print runs of this test build on each other: the cancelled one must leave the flags at
// "0", the next one flags entries 1 and 2, and the last one works on entries 3 to 5, whose flags
// are still untouched. The printer choice is replaced by a function, so no system dialog appears.
TEST(StartlistsProgram, PrePrintedSheetsComeOnePagePerJudgeAndFlagTheEntriesPrinted)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    SetAppPath(QStringLiteral(NUVIK_STAGE_DIR));
    sixVaulters(p);
    ScriptedStation& station = p.Station(QStringLiteral("Richterturm"));
    p.Click(QStringLiteral("miVordruck"));
    auto* w = qobject_cast<TfrmVordruck*>(p.Main().mdiArea()->activeSubWindow()->widget());
    ASSERT_NE(w, nullptr);
    Desktop::Key(Qt::Key_E, Qt::ControlModifier);
    QTableView* v = w->ActiveView()->view();
    // The column is looked up by its field name, so the clicks still hit the name if the columns
    // are arranged differently.
    const int nameCol = w->ActiveView()->model()->columnOf(QStringLiteral("NAME"));
    // Rows chosen as a person chooses them: a click on the first, Shift+Down for each further one.
    const auto choose = [&](int first, int count) {
        Desktop::ClickCell(v, v->model()->index(first, nameCol));
        for (int i = 1; i < count; ++i)
            Desktop::Key(Qt::Key_Down, Qt::ShiftModifier);
    };
    // View row 0 is the group row, so the entries sit at view rows 1 to 6. The numbers given to
    // entry() and choose() count that way.
    ASSERT_EQ(v->model()->rowCount(), 7); // the competition's group row and six entries
    auto entry = [&](int viewRow) {
        // The group row has no counterpart in the query, so view rows and query rows differ.
        // sourceRowOf turns one into the other before a value is read.
        const int row = w->ActiveView()->sourceRowOf(viewRow);
        return std::pair{w->qry()->valueAt(row, w->qry()->fieldIndex(QStringLiteral("DATEN_ID"))),
                         w->qry()->valueAt(row, w->qry()->fieldIndex(QStringLiteral("NAME"))).toString()};
    };
    EXPECT_TRUE(
        v->model()->index(0, 0).data().toString().contains(QStringLiteral("Prüfung Nr. 02 - Einzel M")));

    // One entry: its sheet in the preview half a second later, a page per judge; two: none.
    choose(1, 1);
    // The preview comes with a delay, so the test waits for it instead of reading it at once.
    // Three pages are the three judges of the competition.
    ASSERT_TRUE(WaitUntil([&] { return w->VorschauSeiten() == 3; }));
    EXPECT_TRUE(w->Vorschau()->toPlainText().contains(QStringLiteral("Frau Alpha")));
    EXPECT_TRUE(w->Vorschau()->toPlainText().contains(QStringLiteral("Vorname ") + entry(1).second));
    // Shift+Down extends the selection to a second entry. The preview then goes back to no pages.
    Desktop::Key(Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_TRUE(WaitUntil([&] { return w->VorschauSeiten() == 0; }));

    // Cancelling the printer choice prints and flags nothing.
    w->DruckerWahl = [](QPrinter&) { return false; };
    // The function above returns false, which stands for a cancelled printer choice. The flag read
    // next must still be "0", so the flag may be set no earlier than after the choice.
    p.Click(QStringLiteral("miDrucken"));
    EXPECT_EQ(gedruckt(p, entry(1).first), QStringLiteral("0"));

    // Two entries into a file: three pages each, both flagged, the station hears job 78.
    const QString pdf = p.DataDir() + QStringLiteral("vordruck.pdf");
    // Sends the output into a file. The function refers to pdf and stays set for the later run as
    // well, so pdf has to live as long as the window may print.
    w->DruckerWahl = [&pdf](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    p.Click(QStringLiteral("miDrucken"));
    ASSERT_TRUE(station.WaitForJob(DataJob::Vordruck).has_value());
    // Both files are read here, before the later run: that one uses the same printer choice and
    // with it the same file name.
    const QString first = pdfText(pdf);
    // The first entry gets the chosen file name as it is, the second one the same name with "-2"
    // before the extension.
    const QString second = pdfText(p.DataDir() + QStringLiteral("vordruck-2.pdf"));
    for (const char* judge : {"Richter A: Frau Alpha", "Richter B: Herr Beta", "Richter C: Frau Gamma"})
        EXPECT_TRUE(first.contains(QString::fromUtf8(judge))) << judge << first.toStdString();
    // The name appears once on each of the three judges' pages. A count of 3 therefore shows that
    // all three pages are for this entry and that its name is not repeated on a page.
    EXPECT_EQ(first.count(QStringLiteral("Vorname ") + entry(1).second), 3) << first.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("Vorname ") + entry(2).second)) << second.toStdString();
    EXPECT_EQ(gedruckt(p, entry(1).first), QStringLiteral("1"));
    EXPECT_EQ(gedruckt(p, entry(2).first), QStringLiteral("1"));

    // A station holds the fourth entry: the third is printed and flagged, then the run stops
    // and says so.
    Connection other;
    // The lock needs a connection and a transaction of its own, kept open during the print run.
    // SELECT ... WITH LOCK holds the row of entry 4 until the rollback, so the program cannot set
    // its flag.
    other.open(p.DataModule().ConnectionParams(TDataMod::LocalServer, p.DataModule().Port()));
    FbQuerySource lock(other);
    lock.startTransaction();
    lock.select(
        QStringLiteral(
            "SELECT DATEN_ID FROM NOTEN WHERE DATEN_ID = :D AND PRUEFUNG_ID = 2 FOR UPDATE WITH LOCK"),
        {{QStringLiteral("D"), entry(4).first}});
    // Chooses the entries 3, 4 and 5. Entry 3 is free, entry 4 is locked, and entry 5 is free
    // again but comes after the locked one. That is how the checks below can tell a run that stops
    // from one that merely skips the locked entry.
    choose(3, 3);
    p.Click(QStringLiteral("miDrucken"));
    // The lock is given up right after the run, before any check can end the test and before the
    // flags are read.
    lock.rollback();
    ASSERT_FALSE(p.MessageTexts().isEmpty());
    const QString msg = p.MessageTexts().last();
    // The message constant holds its line breaks in a coded form. ExpandLineBreaks brings it into
    // the form in which it is shown, so that the two can be compared.
    EXPECT_TRUE(msg.startsWith(ExpandLineBreaks(Vordruck::msgGedrucktGesperrt))) << msg.toStdString();
    EXPECT_TRUE(msg.contains(QStringLiteral("markiert: Vorname ") + entry(3).second)) << msg.toStdString();
    EXPECT_EQ(gedruckt(p, entry(3).first), QStringLiteral("1"));
    EXPECT_EQ(gedruckt(p, entry(4).first), QStringLiteral("0"));
    EXPECT_EQ(gedruckt(p, entry(5).first), QStringLiteral("0"));

    // One entry is chosen again so that the screenshot shows a filled preview. The wait merely
    // gives the preview time to appear, so its result is not checked.
    choose(1, 1);
    WaitUntil([&] { return w->VorschauSeiten() == 3; });
    Desktop::Screenshot(&p.Main(), QStringLiteral("vordruck"));
    Printouts::Keep(pdf, QStringLiteral("vordruck.pdf"));
}

// The command has to look into the database each time it is used. The first call finds a
// competition without entries, the second finds entries that were written behind the program's
// back without a job.
TEST(StartlistsProgram, WithoutEntriesTheCommandSendsTheUserToTheParticipantsFirst)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    p.ExecSql({QStringLiteral("INSERT INTO PRUEFUNGEN (ID, NUMMER, DURCHGANG, PRUEFUNGSART_ID, "
                              "BEWERTUNGSBOGEN_ID, TITEL, RICHTERANZAHL, ISTLPO) VALUES (1, 1, 1, 1, 4, "
                              "'Gruppe L', 1, '1')")});
    // Counts the open windows of a class by its name. Sub-windows without a widget inside count as
    // none.
    auto openWindows = [&p](const char* className) {
        int n = 0;
        for (QMdiSubWindow* sub : p.Main().mdiArea()->subWindowList())
            n += sub->widget() && sub->widget()->inherits(className) ? 1 : 0;
        return n;
    };

    // A competition but nobody entered: the warning, then the participants window instead.
    p.Click(QStringLiteral("miStartfolgen"));
    // The whole list of messages is compared, so a second message would fail the test too.
    EXPECT_EQ(p.MessageTexts(), QStringList{QStringLiteral("Bitte erfassen Sie zunächst die Teilnehmer!")});
    EXPECT_EQ(openWindows("TfrmStartfolgen"), 0);
    ASSERT_EQ(openWindows("TfrmTeilnehmer"), 1);
    EXPECT_TRUE(p.Main().mdiArea()->activeSubWindow()->widget()->inherits("TfrmTeilnehmer"));

    // A station enters participants meanwhile: the command opens the start lists.
    sixVaulters(p);
    p.Click(QStringLiteral("miStartfolgen"));
    // Still the one message from the first attempt: the second use of the command gave no new
    // warning.
    EXPECT_EQ(p.MessageTexts().size(), 1);
    EXPECT_EQ(openWindows("TfrmStartfolgen"), 1);
    // The participants window opened by the first attempt stays open beside the start lists.
    EXPECT_EQ(openWindows("TfrmTeilnehmer"), 1);
}

namespace {
// The start lists window on a new list of competition 2, made from the keyboard.
TfrmStartfolgen* listOfSix(RunningProgram& p, ScriptedStation& station)
{
    p.Click(QStringLiteral("miStartfolgen"));
    auto* w = qobject_cast<TfrmStartfolgen*>(p.Main().mdiArea()->activeSubWindow()->widget());
    // Null is how this helper reports a failure, here when the command led to some other window.
    // The callers check the result before they use it.
    if (!w)
        return nullptr;
    QTest::keyClick(w, Qt::Key_E, Qt::ControlModifier);
    RunningProgram::WhenModal([](QWidget* m) {
        auto* d = qobject_cast<TfrmStartfolgenVorauswahl*>(m);
        ASSERT_NE(d, nullptr);
        // The day is left at its placeholder. The tests that use this helper do not depend on the
        // date of the list.
        QTest::keyClick(d->grid()->view(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(d->btnOK(), Qt::Key_Return);
    });
    QTest::keyClick(w->grdKopf()->view(), Qt::Key_Insert, Qt::ControlModifier);
    // The list counts as made when the station has had its job and all six entries are in it. A
    // shorter list gives null too, because the callers address rows up to index 5.
    if (!station.WaitForJob(DataJob::Startfolgen).has_value() || w->qryDetail()->rowCount() != 6)
        return nullptr;
    w->show();
    return w;
}

// Takes a row of the view, turns it into a row of the record set and reads the field there. Use it
// where a test clicks a row and then asks for its data, since the two numberings need not agree.
QVariant rowValue(TfrmStartfolgen* w, int viewRow, const QString& field)
{
    const RecordSet* d = w->qryDetail();
    return d->valueAt(w->ActiveDetailView()->sourceRowOf(viewRow), d->fieldIndex(field));
}

// The check-in flag of an entry in competition 2 as the database holds it, not as the grid shows
// it. That lets a test tell a ticked box from a stored one.
QString gemeldet(RunningProgram& p, const QVariant& datenId)
{
    return p
        .Scalar(QStringLiteral("SELECT GEMELDET FROM NOTEN WHERE PRUEFUNG_ID = 2 AND DATEN_ID = %1")
                    .arg(datenId.toLongLong()))
        .toString()
        .trimmed();
}

// The middle of the check box in a cell, where the mouse ticks it.
QPoint checkBoxAt(QTableView* v, const QModelIndex& index)
{
    QStyleOptionViewItem opt;
    opt.initFrom(v);
    opt.rect = v->visualRect(index);
    // Without this flag the style lays the item out as one that has no box, and the rectangle
    // asked for below would be of no use.
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    return v->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, v).center();
}
} // namespace

// Each change of a check-in is looked at from two or three sides: the job the station gets, the
// value in the database and the box in the grid. The locked row shows the opposite case, where
// none of them may change.
TEST(StartlistsProgram, ARowIsCheckedInByKeyOrMouseAndADoubleClickOpensItsParticipant)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    sixVaulters(p);
    ScriptedStation& station = p.Station(QStringLiteral("Meldestelle"));
    TfrmStartfolgen* w = listOfSix(p, station);
    ASSERT_NE(w, nullptr);
    QTableView* v = w->ActiveDetailView()->view();
    const int col = w->ActiveDetailView()->model()->columnOf(QStringLiteral("GEMELDET"));
    // The column number goes into each index below, so a missing column ends the test here instead
    // of failing later in a less clear way.
    ASSERT_GE(col, 0);
    EXPECT_EQ(v->model()->headerData(col, Qt::Horizontal).toString(), QStringLiteral("Gemeldet"));
    // The state is fetched from the view's model on each call, so it follows every reload. Rows
    // are view rows.
    auto box = [&](int row) { return v->model()->index(row, col).data(Qt::CheckStateRole); };

    // Space on the cell ticks the box, writes the entry's check-in and tells the station; again
    // clears it.
    v->setFocus();
    v->setCurrentIndex(v->model()->index(0, col));
    ASSERT_EQ(box(0), int(Qt::Unchecked));
    QTest::keyClick(v, Qt::Key_Space);
    ASSERT_TRUE(station.WaitForJob(DataJob::Startfolgen).has_value());
    EXPECT_EQ(gemeldet(p, rowValue(w, 0, QStringLiteral("DATEN_ID"))), QStringLiteral("1"));
    EXPECT_EQ(box(0), int(Qt::Checked));
    EXPECT_EQ(v->model()->index(0, col).data().toString(), QStringLiteral("Ja"));
    // The second Space starts from the ticked box, so the value goes from "1" back to "0". A key
    // that merely sets the flag would fail here.
    QTest::keyClick(v, Qt::Key_Space);
    ASSERT_TRUE(station.WaitForJob(DataJob::Startfolgen).has_value());
    EXPECT_EQ(gemeldet(p, rowValue(w, 0, QStringLiteral("DATEN_ID"))), QStringLiteral("0"));

    // A click on the box of a selected row ticks it rather than starting a drag.
    selectRows(v, {1});
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, checkBoxAt(v, v->model()->index(1, col)));
    ASSERT_TRUE(station.WaitForJob(DataJob::Startfolgen).has_value());
    EXPECT_EQ(gemeldet(p, rowValue(w, 1, QStringLiteral("DATEN_ID"))), QStringLiteral("1"));
    // A press on a selected row normally puts the selected rows into the cut list for a drag. An
    // empty list shows that the click on the box was taken before that happened.
    EXPECT_TRUE(w->CutList().isEmpty());

    // A station holds the entry of the third row: the lock message, the box stays as it was.
    {
        // The other connection lives in this block and holds the lock on the third row's entry
        // while Space is pressed. The rollback comes right after the key, so the checks below read
        // the database without the lock.
        Connection other;
        other.open(p.DataModule().ConnectionParams(TDataMod::LocalServer, p.DataModule().Port()));
        FbQuerySource lock(other);
        lock.startTransaction();
        lock.select(QStringLiteral("SELECT GEMELDET FROM NOTEN WHERE DATEN_ID = :D AND PRUEFUNG_ID = 2 FOR "
                                   "UPDATE WITH LOCK"),
                    {{QStringLiteral("D"), rowValue(w, 2, QStringLiteral("DATEN_ID"))}});
        v->setCurrentIndex(v->model()->index(2, col));
        QTest::keyClick(v, Qt::Key_Space);
        lock.rollback();
    }
    ASSERT_FALSE(p.MessageTexts().isEmpty());
    EXPECT_TRUE(
        p.MessageTexts().last().startsWith(QStringLiteral("Dieser Datensatz ist in einem anderen Fenster")))
        << p.MessageTexts().last().toStdString();
    EXPECT_EQ(box(2), int(Qt::Unchecked));
    // The failed change must not leave the row in edit mode. Otherwise a later move to another row
    // would find an edit still open.
    EXPECT_FALSE(w->qryDetail()->isEditing());
    EXPECT_EQ(gemeldet(p, rowValue(w, 2, QStringLiteral("DATEN_ID"))), QStringLiteral("0"));

    // The navigator's bookmark takes the fifth row; from the first row it leads back there.
    auto* setzen = w->findChild<QAction*>(QStringLiteral("viewEinzelLesezeichenSetzen"));
    auto* zum = w->findChild<QAction*>(QStringLiteral("viewEinzelZumLesezeichen"));
    ASSERT_TRUE(setzen && zum);
    // There is nothing to go back to until a bookmark has been set, so the command starts out
    // disabled.
    EXPECT_FALSE(zum->isEnabled());
    // moveTo counts the rows of the record set, so the view row is converted first. View row 4 is
    // the fifth row, the one checked again after the jump.
    w->qryDetail()->moveTo(w->ActiveDetailView()->sourceRowOf(4));
    const QVariant bookmarked = w->qryDetail()->value(QStringLiteral("ID"));
    setzen->trigger();
    w->qryDetail()->moveTo(w->ActiveDetailView()->sourceRowOf(0));
    ASSERT_TRUE(zum->isEnabled());
    zum->trigger();
    EXPECT_EQ(w->qryDetail()->value(QStringLiteral("ID")), bookmarked);
    EXPECT_EQ(v->currentIndex().row(), 4);

    // A double click on the fourth row: a new participants window on that entry.
    p.Main().setDatenSindNeu(true);
    // Read before the double click, while the start lists window still stands on the list the row
    // number refers to.
    const QVariant datenId = rowValue(w, 3, QStringLiteral("DATEN_ID"));
    doubleClick(v->viewport(), rowCentre(v, 3));
    auto* t = qobject_cast<TfrmTeilnehmer*>(p.Main().mdiArea()->activeSubWindow()->widget());
    ASSERT_NE(t, nullptr);
    // Art 2 stands for the individual vaulters, the same 2 as ART_ID in the fixture. The next
    // checks make sure that the window stands on the clicked entry, and there on competition 2.
    EXPECT_EQ(t->Art(), 2);
    EXPECT_EQ(t->qry()->value(QStringLiteral("ID")).toLongLong(), datenId.toLongLong());
    EXPECT_EQ(t->qry()->value(QStringLiteral("PR_ID")).toInt(), 2);
    EXPECT_FALSE(p.Main().DatenSindNeu());

    if (qEnvironmentVariableIsSet("NUVIK_SCREENSHOTS")) {
        // The double click has put the participants window in front, so the start lists are made
        // active again for the picture. The window's parent is its MDI sub-window.
        p.Main().mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
        p.Main().grab().save(qEnvironmentVariable("NUVIK_SCREENSHOTS") +
                             QStringLiteral("/startfolgen-gemeldet.png"));
    }
}

TEST(StartlistsProgram, ClicksOnTheRowsAreIgnoredWhileAStationsJobIsHandedRound)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    sixVaulters(p);
    ScriptedStation& station = p.Station(QStringLiteral("Meldestelle"));
    TfrmStartfolgen* w = listOfSix(p, station);
    ASSERT_NE(w, nullptr);
    QTableView* v = w->ActiveDetailView()->view();
    // Two rows are selected so that a press on one of them would normally take both for a drag.
    // That is the very effect which must not occur while the job is handed round.
    selectRows(v, {3, 4});
    const int windows = static_cast<int>(p.Main().mdiArea()->subWindowList().size());

    // While the station's job is handed round, a press on the selected rows prepares no drag
    // and a double click opens nothing.
    QObject probe;
    bool handled = false;
    // Starts with a dummy entry. If the handler never stored the cut list, the check for an empty
    // list would fail instead of passing by chance.
    QStringList cutDuringJob{QStringLiteral("-")};
    // The probe registers for the same job as the window, so its function runs while the job is
    // being handed round. It presses, notes the cut list before the release can change it, and
    // then tries a double click.
    FormsHost::current().RegisterDialog(&probe, {DataJob::Startfolgen}, [&](int) {
        mouse(v->viewport(), QEvent::MouseButtonPress, rowCentre(v, 3), Qt::LeftButton);
        cutDuringJob = w->CutList();
        mouse(v->viewport(), QEvent::MouseButtonRelease, rowCentre(v, 3), Qt::NoButton);
        doubleClick(v->viewport(), rowCentre(v, 3));
        handled = true;
    });
    station.Send(DataJob::Startfolgen);
    // The job arrives through the event loop, so the test waits until the probe has run.
    ASSERT_TRUE(WaitUntil([&] { return handled; }));
    // The registered function refers to local variables of this test, so it has to be taken out
    // again before they go out of scope.
    FormsHost::current().Unregister(&probe);
    EXPECT_TRUE(cutDuringJob.isEmpty()) << cutDuringJob.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(v->selectionModel()->selectedRows().size(), 2);
    EXPECT_EQ(p.Main().mdiArea()->subWindowList().size(), windows);

    // Afterwards the same press takes both rows for a drag.
    mouse(v->viewport(), QEvent::MouseButtonPress, rowCentre(v, 3), Qt::LeftButton);
    // The counterpart to the check above: the same press on the same selection now yields two
    // rows. It shows that the clicks were held back by the running job and not missing their
    // target.
    EXPECT_EQ(w->CutList().size(), 2);
    mouse(v->viewport(), QEvent::MouseButtonRelease, rowCentre(v, 3), Qt::NoButton);
}

TEST(StartlistsProgram, PrePrintTicksItsFlagsInTheGridAndADoubleClickOpensTheParticipant)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    sixVaulters(p);
    ScriptedStation& station = p.Station(QStringLiteral("Richterturm"));
    p.Click(QStringLiteral("miVordruck"));
    auto* w = qobject_cast<TfrmVordruck*>(p.Main().mdiArea()->activeSubWindow()->widget());
    ASSERT_NE(w, nullptr);
    w->show();
    QTest::keyClick(w, Qt::Key_E, Qt::ControlModifier);
    QTableView* v = w->ActiveView()->view();
    ASSERT_EQ(v->model()->rowCount(), 7); // the competition's group row and six entries
    const int gemeldetCol = w->ActiveView()->model()->columnOf(QStringLiteral("GEMELDET"));
    const int gedrucktCol = w->ActiveView()->model()->columnOf(QStringLiteral("GEDRUCKT"));
    // The group row shifts the numbering, so the view row is converted before DATEN_ID is read
    // from the query.
    auto datenId = [&](int viewRow) {
        return w->qry()->valueAt(w->ActiveView()->sourceRowOf(viewRow),
                                 w->qry()->fieldIndex(QStringLiteral("DATEN_ID")));
    };
    // Reads a flag of the entry in a view row from the database. The column name goes into the SQL
    // as text, since a column cannot be passed as a parameter.
    auto flag = [&](const char* column, int viewRow) {
        return p
            .Scalar(QStringLiteral("SELECT %1 FROM NOTEN WHERE PRUEFUNG_ID = 2 AND DATEN_ID = %2")
                        .arg(QString::fromLatin1(column))
                        .arg(datenId(viewRow).toLongLong()))
            .toString()
            .trimmed();
    };

    // A click on an entry's "Gemeldet" box saves it at once with job 78.
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, checkBoxAt(v, v->model()->index(1, gemeldetCol)));
    ASSERT_TRUE(station.WaitForJob(DataJob::Vordruck).has_value());
    EXPECT_EQ(flag("GEMELDET", 1), QStringLiteral("1"));
    EXPECT_EQ(v->model()->index(1, gemeldetCol).data(Qt::CheckStateRole), int(Qt::Checked));

    // Space in the row ticks "Gedruckt".
    v->setFocus();
    // The current cell is put on the name, not on a box. Space still ticks "Gedruckt", so the key
    // works for the whole row here and needs no aiming at a column.
    v->setCurrentIndex(v->model()->index(2, w->ActiveView()->model()->columnOf(QStringLiteral("NAME"))));
    QTest::keyClick(v, Qt::Key_Space);
    ASSERT_TRUE(station.WaitForJob(DataJob::Vordruck).has_value());
    EXPECT_EQ(flag("GEDRUCKT", 2), QStringLiteral("1"));
    EXPECT_EQ(v->model()->index(2, gedrucktCol).data(Qt::CheckStateRole), int(Qt::Checked));

    // A double click on the third entry: the participants window on it.
    const QVariant third = datenId(3);
    const int nameCol = w->ActiveView()->model()->columnOf(QStringLiteral("NAME"));
    doubleClick(v->viewport(), v->visualRect(v->model()->index(3, nameCol)).center());
    auto* t = qobject_cast<TfrmTeilnehmer*>(p.Main().mdiArea()->activeSubWindow()->widget());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Art(), 2);
    EXPECT_EQ(t->qry()->value(QStringLiteral("ID")).toLongLong(), third.toLongLong());
    EXPECT_EQ(t->qry()->value(QStringLiteral("PR_ID")).toInt(), 2);
}

namespace {
// "<ID>@<STARTPLATZ> <STARTZEIT>" per row of the list as the database holds it, in start order.
QStringList heldRows(RunningProgram& p, int folgeId)
{
    // A connection of its own with a new transaction reads what is committed, independent of what
    // the window has loaded.
    Connection db;
    db.open(p.DataModule().ConnectionParams(TDataMod::LocalServer, p.DataModule().Port()));
    FbQuerySource s(db);
    s.startTransaction();
    const QueryResult r = s.select(QStringLiteral("SELECT ID, STARTPLATZ, STARTZEIT FROM STARTFOLGENDETAIL "
                                                  "WHERE STARTFOLGEN_ID = :ID ORDER BY STARTPLATZ"),
                                   {{QStringLiteral("ID"), folgeId}});
    s.commit();
    QStringList out;
    // A row with id 17 at place 1 and a start at 10:01 becomes "17@1 10:01". A row without a time
    // ends after the blank.
    for (const QVariantList& row : r.rows)
        out << row[0].toString() + QLatin1Char('@') + row[1].toString() + QLatin1Char(' ') +
                   row[2].toTime().toString(QStringLiteral("HH:mm"));
    return out;
}

// The rows as the window holds them, in the same format as heldRows() and in the order of the
// record set. Comparing the two lists therefore checks order, places and times in one go. Change
// the format in both or the comparison breaks.
QStringList shownRows(const RecordSet& d)
{
    QStringList out;
    for (int r = 0; r < d.rowCount(); ++r)
        out << d.valueAt(r, d.fieldIndex(QStringLiteral("ID"))).toString() + QLatin1Char('@') +
                   d.valueAt(r, d.fieldIndex(QStringLiteral("STARTPLATZ"))).toString() + QLatin1Char(' ') +
                   d.valueAt(r, d.fieldIndex(QStringLiteral("STARTZEIT")))
                       .toTime()
                       .toString(QStringLiteral("HH:mm"));
    return out;
}

// Press, one long move, release. Both rows are view rows. The row dragged has to be selected
// beforehand, since it is the press on a selected row that starts a drag.
void drag(QTableView* v, int fromRow, int ontoRow)
{
    const QPoint from = rowCentre(v, fromRow);
    mouse(v->viewport(), QEvent::MouseButtonPress, from, Qt::LeftButton);
    mouse(v->viewport(), QEvent::MouseMove, rowCentre(v, ontoRow), Qt::LeftButton);
    mouse(v->viewport(), QEvent::MouseButtonRelease, rowCentre(v, ontoRow), Qt::NoButton);
}
} // namespace

// After a drop the window takes only the new places and times from the database; what it shows
// must be what a full read gives, and a list changed meanwhile by a station is read in full.
TEST(StartlistsProgram, AfterADropTheRowsShowThePlacesAndTimesTheDatabaseHolds)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    sixVaulters(p);
    ScriptedStation& station = p.Station(QStringLiteral("Meldestelle"));
    TfrmStartfolgen* w = listOfSix(p, station);
    ASSERT_NE(w, nullptr);
    RecordSet* d = w->qryDetail();
    w->qry()->setValue(QStringLiteral("AUTOZEIT"), QStringLiteral("1"));
    w->qry()->setValue(QStringLiteral("BEGINN"), QTime(10, 0));
    w->qry()->post();
    ASSERT_TRUE(station.WaitForJob(DataJob::Startfolgen).has_value());
    const int folgeId = w->FolgenId();
    // The id of the last row is kept because the row itself will be somewhere else after the drop.
    const QVariant last = d->valueAt(5, d->fieldIndex(QStringLiteral("ID")));

    // The last row onto the first: new places, and times from 10:00 given by the move itself.
    QTableView* v = w->ActiveDetailView()->view();
    // The current row before the drop, known by its id. Selecting row 5 below does not make it the
    // current one, so the check after the drop can tell whether the window has kept its place.
    const QVariant current = d->value(QStringLiteral("ID"));
    selectRows(v, {5});
    drag(v, 5, 0);
    ASSERT_TRUE(station.WaitForJob(DataJob::Startfolgen).has_value());
    EXPECT_EQ(shownRows(*d), heldRows(p, folgeId));
    EXPECT_EQ(d->valueAt(0, d->fieldIndex(QStringLiteral("ID"))), last);
    // The row that was last now starts first: 10:00 plus one minute. Its old time would have been
    // 10:11, so the time must have been worked out anew by the move.
    EXPECT_EQ(d->valueAt(0, d->fieldIndex(QStringLiteral("STARTZEIT"))).toTime(), QTime(10, 1));
    EXPECT_EQ(v->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(d->value(QStringLiteral("ID")), current); // the current row stays current
    // The first start at 10:01 plus six times two minutes gives 10:13.
    EXPECT_EQ(w->qry()->value(QStringLiteral("ENDE")).toTime(), QTime(10, 13));

    // A station puts a pause into the list; before the window hears of it, a row is dropped:
    // the list no longer holds the rows shown, so it is read in full.
    stationWrites(
        p, {QStringLiteral("INSERT INTO STARTFOLGENDETAIL (STARTFOLGEN_ID, PAUSEN_ID, PAUSEN_TEXT, DAUER, "
                           "STARTPLATZ, PAUSEN_ZEIT) VALUES (%1, GEN_ID(GEN_PAUSENID, 1), 'Pause', "
                           "'30 min', 7, TIME '00:30:00')")
                .arg(folgeId)});
    selectRows(v, {1});
    drag(v, 1, 0);
    ASSERT_TRUE(station.WaitForJob(DataJob::Startfolgen).has_value());
    EXPECT_EQ(d->rowCount(), 7);
    // The pause was inserted at place 7, behind the six entries, and the drop took place above it,
    // so it has to be last still.
    EXPECT_EQ(order(*d).last(), QStringLiteral("Pause"));
    EXPECT_EQ(shownRows(*d), heldRows(p, folgeId));
    // The earlier end of 10:13 plus the 30 minutes of the pause.
    EXPECT_EQ(w->qry()->value(QStringLiteral("ENDE")).toTime(), QTime(10, 43));

    if (qEnvironmentVariableIsSet("NUVIK_SCREENSHOTS"))
        p.Main().grab().save(qEnvironmentVariable("NUVIK_SCREENSHOTS") +
                             QStringLiteral("/startfolgen_drop.png"));
}

// The start of a list is typed into its box as a person does: a click into the box, the hours and
// minutes as digits, Tab on. It is stored when the box is left, and with automatic times the rows
// get their times from it at once.
TEST(StartlistsProgram, TheStartOfAListIsTypedIntoItsBox)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    sixVaulters(p);
    ScriptedStation& station = p.Station(QStringLiteral("Meldestelle"));
    TfrmStartfolgen* w = listOfSix(p, station);
    ASSERT_NE(w, nullptr);
    // The stored start of the list, read from the database. The box may show a time that has not
    // been saved yet, so its text alone would not prove anything.
    const auto beginn = [&p, w] {
        return p.Scalar(QStringLiteral("SELECT BEGINN FROM STARTFOLGEN WHERE ID = %1").arg(w->FolgenId()))
            .toTime()
            .toString(QStringLiteral("HH:mm"));
    };
    // Home puts the cursor on the hours wherever the click went, so the four digits fill hours and
    // minutes in turn: "0930" gives 09:30. Tab leaves the box, and leaving it is what stores the
    // value.
    const auto typeStart = [w](const QString& digits) {
        ASSERT_TRUE(Desktop::Click(w->dbedBeginn()));
        Desktop::Key(Qt::Key_Home);
        Desktop::Type(digits);
        Desktop::Key(Qt::Key_Tab);
    };

    typeStart(QStringLiteral("0930"));
    EXPECT_EQ(w->dbedBeginn()->text(), QStringLiteral("09:30"));
    EXPECT_EQ(beginn(), QStringLiteral("09:30"));
    EXPECT_TRUE(station.WaitForJob(DataJob::Startfolgen).has_value());

    // Turns the automatic times on. This is a change of its own with its own job, awaited before
    // the next time is typed so that the two do not mix.
    ASSERT_TRUE(Desktop::Click(w->chbAutoZeit()));
    ASSERT_TRUE(station.WaitForJob(DataJob::Startfolgen).has_value());
    typeStart(QStringLiteral("1000"));
    Desktop::Screenshot(w, QStringLiteral("TfrmStartfolgen_Beginn_getippt"));
    EXPECT_EQ(beginn(), QStringLiteral("10:00"));
    // The earliest start in the list is 10:00 plus the one minute of ST_ZEIT1. The database is
    // checked first and then the first row in the window, which must show the new time without
    // being asked to reload.
    EXPECT_EQ(
        p.Scalar(QStringLiteral("SELECT MIN(STARTZEIT) FROM STARTFOLGENDETAIL WHERE STARTFOLGEN_ID = %1")
                     .arg(w->FolgenId()))
            .toTime()
            .toString(QStringLiteral("HH:mm")),
        QStringLiteral("10:01"));
    EXPECT_EQ(rowValue(w, 0, QStringLiteral("STARTZEIT")).toTime().toString(QStringLiteral("HH:mm")),
              QStringLiteral("10:01"));
}

// The sort column takes typed numbers in the cell clicked, also in the row that is selected
// already (a press on a selected row may start a drag, and a click without one must still put
// the typing into the clicked cell); Enter stores the number and goes on in the next row.
TEST(StartlistsProgram, ASortNumberIsTypedIntoTheClickedCellOfTheSelectedRow)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    sixVaulters(p);
    ScriptedStation& station = p.Station(QStringLiteral("Meldestelle"));
    TfrmStartfolgen* w = listOfSix(p, station);
    ASSERT_NE(w, nullptr);
    DataGrid* grid = w->ActiveDetailView();
    QTableView* v = grid->view();
    const QModelIndex name = v->model()->index(0, grid->model()->columnOf(QStringLiteral("NAME")));
    const QModelIndex sort = v->model()->index(0, grid->model()->columnOf(QStringLiteral("SORTIEREN")));
    ASSERT_TRUE(Desktop::ClickCell(v, name));
    // The next click goes to the same row. Without this wait the two could count as a double
    // click, and that opens the participant instead of moving to the cell.
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    // The case under test needs the row to be selected before the second click, so this is made
    // sure of first.
    ASSERT_TRUE(v->selectionModel()->isRowSelected(0, {}));
    ASSERT_TRUE(Desktop::ClickCell(v, sort));
    Desktop::Type(QStringLiteral("7"));
    Desktop::Key(Qt::Key_Return);
    ASSERT_TRUE(station.WaitForJob(DataJob::Startfolgen).has_value());
    // The row is looked up by its own id, which shows that the number went to the clicked row and
    // into the sort column.
    EXPECT_EQ(p.Scalar(QStringLiteral("SELECT SORTIEREN FROM STARTFOLGENDETAIL WHERE ID = %1")
                           .arg(rowValue(w, 0, QStringLiteral("ID")).toLongLong()))
                  .toInt(),
              7);
    // Enter stores the number and moves down one row but stays in the column, so a whole column of
    // numbers can be typed without the mouse.
    EXPECT_EQ(v->currentIndex().row(), 1);
    EXPECT_EQ(v->currentIndex().column(), sort.column());
}

namespace {
// A competition of each family of built-in sheets (and a group sheet of the office's own with a
// ninth exercise and every extra part), one entry each, the judges' roles as the competitions
// dialog sets them; per judge position what its page must show and what it must not.
struct Familie {
    // The id serves as both ID and number of the competition, and its first digit equals art: 1
    // for groups, 2 for individual vaulters, 3 for pairs. The number of judges is also the number
    // of pages each printed file must have.
    int id, art, sheet, judges;
    // Goes into ISTLPO as text and also decides, together with the sheet and the number of judges,
    // which positions get a special role. For "2" the fixture sets TESTNR to 1 as well.
    const char* lpo;
    // Per position A, B, ...: texts on the page, "!" before a text that must not be there.
    QList<QStringList> seiten;
};

// The one table behind the test: familienSql() makes the competitions from it and the test checks
// the pages against it. A new case therefore needs just a new row here, as long as its sheet
// exists.
QList<Familie> familien()
{
    // The page of the horse judge at position A is alike for many sheets, so its texts are kept
    // once. "!Aufsprung" makes sure that the exercises do not turn up on it.
    const QString pferd = QStringLiteral("Pferderichter|Takt|Longieren (A3)|!Aufsprung");
    const auto s = [](const char* t) { return QString::fromUtf8(t).split(u'|'); };
    // Within each art the cases stand in the order of their competitions. The test numbers the
    // printed files by counting through this list, so a case in the wrong place would be compared
    // with another sheet's file.
    return {
        {101,
         1,
         1,
         3,
         "1",
         {s("Pflicht x 1,5|Aufsprung|1. Anna Meier|8. Hanna Zorn|Pferdenote Pflicht|Pferdenote Kür|: "
            "18,5|!Pferderichter"),
          s("Aufsprung|Pferdenote Kür"), s("Aufsprung|Pferdenote Kür")}},
        {102,
         1,
         1000,
         2,
         "0",
         {s("Übung Neun|Pflicht x 1,5|Eindruck|Zweite Zusatznote|x 0,5|!Pferdenote"),
          s("Übung Neun|Zweite Zusatznote")}},
        {103,
         1,
         253,
         3,
         "1",
         {pferd.split(u'|'), s("Technik|S-Übungen|Note Schwierigkeit|Aufstellung|Anna Meier|!Takt"),
          s("Gestaltungsrichter|Athletische Aspekte|50 %|Anna Meier|!Takt")}},
        {104,
         1,
         260,
         3,
         "1",
         {pferd.split(u'|'), s("(P)flicht-Kürelemente|Sonstige Übungen"),
          s("Gestaltungsrichter|Kürelemente|max. 2,0")}},
        {105, 1, 301, 2, "1", {pferd.split(u'|'), s("Vorläufige Gestaltung|(P)flicht-Kürelemente|Kürnote")}},
        {106,
         1,
         352,
         3,
         "1",
         {pferd.split(u'|'), s("Aufsprung|Flanke|1. Anna Meier|Endnote|!Takt"), s("Aufsprung|Flanke")}},
        {107,
         1,
         110,
         4,
         "2",
         {s("Pferderichter|Horse Score|Willingness/obedience|Lunging (A3)|15 %"),
          s("Vault-on|Flank|1. Anna Meier"), s("Vault-on"), s("Vault-on")}},
        {108,
         1,
         117,
         4,
         "2",
         {s("Horse Score"), s("Technique Score|D-Exercises|Score Performance|!R-Exercises"),
          s("Artistik-Richter|Artistic Score|Consideration of the Horse (CoH)|25 %"), s("Technique Score")}},
        {201,
         2,
         251,
         3,
         "1",
         {pferd.split(u'|'), s("HS-Übungen|Techniknote|!Aufstellung"),
          s("Gestaltungsrichter|Künstlerische Aspekte")}},
        {202,
         2,
         345,
         3,
         "1",
         {pferd.split(u'|'), s("Technikprogramm|Kosakenhang|Freistehen|/ 6"), s("Gestaltungsrichter")}},
        {203,
         2,
         351,
         3,
         "1",
         {pferd.split(u'|'), s("Aufsprung|Flanke 1. Teil|Note Übungen|: 8"), s("Aufsprung")}},
        {204,
         2,
         124,
         4,
         "2",
         {s("Horse Score"), s("Technical Exercises|Cossack|Free stand"),
          s("Artistik-Richter|S1|S6|Music Interpretation (T3)"), s("Cossack")}},
        {205,
         2,
         4,
         2,
         "0",
         {s("Pflicht|Grundsitz|Schwierigkeit|Ausführung|x 2|: 10|!Gestaltungsrichter"), s("Grundsitz")}},
        {301,
         3,
         348,
         3,
         "1",
         {pferd.split(u'|'), s("Technik|S-Übungen|!HS-Übungen|Ida Böhm"), s("Gestaltungsrichter")}},
        {302,
         3,
         119,
         4,
         "2",
         {s("Horse Score"), s("Technique Score|!R-Exercises"), s("Artistic Score"), s("Technique Score")}},
        {303, 3, 6, 1, "0", {s("Schwierigkeit|Gestaltung|Ausführung|Pferdenote|Endnote|: 5")}},
    };
}

QStringList familienSql()
{
    // Sheet 1000 and the participants are created first, because the competitions added in the
    // loop refer to the sheet and the procedure enters the participants. The ids 10, 20 and 30 are
    // the art times ten.
    QStringList sql = {
        QStringLiteral("UPDATE CONF SET VERANSTALTER = 'RV Musterstadt', VNR = '312345678'"),
        QStringLiteral("INSERT INTO PFERDE (ID, NAME, ERSATZ) VALUES (3, 'Merlin', '0')"),
        // The office's own group sheet: nine exercises, impression and a second extra part.
        QStringLiteral(
            "INSERT INTO BEWERTUNGSBOEGEN (ID, PRUEFUNGSART_ID, NAME, TITEL, ANZ_UEB_PFLICHT, PFLICHT1, "
            "PFLICHT2, "
            "PFLICHT3, PFLICHT4, PFLICHT5, PFLICHT6, PFLICHT7, PFLICHT8, PFLICHT9, PFLICHT_FAKTOR, BLOCK, "
            "SCHW_FAKTOR, GEST_FAKTOR, AUSF_FAKTOR, EIND_FAKTOR, ZUSATZNOTE_FAKTOR, ZUSATZNOTE2_FAKTOR, "
            "PFERDENOTE_FAKTOR, MAX_SCHW, MAX_GEST, MAX_AUSF, MAX_EIND, MAX_ZUSATZNOTE, MAX_ZUSATZNOTE2, "
            "MAX_PFERDENOTE, SCHW_TITEL, GEST_TITEL, AUSF_TITEL, EIND_TITEL, ZUSATZNOTE_TITEL, "
            "ZUSATZNOTE2_TITEL, END_FAKTOR, PFLICHT_ANTEIL, MITABZUG, VORDRUCK, BEWE, DEFAULT_VOLTIS, "
            "ANZ_VOLTI_VARIABEL, KATALOG_ID, ART1_FAKTOR, ART2_FAKTOR, ART3_FAKTOR, ART4_FAKTOR, "
            "ART5_FAKTOR, "
            "GEWICHTUNG, SCHWHS, SCHWS, SCHWM, SCHWL, SCHWP, FEI, LPO, GELOESCHT) VALUES (1000, 1, 'Verein', "
            "'Vereinsgruppe', 9, 'Eins', 'Zwei', 'Drei', 'Vier', 'Fünf', 'Sechs', 'Sieben', 'Acht', 'Übung "
            "Neun', "
            "1.5, 5, 1, 1, 2, 1, 0, 0.5, 0, 10, 10, 10, 10, 10, 10, 10, 'Schwierigkeit', 'Gestaltung', "
            "'Ausführung', 'Eindruck', '', 'Zweite Zusatznote', 19, 13.5, '0', 'VdgBasis', 'BwgBasis', 8, "
            "'0', "
            "1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '0', '0', '0')"),
        // A group of eight, an individual vaulter and a pair; each kind's entries go in below.
        QStringLiteral(
            "INSERT INTO DATEN (ID, ART_ID, VEREIN, GRUPPE) VALUES (10, 1, 'RV Nord', 'Nordlichter')"),
        QStringLiteral(
            "INSERT INTO DATEN (ID, ART_ID, VEREIN, NAME, VORNAME, STARTNR) VALUES (20, 2, 'RV Nord', "
            "'Sommer', 'Lea', 7)"),
        QStringLiteral(
            "INSERT INTO DATEN (ID, ART_ID, VEREIN, VEREIN2, NAME, VORNAME, NAME2, VORNAME2, STARTNR) "
            "VALUES (30, 3, 'RV Nord', 'RV Süd', 'Böhm', 'Ida', 'Weiß', 'Mia', 8)")};
    const QStringList members =
        QStringLiteral("Anna Meier|Ben Kunz|Cora Lang|Dirk Ost|Eva Pohl|Finn Quast|Gina Roth|Hanna Zorn")
            .split(u'|');
    // Adds two statements per case: the competition and the entry into it. All competitions of an
    // art share one participant, so the group with id 10 is entered into all eight group
    // competitions.
    for (const Familie& f : familien()) {
        const JudgeSetup::Roles roles =
            JudgeSetup::SpezialRichter(QString::fromLatin1(f.lpo), f.sheet, f.judges);
        QString cols, vals;
        // There are columns for six positions, A to F, whatever the number of judges. Positions
        // beyond it get an empty name. Columns and values are built in the same pass, so they stay
        // in the same order; a new column needs its value at the same spot.
        for (int i = 0; i < 6; ++i) {
            const QChar x(u'A' + i);
            cols += QStringLiteral(", PFERDERICHTER%1, ARTISTICRICHTER%1, RICHTER%1").arg(x);
            vals += QStringLiteral(", '%1', '%2', '%3'")
                        .arg(roles.pferd[size_t(i)] ? 1 : 0)
                        .arg(roles.artistic[size_t(i)] ? 1 : 0)
                        .arg(i < f.judges ? QStringLiteral("Richterin %1").arg(x) : QString());
        }
        // The arguments fill the numbered marks in rising order, so the order of the arg calls
        // must follow the numbers. %2 and %4 occur twice and are filled by one call each. For case
        // 203 this gives competition 203 on sheet 351, titled "Bogen 351", entered by participant
        // 20.
        sql << QStringLiteral(
                   "INSERT INTO PRUEFUNGEN (ID, NUMMER, DURCHGANG, PRUEFUNGSART_ID, BEWERTUNGSBOGEN_ID, "
                   "TITEL, RICHTERANZAHL, ISTLPO, STREICHUNG_ID, PRUEFUNGSTYP_ID, PFERDERICHTER, "
                   "ARTISTICRICHTER, TESTNR%1) VALUES (%2, %2, 1, %3, %4, 'Bogen %4', %5, '%6', 0, 0, "
                   "%7, %8, %9%10)")
                   .arg(cols)
                   .arg(f.id)
                   .arg(f.art)
                   .arg(f.sheet)
                   .arg(f.judges)
                   .arg(QString::fromLatin1(f.lpo))
                   .arg(roles.pferdeRichter)
                   .arg(roles.artisticRichter)
                   .arg(QString::fromLatin1(f.lpo) == QLatin1String("2") ? 1 : 0)
                   .arg(vals)
            << QStringLiteral("EXECUTE PROCEDURE ENABLEPRUEFUNG(%1, %2, 0)").arg(f.art * 10).arg(f.id);
    }
    // Fills the group's line-up once all entries exist. Each member gives a first name, a surname
    // and a year: member 1 is Anna Meier with 2005, member 8 Hanna Zorn with 2012.
    QString lineUp = QStringLiteral("UPDATE NOTEN SET PFERDE_ID = 3, VOLTIS = 8");
    for (int i = 0; i < members.size(); ++i)
        lineUp += QStringLiteral(", V%1 = '%2', N%1 = '%3', J%1 = '%4'")
                      .arg(i + 1)
                      .arg(members[i].section(u' ', 0, 0), members[i].section(u' ', 1, 1))
                      .arg(2005 + i);
    // Limited to participant 10, so the individual vaulter and the pair get neither this horse nor
    // a line-up.
    sql << lineUp + QStringLiteral(" WHERE DATEN_ID = 10");
    return sql;
}
} // namespace

// For each kind of entry all sheets are printed in one run, one file per entry. Each page is then
// compared with the texts listed for its judge's position. SCOPED_TRACE names the kind and the
// sheet in a failure message, since the checks run in nested loops.
TEST(StartlistsProgram, EveryJudgeGetsAPageWithThePartsOfTheirPosition)
{
    RunningProgram p;
    // The window's tips are switched off before the program starts, so that no tip gets in the way
    // of the keyboard.
    p.SetSetting(QStringLiteral("frmOptionen/chbTippsTfrmVordruck/Checked"), QStringLiteral("0"));
    ASSERT_TRUE(p.Start());
    SetAppPath(QStringLiteral(NUVIK_STAGE_DIR));
    stationWrites(p, familienSql());
    p.Click(QStringLiteral("miVordruck"));
    auto* w = qobject_cast<TfrmVordruck*>(p.Main().mdiArea()->activeSubWindow()->widget());
    ASSERT_NE(w, nullptr);
    const QList<Familie> cases = familien();
    for (int art = 1; art <= 3; ++art) {
        SCOPED_TRACE(art);
        Desktop::Key(art == 1 ? Qt::Key_G : art == 2 ? Qt::Key_E : Qt::Key_D, Qt::ControlModifier);
        QTableView* v = w->ActiveView()->view();
        // Every entry of the kind, chosen with the keyboard in the grid.
        ASSERT_TRUE(Desktop::ClickCell(v, v->model()->index(1, 1)));
        Desktop::Key(Qt::Key_A, Qt::ControlModifier);
        const QString pdf = p.DataDir() + QStringLiteral("familie%1.pdf").arg(art);
        // Set anew in each round, because the function refers to the round's own file name, which
        // is gone once the round is over.
        w->DruckerWahl = [&pdf](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        };
        p.Click(QStringLiteral("miDrucken"));
        // The entries print in the grid's order, which is the competitions' order here.
        int datei = 0;
        for (const Familie& f : cases) {
            if (f.art != art)
                continue;
            SCOPED_TRACE(f.sheet);
            // The first file keeps the plain name and the following ones are numbered from 2. The
            // third group case, 103, is therefore found in familie1-3.pdf.
            const QString file =
                datei == 0 ? pdf : p.DataDir() + QStringLiteral("familie%1-%2.pdf").arg(art).arg(datei + 1);
            ++datei;
            Printouts::Keep(file, QStringLiteral("Vordruck_Bogen%1.pdf").arg(f.sheet));
            // One page per judge: a page that runs over is no sheet a judge can hand in.
            EXPECT_EQ(Printouts::PdfPages(file), f.judges);
            // pdftotext ends each page with a form feed, so the part at index r is the page of
            // judge r.
            const QStringList pages = Printouts::PdfText(file).split(QLatin1Char('\f'));
            // Compared without blanks, which the text of a laid-out page spreads as it likes, and
            // with the typeface's ligatures ("fl") taken apart.
            const auto ohneLuecken = [](QString t) {
                return t.normalized(QString::NormalizationForm_KC)
                    .remove(QRegularExpression(QStringLiteral("\\s")));
            };
            // Also bounded by the pages really there. If a page is missing, the count above has
            // reported it already and the loop does not reach past the end.
            for (int r = 0; r < f.judges && r < pages.size(); ++r) {
                const QString page = ohneLuecken(pages[r]);
                EXPECT_TRUE(page.contains(
                    ohneLuecken(QStringLiteral("Richter %1: Richterin %1").arg(QChar(u'A' + r)))))
                    << pages[r].toStdString();
                // value(r) gives an empty list when a case names no texts for a position, so such
                // a page is checked for its heading alone.
                for (const QString& t : f.seiten.value(r)) {
                    // A leading "!" turns the check round. It is cut off before the comparison,
                    // since it is not part of the text.
                    if (t.startsWith(u'!'))
                        EXPECT_FALSE(page.contains(ohneLuecken(t.mid(1))))
                            << "page " << r + 1 << " has " << t.toStdString() << ":\n"
                            << pages[r].toStdString();
                    else
                        EXPECT_TRUE(page.contains(ohneLuecken(t)))
                            << "page " << r + 1 << " lacks " << t.toStdString() << ":\n"
                            << pages[r].toStdString();
                }
            }
        }
    }
    SetAppPath(QString());
}

TEST(StartlistsProgram, AGroupsListShowsAndPrintsItsLineUpAndItsCommandsComeBackAfterAParticipant)
{
    RunningProgram p;
    p.SetSetting(QStringLiteral("frmOptionen/chbTippsTfrmStartfolgen/Checked"), QStringLiteral("0"));
    p.SetSetting(QStringLiteral("frmOptionen/chbTippsTfrmTeilnehmer/Checked"), QStringLiteral("0"));
    ASSERT_TRUE(p.Start());
    SetAppPath(QStringLiteral(NUVIK_STAGE_DIR));
    // Two groups with three vaulters each. The last statement has no WHERE clause and gives both
    // groups the same line-up, so it does not matter which of them is opened later.
    QStringList fixture = {
        QStringLiteral("UPDATE CONF SET VERANSTALTER = 'RV Musterstadt', DATUMVON = DATE '2025-07-10', "
                       "DATUMBIS = DATE '2025-07-11'"),
        QStringLiteral(
            "INSERT INTO PRUEFUNGEN (ID, NUMMER, DURCHGANG, PRUEFUNGSART_ID, BEWERTUNGSBOGEN_ID, TITEL, "
            "RICHTERANZAHL, ISTLPO, ST_ZEIT1, ST_ZEIT2) VALUES (1, 1, 1, 1, 352, 'Gruppe Pflicht', 3, "
            "'1', TIME '00:01:00', TIME '00:05:00')"),
        QStringLiteral("INSERT INTO PFERDE (ID, NAME, ERSATZ) VALUES (3, 'Merlin', '0')"),
        QStringLiteral("INSERT INTO DATEN (ID, ART_ID, VEREIN, GRUPPE, LK) VALUES (10, 1, 'RV Nord', "
                       "'Straßburger Voltigierer', 'M')"),
        QStringLiteral(
            "INSERT INTO DATEN (ID, ART_ID, VEREIN, GRUPPE, LK) VALUES (11, 1, 'RV Süd', 'Südsterne', 'M')"),
        QStringLiteral("EXECUTE PROCEDURE ENABLEPRUEFUNG(10, 1, 0)"),
        QStringLiteral("EXECUTE PROCEDURE ENABLEPRUEFUNG(11, 1, 0)"),
        QStringLiteral("UPDATE NOTEN SET PFERDE_ID = 3, VOLTIS = 3, V1 = 'Anna', N1 = 'Meier', J1 = '2008', "
                       "V2 = 'Ben', N2 = 'Kunz', J2 = '2009', V3 = 'Cora', N3 = 'Lang', J3 = '2010'")};
    stationWrites(p, fixture);
    p.Click(QStringLiteral("miStartfolgen"));
    auto* w = qobject_cast<TfrmStartfolgen*>(p.Main().mdiArea()->activeSubWindow()->widget());
    ASSERT_NE(w, nullptr);

    // A new list of the groups, its day left unchosen.
    Desktop::WhenShown(QStringLiteral("TfrmStartfolgenVorauswahl"), [](QWidget* m) {
        auto* d = static_cast<TfrmStartfolgenVorauswahl*>(m);
        EXPECT_EQ(d->cbDatum()->currentText(), QStringLiteral("-- bitte auswählen --"));
        Desktop::ClickCell(d->grid()->view(), d->grid()->view()->model()->index(0, 0));
        Desktop::ClickButton(d, QStringLiteral("&OK"));
    });
    // The click puts the focus on the upper grid, where Ctrl+Insert makes a new list.
    Desktop::Click(w->grdKopf()->view());
    Desktop::Key(Qt::Key_Insert, Qt::ControlModifier);
    ASSERT_EQ(w->qryDetail()->rowCount(), 2);
    QTableView* v = w->ActiveDetailView()->view();

    // A pause of 45 minutes; the prize-giving then offers its own length, not the pause's.
    Desktop::WhenShown(QStringLiteral("TfrmStartfolgenPause"), [](QWidget* m) {
        Desktop::Fill(m->findChild<QSpinBox*>(QStringLiteral("spedDauer")), QStringLiteral("45"));
        Desktop::ClickButton(m, QStringLiteral("&OK"));
    });
    Desktop::Click(w->btnPause());
    // The length offered is noted in the handler and checked after the dialog has closed. The
    // value would be 45 if the prize-giving took over the length of the pause.
    int ehrungVorschlag = 0;
    Desktop::WhenShown(QStringLiteral("TfrmStartfolgenEhrung"), [&](QWidget* m) {
        ehrungVorschlag = m->findChild<QSpinBox*>(QStringLiteral("spedDauer"))->value();
        Desktop::ClickButton(m, QStringLiteral("&OK"));
    });
    Desktop::Click(w->btnEhrung());
    EXPECT_EQ(ehrungVorschlag, 30);
    // Two groups, the pause and the prize-giving.
    ASSERT_EQ(w->qryDetail()->rowCount(), 4);

    // A group's row carries the plus sign the tips speak of; a click on it shows its vaulters.
    int gruppe = -1;
    // Stops at the first row whose header shows a plus sign. If there is none, gruppe stays at -1.
    for (int r = 0; r < v->model()->rowCount() && gruppe < 0; ++r)
        if (v->model()->headerData(r, Qt::Vertical).toString() == QStringLiteral("+"))
            gruppe = r;
    EXPECT_GE(gruppe, 0) << "no row with a plus sign";
    // Runs just when no plus sign was found. The failure is recorded by then; taking the first row
    // that has a participant lets the rest of the test still run.
    for (int r = 0; r < v->model()->rowCount() && gruppe < 0; ++r)
        if (rowValue(w, r, QStringLiteral("DATEN_ID")).isValid() &&
            !rowValue(w, r, QStringLiteral("DATEN_ID")).isNull())
            gruppe = r;
    const int rows = v->model()->rowCount();
    // The header cell of the row, in coordinates of the header's viewport. The click has to hit
    // the header and not the row, because that is where the plus sign is.
    const QRect kopf(0, v->verticalHeader()->sectionViewportPosition(gruppe), v->verticalHeader()->width(),
                     v->verticalHeader()->sectionSize(gruppe));
    Desktop::Click(v->verticalHeader()->viewport(), kopf.center());
    // Opening the group adds one row for each of its three vaulters.
    EXPECT_EQ(v->model()->rowCount(), rows + 3);
    QStringList gezeigt;
    for (int r = 0; r < v->model()->rowCount(); ++r)
        for (int c = 0; c < v->model()->columnCount(); ++c)
            gezeigt << v->model()->index(r, c).data().toString();
    EXPECT_TRUE(gezeigt.join(u' ').contains(QStringLiteral("Meier"))) << gezeigt.join(u'|').toStdString();
    Desktop::Screenshot(w, QStringLiteral("startfolgen_gruppen"));

    // The printout: no placeholder for the day, words whole, the line-up one under the other.
    const QString pdf = p.DataDir() + QStringLiteral("gruppen.pdf");
    // Registered before the command below, which opens the preview. The handler writes the
    // previewed pages to the file.
    Desktop::WhenShown(QStringLiteral("QPrintPreviewDialog"),
                       [&](QWidget* d) { Printouts::PreviewToPdf(d, pdf); });
    ASSERT_TRUE(p.Click(QStringLiteral("miSeitenvorschau")));
    Printouts::Keep(pdf, QStringLiteral("Stg.pdf"));
    const QString out = Printouts::PdfText(pdf);
    EXPECT_FALSE(out.contains(QStringLiteral("bitte auswählen"))) << out.toStdString();
    for (const char* word : {"Straßburger", "Siegerehrung", "Pause"})
        EXPECT_TRUE(out.contains(QString::fromUtf8(word))) << word << "\n" << out.toStdString();
    // Anna Meier and Ben Kunz follow each other in the line-up. If both surnames stand in one line
    // of the text, the names were not printed one under the other.
    for (const QString& line : out.split(u'\n'))
        EXPECT_FALSE(line.contains(QStringLiteral("Meier")) && line.contains(QStringLiteral("Kunz")))
            << "the line-up runs together: " << line.toStdString();
    // A double click on the group opens its participant; closed again, the list's print commands
    // are there again.
    Desktop::DoubleClickCell(v, v->model()->index(gruppe, 2));
    // The row number still fits, because the rows of the opened group were added below it. Column
    // 2 is an ordinary cell.
    ASSERT_TRUE(p.Main().mdiArea()->activeSubWindow()->widget()->inherits("TfrmTeilnehmer"));
    EXPECT_TRUE(p.Main().action(QStringLiteral("miDrucken"))->isEnabled());
    p.Click(QStringLiteral("miSchliessen"));
    // Closing the participants window has to bring the same start lists window back to the front.
    // The commands checked next depend on which window is active.
    ASSERT_EQ(p.Main().mdiArea()->activeSubWindow()->widget(), w);
    EXPECT_TRUE(p.Main().action(QStringLiteral("miDrucken"))->isEnabled());
    EXPECT_TRUE(p.Main().action(QStringLiteral("miDesigner"))->isEnabled());
    // Enabled commands are not enough: the preview is opened once more to show that the command
    // really works, and Escape closes it again.
    Desktop::WhenShown(QStringLiteral("QPrintPreviewDialog"), [](QWidget*) { Desktop::Key(Qt::Key_Escape); });
    EXPECT_TRUE(p.Click(QStringLiteral("miSeitenvorschau")));

    SetAppPath(QString());
}
