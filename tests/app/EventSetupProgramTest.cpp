// Setting up the event in the running program, used with keyboard and mouse: organiser data
// before competitions, the competitions dialog, the judging-sheet editor, each reaching a scripted
// station.
#include "RunningProgram.h"
#include "app/TfrmMain.h"
#include "data/Connection.h"
#include "data/DataMod.h"
#include "data/RefreshRegistry.h"
#include "data/Statement.h"
#include "data/Transaction.h"
#include "forms/DataGrid.h"
#include "forms/RecordSet.h"
#include "windows/administration/TfrmPruefungen.h"
#include "windows/administration/TfrmVeranstalter.h"
#include "windows/scoring/TfrmBewertungsbogenverwaltung.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

#include <gtest/gtest.h>

// Drives the program's setup dialogs through simulated keys and clicks and checks what the user
// sees, what the database holds and, in two tests, which jobs a station receives. A test starts
// the program, may seed tables with SQL, and hands a handler to Desktop::WhenShown before the menu
// click that opens the dialog. The handler runs while that click is still in progress, records
// what it sees in local variables captured by reference, and closes the dialog. Only then does the
// click return, so the expectations after it can read those variables and query the stored rows. A
// handler must therefore end its dialog on every path, or the click would not come back.
TEST(EventSetup, CompetitionsWaitForTheOrganiserDataWhoseOkUpdatesTheStatusLineAndTheStations)
{
    RunningProgram p;
    p.SetSetting(QStringLiteral("frmOptionen/chbTippsTfrmPruefungen/Checked"), QStringLiteral("0"));
    ASSERT_TRUE(p.Start());
    // The station exists before the dialogs are used; its jobs are awaited at the end, after both
    // dialogs have saved.
    ScriptedStation& station = p.Station(QStringLiteral("Meldestelle"));

    // No event number yet: the organiser dialog comes first, and closing it with its window's
    // close button ends the command.
    QStringList shown;
    // Registered before the click, because the dialog opens and closes inside it.
    Desktop::WhenShown(QStringLiteral("TfrmVeranstalter"), [&](QWidget* w) {
        shown << QStringLiteral("TfrmVeranstalter");
        Desktop::Key(Qt::Key_Escape); // leaves the edit of the new tournament
        Desktop::CloseWindow(w);      // and the dialog, without OK
    });
    p.Click(QStringLiteral("miPruefungen"));
    // An ASSERT, since first() on an empty list in the next line is not allowed.
    ASSERT_FALSE(p.MessageTexts().isEmpty());
    EXPECT_EQ(p.MessageTexts().first(), QStringLiteral("Bitte geben Sie erst die Veranstaltungsdaten ein!"));
    EXPECT_EQ(shown, QStringList{QStringLiteral("TfrmVeranstalter")});

    // With OK the competitions follow, and a competition made there is saved.
    shown.clear();
    // Starts as the failing value: if the competitions dialog never opens, the check below fails
    // instead of passing unnoticed.
    bool saved = false;
    Desktop::WhenShown(QStringLiteral("TfrmVeranstalter"), [&](QWidget* w) {
        shown << QStringLiteral("TfrmVeranstalter");
        auto* dlg = static_cast<TfrmVeranstalter*>(w);
        // Nested, because the competitions dialog follows in the same command once this one has
        // been closed. The handler has to be in place before the close button below is clicked.
        Desktop::WhenShown(QStringLiteral("TfrmPruefungen"), [&](QWidget* w2) {
            shown << QStringLiteral("TfrmPruefungen");
            auto* pr = static_cast<TfrmPruefungen*>(w2);
            // A new competition is ready, its number field has the focus.
            EXPECT_TRUE(pr->qry()->isEditing());
            EXPECT_EQ(Desktop::FocusWidget(), pr->edit(QStringLiteral("NUMMER")));
            Desktop::Type(QStringLiteral("1"));
            Desktop::Fill(pr->edit(QStringLiteral("TITEL")), QStringLiteral("Gruppe Kl. L"));
            Desktop::ClickButton(pr, QStringLiteral("&Speichern"));
            // A successful save ends the edit state of the record. If the program refuses the
            // save, the record stays in edit and saved remains false.
            saved = !pr->qry()->isEditing();
            // If the button cannot be clicked, done() ends the dialog anyway, so that the menu
            // click returns and the test can report its failures.
            if (!Desktop::ClickButton(pr, QStringLiteral("&Schließen")))
                static_cast<QDialog*>(pr)->done(QDialog::Rejected);
        });
        // The event number is what the command missed on the first click. The tests that go
        // straight to the competitions put it into CONF with SQL instead.
        Desktop::Fill(dlg->edit(QStringLiteral("VNR")), QStringLiteral("312345678"));
        Desktop::Fill(dlg->edit(QStringLiteral("VERANSTALTER")), QStringLiteral("RV Nord"));
        Desktop::ClickButton(dlg, QStringLiteral("&Speichern"));
        if (!Desktop::ClickButton(dlg, QStringLiteral("&Schließen")))
            static_cast<QDialog*>(dlg)->done(QDialog::Rejected);
    });
    p.Click(QStringLiteral("miPruefungen"));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("TfrmVeranstalter"), QStringLiteral("TfrmPruefungen")}));
    // The messages the program showed are added to the failure text, as they are the likeliest
    // explanation for a refused save.
    EXPECT_TRUE(saved) << p.MessageTexts().join(QLatin1Char('\n')).toStdString();

    EXPECT_EQ(p.Main().statusItem(QStringLiteral("statVeranstalter"))->text(), QStringLiteral("RV Nord"));
    EXPECT_FALSE(p.Main().statusItem(QStringLiteral("statDatum"))->text().isEmpty());
    EXPECT_TRUE(station.WaitForJob(DataJob::Veranstalter).has_value());
    EXPECT_TRUE(station.WaitForJob(DataJob::Pruefungen).has_value());
    EXPECT_EQ(p.Scalar(QStringLiteral("select count(*) from PRUEFUNGEN where NUMMER = 1")).toInt(), 1);
    // The organiser was typed only in the organiser dialog, so finding it in the competition's row
    // shows that the new record took it over.
    EXPECT_EQ(p.Scalar(QStringLiteral("select VERANSTALTER from PRUEFUNGEN")).toString(),
              QStringLiteral("RV Nord"));
    EXPECT_FALSE(p.Main().DatenSindNeu());
}

// The state of the menu action is sampled twice, in the handler while the editor is open and again
// after the click has returned, so both the blocking and its release are checked.
TEST(EventSetup, TheSheetEditorKeepsTheProgramFromEndingAndAnnouncesANewSheet)
{
    RunningProgram p;
    p.SetSetting(QStringLiteral("frmOptionen/chbTippsTfrmBewertungsbogenverwaltung/Checked"),
                 QStringLiteral("0"));
    ASSERT_TRUE(p.Start());
    ScriptedStation& station = p.Station(QStringLiteral("Richter A"));
    // No to the question about the pattern makes Ctrl+Insert begin a sheet of its own. Other
    // questions get their default button, so they do not hold up the run.
    p.Answer = [](const MessageRequest& r) {
        return r.text == TfrmBewertungsbogenverwaltung::FrageVorlage ? mrNo : r.defaultButton;
    };
    // Starts as the opposite of the expected value, so a handler that never ran makes the test
    // fail. The empty lists below work the same way.
    bool beendenWhileShown = true;
    QList<bool> pflichtEnabled, titelEnabled;
    bool katalogWhole = false;
    int listRows = 0;
    Desktop::WhenShown(QStringLiteral("TfrmBewertungsbogenverwaltung"), [&](QWidget* w) {
        auto* dlg = static_cast<TfrmBewertungsbogenverwaltung*>(w);
        beendenWhileShown = p.Main().action(QStringLiteral("miBeenden"))->isEnabled();
        // The kind is chosen before the new sheet is made; the saved row is expected to carry it
        // as PRUEFUNGSART_ID 2.
        Desktop::Key(Qt::Key_E, Qt::ControlModifier);      // individual vaulters
        Desktop::Key(Qt::Key_Insert, Qt::ControlModifier); // a new sheet, not after the pattern
        Desktop::Fill(dlg->edit(QStringLiteral("NAME")), QStringLiteral("Einzel Verein"));
        Desktop::Fill(dlg->edit(QStringLiteral("TITEL")), QStringLiteral("Einzel"));
        // Fills PFLICHT1 to PFLICHT6 and leaves 7 and 8 empty, which is why six true and two false
        // are expected after saving.
        for (int n = 1; n <= 6; ++n)
            Desktop::Fill(dlg->edit(QStringLiteral("PFLICHT%1").arg(n)), QStringLiteral("Element %1").arg(n));
        Desktop::Key(Qt::Key_S, Qt::ControlModifier);
        // Saved: the titles beyond the six exercises and of the parts without a factor stay closed.
        for (int n = 1; n <= 8; ++n)
            pflichtEnabled << dlg->edit(QStringLiteral("PFLICHT%1").arg(n))->isEnabled();
        for (const char* t : {"SCHW_TITEL", "EIND_TITEL", "ZUSATZNOTE2_TITEL"})
            titelEnabled << dlg->edit(QString::fromLatin1(t))->isEnabled();
        // findChild gives null when there is no such box; the test for it avoids the dereference
        // and leaves katalogWhole false. A box at least as wide as its size hint has room for its
        // contents.
        auto* katalog = dlg->findChild<QComboBox*>(QStringLiteral("cbKatalog"));
        katalogWhole = katalog && katalog->width() >= katalog->sizeHint().width();
        QTableView* list = dlg->grd()->view();
        // Integer division counts whole rows only. With rows of 24 pixels, a viewport of 200 gives
        // 8 and passes, while one of 191 gives 7 and fails.
        listRows = list->viewport()->height() / list->verticalHeader()->defaultSectionSize();
        Desktop::Screenshot(dlg, QStringLiteral("TfrmBewertungsbogenverwaltung"));
        if (!Desktop::ClickButton(dlg, QStringLiteral("&Schließen")))
            static_cast<QDialog*>(dlg)->done(QDialog::Rejected);
    });
    p.Click(QStringLiteral("miBewertungsbogen"));

    EXPECT_FALSE(beendenWhileShown);
    EXPECT_TRUE(p.Main().action(QStringLiteral("miBeenden"))->isEnabled());
    EXPECT_TRUE(station.WaitForJob(DataJob::Bewertungsboegen).has_value());
    EXPECT_EQ(
        p.Scalar(QStringLiteral("select PRUEFUNGSART_ID from BEWERTUNGSBOEGEN where NAME = 'Einzel Verein'"))
            .toInt(),
        2);
    EXPECT_EQ(pflichtEnabled, (QList<bool>{true, true, true, true, true, true, false, false}));
    // A new individual sheet scores difficulty, not impression or a second extra part.
    EXPECT_EQ(titelEnabled, (QList<bool>{true, false, false}));
    EXPECT_TRUE(katalogWhole);
    EXPECT_GE(listRows, 8);
}

// The names in the judges' file and those stored in the competition have nothing in common. A box
// that can only show names from its list, or that writes its own choice back on opening, would
// therefore change the result.
TEST(EventSetup, OpeningTheCompetitionsLeavesTheStoredJudgesAsTheyAre)
{
    RunningProgram p;
    p.SetSetting(QStringLiteral("frmOptionen/chbTippsTfrmPruefungen/Checked"), QStringLiteral("0"));
    // Judges the office knows from earlier events.
    {
        // Written before Start() so the file is there when the program comes up. The enclosing
        // block matters too: its end destroys f, which flushes and closes the file.
        QFile f(p.DataDir() + QStringLiteral("Richter.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Anna Berg\nCarl Dorn\n");
    }
    ASSERT_TRUE(p.Start());
    // With VNR stored, the command opens the competitions directly, without the organiser dialog
    // and its message. The row fills three of the six judge positions.
    p.ExecSql({QStringLiteral("update CONF set VNR = '312345678'"),
               QStringLiteral("insert into PRUEFUNGEN (ID, NUMMER, DURCHGANG, PRUEFUNGSART_ID, "
                              "BEWERTUNGSBOGEN_ID, RICHTERANZAHL, ISTLPO, RICHTERA, RICHTERB, RICHTERC) "
                              "values (1, 1, 1, 2, 4, 3, '0', 'Eva Frei', 'Gustav Hahn', 'Ina Jung')")});
    QStringList shown;
    bool editing = true;
    Desktop::WhenShown(QStringLiteral("TfrmPruefungen"), [&](QWidget* w) {
        auto* d = static_cast<TfrmPruefungen*>(w);
        for (int i = 0; i < 6; ++i)
            shown << d->dbcbRichter(i)->currentText();
        // Merely opening the dialog must not put the record into edit, otherwise closing it could
        // raise a question or store a change nobody made.
        editing = d->qry()->isEditing();
        Desktop::Screenshot(d, QStringLiteral("TfrmPruefungen_gespeicherteRichter"));
        if (!Desktop::ClickButton(d, QStringLiteral("&Schließen")))
            static_cast<QDialog*>(d)->done(
                QDialog::Rejected); // the test has failed; it ends without waiting for the dialog
    });
    p.Click(QStringLiteral("miPruefungen"));
    EXPECT_FALSE(editing);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Eva Frei"), QStringLiteral("Gustav Hahn"),
                                  QStringLiteral("Ina Jung"), QString(), QString(), QString()}));
    // In SQL, joining text with null gives null, so the unused positions D to F go through
    // coalesce. A to C do not: if one of them were lost, the whole result would be null and
    // differ. Three names and nothing after the last bar is the untouched row.
    EXPECT_EQ(p.Scalar(QStringLiteral("select RICHTERA || '|' || RICHTERB || '|' || RICHTERC || '|' || "
                                      "coalesce(RICHTERD, '') || coalesce(RICHTERE, '') || "
                                      "coalesce(RICHTERF, '') from PRUEFUNGEN"))
                  .toString(),
              QStringLiteral("Eva Frei|Gustav Hahn|Ina Jung|"));
    EXPECT_TRUE(p.MessageTexts().isEmpty()) << p.MessageTexts().join(u'\n').toStdString();
}

namespace {
// A choice from a drop-down list as a person makes it: the box opened with a click, the item
// clicked in its list.
void chooseFromList(QComboBox* box, const QString& text)
{
    // Finds the first item that contains the text, ignoring case, so a short part such as "FEI" is
    // enough. The result is -1 if there is none.
    const int i = box->findText(text, Qt::MatchContains);
    // Stops before the loop below could walk towards -1. An ASSERT leaves only this helper,
    // though; the calling handler goes on and still closes its dialog.
    ASSERT_GE(i, 0) << text.toStdString();
    ASSERT_TRUE(Desktop::Click(box));
    // The open list takes the keys: down or up to the item, Enter.
    for (int at = box->currentIndex(); at != i; at += at < i ? 1 : -1)
        Desktop::Key(at < i ? Qt::Key_Down : Qt::Key_Up);
    // From index 0 to 2 the loop has sent Down twice, from 2 to 0 Up twice. If the item was
    // already current, no arrow was sent and Enter just confirms it.
    Desktop::Key(Qt::Key_Return);
}

// Reads the display text of column c through the view's own model, from row 0 down, so the result
// has the order the view is given and includes rows scrolled out of sight. An empty model gives an
// empty list.
QStringList column(QAbstractItemView* view, int c)
{
    QStringList out;
    for (int r = 0; r < view->model()->rowCount(); ++r)
        out << view->model()->index(r, c).data().toString();
    return out;
}
} // namespace

TEST(EventSetup, TheDateTextIsSuggestedWhenADayIsLeftInTheUsersLanguageOrGermanAndStaysAsTyped)
{
    // Keeps the default locale for the end of the test. setDefault() acts on the whole process, so
    // without restoring it later tests would run in French.
    const QLocale before;
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    // The C locale stands for a user who has chosen no language, and there the month is expected
    // in German.
    const struct {
        const char* what;
        QLocale locale;
        const char* suggestion;
    } cases[] = {
        {"no language chosen", QLocale::c(), "05. / 06. Juli 2025"},
        {"French chosen", QLocale(QLocale::French, QLocale::France), "05. / 06. juillet 2025"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QLocale::setDefault(c.locale);
        // Resets the row for each case. The round before has stored 6 July and its own text, and a
        // suggestion is expected only where no text is present.
        p.ExecSql({QStringLiteral("update CONF set VNR = '312345678', DATUMVON = '2025-07-05', "
                                  "DATUMBIS = '2025-07-05', DATUMTEXT = null")});
        QString suggested;
        Desktop::WhenShown(QStringLiteral("TfrmVeranstalter"), [&](QWidget* w) {
            auto* d = static_cast<TfrmVeranstalter*>(w);
            // The last day one later, with the arrow key in the day, and the editor left.
            ASSERT_TRUE(Desktop::Click(d->dbedDatumBis()));
            // The click may land in any section. Home moves to the first one, the day, so that Up
            // turns 5 July into 6 July and not into 5 August.
            Desktop::Key(Qt::Key_Home);
            Desktop::Key(Qt::Key_Up);
            // Leaving the date box is what brings the suggestion, so the text is read after this
            // click and before Fill overwrites it.
            Desktop::Click(d->edit(QStringLiteral("DATUMTEXT")));
            suggested = d->edit(QStringLiteral("DATUMTEXT"))->text();
            // The user's own words must win over the suggestion; the database and the status line
            // are both checked for them.
            Desktop::Fill(d->edit(QStringLiteral("DATUMTEXT")), QStringLiteral("Sommerturnier 2025"));
            Desktop::Screenshot(d, QStringLiteral("TfrmVeranstalter_Datumstext"));
            Desktop::ClickButton(d, QStringLiteral("&Speichern"));
            if (!Desktop::ClickButton(d, QStringLiteral("&Schließen")))
                static_cast<QDialog*>(d)->done(QDialog::Rejected);
        });
        p.Click(QStringLiteral("miVeranstalter"));
        EXPECT_EQ(suggested, QString::fromUtf8(c.suggestion));
        EXPECT_EQ(p.Scalar(QStringLiteral("select DATUMBIS from CONF")).toDate(), QDate(2025, 7, 6));
        EXPECT_EQ(p.Scalar(QStringLiteral("select DATUMTEXT from CONF")).toString(),
                  QStringLiteral("Sommerturnier 2025"));
        EXPECT_EQ(p.Main().statusItem(QStringLiteral("statDatum"))->text(),
                  QStringLiteral("Sommerturnier 2025"));
    }
    QLocale::setDefault(before);
}

TEST(EventSetup, TheDaysAreTypedIntoTheDateBoxesWhetherTheyShowADayOrNone)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    // The stored day differs from the typed ones in day, month and year, so each section has to be
    // overwritten for the result to be right.
    const struct {
        const char* what;
        const char* stored; // the first day before, or none
    } cases[] = {
        {"no day stored yet", nullptr},
        {"a day stored", "2026-12-18"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // arg() replaces both %1 at once, so the two dates get the same value. The quotes come
        // with the value: a day becomes '2026-12-18', while no day becomes a bare null and not the
        // text 'null'.
        p.ExecSql({QStringLiteral("update CONF set VNR = '312345678', DATUMVON = %1, DATUMBIS = %1, "
                                  "DATUMTEXT = null")
                       .arg(c.stored ? QStringLiteral("'%1'").arg(QLatin1String(c.stored))
                                     : QStringLiteral("null"))});
        QString suggested;
        QString focusAfterFirst;
        Desktop::WhenShown(QStringLiteral("TfrmVeranstalter"), [&](QWidget* w) {
            auto* d = static_cast<TfrmVeranstalter*>(w);
            // As a person enters them: into the first box, the day, month and year typed as digits,
            // Tab to the second box, the same, Tab on.
            ASSERT_TRUE(Desktop::Click(d->dbedDatumVon()));
            // Typing has to begin in the day section; from there 05072025 fills 05, 07 and 2025
            // without separators.
            Desktop::Key(Qt::Key_Home);
            Desktop::Type(QStringLiteral("05072025"));
            Desktop::Key(Qt::Key_Tab);
            // Without a focused widget the name stays empty, and the comparison after the click
            // reports it.
            if (QWidget* f = Desktop::FocusWidget())
                focusAfterFirst = f->objectName();
            Desktop::Key(Qt::Key_Home);
            Desktop::Type(QStringLiteral("06072025"));
            // Tab leaves the second box, so both days are taken over before the suggested text is
            // read.
            Desktop::Key(Qt::Key_Tab);
            suggested = d->edit(QStringLiteral("DATUMTEXT"))->text();
            Desktop::Screenshot(d, QStringLiteral("TfrmVeranstalter_Tage_getippt"));
            Desktop::ClickButton(d, QStringLiteral("&Speichern"));
            if (!Desktop::ClickButton(d, QStringLiteral("&Schließen")))
                static_cast<QDialog*>(d)->done(QDialog::Rejected);
        });
        p.Click(QStringLiteral("miVeranstalter"));
        EXPECT_EQ(focusAfterFirst, QStringLiteral("dbedDatumBis"));
        EXPECT_EQ(suggested, QStringLiteral("05. / 06. Juli 2025"));
        EXPECT_EQ(p.Scalar(QStringLiteral("select DATUMVON from CONF")).toDate(), QDate(2025, 7, 5));
        EXPECT_EQ(p.Scalar(QStringLiteral("select DATUMBIS from CONF")).toDate(), QDate(2025, 7, 6));
    }
}

// The start-list times of a competition are typed into their boxes as a person does: a click,
// the hours and minutes as digits, Tab on; "&Speichern" stores them.
TEST(EventSetup, TheStartListTimesOfACompetitionAreTypedIntoTheirBoxes)
{
    RunningProgram p;
    p.SetSetting(QStringLiteral("frmOptionen/chbTippsTfrmPruefungen/Checked"), QStringLiteral("0"));
    ASSERT_TRUE(p.Start());
    p.ExecSql({QStringLiteral("update CONF set VNR = '312345678'"),
               QStringLiteral("insert into PRUEFUNGEN (ID, NUMMER, DURCHGANG, PRUEFUNGSART_ID, "
                              "BEWERTUNGSBOGEN_ID, RICHTERANZAHL, ISTLPO, RICHTERA) "
                              "values (1, 1, 1, 2, 4, 1, '0', 'Eva Frei')")});
    QStringList shown;
    Desktop::WhenShown(QStringLiteral("TfrmPruefungen"), [&](QWidget* w) {
        auto* d = static_cast<TfrmPruefungen*>(w);
        // An individual competition: the horse's way in and out and the time per vaulter.
        const QString digits[] = {QStringLiteral("0130"), QStringLiteral("0005")};
        // The boxes count from 1, the array from 0. The digits 0130 should read 01:30 and 0005
        // should read 00:05.
        for (int n = 1; n <= 2; ++n) {
            // On a failed click the loop ends rather than the handler, so the dialog is still
            // closed; the shorter list then fails the comparison.
            if (!Desktop::Click(d->edZeit(n)))
                break;
            Desktop::Key(Qt::Key_Home);
            Desktop::Type(digits[n - 1]);
            // The text is read after Tab, when the box has been left and shows its final value.
            Desktop::Key(Qt::Key_Tab);
            shown << d->edZeit(n)->text();
        }
        Desktop::Screenshot(d, QStringLiteral("TfrmPruefungen_Zeiten_getippt"));
        Desktop::ClickButton(d, QStringLiteral("&Speichern"));
        if (!Desktop::ClickButton(d, QStringLiteral("&Schließen")))
            static_cast<QDialog*>(d)->done(QDialog::Rejected);
    });
    p.Click(QStringLiteral("miPruefungen"));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("01:30"), QStringLiteral("00:05")}));
    // The database turns a time into text with seconds and four decimals, so 01:30 comes back as
    // 01:30:00.0000. If either time were null, the joined text would be null as well.
    EXPECT_EQ(p.Scalar(QStringLiteral("select ST_ZEIT1 || ' ' || ST_ZEIT2 from PRUEFUNGEN where ID = 1"))
                  .toString(),
              QStringLiteral("01:30:00.0000 00:05:00.0000"));
}

// The short-cut does not move the focus. A field that hands over its text only on being left would
// store the old value here, where a click on the button might hide that.
TEST(EventSetup, TheSaveKeySavesTheTextOfTheFieldThatHasTheFocus)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    // The old place name makes a lost entry visible: it would come back as 'Alt' from the field or
    // from the table.
    p.ExecSql({QStringLiteral("update CONF set VNR = '312345678', VERANSTORT = 'Alt'")});
    QString shownAfterSave;
    Desktop::WhenShown(QStringLiteral("TfrmVeranstalter"), [&](QWidget* w) {
        auto* d = static_cast<TfrmVeranstalter*>(w);
        Desktop::Fill(d->edit(QStringLiteral("VERANSTORT")), QStringLiteral("Münster"));
        // Saved with the short-cut: the focus stays in the field.
        Desktop::Key(Qt::Key_S, Qt::ControlModifier);
        shownAfterSave = d->edit(QStringLiteral("VERANSTORT"))->text();
        if (!Desktop::ClickButton(d, QStringLiteral("&Schließen")))
            static_cast<QDialog*>(d)->done(QDialog::Rejected);
    });
    p.Click(QStringLiteral("miVeranstalter"));
    // Compared as UTF-8 bytes, the umlaut included; both sides are then readable in a failure
    // message.
    EXPECT_EQ(shownAfterSave.toStdString(), "Münster");
    EXPECT_EQ(p.Scalar(QStringLiteral("select VERANSTORT from CONF")).toString().toStdString(), "Münster");
}

TEST(EventSetup, TheCompetitionsShowTheJudgesOfTheCountTheRuleSetAfterACancelAndStaySorted)
{
    RunningProgram p;
    p.SetSetting(QStringLiteral("frmOptionen/chbTippsTfrmPruefungen/Checked"), QStringLiteral("0"));
    ASSERT_TRUE(p.Start());
    // Both competitions have three judges. Their numbers 1 and 5 leave a gap for the one added
    // later.
    p.ExecSql({QStringLiteral("update CONF set VNR = '312345678'"),
               QStringLiteral("insert into PRUEFUNGEN (ID, NUMMER, DURCHGANG, TITEL, PRUEFUNGSART_ID, "
                              "BEWERTUNGSBOGEN_ID, RICHTERANZAHL, ISTLPO, STREICHUNG_ID, PRUEFUNGSTYP_ID) "
                              "values (1, 1, 1, 'Gruppe Kl. L', 1, 1, 3, '1', 0, 0)"),
               QStringLiteral("insert into PRUEFUNGEN (ID, NUMMER, DURCHGANG, TITEL, PRUEFUNGSART_ID, "
                              "BEWERTUNGSBOGEN_ID, RICHTERANZAHL, ISTLPO, STREICHUNG_ID, PRUEFUNGSTYP_ID) "
                              "values (2, 5, 1, 'Einzel Kl. L', 1, 1, 3, '1', 0, 0)")});
    QList<bool> enabledShown, enabledEditing;
    QString labelAfterCancel, sheetAfterCancel, sheetBefore;
    QStringList numbers;
    Desktop::WhenShown(QStringLiteral("TfrmPruefungen"), [&](QWidget* w) {
        auto* d = static_cast<TfrmPruefungen*>(w);
        // Indexes count from 0, so 3 to 5 are the fourth to sixth judge, above the count of three.
        // They are sampled here before the edit and again during it.
        for (int i = 3; i < 6; ++i)
            enabledShown << d->dbcbRichter(i)->isEnabled();
        // Typing starts the edit; the positions above the count stay closed.
        Desktop::Fill(d->edit(QStringLiteral("TITEL")), QStringLiteral("Gruppe Kl. M"));
        for (int i = 3; i < 6; ++i)
            enabledEditing << d->dbcbRichter(i)->isEnabled();
        Desktop::Screenshot(d, QStringLiteral("TfrmPruefungen_Richteranzahl"));
        // The rule set changed to FEI, and the change cancelled.
        sheetBefore = d->dbcbBewe()->currentText();
        chooseFromList(d->dbcbIstLpo(), QStringLiteral("FEI"));
        // Checked inside the handler because the label lasts only until the cancel: the second
        // judge is "Nr. 2" under FEI and "bei B" under the stored rule set.
        EXPECT_EQ(d->lblRichter(1)->text(), QStringLiteral("Nr. 2"));
        // Cancels the whole edit, so the title typed above goes too; the stored title is checked
        // at the end.
        Desktop::ClickButton(d, QStringLiteral("&Abbruch"));
        labelAfterCancel = d->lblRichter(1)->text();
        sheetAfterCancel = d->dbcbBewe()->currentText();
        Desktop::Screenshot(d, QStringLiteral("TfrmPruefungen_nachAbbruch"));
        // A new competition between the two: Ctrl+Insert, its number, saved.
        Desktop::Key(Qt::Key_Insert, Qt::ControlModifier);
        Desktop::Fill(d->edit(QStringLiteral("NUMMER")), QStringLiteral("3"));
        Desktop::ClickButton(d, QStringLiteral("&Speichern"));
        // Read while the dialog is still open. Number 3 was added last, so finding it between 1
        // and 5 shows that the grid was sorted again after the save.
        numbers = column(d->grd()->view(), 0);
        Desktop::Screenshot(d, QStringLiteral("TfrmPruefungen_sortiert"));
        if (!Desktop::ClickButton(d, QStringLiteral("&Schließen")))
            static_cast<QDialog*>(d)->done(QDialog::Rejected);
    });
    p.Click(QStringLiteral("miPruefungen"));
    EXPECT_EQ(enabledShown, (QList<bool>{false, false, false}));
    EXPECT_EQ(enabledEditing, (QList<bool>{false, false, false}));
    EXPECT_EQ(labelAfterCancel, QStringLiteral("bei B"));
    EXPECT_EQ(sheetAfterCancel, sheetBefore);
    // Two empty texts would also be equal, so the comparison above counts only if a sheet is shown
    // at all.
    EXPECT_FALSE(sheetAfterCancel.isEmpty());
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("5")}));
    EXPECT_EQ(p.Scalar(QStringLiteral("select TITEL from PRUEFUNGEN where ID = 1")).toString(),
              QStringLiteral("Gruppe Kl. L"));
    EXPECT_EQ(p.Scalar(QStringLiteral("select count(*) from PRUEFUNGEN where NUMMER = 3")).toInt(), 1);
}
