// The frame's windows, driven offscreen: main window commands and state, the dialogs.
#include "TempDir.h"
#include "app/AdministrationSettings.h"
#include "app/Optionen.h"
#include "app/Ribbon.h"
#include "app/TfrmAdministration.h"
#include "app/TfrmInfo.h"
#include "app/TfrmMain.h"
#include "app/TfrmOptionen.h"
#include "app/TfrmPrintPos.h"
#include "common/CommonRoutines.h"
#include "common/SettingsStore.h"
#include "forms/NullFormsHost.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {
// Each test starts with empty settings and an installed host for the windows. Tests of a restart
// put the first window into a block of its own: it is closed and destroyed there, and the second
// window can take its state only from the settings.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { SettingsStore::setDirectory(dir.path()); }
    TempDir dir;
    // The windows are shown without the program around them.
    InstalledNullFormsHost host;
};

// A main window on its own: no stations, nothing to save, nothing to stop.
TfrmMain::Hooks quietHooks()
{
    // The order counts, as the closing test passes its own functions by position: the first gives
    // the number of connected stations, the third saves and reports success, the fourth stops the
    // network and the fifth disconnects.
    return {[] { return 0; }, [] { return 0; }, [] { return false; }, [] {}, [] {}, [] {}};
}

// Answers the next modal dialog once it is shown.
void whenModal(const std::function<void(QWidget*)>& act)
{
    // Call this before exec, which blocks: the timer fires only once the dialog's own event loop
    // runs. act is copied because this function has returned by then. Each call serves one dialog,
    // so a dialog that follows from inside another needs a further call.
    QTimer::singleShot(0, [act] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        act(w);
    });
}
} // namespace

using MainWindowTest = WindowTest;

TEST_F(MainWindowTest, AMissingHookOrAnUnknownCommandIsRefusedAtOnce)
{
    TfrmMain::Hooks hooks = quietHooks();
    hooks.disconnectDatabase = {};
    // The constructor checks the hooks, so a forgotten one shows up at once and not when the
    // window is closed.
    EXPECT_THROW(TfrmMain m(hooks), std::invalid_argument);
    TfrmMain m(quietHooks());
    // An unknown name throws instead of giving a null pointer, so the other tests can use the
    // result of action directly.
    EXPECT_THROW(m.action(QStringLiteral("miGibtEsNicht")), std::out_of_range);
}

TEST_F(MainWindowTest, RibbonCarriesTheCommandsWithCaptionsAndShortcuts)
{
    TfrmMain m(quietHooks());
    struct Cmd {
        const char* name;
        const char* caption;
        const char* shortcut;
    };
    // Names and captions need not match: miRangfolgen is shown as "Prüfungen". The captions hold
    // umlauts and are read as UTF-8.
    for (const Cmd& c :
         {Cmd{"miOeffnen", "Öffnen", "Ctrl+O"}, Cmd{"miSpeichern", "Speichern", "Ctrl+S"},
          Cmd{"miTeilnehmer", "Teilnehmer", "Ctrl+Shift+T"}, Cmd{"miVordruck", "Vordruck", "Ctrl+Shift+V"},
          Cmd{"miLPOGruppe", "Gruppe", "Ctrl+Shift+G"}, Cmd{"miRangfolgen", "Prüfungen", "Ctrl+Shift+R"},
          Cmd{"miErgebnisDrucken", "Ergebnis drucken", "Ctrl+Shift+P"},
          Cmd{"miAktualisieren", "Aktualisieren", "F5"}, Cmd{"miVorlesen", "Noten vorlesen", "Ctrl+L"},
          Cmd{"miNaechstes", "Nächstes", "Ctrl+F6"}, Cmd{"miSchliessen", "Schließen", "Ctrl+F4"},
          Cmd{"miDokumentation", "Dokumentation", "F1"}}) {
        QAction* a = m.action(QLatin1String(c.name));
        ASSERT_NE(a, nullptr) << c.name;
        EXPECT_EQ(a->text(), QString::fromUtf8(c.caption)) << c.name;
        EXPECT_EQ(a->shortcut(), QKeySequence(QLatin1String(c.shortcut))) << c.name;
    }
    EXPECT_EQ(m.ribbon()->pageTitles(),
              (QStringList{QStringLiteral("Turnier"), QStringLiteral("Bearbeiten"),
                           QStringLiteral("Daten-Export"), QStringLiteral("Netzwerk"),
                           QStringLiteral("Fenster"), QStringLiteral("Hilfe"), QStringLiteral("Tabelle")}));
    EXPECT_EQ(m.ribbon()->currentPage(), QStringLiteral("Turnier"));
    // "Tabelle" is in the list of pages above but stays hidden until its context is shown.
    EXPECT_FALSE(m.ribbon()->isContextVisible(QStringLiteral("Tabelle")));
    EXPECT_FALSE(m.action(QStringLiteral("miDrucken"))->isEnabled()) << "disabled in the design";
    EXPECT_FALSE(m.action(QStringLiteral("miTeilnehmer"))->isEnabled()) << "its window is not there yet";
    EXPECT_TRUE(m.action(QStringLiteral("miInfo"))->isEnabled());
    EXPECT_EQ(m.windowTitle(), QStringLiteral("NUVIK 2025 - Netzwerk - [Neues Turnier]"));
    EXPECT_EQ(m.statusItem(QStringLiteral("statLastSaved"))->text(),
              QStringLiteral("Zuletzt gespeichert: n/a"));
    // A new window has nothing to save, which is why the other tests can close theirs without a
    // question.
    EXPECT_TRUE(m.DatenSindNeu());
}

TEST_F(MainWindowTest, RoleIsKeptAcrossARestartAndEveryClickClosesScoreEntry)
{
    {
        TfrmMain m(quietHooks());
        // -1 stands for any role that is not a judges' table.
        EXPECT_EQ(m.RichterTisch(), -1);
        int closes = 0;
        m.closeScoreEntryWindows = [&] { ++closes; };
        m.action(QStringLiteral("miRichterTisch5"))->trigger();
        EXPECT_EQ(m.RichterTisch(), 5);
        // The button is already checked, so this click changes no state, yet the score entry
        // windows must close again.
        m.action(QStringLiteral("miRichterTisch5"))->trigger();
        EXPECT_EQ(closes, 2) << "the same role chosen again closes them too";
        // The roles exclude each other: choosing the table has released the normal role.
        EXPECT_FALSE(m.action(QStringLiteral("miNormal"))->isChecked());
        m.close();
    }
    TfrmMain again(quietHooks());
    EXPECT_EQ(again.RichterTisch(), 5);
    // Announcer is a role of its own but no table, so the number goes back to -1.
    again.action(QStringLiteral("miAnsage"))->trigger();
    EXPECT_EQ(again.RichterTisch(), -1);
}

TEST_F(MainWindowTest, RecentFilesKeepTheirOrderAndAtMostNineComeBack)
{
    {
        TfrmMain m(quietHooks());
        // The newest file goes to the front. After eleven additions the list runs from 11 down to
        // 1, and a restart brings back the first nine, 11 to 3.
        for (int i = 1; i <= 11; ++i)
            m.addRecentFile(QStringLiteral("/t/%1.tur").arg(i));
        EXPECT_EQ(m.recentFiles().size(), 11) << "no limit during a run";
    }
    TfrmMain again(quietHooks());
    const QStringList files = again.recentFiles();
    ASSERT_EQ(files.size(), 9);
    EXPECT_EQ(files.first(), QStringLiteral("/t/11.tur"));
    EXPECT_EQ(files.last(), QStringLiteral("/t/3.tur"));
}

TEST_F(MainWindowTest, BusyBracketKeepsLockedRoleButtonsAndDisabledCommands)
{
    TfrmMain m(quietHooks());
    // The lock comes before the bracket, so the role buttons are already disabled when it begins
    // and must be left so at its end.
    m.applyNetworkLock(true);
    m.DisableDateiItems();
    EXPECT_FALSE(m.action(QStringLiteral("miInfo"))->isEnabled());
    m.DisableDateiItems();
    m.EnableDateiItems();
    // Two begins and one end: the outer operation is still running.
    EXPECT_FALSE(m.action(QStringLiteral("miOptionen"))->isEnabled());
    m.EnableDateiItems();
    EXPECT_TRUE(m.action(QStringLiteral("miInfo"))->isEnabled());
    EXPECT_TRUE(m.action(QStringLiteral("miOptionen"))->isEnabled());
    EXPECT_FALSE(m.action(QStringLiteral("miNormal"))->isEnabled()) << "locked by the administration";
    // This command was disabled from the start, and the bracket must not enable it either.
    EXPECT_FALSE(m.action(QStringLiteral("miDrucken"))->isEnabled());
    // Lifting the lock enables the role buttons again, so the bracket has not left them blocked.
    m.applyNetworkLock(false);
    EXPECT_TRUE(m.action(QStringLiteral("miRichterTisch1"))->isEnabled());
}

TEST_F(MainWindowTest, StatusLineShowsTheHighestSlotAndWindowCommandsFollowTheWindows)
{
    TfrmMain m(quietHooks());
    m.StatusTextSet(QStringLiteral("Speichern ..."), 6);
    m.StatusTextSet(QStringLiteral("Rangfolge wird berechnet"), 3);
    // The later text sits in the lower slot 3 and stays hidden until slot 6 is reset.
    EXPECT_EQ(m.statusText(), QStringLiteral("Speichern ..."));
    m.StatusTextReset(6);
    EXPECT_EQ(m.statusText(), QStringLiteral("Rangfolge wird berechnet"));

    m.mdiArea()->addSubWindow(new QWidget)->show();
    m.mdiArea()->addSubWindow(new QWidget)->show();
    // The window commands follow the open windows with a delay, not at once, so the test waits
    // longer than that delay.
    QTest::qWait(1200);
    EXPECT_TRUE(m.action(QStringLiteral("miNaechstes"))->isEnabled());
    EXPECT_TRUE(m.action(QStringLiteral("miAlleSchliessen"))->isEnabled());
    m.mdiArea()->subWindowList().first()->close();
    QTest::qWait(1200);
    // Going to the next window needs at least two, closing just one.
    EXPECT_FALSE(m.action(QStringLiteral("miNaechstes"))->isEnabled());
    EXPECT_TRUE(m.action(QStringLiteral("miSchliessen"))->isEnabled());
    EXPECT_TRUE(m.AlleSchliessen());
    EXPECT_TRUE(m.mdiArea()->subWindowList().isEmpty());
}

TEST_F(MainWindowTest, ClosingAsksAboutStationsAndUnsavedChanges)
{
    // The hooks hold references to these variables, so the test can change the situation between
    // the attempts to close.
    int connected = 2;
    int stops = 0, disconnects = 0;
    bool saved = false;
    // The third hook notes the call and, as the assignment yields true, also reports that saving
    // succeeded.
    TfrmMain m({[&] { return connected; }, [] { return 0; }, [&] { return saved = true; }, [&] { ++stops; },
                [&] { ++disconnects; }, [] {}});
    m.show();
    {
        ScriptedMessageUi ui([](const MessageRequest&) { return mrNo; });
        // No keeps the window open. Just one question is recorded, so the one about saving is not
        // reached.
        EXPECT_FALSE(m.close());
        ASSERT_EQ(ui.asked.size(), 1);
        EXPECT_EQ(ui.asked[0].text, ExpandLineBreaks(TfrmMain::FrageNetzwerkBeenden));
        // Pressing Enter without reading must not end the network for the connected stations.
        EXPECT_EQ(ui.asked[0].defaultButton, mrNo);
    }
    connected = 0;
    // Marks unsaved changes. With no station connected, the next attempt goes straight to the
    // question about saving.
    m.setDatenSindNeu(false);
    {
        ScriptedMessageUi ui([](const MessageRequest&) { return mrCancel; });
        EXPECT_FALSE(m.close());
        ASSERT_EQ(ui.asked.size(), 1);
        EXPECT_EQ(ui.asked[0].text, TfrmMain::FrageTurnierSpeichern);
    }
    // Two refused attempts so far, and neither may have stopped or disconnected anything.
    EXPECT_EQ(stops + disconnects, 0);
    {
        ScriptedMessageUi ui([](const MessageRequest&) { return mrYes; });
        // Yes saves first, and because that succeeds the window closes, with one stop and one
        // disconnect.
        EXPECT_TRUE(m.close());
    }
    EXPECT_TRUE(saved);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(disconnects, 1);
}

// --- Dialogs ---

using DialogTest = WindowTest;

TEST_F(DialogTest, PrintPositionRightButtonOfTheThirdRowAndCancel)
{
    TfrmPrintPos d;
    whenModal([&](QWidget*) { d.positionButton(5)->click(); });
    EXPECT_EQ(d.exec(), QDialog::Accepted);
    EXPECT_EQ(d.AuswahlArt, 1);
    EXPECT_EQ(d.PositionX, 5);
    // whenModal serves a single dialog, so it is set up again before each exec.
    whenModal([&](QWidget*) { d.btnGross->click(); });
    d.exec();
    EXPECT_EQ(d.AuswahlArt, 2);
    EXPECT_EQ(d.PositionX, 5) << "keeps its last value";
    whenModal([&](QWidget*) { QTest::keyClick(&d, Qt::Key_Escape); });
    EXPECT_EQ(d.exec(), QDialog::Rejected);
    // Cancelling leaves both values of the last choice in place. Callers have to look at the
    // result of exec before they use them.
    EXPECT_EQ(d.AuswahlArt, 2);
}

TEST_F(DialogTest, AdministrationCancelRestoresAndTheLockReachesTheRoleButtons)
{
    AdministrationSettings settings;
    TfrmMain m(quietHooks());
    // The dialog reports the lock through this callback, which passes it on to the main window as
    // the program would.
    TfrmAdministration d(
        settings, [&](bool locked) { m.applyNetworkLock(locked); }, &m);
    // execWithLogin calls this only after the login has succeeded.
    const auto show = [](QDialog& dlg) { return dlg.exec(); };

    // No password is set yet, so there is no prompt and the first modal window is the dialog
    // itself.
    whenModal([&](QWidget*) {
        d.edSMTPServer->setText(QStringLiteral("smtp.alt"));
        d.chbNetzwerkMenuSperren->setChecked(true);
        d.edPasswort->setText(QStringLiteral("Geheim"));
        d.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    });
    EXPECT_EQ(d.execWithLogin(show), QDialog::Accepted);
    EXPECT_FALSE(m.action(QStringLiteral("miNormal"))->isEnabled());
    EXPECT_TRUE(d.edPasswort->text().isEmpty()) << "the password is never shown";

    // With a password the prompt comes first; the right one opens the dialog, where Abbruch
    // discards the change.
    whenModal([&](QWidget* login) {
        login->findChild<QLineEdit*>(QStringLiteral("edPasswort"))->setText(QStringLiteral("Geheim"));
        login->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        // Set up from within the prompt, because the dialog opens only after the prompt has
        // closed; its event loop then runs this second answer.
        whenModal([&](QWidget*) {
            d.edSMTPServer->setText(QStringLiteral("smtp.neu"));
            d.findChild<QPushButton*>(QStringLiteral("btnAbbruch"))->click();
        });
    });
    EXPECT_EQ(d.execWithLogin(show), QDialog::Rejected);
    // The control shows the old value again, and the reload below proves that nothing was written
    // either.
    EXPECT_EQ(d.edSMTPServer->text(), QStringLiteral("smtp.alt"));
    settings.load();
    EXPECT_EQ(settings.SMTPServer, QStringLiteral("smtp.alt"));
    // Esc discards as well.
    whenModal([&](QWidget* login) {
        login->findChild<QLineEdit*>(QStringLiteral("edPasswort"))->setText(QStringLiteral("Geheim"));
        login->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        whenModal([&](QWidget*) {
            d.edSMTPServer->setText(QStringLiteral("smtp.esc"));
            QTest::keyClick(&d, Qt::Key_Escape);
        });
    });
    EXPECT_EQ(d.execWithLogin(show), QDialog::Rejected);
    settings.load();
    EXPECT_EQ(settings.SMTPServer, QStringLiteral("smtp.alt"));

    // A wrong password opens nothing.
    bool adminShown = false;
    whenModal([&](QWidget* login) {
        login->findChild<QLineEdit*>(QStringLiteral("edPasswort"))->setText(QStringLiteral("falsch"));
        login->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        // whenModal would not do here, as it insists on a modal window. If the dialog did open,
        // its event loop would run this timer and set the flag; otherwise the flag stays false.
        QTimer::singleShot(0, [&] { adminShown = QApplication::activeModalWidget() == &d; });
    });
    EXPECT_EQ(d.execWithLogin(show), QDialog::Rejected);
    EXPECT_FALSE(adminShown);
}

TEST_F(DialogTest, OptionsKeepControlsOnCancelAndWriteListsOnlyOnOK)
{
    // With the slash at the end, since the file names are simply appended.
    const QString data = dir.path() + QLatin1Char('/');
    Optionen options;
    int applied = 0;
    TfrmOptionen d(options, data);
    d.applyOptions = [&](const Optionen&) { ++applied; };

    whenModal([&](QWidget*) {
        d.checkBox(Opt::KeinKomma)->setChecked(true);
        d.meRichter->setPlainText(QStringLiteral("Richterin Müller"));
        d.findChild<QPushButton*>(QStringLiteral("btnAbbruch"))->click();
    });
    EXPECT_EQ(d.exec(), QDialog::Rejected);
    // A fresh object reads what is in the settings, not what the dialog still holds in memory.
    Optionen stored;
    stored.load();
    EXPECT_TRUE(stored.checked(Opt::KeinKomma)) << "closing in any way keeps the controls";
    // The list files are the exception: cancelling must not write them, and the options must not
    // be applied to the program.
    EXPECT_FALSE(QFile::exists(data + QStringLiteral("Richter.txt")));
    EXPECT_EQ(applied, 0);

    whenModal([&](QWidget*) {
        d.meRichter->setPlainText(QStringLiteral("Richterin Müller\nHerr Groß"));
        d.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    });
    EXPECT_EQ(d.exec(), QDialog::Accepted);
    EXPECT_EQ(applied, 1);
    Optionen back;
    back.loadLists(data);
    // Each line of the text field becomes one entry of the list.
    EXPECT_EQ(back.Richter, (QStringList{QStringLiteral("Richterin Müller"), QStringLiteral("Herr Groß")}));
    EXPECT_EQ(d.edFontRangfolgen->text(), QStringLiteral("Tahoma, Größe: 8"));
}

TEST_F(DialogTest, AboutWindowShowsTheVersionsAndClosesOnAClick)
{
    // The path is needed only while the window is built, as the version data is read there. It is
    // cleared right after, so that other tests do not find a directory that is gone.
    SetAppPath(dir.path());
    TfrmInfo info(QStringLiteral("2.1.0.7"), 165);
    SetAppPath(QString());
    EXPECT_TRUE(info.ErstStart());
    // The last number is 0 because the directory holds no template version file.
    EXPECT_EQ(info.lblVersion->text(), QStringLiteral("v2.1.0.7 / 165 / 0"));
    whenModal([&](QWidget*) { QTest::mouseClick(info.lblVersion, Qt::LeftButton); });
    // A click on the version label counts as accepting the window, not as cancelling it.
    EXPECT_EQ(info.exec(), QDialog::Accepted);
}

TEST_F(MainWindowTest, RibbonLayoutIsKeptAndTheFirstStartOfANewVersionResetsTheStatusLine)
{
    {
        TfrmMain m(quietHooks());
        m.ribbon()->setCollapsed(true);
        m.ribbon()->findChild<QToolBar*>()->setVisible(false);
        // The two settings are reached through the ribbon's own actions, found by their captions,
        // so unchecking them takes the same way as a choice in its menu.
        for (QAction* a : m.ribbon()->actions())
            if (a->text() == QStringLiteral("Symbolleiste für den Schnellzugriff anzeigen") ||
                a->text() == QStringLiteral("Statuszeile"))
                a->setChecked(false);
        m.close();
    }
    TfrmMain again(quietHooks());
    EXPECT_TRUE(again.ribbon()->isCollapsed());
    // The window is never shown here, so isVisible would be false in any case; isHidden tells
    // whether the bar was switched off itself.
    EXPECT_TRUE(again.ribbon()->quickAccess()->isHidden());
    EXPECT_TRUE(again.statusBar()->isHidden());
    again.resetStatuszeile();
    EXPECT_FALSE(again.statusBar()->isHidden());
    // The reset also opens the collapsed ribbon, not only the status line.
    EXPECT_FALSE(again.ribbon()->isCollapsed());
}
