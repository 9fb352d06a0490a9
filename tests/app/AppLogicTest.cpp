// Logic of the program frame without windows: options, running mark and start tournament,
// administration login, status slots, the busy bracket, version bookkeeping.
#include "TempDir.h"
#include "app/AdministrationSettings.h"
#include "app/BusyBracket.h"
#include "app/Optionen.h"
#include "app/StartTurnier.h"
#include "app/StatusSlots.h"
#include "app/VersionBookkeeping.h"
#include "common/CommonRoutines.h"
#include "common/SettingsStore.h"
#include "common/TDECEnc.h"

#include <QAction>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

#include <memory>

namespace {
// Every test gets its own settings file.
class FreshSettings : public ::testing::Test {
protected:
    // The directory is set before the test body runs, and TempDir lives as long as the test.
    // Within a test, a second settings object that loads stands for a restart of the program: it
    // knows only what the first one has written.
    void SetUp() override { SettingsStore::setDirectory(dir.path()); }
    TempDir dir;
};

// Replaces an existing file, since WriteOnly truncates. A failed ASSERT returns from this helper
// only.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

// --- Options ---

using OptionenTest = FreshSettings;

TEST_F(OptionenTest, FreshInstallationReadsTheDesignDefaults)
{
    Optionen o;
    // The store is still empty, so each value below comes from the built-in defaults.
    o.load();
    EXPECT_TRUE(o.checked(Opt::AutoUpdate));
    EXPECT_TRUE(o.checked(Opt::StartLetzteDatei));
    EXPECT_FALSE(o.checked(Opt::KeinKomma));
    EXPECT_FALSE(o.checked(Opt::GrunddatenLokalAuto));
    EXPECT_TRUE(o.checked(Opt::NoteneingabeKeinAutoRefresh));
    EXPECT_TRUE(o.tippsAnzeigen(QStringLiteral("TfrmTeilnehmer")));
    // A form without such an option answers false, not the true that the known form above gets.
    EXPECT_FALSE(o.tippsAnzeigen(QStringLiteral("TfrmUnbekannt")));
    EXPECT_EQ(o.Startnummern, 0);
    EXPECT_TRUE(o.NotenVertikal);
    EXPECT_EQ(o.MaxNote, 10);
    EXPECT_EQ(o.AnzahlBackups, 25);
    EXPECT_EQ(o.FontRangfolgen.text(), QStringLiteral("Tahoma, Größe: 8"));
    EXPECT_EQ(o.Landesverbaende.size(), 17);
    EXPECT_EQ(o.Landesverbaende.first(), QStringLiteral("Baden-Württemberg"));
    EXPECT_EQ(o.oddRowColor(), QColor(240, 251, 255));
    EXPECT_EQ(o.changedRowColor(), QColor(240, 202, 166));
}

TEST_F(OptionenTest, StoredOptionsAreReadBackAndTheBackupCountWhereTheDataModuleLooks)
{
    Optionen o;
    o.setChecked(Opt::KeinKomma, true);
    o.setChecked(Opt::AutoUpdate, false);
    // The option key is chbTipps followed by the form name; tippsAnzeigen gets only the form name.
    // This key is therefore what tippsAnzeigen("TfrmVordruck") reads below.
    o.setChecked(QStringLiteral("chbTippsTfrmVordruck"), false);
    o.Startnummern = 1;
    o.NotenVertikal = false;
    o.MaxNote = 12;
    o.AnzahlBackups = 7;
    // Colours are kept in a stored form of their own. oddRowColor turns it back, so (1, 2, 3) must
    // survive both conversions.
    o.TabellenColor = Optionen::toStoredColor(QColor(1, 2, 3));
    // The third and fifth values are the ones that appear as "fett" and "unterstrichen" in the
    // text below; the two false ones add nothing to it.
    o.FontChat = {QStringLiteral("DejaVu Sans"), 11, true, false, true, false, 255};
    o.store();

    Optionen back;
    back.load();
    EXPECT_TRUE(back.checked(Opt::KeinKomma));
    EXPECT_FALSE(back.checked(Opt::AutoUpdate));
    EXPECT_FALSE(back.tippsAnzeigen(QStringLiteral("TfrmVordruck")));
    // Switching off the hint of one form leaves the others at their default.
    EXPECT_TRUE(back.tippsAnzeigen(QStringLiteral("TfrmStartfolgen")));
    EXPECT_EQ(back.Startnummern, 1);
    EXPECT_FALSE(back.NotenVertikal);
    EXPECT_EQ(back.MaxNote, 12);
    EXPECT_EQ(back.oddRowColor(), QColor(1, 2, 3));
    EXPECT_EQ(back.FontChat, o.FontChat);
    EXPECT_EQ(back.FontChat.text(), QStringLiteral("DejaVu Sans, Größe: 11, fett, unterstrichen"));
    // Reads the raw entry past the class. The fallback is 25, so a 7 proves that the count is
    // stored under exactly this key.
    EXPECT_EQ(
        SettingsStore::readInt(QStringLiteral("frmOptionen/edAnzahlBackups"), QStringLiteral("Value"), 25),
        7);

    back.setChecked(Opt::TabellenMitFarbe, false);
    // An invalid QColor is the sign for "no colour". The stored table colour does not show through
    // while the option is off.
    EXPECT_FALSE(back.oddRowColor().isValid()) << "one-coloured tables have no odd-row colour";
}

TEST_F(OptionenTest, ListFilesAreWrittenAndReadAndAMissingFileKeepsTheList)
{
    const QString data = dir.path() + QLatin1Char('/');
    Optionen o;
    // No list file exists yet: Richter stays empty and Landesverbaende keeps its built-in entries.
    o.loadLists(data);
    EXPECT_TRUE(o.Richter.isEmpty());
    EXPECT_EQ(o.Landesverbaende, Optionen::defaultLandesverbaende());

    // Umlauts and ß check that writing and reading agree on the encoding.
    o.Richter = {QStringLiteral("Jürgen Maß"), QStringLiteral("Anna Berg")};
    o.Landesverbaende = {QStringLiteral("Thüringen")};
    o.storeLists(data);
    Optionen back;
    back.loadLists(data);
    EXPECT_EQ(back.Richter, o.Richter);
    EXPECT_EQ(back.Landesverbaende, o.Landesverbaende);

    // A list written on Windows in its code page still reads.
    writeFile(data + QStringLiteral("Richter.txt"), QByteArray("J\xfcrgen\r\nZo\xeb\r\n"));
    // The bytes fc and eb are not valid UTF-8 at these places, so the reader has to take them as ü
    // and ë of the code page. The carriage returns must go, and the line end after the last name
    // must not add an empty entry.
    back.loadLists(data);
    EXPECT_EQ(back.Richter, (QStringList{QStringLiteral("Jürgen"), QStringLiteral("Zoë")}));
}

// --- Running mark and start tournament ---

using StartTurnierTest = FreshSettings;

TEST_F(StartTurnierTest, RunningMarkTellsAnUncleanEnd)
{
    // The call does two things in one: it reports the old mark and sets the new one. That is why
    // the next line already finds it set.
    EXPECT_FALSE(RunningMark::setAndReturnPrevious()) << "fresh installation: no mark";
    EXPECT_TRUE(RunningMark::isSet());
    EXPECT_TRUE(RunningMark::setAndReturnPrevious()) << "not cleared: the previous run ended uncleanly";
    RunningMark::clear();
    // After an orderly end the next start sees no mark, and sets it again for its own run.
    EXPECT_FALSE(RunningMark::setAndReturnPrevious());
}

TEST_F(StartTurnierTest, StartChoiceFollowsCrashAnswerArgumentsAndRecentFile)
{
    const QString recent = QStringLiteral("/turniere/a.tur");
    // Only the recent file exists here, so the cases need no files on disk.
    const auto exists = [&](const QString& f) { return f == recent; };
    // One start situation and its outcome: the crash mark, the answer to the question, the program
    // arguments, the option for the last file and the newest file, then the expected kind, file
    // name and number of questions.
    struct Case {
        const char* name;
        bool wasRunning;
        ModalResult answer;
        QStringList args;
        bool letzte;
        QString newest;
        StartTurnier::Art art;
        QString datei;
        int asked;
    };
    // The cases fix the order of precedence. After a crash, Yes wins even over the argument x.tur.
    // Arguments come before the recent file, and the recent file needs the option switched on, a
    // name, and a file that exists. If nothing fits, a new tournament starts.
    const QList<Case> cases = {
        {"crash, Yes keeps the data",
         true,
         mrYes,
         {QStringLiteral("x.tur")},
         true,
         recent,
         StartTurnier::Art::Wiederhergestellt,
         {},
         1},
        {"crash, No opens the recent file",
         true,
         mrNo,
         {},
         true,
         recent,
         StartTurnier::Art::LetzteDatei,
         recent,
         1},
        {"arguments are joined into one name",
         false,
         mrYes,
         {QStringLiteral("Mein"), QStringLiteral("Turnier.tur")},
         true,
         recent,
         StartTurnier::Art::Kommandozeile,
         QStringLiteral("Mein Turnier.tur"),
         0},
        {"recent file missing: new tournament",
         false,
         mrYes,
         {},
         true,
         QStringLiteral("/weg.tur"),
         StartTurnier::Art::NeuesTurnier,
         {},
         0},
        {"option off: new tournament",
         false,
         mrYes,
         {},
         false,
         recent,
         StartTurnier::Art::NeuesTurnier,
         {},
         0},
        {"no recent file: new tournament",
         false,
         mrYes,
         {},
         true,
         {},
         StartTurnier::Art::NeuesTurnier,
         {},
         0},
    };
    for (const Case& c : cases) {
        // A new script for each case, so asked counts from zero. The answer matters only in the
        // two crash cases; the others must not ask at all.
        ScriptedMessageUi ui([&](const MessageRequest&) { return c.answer; });
        const StartTurnier s = StartTurnier::choose(c.wasRunning, c.args, c.letzte, c.newest, exists);
        EXPECT_EQ(s.art, c.art) << c.name;
        EXPECT_EQ(s.datei, c.datei) << c.name;
        // ASSERT rather than EXPECT, because first() below must not run on an empty list.
        ASSERT_EQ(ui.asked.size(), c.asked) << c.name;
        if (c.asked) {
            // The constant holds its line breaks in a coded form, while the question is shown with
            // them expanded.
            EXPECT_EQ(ui.asked.first().text, ExpandLineBreaks(StartTurnier::FrageWiederherstellen));
            EXPECT_EQ(ui.asked.first().icon, MessageIcon::Warning);
        }
    }
}

// --- Administration ---

using AdministrationTest = FreshSettings;

TEST_F(AdministrationTest, LoginCases)
{
    AdministrationSettings a;
    a.load();
    int prompts = 0;
    // Builds a login prompt that gives a fixed answer and counts its calls; std::nullopt stands
    // for a cancelled prompt. The answer is captured by value because the returned function runs
    // after this one has ended.
    const auto prompt = [&](std::optional<QString> typed) {
        return [&prompts, typed] {
            ++prompts;
            return typed;
        };
    };
    EXPECT_TRUE(a.loginErlaubt(prompt(QStringLiteral("x")))) << "no password: opens at once";
    // Without a password the prompt must not even appear, so the result alone would not be enough
    // to check.
    EXPECT_EQ(prompts, 0);

    a.setPasswort(QStringLiteral("\"\""));
    EXPECT_TRUE(a.loginErlaubt(prompt(QStringLiteral("x")))) << "two double quotes count as no password";
    EXPECT_EQ(prompts, 0);

    a.setPasswort(QStringLiteral("Geheim"));
    // b is loaded although a.store() was never called: setPasswort writes the password to the
    // settings by itself.
    AdministrationSettings b;
    b.load();
    EXPECT_TRUE(b.loginErlaubt(prompt(QStringLiteral("Geheim"))));
    EXPECT_FALSE(b.loginErlaubt(prompt(QStringLiteral("geheim")))) << "case-sensitive";
    EXPECT_FALSE(b.loginErlaubt(prompt(std::nullopt))) << "prompt cancelled";
    // One prompt for each of the three logins: a wrong or cancelled answer is not asked for again
    // within the same call.
    EXPECT_EQ(prompts, 3);

    const QString stored =
        SettingsStore::readString(QStringLiteral("TfrmAdministration"), QStringLiteral("edPasswort.text"));
    // The password is kept as an Argon2id hash, which can be checked against an input but not
    // turned back into the text.
    EXPECT_TRUE(stored.startsWith(QStringLiteral("$argon2id$"))) << qPrintable(stored);
    EXPECT_FALSE(stored.contains(QStringLiteral("Geheim")));
    // Rules out that the setting merely went through the reversible encryption used for the mail
    // fields.
    EXPECT_NE(DecryptSetting(stored), QStringLiteral("Geheim"));

    // An empty password removes the protection, and it too is written at once, as the freshly
    // loaded c shows.
    b.setPasswort(QString());
    AdministrationSettings c;
    c.load();
    EXPECT_FALSE(c.passwortGesetzt());
}

TEST_F(AdministrationTest, PasswordOfAnOlderInstallationIsTurnedIntoAHash)
{
    // Puts the password there in the reversible form, as the starting point for the change to a
    // hash.
    SettingsStore::writeString(QStringLiteral("TfrmAdministration"), QStringLiteral("edPasswort.text"),
                               EncryptSetting(QStringLiteral("Alt")));
    AdministrationSettings a;
    a.load();
    // The old password keeps working, and upper and lower case still count, so the text was
    // decrypted correctly before it was hashed.
    EXPECT_TRUE(a.passwortPruefen(QStringLiteral("Alt")));
    EXPECT_FALSE(a.passwortPruefen(QStringLiteral("alt")));
    // The stored entry itself has been replaced by now, not just the copy in memory.
    EXPECT_TRUE(
        SettingsStore::readString(QStringLiteral("TfrmAdministration"), QStringLiteral("edPasswort.text"))
            .startsWith(QStringLiteral("$argon2id$")));
}

TEST_F(AdministrationTest, MailFieldsAreStoredEncryptedAndSenderFieldsPlain)
{
    AdministrationSettings a;
    a.SMTPServer = QStringLiteral("smtp.example.org");
    a.MailPasswort = QStringLiteral("pässwort");
    a.AbsenderName = QStringLiteral("Turnierbüro");
    a.NetzwerkMenuSperren = true;
    a.store();
    // Reads an entry as it lies in the store, without the decryption that load does.
    const auto raw = [](const char* c) {
        return SettingsStore::readString(QStringLiteral("TfrmAdministration"),
                                         QLatin1String(c) + QStringLiteral(".text"));
    };
    // Comparing with a second encryption of the same text works only because EncryptSetting gives
    // the same result for the same input.
    EXPECT_EQ(raw("edSMTPServer"), EncryptSetting(QStringLiteral("smtp.example.org")));
    EXPECT_EQ(raw("edMailPasswort"), EncryptSetting(QStringLiteral("pässwort")));
    EXPECT_EQ(raw("edAbsenderName"), QStringLiteral("Turnierbüro"));

    AdministrationSettings b;
    b.load();
    EXPECT_EQ(b.SMTPServer, a.SMTPServer);
    EXPECT_EQ(b.MailPasswort, a.MailPasswort);
    EXPECT_TRUE(b.NetzwerkMenuSperren);
    // Never set in this test, so it comes back with its default, which is on.
    EXPECT_TRUE(b.TabellenSpaltenSortierbar);
    // Check boxes are stored as text under the control name with ".checked", where the edit fields
    // use ".text".
    EXPECT_EQ(SettingsStore::readString(QStringLiteral("TfrmAdministration"),
                                        QStringLiteral("chbNetzwerkMenuSperren.checked")),
              QStringLiteral("1"));
}

// --- Status slots ---

TEST(StatusSlotsTest, HigherSlotHidesLowerAndResetFallsBackWithItsProgress)
{
    QString shown;
    // -1 means that the display has not been told of any progress yet; the check on max below
    // relies on it.
    int pos = -1, max = -1;
    StatusSlots::Display line;
    line.showText = [&](const QString& t) { shown = t; };
    line.showProgress = [&](int p, int m) {
        pos = p;
        max = m;
    };
    StatusSlots s(line);
    s.StatusTextSet(QStringLiteral("Speichern ..."), 6);
    s.StatusTextSet(QStringLiteral("Rangfolge"), 3);
    // Slot 3 is hidden at this point, so its maximum and the two steps are only remembered.
    s.StatusProgressMax(10, 3, true);
    s.StatusProgressStep(3);
    s.StatusProgressStep(3);
    EXPECT_EQ(shown, QStringLiteral("Speichern ...")) << "slot 3 is below the shown slot 6";
    EXPECT_EQ(max, -1);
    EXPECT_EQ(s.shownSlot(), 6);

    s.StatusTextReset(1); // not the shown slot: nothing visible changes
    EXPECT_EQ(shown, QStringLiteral("Speichern ..."));

    s.StatusTextReset(6);
    // With slot 6 empty, slot 3 is the highest one with a text. Its text returns together with the
    // progress collected while hidden: 2 of 10.
    EXPECT_EQ(s.shownSlot(), 3);
    EXPECT_EQ(shown, QStringLiteral("Rangfolge"));
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(max, 10);

    s.StatusTextSet(QStringLiteral("Verbindung"), 7);
    // Slot 3 is emptied unseen under slot 7, so once slot 7 goes too there is nothing left to fall
    // back to.
    s.StatusTextReset(3);
    EXPECT_EQ(s.shownSlot(), 7) << "resetting a lower slot keeps the shown one";
    s.StatusTextReset(7);
    EXPECT_EQ(s.shownSlot(), 0) << "no text left: back to slot 0";
    EXPECT_EQ(shown, QString());
    // Falling back to the empty slot clears the progress as well, not only the text.
    EXPECT_EQ(max, 0);

    // One number above and one below the range: neither call may change the line or reach outside
    // the slots.
    s.StatusTextSet(QStringLiteral("außerhalb"), 8);
    s.StatusTextReset(-1);
    EXPECT_EQ(s.shownSlot(), 0) << "slots outside 0..7 are ignored";
}

// Works with a clock of its own, so the times are exact. A pump lets the event loop run and is
// allowed every 250 ms; a repaint only paints the line and is allowed every 40 ms. Texts that come
// too early are kept in the slot, and later asks once for a flush.
TEST(StatusSlotsTest, TheLineKeepsEveryTextButShowsAndPaintsItAtMostOncePerInterval)
{
    QStringList shown;
    int pumps = 0, repaints = 0, laters = 0;
    qint64 now = 1000;
    StatusSlots::Display line;
    line.showText = [&](const QString& t) { shown << t; };
    line.showProgress = [](int, int) {};
    line.pump = [&] { ++pumps; };
    line.pumpIntervalMs = 250;
    line.repaint = [&] { ++repaints; };
    line.repaintIntervalMs = 40;
    line.later = [&] { ++laters; };
    line.now = [&] { return now; };
    StatusSlots s(line);
    s.StatusTextSet(QStringLiteral("Rechne 1"), 3);
    EXPECT_EQ(pumps, 1) << "the first text pumps at once";
    // The clock moves 1 ms per row, so text i is set at 999 + i: the last one, 300, at 1299.
    for (int i = 2; i <= 300; ++i) {
        now += 1;
        s.StatusProgressStep(3);
        s.StatusTextSet(QStringLiteral("Rechne %1").arg(i), 3);
    }
    // 299 ms of rows: pumped at 1250, painted alone at 1040 .. 1240 and 1290, not for every row;
    // what came between waits for the event loop, asked for once.
    EXPECT_EQ(pumps, 2);
    // Painted at 1040, 1080, 1120, 1160, 1200 and 1240, which makes six. The pump at 1250 also
    // paints and restarts the 40 ms, so the seventh follows at 1290, not at 1280.
    EXPECT_EQ(repaints, 7);
    // Two texts with a pump and seven with a repaint make nine.
    EXPECT_EQ(shown.size(), 9);
    // The time 1290 belongs to row 291; rows 292 to 300 fall within the next 40 ms and wait.
    EXPECT_EQ(shown.last(), QStringLiteral("Rechne 291"));
    EXPECT_EQ(laters, 1);
    // The slot itself is up to date although the line still shows row 291; 299 steps were counted,
    // one per pass of the loop.
    EXPECT_EQ(s.text(3), QStringLiteral("Rechne 300"));
    EXPECT_EQ(s.position(3), 299);
    // The last text of the work reaches the line before it falls back; the rest once the event
    // loop is free.
    s.StatusTextSet(QStringLiteral("Platzieren"), 3);
    s.StatusTextReset(3);
    s.flush();
    // The reset first brings out the waiting "Platzieren"; the empty text of slot 0 comes with the
    // flush. mid(9) skips the nine texts counted above.
    EXPECT_EQ(shown.mid(9), (QStringList{QStringLiteral("Platzieren"), QString()}));
    // Still 2 + 7: neither the reset nor the flush has pumped or repainted.
    EXPECT_EQ(pumps + repaints, 9);
    now += 250;
    s.StatusTextSet(QStringLiteral("später"), 3);
    // It is 1549 now, 299 ms after the last pump at 1250 and so past the interval of 250.
    EXPECT_EQ(pumps, 3) << "after a pause the next text pumps at once";
    EXPECT_EQ(shown.last(), QStringLiteral("später"));
}

// --- Busy bracket ---

TEST(BusyBracketTest, NestedBracketsRestoreOnlyAtTheOutermostEnd)
{
    std::vector<std::unique_ptr<QAction>> actions;
    for (int i = 0; i < 3; ++i)
        actions.push_back(std::make_unique<QAction>());
    actions[1]->setEnabled(false); // disabled before the operation
    int afterEnable = 0;
    // The actions come from a function, not from a fixed list. The last argument runs after the
    // outermost end.
    BusyBracket b(
        [&] {
            QList<QAction*> l;
            for (auto& a : actions)
                l << a.get();
            return l;
        },
        {}, [&] { ++afterEnable; });

    b.DisableDateiItems();
    EXPECT_TRUE(b.F_blWait());
    // Goes one level deeper. All actions are disabled by now, so this call must not record that as
    // their earlier state, or the end would leave them all disabled.
    b.DisableDateiItems(); // the open operation inside a new-tournament bracket
    for (auto& a : actions)
        EXPECT_FALSE(a->isEnabled());
    b.EnableDateiItems();
    EXPECT_FALSE(actions[0]->isEnabled()) << "the inner pair does nothing";
    EXPECT_TRUE(b.F_blWait());
    EXPECT_EQ(afterEnable, 0);
    b.EnableDateiItems();
    EXPECT_TRUE(actions[0]->isEnabled());
    EXPECT_FALSE(actions[1]->isEnabled()) << "disabled before, disabled after";
    EXPECT_TRUE(actions[2]->isEnabled());
    EXPECT_FALSE(b.F_blWait());
    EXPECT_EQ(afterEnable, 1);
    // The bracket keeps its note about an action in a tag on the action itself; after the end none
    // may be left.
    EXPECT_EQ(BusyBracket::tag(actions[1].get()), 0);

    b.EnableDateiItems(); // unmatched: no effect
    // Action 1 is the one to look at: an end without a beginning that simply enabled everything
    // would switch it on.
    EXPECT_FALSE(actions[1]->isEnabled());
}

// --- Version bookkeeping ---

using VersionTest = FreshSettings;

TEST_F(VersionTest, FirstStartOfANewVersionOnceAndTheVersionLabel)
{
    const QString app = dir.path() + QLatin1Char('/');
    // The option has to be on beforehand, so that the run has something to report and to switch
    // off.
    RegWriteBool(QStringLiteral("Settings"), QStringLiteral("AutoUpdate"), true);
    VersionBookkeeping first = VersionBookkeeping::run(QStringLiteral("2.1.0.7"), 165, app);
    // No version is stored yet, which counts as a first start. The run records its version, so the
    // second run with the same number is none.
    EXPECT_TRUE(first.ErstStart);
    EXPECT_TRUE(first.AutoUpdate) << "the value as it was at start";
    // The fallback is true, so false can only come from the value that the run has written.
    EXPECT_FALSE(RegReadBool(QStringLiteral("Settings"), QStringLiteral("AutoUpdate"), true));
    EXPECT_EQ(first.TemplateVersion, 0) << "no template version file";

    QDir(app).mkdir(QStringLiteral("Templates"));
    writeFile(app + QStringLiteral("Templates/version.txt"), "3\r\nirgendwas\r\n");
    VersionBookkeeping second = VersionBookkeeping::run(QStringLiteral("2.1.0.7"), 165, app);
    EXPECT_FALSE(second.ErstStart);
    // The label joins program version, database version and template version. The 3 comes from the
    // first line of the file; the second line is ignored.
    EXPECT_EQ(second.label(), QStringLiteral("v2.1.0.7 / 165 / 3"));

    writeFile(app + QStringLiteral("Templates/version.txt"), "drei\n");
    // A first line that is not a number counts as 0, the same as a missing file.
    EXPECT_EQ(VersionBookkeeping::readTemplateVersion(app), 0);
    // A different version number makes it a first start again, although the settings already hold
    // an entry.
    EXPECT_TRUE(VersionBookkeeping::run(QStringLiteral("2.2.0.0"), 165, app).ErstStart);
}
