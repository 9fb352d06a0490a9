// The main window's own commands in the running program: participants before competitions,
// the repair of the score entry, the mail to all contact persons, "Aktualisieren" (F5) and the
// font commands of the context "Tabelle".
#include "Printouts.h"
#include "RunningProgram.h"
#include "TempDir.h"
#include "TournamentGenerator.h"
#include "app/ProgramCommands.h"
#include "app/ProgramStart.h"
#include "app/Ribbon.h"
#include "app/TfrmMain.h"
#include "common/CommonRoutines.h"
#include "data/Connection.h"
#include "data/DataMod.h"
#include "data/Statement.h"
#include "data/Transaction.h"
#include "forms/Aktualisierbar.h"
#include "forms/DataGrid.h"
#include "windows/administration/TfrmNochZuZahlen.h"
#include "windows/administration/TfrmTeilnehmer.h"
#include "windows/scoring/TfrmMeisterschaften.h"
#include "windows/scoring/TfrmRangfolgen.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {
// Stands in for the user's mail program.
class MailProgram : public QObject {
    Q_OBJECT
public:
    // Keeps the URLs in order of arrival, repeats included, so a size of 1 also proves that
    // nothing was opened twice.
    QList<QUrl> opened;
public slots:
    // The tests register this slot by the string "open", and Qt looks it up by name at run time.
    // Renaming it or changing its single QUrl parameter would still compile, but no URL would
    // arrive here any more.
    void open(const QUrl& url) { opened << url; }
};

// A working window that F5 recalculates; the first recalculation fails.
class Recalculated : public QWidget, public Aktualisierbar {
public:
    // A plain QWidget takes no focus by default. With this policy the test's click puts the
    // keyboard focus into the window, so F5 is pressed from inside it.
    Recalculated() { setFocusPolicy(Qt::StrongFocus); }
    int runs = 0;
    void Aktualisieren() override
    {
        // The count goes up before the throw, so the failed run is counted too: run 1 throws, run
        // 2 returns normally.
        if (++runs == 1)
            throw std::runtime_error("Rangfolge nicht berechenbar");
    }
};
} // namespace

TEST(CommandsProgram, ParticipantsWithoutAnyCompetitionOpenTheCompetitionsFirst)
{
    RunningProgram p;
    // Written before Start, so the program already finds the setting when it comes up.
    p.SetSetting(QStringLiteral("frmOptionen/chbTippsTfrmPruefungen/Checked"), QStringLiteral("0"));
    ASSERT_TRUE(p.Start());
    p.ExecSql({QStringLiteral("update CONF set VNR = '312345678'")});
    QString shown;
    // Registered before the click, because a modal window runs its own event loop and holds up the
    // click until it is closed. If no window appears, shown stays empty and the class name
    // comparison below fails.
    p.WhenModal([&shown](QWidget* w) {
        shown = QString::fromLatin1(w->metaObject()->className());
        w->close();
    });
    p.Click(QStringLiteral("miTeilnehmer"));
    EXPECT_EQ(p.MessageTexts(), QStringList{QStringLiteral("Bitte richten Sie erst eine Prüfung ein!")});
    EXPECT_EQ(shown, QStringLiteral("TfrmPruefungen"));
    // The competitions window was closed without entering one, so the command must not go on to
    // open the participants after it.
    EXPECT_TRUE(p.Main().mdiArea()->subWindowList().isEmpty());
}

TEST(CommandsProgram, RepairMarksEveryJudgesRowAsNotDone)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    // The order matters: the competition and both participants must exist before ENABLEPRUEFUNG
    // links them by ID, and the UPDATE comes last because it can only mark rows that are there by
    // then.
    p.ExecSql({
        QStringLiteral("INSERT INTO PRUEFUNGEN (ID, NUMMER, DURCHGANG, PRUEFUNGSART_ID, "
                       "BEWERTUNGSBOGEN_ID, RICHTERANZAHL, ISTLPO) VALUES (9001, 1, 1, 2, 4, 3, '0')"),
        QStringLiteral("INSERT INTO DATEN (ID, ART_ID, NAME) VALUES (801, 2, 'Adler')"),
        QStringLiteral("INSERT INTO DATEN (ID, ART_ID, NAME) VALUES (802, 2, 'Berg')"),
        QStringLiteral("EXECUTE PROCEDURE ENABLEPRUEFUNG(801, 9001, 0)"),
        QStringLiteral("EXECUTE PROCEDURE ENABLEPRUEFUNG(802, 9001, 0)"),
        QStringLiteral("UPDATE NOTENRICHTER SET FERTIG = '1'"),
    });
    // Guards against an empty success: with no rows in NOTENRICHTER, the count of 0 after the
    // repair would hold without the command doing anything. More than one row is needed to see
    // that the repair reaches beyond a single one.
    ASSERT_GT(p.Scalar(QStringLiteral("SELECT COUNT(*) FROM NOTENRICHTER WHERE FERTIG = '1'")).toInt(), 1);
    p.Click(QStringLiteral("miReparieren"));
    // The NULL test is needed because in SQL a comparison of NULL with '0' is neither true nor
    // false, so such a row would otherwise slip through the count.
    EXPECT_EQ(
        p.Scalar(QStringLiteral("SELECT COUNT(*) FROM NOTENRICHTER WHERE FERTIG <> '0' OR FERTIG IS NULL"))
            .toInt(),
        0);
    EXPECT_EQ(p.MessageTexts(), QStringList{ProgramCommands::NoteneingabeRepariert});
}

TEST(CommandsProgram, MailToAllContactsListsEachValidAddressOnceInAnEncodedLink)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    MailProgram mail;
    // From here on mailto links go to the local object instead of the desktop. The registration
    // holds for the whole process, so it has to be taken back after the click.
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &mail, "open");
    // Seven rows leave three addresses: 801 and 802 are the same, 803 loses its mailto: prefix,
    // 804 is no address, 805 carries a subject and body of its own, 806 has a plus sign that must
    // survive the encoding, and 807 is empty.
    p.ExecSql({
        QStringLiteral("INSERT INTO DATEN (ID, ART_ID, EMAIL) VALUES (801, 2, 'anna@example.org')"),
        QStringLiteral("INSERT INTO DATEN (ID, ART_ID, EMAIL) VALUES (802, 2, 'anna@example.org')"),
        QStringLiteral("INSERT INTO DATEN (ID, ART_ID, EMAIL) VALUES (803, 2, 'mailto:bob@example.org')"),
        QStringLiteral("INSERT INTO DATEN (ID, ART_ID, EMAIL) VALUES (804, 2, 'kein Mail')"),
        QStringLiteral("INSERT INTO DATEN (ID, ART_ID, EMAIL) VALUES (805, 2, "
                       "'eve@example.org?subject=x&body=y')"),
        QStringLiteral("INSERT INTO DATEN (ID, ART_ID, EMAIL) VALUES (806, 2, 'zoe+verein@example.org')"),
        QStringLiteral("INSERT INTO DATEN (ID, ART_ID, EMAIL) VALUES (807, 2, '')"),
    });
    p.Click(QStringLiteral("miEmailAlle"));
    // Taken back before the first ASSERT, which leaves the test at once when it fails, so the
    // removal happens in either case.
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    ASSERT_EQ(mail.opened.size(), 1);
    const QUrl url = mail.opened.first();
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    // A query part would mean that the question mark of entry 805 had got into the link and was
    // read there as subject and body.
    EXPECT_TRUE(url.query().isEmpty());
    // Decoded completely before splitting, since the separators and special characters are
    // percent-encoded in the link. The addresses are then sorted, so the test does not depend on
    // the order in which the program collects them.
    QStringList addresses = url.path(QUrl::FullyDecoded).split(QStringLiteral("; "));
    addresses.sort();
    EXPECT_EQ(addresses, (QStringList{QStringLiteral("anna@example.org"), QStringLiteral("bob@example.org"),
                                      QStringLiteral("zoe+verein@example.org")}));
    // The separator of semicolon and space has to appear as %3B%20 in the encoded form. The
    // decoded comparison above could not tell this from raw characters.
    EXPECT_TRUE(url.toEncoded().contains("%3B%20")) << url.toEncoded().toStdString();
}

TEST(CommandsProgram, RefreshShowsItsErrorAndWorksAgainWithF5)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    QAction* refresh = p.Main().action(QStringLiteral("miAktualisieren"));
    // Without a working window there is nothing to recalculate. The same action is checked again
    // below, once a window that can be refreshed is active.
    EXPECT_FALSE(refresh->isEnabled());
    // Not deleted here: the subwindow takes the widget over, and WA_DeleteOnClose makes the close
    // at the end remove both. The pointer must not be used after that.
    auto* window = new Recalculated;
    QMdiSubWindow* sub = p.Main().mdiArea()->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->resize(400, 300);
    window->show();
    p.Main().mdiArea()->setActiveSubWindow(sub);
    ASSERT_TRUE(refresh->isEnabled());
    ASSERT_TRUE(Desktop::WaitActive(&p.Main()));
    ASSERT_TRUE(Desktop::Click(window));
    ASSERT_TRUE(Desktop::Key(Qt::Key_F5));
    ASSERT_EQ(window->runs, 1);
    // The exception from the recalculation must end as exactly one message with its text and must
    // not escape from the key press.
    ASSERT_EQ(p.MessageTexts().size(), 1);
    EXPECT_TRUE(p.MessageTexts().first().contains(QStringLiteral("Rangfolge nicht berechenbar")));
    ASSERT_TRUE(Desktop::Key(Qt::Key_F5));
    EXPECT_EQ(window->runs, 2);
    // Still the one message of the first run: the second run succeeded and added none, and the
    // earlier error did not disable the command.
    EXPECT_EQ(p.MessageTexts().size(), 1);
    sub->close();
}

TEST(CommandsProgram, TheTableTabsCommandsChangeTheGridThatHasTheFocus)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    p.Click(QStringLiteral("miNochZuZahlen"));
    QMdiSubWindow* sub = p.Main().mdiArea()->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    auto* w = qobject_cast<TfrmNochZuZahlen*>(sub->widget());
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->MyGrid, nullptr);
    QTableView* grid = w->MyGrid->view();
    Ribbon* ribbon = p.Main().ribbon();
    // Asks the ribbon anew at each call, because the point of the test is that the context stays
    // visible after each click that could take the focus from the grid.
    const auto tabShown = [ribbon] { return ribbon->isContextVisible(QStringLiteral("Tabelle")); };
    auto* name = ribbon->findChild<QComboBox*>(QStringLiteral("Schriftart"));
    auto* size = ribbon->findChild<QComboBox*>(QStringLiteral("Schriftgröße"));
    ASSERT_NE(name, nullptr);
    ASSERT_NE(size, nullptr);

    // The person puts the focus into the list, then works with the tab's commands.
    ASSERT_TRUE(Desktop::Click(grid->viewport(), QPoint(20, 20)));
    ASSERT_TRUE(grid->hasFocus());
    ASSERT_TRUE(tabShown());
    // Remembered rather than assumed, since the grid may start bold or not. The command toggles,
    // so only the change can be checked.
    const bool wasBold = grid->font().bold();
    ASSERT_TRUE(p.Click(QStringLiteral("miKursiv")));
    EXPECT_TRUE(grid->font().italic());
    EXPECT_TRUE(tabShown()) << "a click on the ribbon does not take the table's commands away";
    EXPECT_EQ(ribbon->currentPage(), QStringLiteral("Tabelle"));
    ASSERT_TRUE(p.Click(QStringLiteral("miFett")));
    EXPECT_NE(grid->font().bold(), wasBold);
    ASSERT_TRUE(p.Click(QStringLiteral("miUnterstrichen")));
    EXPECT_TRUE(grid->font().underline());
    // Italic was set two commands earlier and must still be there, which shows that a command
    // changes its own attribute and keeps the rest of the font.
    EXPECT_TRUE(grid->font().italic());

    // The two lists of the tab are there to be used, by mouse and keyboard.
    EXPECT_TRUE(name->isEnabled());
    ASSERT_TRUE(size->isEnabled());
    // Filling the box is only the typing; the test then confirms with Return before it expects the
    // grid to have the new size.
    ASSERT_TRUE(Desktop::Fill(size, QStringLiteral("14")));
    ASSERT_TRUE(Desktop::Key(Qt::Key_Return));
    EXPECT_EQ(grid->font().pointSize(), 14);
    EXPECT_TRUE(tabShown());
    ASSERT_TRUE(Desktop::Fill(size, QStringLiteral("12,5"))); // no whole number: ignored
    ASSERT_TRUE(Desktop::Key(Qt::Key_Return));
    // The size stays at the 14 set before; the rejected entry neither rounds to 12 or 13 nor
    // resets the font.
    EXPECT_EQ(grid->font().pointSize(), 14);
    Desktop::Screenshot(&p.Main(), QStringLiteral("table-tab-commands"));
    sub->close();
}

// A ribbon click leaves the keyboard with the working window: its short-cuts reach it at once,
// after the click that opened it as after a command clicked while it works.
TEST(CommandsProgram, AfterARibbonClickTheWorkingWindowsShortCutsReachIt)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    TournamentGenerator(p.DataModule().FBConnection).generate({3, 6, 8}, 5);
    ASSERT_TRUE(p.Click(QStringLiteral("miTeilnehmer")));
    QMdiSubWindow* sub = p.Main().mdiArea()->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    auto* w = qobject_cast<TfrmTeilnehmer*>(sub->widget());
    ASSERT_NE(w, nullptr);
    // Sent without any click into the window first, so it only arrives if the ribbon click that
    // opened the window also left the keyboard focus there.
    ASSERT_TRUE(Desktop::Key(Qt::Key_E, Qt::ControlModifier));
    EXPECT_EQ(w->Art(), 2);

    // Into the list, a command of the table's tab (its tab clicked first), then the next short-cut.
    QTableView* grid = w->grid(w->Art())->view();
    ASSERT_TRUE(Desktop::Click(grid->viewport(), QPoint(20, 20)));
    ASSERT_TRUE(p.Click(QStringLiteral("miFett")));
    EXPECT_TRUE(grid->hasFocus());
    ASSERT_TRUE(Desktop::Key(Qt::Key_D, Qt::ControlModifier));
    EXPECT_EQ(w->Art(), 3);

    // A command of another tab: the workplace stays the office's.
    ASSERT_TRUE(Desktop::Click(w->grid(3)->view()->viewport(), QPoint(20, 20)));
    ASSERT_TRUE(p.Click(QStringLiteral("miNormal")));
    ASSERT_TRUE(Desktop::Key(Qt::Key_G, Qt::ControlModifier));
    EXPECT_EQ(w->Art(), 1);
    sub->close();
}

TEST(CommandsProgram, ResultFormsOfTheChosenRankingsAreRenderedWithTheirPlacedEntries)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    SetAppPath(QStringLiteral(NUVIK_STAGE_DIR)); // the staged program folder with its templates
    TournamentGenerator(p.DataModule().FBConnection).generate({3, 12, 18}, 7);
    // Two rankings as the selection dialog hands them over, recalculated.
    QList<int> ids;
    {
        // The block ends the reading transaction before the rankings are recalculated. The
        // statement is declared after the transaction it uses and is therefore destroyed before
        // it.
        Transaction tr(p.DataModule().FBConnection, TransactionParams::reader());
        Statement q(tr, QStringLiteral("SELECT FIRST 2 ID FROM RANGFOLGEN ORDER BY ID"));
        q.execute();
        while (q.next())
            ids << q.field(0).toVariant().toInt();
    }
    ASSERT_EQ(ids.size(), 2);
    for (int id : ids)
        p.DataModule().RangfolgeRechnen(id, true);
    const QString titel =
        p.Scalar(QStringLiteral("SELECT TITEL FROM RANGFOLGEN WHERE ID = %1").arg(ids[0])).toString();
    // Takes the horse of any one entry of the first ranking; FIRST 1 without an order is enough,
    // because each placed entry has to appear in the printout.
    const QString pferd =
        p.Scalar(QStringLiteral("SELECT FIRST 1 pf.NAME FROM RANGFOLGENDETAIL rd JOIN NOTEN n ON "
                                "n.DATEN_ID = rd.DATEN_ID AND n.PRUEFUNG_ID = rd.PRUEFUNG_ID JOIN "
                                "PFERDE pf ON pf.ID = n.PFERDE_ID WHERE rd.RANGFOLGEN_ID = %1")
                     .arg(ids[0]))
            .toString();
    QAction* fn = p.Main().action(QStringLiteral("miFNMeldeboegen"));
    // The program's own choice is the ranking selection; closing it prints nothing.
    ASSERT_TRUE(fn->isEnabled());
    QString gezeigt;
    p.WhenModal([&gezeigt](QWidget* d) {
        gezeigt = QString::fromLatin1(d->metaObject()->className());
        d->close();
    });
    p.Click(QStringLiteral("miFNMeldeboegen"));
    EXPECT_EQ(gezeigt, QStringLiteral("TfrmRangfolgenAuswahl"));
    int asked = 0;
    // Replaces the selection dialog for the rest of the test. An empty optional stands for a
    // cancelled dialog, a list for the chosen rankings; asked counts the calls, so the test can
    // tell a cancelled choice from one that was never offered.
    p.Program().commands()->setRangfolgenWaehlen([&]() -> std::optional<QList<int>> {
        ++asked;
        return asked == 1 ? std::nullopt : std::optional(ids); // cancelled first, then two chosen
    });
    ASSERT_TRUE(fn->isEnabled());
    p.Click(QStringLiteral("miFNMeldeboegen"));
    EXPECT_EQ(asked, 1); // cancelled: no preview, nothing shown

    // The preview prints its pages into a PDF, as the print button of the preview does.
    TempDir dir;
    const QString pdf = dir.file(QStringLiteral("fn.pdf"));
    QString docName;
    // Runs while the preview is open. Output format and file name must be set before print, which
    // then writes the PDF, and only after that is the preview closed. A failing ASSERT in here
    // leaves just this handler, not the test.
    p.WhenModal([&](QWidget* w) {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(w);
        ASSERT_NE(preview, nullptr);
        docName = preview->printer()->docName();
        preview->printer()->setOutputFormat(QPrinter::PdfFormat);
        preview->printer()->setOutputFileName(pdf);
        preview->findChild<QPrintPreviewWidget*>()->print();
        preview->close();
    });
    p.Click(QStringLiteral("miFNMeldeboegen"));
    EXPECT_EQ(docName, QStringLiteral("FN-Ergebnismeldebögen"));
    QProcess text;
    // The option -layout keeps the columns arranged as on the page, and the final dash sends the
    // text to standard output, where it is read below.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Also fails when pdftotext cannot be started, so a missing tool shows up here and not as
    // missing text further down.
    ASSERT_TRUE(text.waitForFinished(20000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_EQ(out.count(QStringLiteral("Ergebnismeldebogen")), 2) << out.toStdString();
    EXPECT_TRUE(out.contains(titel)) << out.toStdString();
    EXPECT_TRUE(out.contains(pferd)) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Erstellt mit NUVIK 2025")));
    // One page a ranking, across the sheet, so that the twelve columns keep their heads and
    // numbers whole; no empty page after the last.
    EXPECT_EQ(Printouts::PdfPages(pdf), 2);
    // The pages are rendered only to compare width with height: wider than high means that the
    // form was laid out across the sheet.
    for (int page = 1; page <= Printouts::PdfPages(pdf); ++page) {
        const QImage image = Printouts::PdfPage(pdf, page, 30);
        EXPECT_GT(image.width(), image.height()) << "page " << page;
    }
    for (const char* head : {"Teilnehmer", "Nummer", "Personennr. LF", "Eintragungsnr.", "Pferdenote"})
        EXPECT_TRUE(out.contains(QLatin1String(head))) << head << "\n" << out.toStdString();
    EXPECT_TRUE(p.MessageTexts().isEmpty()) << p.MessageTexts().join(u'\n').toStdString();

    // At a judge's table with a score-entry window open the forms stay closed.
    p.Click(QStringLiteral("miRichterTisch1"));
    p.Click(QStringLiteral("miLPOEinzel"));
    ASSERT_NE(p.Main().mdiArea()->activeSubWindow(), nullptr);
    // Set back from 2, the cancelled and the accepted choice, so that 0 afterwards proves the
    // command was refused before any rankings were asked for.
    asked = 0;
    p.Click(QStringLiteral("miFNMeldeboegen"));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(p.MessageTexts().last().toStdString(),
              ExpandLineBreaks(QStringLiteral("Bitte haben Sie Verständnis, dass Sie als Richter||während "
                                              "der Noteneingabe nicht auf Ergebnisse||anderer Richter "
                                              "zugreifen können."))
                  .toStdString());
    p.Main().AlleSchliessen();
    SetAppPath(QString());
}

TEST(CommandsProgram, AScoreEntryOfAKindAsksWhetherToSwitchToTheOpenOne)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    TournamentGenerator(p.DataModule().FBConnection).generate({3, 12, 18}, 7);
    const QString frage =
        ExpandLineBreaks(QStringLiteral("Es ist bereits ein Fenster für die Noteneingabe Einzel "
                                        "geöffnet.||Möchten Sie zu diesem Fenster wechseln?"));
    p.Click(QStringLiteral("miLPOEinzel"));
    QMdiSubWindow* first = p.Main().mdiArea()->activeSubWindow();
    ASSERT_NE(first, nullptr);
    // The answer stays in force for further messages until it is replaced, which is why it is set
    // anew before the next click.
    p.Answer = [](const MessageRequest&) { return mrNo; }; // No: a further window
    p.Click(QStringLiteral("miLPOEinzel"));
    EXPECT_EQ(p.Main().mdiArea()->subWindowList().size(), 2);
    EXPECT_EQ(p.MessageTexts().last(), frage);
    p.Answer = [](const MessageRequest&) { return mrYes; }; // Yes: the open one to the front
    p.Click(QStringLiteral("miLPOEinzel"));
    EXPECT_EQ(p.Main().mdiArea()->subWindowList().size(), 2);
    // The count alone would not show a switch. A second window was opened after this one, so
    // finding the first active again proves that Yes brought it forward.
    EXPECT_EQ(p.Main().mdiArea()->activeSubWindow(), first);
    p.Main().AlleSchliessen();
}

namespace {
// The desktop's answer to which program shows PDF files: an xdg-mime of its own first in PATH.
class PdfViewerSetting {
public:
    // Saves PATH before changing it, then puts a folder with its own xdg-mime in front. The script
    // prints the given name only for the exact arguments "query default application/pdf" and
    // nothing for others. The name stands in single quotes in the script and so must not contain
    // one itself.
    explicit PdfViewerSetting(const QByteArray& desktopFile) : m_path(qgetenv("PATH"))
    {
        QFile f(m_dir.file(QStringLiteral("xdg-mime")));
        if (f.open(QIODevice::WriteOnly))
            f.write("#!/bin/sh\n[ \"$1 $2 $3\" = \"query default application/pdf\" ] && echo '" +
                    desktopFile + "'\nexit 0\n");
        f.close();
        // Without the execute right the search through PATH would pass over this file and find the
        // system's own xdg-mime.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The old PATH stays behind the new folder, so programs such as pdftotext are still found
        // while this object lives.
        qputenv("PATH", m_dir.path().toLocal8Bit() + ':' + m_path);
    }
    // The destructor body runs before the members are destroyed, so PATH no longer names the
    // folder when m_dir goes.
    ~PdfViewerSetting() { qputenv("PATH", m_path); }
    // A copy would put PATH back at its own end, while the original still relies on the changed
    // one.
    PdfViewerSetting(const PdfViewerSetting&) = delete;
    PdfViewerSetting& operator=(const PdfViewerSetting&) = delete;

private:
    TempDir m_dir;
    QByteArray m_path;
};
} // namespace

TEST(CommandsProgram, F1OpensTheUserGuideOfTheProgramFolder)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    SetAppPath(QStringLiteral(NUVIK_STAGE_DIR));
    PdfViewerSetting desktop("org.example.Betrachter.desktop");
    MailProgram viewer; // stands in for the PDF viewer
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &viewer, "open");
    // F1 in the main window, wherever its focus is.
    ASSERT_TRUE(Desktop::WaitActive(&p.Main()));
    ASSERT_TRUE(Desktop::Key(Qt::Key_F1));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    // Handler and program folder are both put back before the checks, so a failing ASSERT cannot
    // leave them set for later tests.
    SetAppPath(QString());
    EXPECT_TRUE(p.MessageTexts().isEmpty()) << p.MessageTexts().join(u'\n').toStdString();
    ASSERT_EQ(viewer.opened.size(), 1);
    const QString pdf = viewer.opened.first().toLocalFile();
    EXPECT_EQ(QFileInfo(pdf).fileName(), QStringLiteral("Dokumentation.pdf"));
    // The guide made at build time: German text and the pictures of the main windows.
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(20000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    for (const char* heading :
         {"Das Hauptfenster", "Ein Turnier vorbereiten", "Noten eingeben", "Chat", "Daten-Export"})
        EXPECT_TRUE(out.contains(QString::fromUtf8(heading))) << heading;
    QProcess images;
    images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    ASSERT_TRUE(images.waitForFinished(20000));
    // The list has one row per picture with its type in a column, so counting the word "image"
    // counts the pictures.
    EXPECT_GE(QString::fromUtf8(images.readAllStandardOutput()).count(QStringLiteral("image")), 3);
}

TEST(CommandsProgram, WithoutAPdfViewerTheGuideCommandSaysWhereTheGuideIs)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    SetAppPath(QStringLiteral(NUVIK_STAGE_DIR));
    PdfViewerSetting desktop(""); // no program for PDF files
    MailProgram viewer;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &viewer, "open");
    p.Click(QStringLiteral("miDokumentation"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    SetAppPath(QString());
    EXPECT_TRUE(viewer.opened.isEmpty());
    ASSERT_EQ(p.MessageTexts().size(), 1);
    EXPECT_EQ(p.Messages().asked[0].caption, QStringLiteral("Info"));
    // Folder and file name are joined without a separator, so the expected path is right only if
    // the macro ends with one.
    EXPECT_TRUE(
        p.MessageTexts()[0].contains(QStringLiteral(NUVIK_STAGE_DIR) + QStringLiteral("Dokumentation.pdf")))
        << p.MessageTexts()[0].toStdString();
}

#include "CommandsProgramTest.moc"

TEST(CommandsProgram, ResultsWindowsOpenOnlyWhenSomeoneIsEntered)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    // A competition with two judges and a participant who is not entered yet.
    p.ExecSql(
        {QStringLiteral("INSERT INTO PRUEFUNGEN (ID, NUMMER, DURCHGANG, PRUEFUNGSART_ID, BEWERTUNGSBOGEN_ID, "
                        "RICHTERANZAHL, ISTLPO) VALUES (1, 1, 1, 3, 119, 2, '2')"),
         QStringLiteral("INSERT INTO DATEN (ID, ART_ID, NAME, NAME2) VALUES (1, 3, 'Berg', 'Tal')")});
    const QString refusal = QStringLiteral("Bitte erfassen Sie zunächst die Teilnehmer!");
    // Gives the class name of the active window, or an empty string when none is open, so a
    // command that opened nothing fails the comparison instead of crashing the test.
    const auto shown = [&p] {
        QMdiSubWindow* sub = p.Main().mdiArea()->activeSubWindow();
        return sub ? QString::fromLatin1(sub->widget()->metaObject()->className()) : QString();
    };
    for (const char* command : {"miRangfolgen", "miMeisterschaften"}) {
        SCOPED_TRACE(command);
        p.Main().AlleSchliessen();
        // Messages pile up over both rounds of the loop, so each round compares with its own
        // starting count: 0 then 1 in the first, 1 then 2 in the second.
        const qsizetype before = p.MessageTexts().size();
        p.Click(QString::fromLatin1(command));
        EXPECT_EQ(shown(), QStringLiteral("TfrmTeilnehmer")); // to enter someone
        ASSERT_EQ(p.MessageTexts().size(), before + 1);
        EXPECT_EQ(p.MessageTexts().last(), refusal);
    }

    // Entered in a pas-de-deux FEI competition: any kind and rule set will do.
    p.ExecSql({QStringLiteral("EXECUTE PROCEDURE ENABLEPRUEFUNG(1, 1, 0)")});
    struct Case {
        const char* role;
        const char* command;
        const char* window;
    };
    // The competition has RICHTERANZAHL 2. Table 2 therefore has a judge's place in it and gets
    // the rankings, while table 3 finds no suitable competition and is sent to the participants.
    const Case cases[] = {
        {"miNormal", "miRangfolgen", "TfrmRangfolgen"},
        {"miNormal", "miMeisterschaften", "TfrmMeisterschaften"},
        {"miRichterTisch2", "miRangfolgen", "TfrmRangfolgen"},
        {"miRichterTisch3", "miRangfolgen", "TfrmTeilnehmer"}, // no competition with three judges
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.role) + " " + c.command);
        // Closing everything first keeps a window of the case before from being taken for the
        // result of this one. Each case also clicks its own role, since the role chosen before
        // would otherwise still apply.
        p.Main().AlleSchliessen();
        p.Click(QString::fromLatin1(c.role));
        p.Click(QString::fromLatin1(c.command));
        EXPECT_EQ(shown(), QString::fromLatin1(c.window));
    }
    p.Main().AlleSchliessen();
}

// At a judge's table the results of the other judges close before the scores are entered: the
// rankings and championships windows open before the score entry are gone once it opens, the
// other windows stay.
TEST(CommandsProgram, AtAJudgesTableTheScoreEntryClosesTheResultsWindows)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    // A pas-de-deux FEI competition with two judges and one entry.
    p.ExecSql(
        {QStringLiteral("INSERT INTO PRUEFUNGEN (ID, NUMMER, DURCHGANG, PRUEFUNGSART_ID, BEWERTUNGSBOGEN_ID, "
                        "RICHTERANZAHL, ISTLPO) VALUES (1, 1, 1, 3, 119, 2, '2')"),
         QStringLiteral("INSERT INTO DATEN (ID, ART_ID, NAME, NAME2) VALUES (1, 3, 'Berg', 'Tal')"),
         QStringLiteral("EXECUTE PROCEDURE ENABLEPRUEFUNG(1, 1, 0)")});
    // Counts the open working windows that match a test on their widget. Counting rather than
    // looking at the active window also finds those lying behind others.
    const auto open = [&p](auto isKind) {
        int n = 0;
        for (QMdiSubWindow* sub : p.Main().mdiArea()->subWindowList())
            n += isKind(sub->widget()) ? 1 : 0;
        return n;
    };
    const auto rankings = [](QWidget* w) { return qobject_cast<TfrmRangfolgen*>(w) != nullptr; };
    const auto championships = [](QWidget* w) { return qobject_cast<TfrmMeisterschaften*>(w) != nullptr; };
    const auto participants = [](QWidget* w) { return qobject_cast<TfrmTeilnehmer*>(w) != nullptr; };

    // The championships and participants open before the judge's table is chosen, the rankings
    // after it, so the closing is checked for windows from both times.
    p.Click(QStringLiteral("miMeisterschaften"));
    p.Click(QStringLiteral("miTeilnehmer"));
    p.Click(QStringLiteral("miRichterTisch2"));
    p.Click(QStringLiteral("miRangfolgen"));
    // Each kind must be open once beforehand; otherwise the zeros after the score entry opens
    // would prove nothing.
    ASSERT_EQ(open(rankings), 1);
    ASSERT_EQ(open(championships), 1);
    ASSERT_EQ(open(participants), 1);

    p.Click(QStringLiteral("miFEIDoppel"));
    EXPECT_EQ(open(rankings), 0);
    EXPECT_EQ(open(championships), 0);
    // The participants window was open all along and shows that only the results are closed, not
    // each window.
    EXPECT_EQ(open(participants), 1);
    ASSERT_NE(p.Main().mdiArea()->activeSubWindow(), nullptr);
    EXPECT_STREQ(p.Main().mdiArea()->activeSubWindow()->widget()->metaObject()->className(),
                 "TfrmNoteneingabeFEIDoppel");
    p.Main().AlleSchliessen();
}
