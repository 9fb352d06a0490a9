// The main program's update check and hand-over against a real HTTP server on 127.0.0.1.
#include "update/AutoUpdate.h"
#include "UpdateTestSupport.h"
#include "common/CommonRoutines.h"
#include "common/SettingsStore.h"
#include "transfer/CurlEasy.h"
#include "transfer/EchoProbe.h"
#include "update/UpdateFlags.h"
#include "update/UpdateServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

using namespace updatetest;

namespace {
const AutoUpdate::Versions running{QStringLiteral("v9.0.0.1"), 165, 3};

// One list text with the flags it must give. In these texts four lines come first, then the
// program version, the database number and the templates number; an empty line offers nothing for
// its part.
struct ListCase {
    const char* name;
    QByteArray list;
    // The program flag left by an earlier check. It is an input because a list without a newer
    // program does not clear it.
    bool programmBefore;
    bool programm, db, templates, autoUpdate;
    // Stay empty when no templates are pending. Otherwise they run from the installed number to
    // the offered one, such as 3 to 5.
    std::optional<int> vonTemplates, bisTemplates;
};

class AutoUpdateEvaluate : public ::testing::TestWithParam<ListCase> {};

TEST_P(AutoUpdateEvaluate, ListGivesTheFlags)
{
    const ListCase& c = GetParam();
    UpdateFlags before;
    before.programm = c.programmBefore;
    // The earlier flags go in along with the list, since the result depends on both.
    const UpdateFlags f = AutoUpdate::evaluate(UpdateList::parse(c.list), running, before);
    EXPECT_EQ(f.programm, c.programm);
    EXPECT_EQ(f.db.pending, c.db);
    EXPECT_EQ(f.templates.pending, c.templates);
    EXPECT_EQ(f.autoUpdate, c.autoUpdate);
    EXPECT_EQ(f.templates.from, c.vonTemplates);
    EXPECT_EQ(f.templates.to, c.bisTemplates);
}

// The autoUpdate flag tells whether this list offers something new, so it stays false where only
// an earlier program flag survives. In the CRLF case the blanks around the values are ignored, and
// 165 equals the installed database, which leaves just the program. Numbers below the installed
// ones, such as 160 and 1, count as nothing new and not as an error.
INSTANTIATE_TEST_SUITE_P(
    Lists, AutoUpdateEvaluate,
    ::testing::Values(
        ListCase{"nothing_newer", "h\nu\np\nf\nv9.0.0.1\n\n\n", false, false, false, false, false, {}, {}},
        // An equal program version leaves a pending program update as it is.
        ListCase{"equal_keeps_programm",
                 "h\nu\np\nf\nv9.0.0.1\n165\n3\n",
                 true,
                 true,
                 false,
                 false,
                 false,
                 {},
                 {}},
        ListCase{"only_templates", "h\nu\np\nf\nv9.0.0.1\n\n5\n", false, false, false, true, true, 3, 5},
        ListCase{"new_program_crlf_blanks",
                 "h\r\nu\r\np\r\nf\r\n  v9.0.0.2 \r\n 165 \r\n",
                 false,
                 true,
                 false,
                 false,
                 true,
                 {},
                 {}},
        // Only a newer program counts, compared number by number; a text that is no version
        // is none.
        ListCase{"older_program_is_nothing",
                 "h\nu\np\nf\nv9.0.0.0\n\n\n",
                 false,
                 false,
                 false,
                 false,
                 false,
                 {},
                 {}},
        ListCase{"older_program_keeps_programm",
                 "h\nu\np\nf\nv8.9.9.9\n\n\n",
                 true,
                 true,
                 false,
                 false,
                 false,
                 {},
                 {}},
        ListCase{
            "tenth_part_is_newer", "h\nu\np\nf\nv9.0.0.10\n\n\n", false, true, false, false, true, {}, {}},
        ListCase{"no_version_is_nothing", "h\nu\np\nf\nneu\n\n\n", false, false, false, false, false, {}, {}},
        ListCase{"older_database_is_nothing",
                 "h\nu\np\nf\nv9.0.0.1\n160\n1",
                 false,
                 false,
                 false,
                 false,
                 false,
                 {},
                 {}}),
    [](const auto& p) { return std::string(p.param.name); });

// The first list ends before the program version, the second has a word as its database number,
// and the third has a digit followed by a letter. Parsing and evaluating stand in one expression,
// so the error may come from either.
TEST(AutoUpdateEvaluateErrors, ListsThatCannotBeReadRaise)
{
    for (const QByteArray& list : {QByteArray("h\nu\np\nf\n"), QByteArray("h\nu\np\nf\nv1\nzwei\n"),
                                   QByteArray("h\nu\np\nf\nv1\n\n3a\n")})
        EXPECT_THROW(AutoUpdate::evaluate(UpdateList::parse(list), running, {}), UpdateListError)
            << list.data();
}

// A probe that never gets an echo, so the HTTP connection decides.
class NoEcho : public EchoProbe {
public:
    std::optional<bool> echo(const QString&, int, int) const override { return std::nullopt; }
};

// Runs complete checks against the local server. The host's callbacks only record what happens in
// commandEnabled and handOvers, so a hand-over is counted and the test process goes on.
class AutoUpdateRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The directory is set first, so that settings written from here on land in the temporary
        // folder.
        SettingsStore::setDirectory(settingsDir.path());
        servers.configure();
    }
    // Replaces the file the server delivers for the main program's list. A test can call it again
    // to change the answer between two checks.
    void serveList(const QByteArray& list)
    {
        writeFile(servers.folder() + UpdateServer::MainProgramListPath, list);
    }
    // Gives a new AutoUpdate for each call. The counters live in the fixture, so several checks in
    // one test add up.
    AutoUpdate check()
    {
        AutoUpdate::Host host;
        host.versions = [] { return running; };
        host.setCommandEnabled = [this](bool on) { commandEnabled = on; };
        host.startHandOver = [this] { ++handOvers; };
        return AutoUpdate(host, probe);
    }
    // Opens the settings anew to see what was really stored. A missing key reads as an empty
    // string, so a test for absence has to use contains instead.
    static QString value(const QString& key) { return SettingsStore::open()->value(key).toString(); }

    TempDir settingsDir;
    UpdateServers servers;
    NoEcho probe;
    bool commandEnabled = false;
    int handOvers = 0;
};

TEST_F(AutoUpdateRun, NewerTemplatesAreFlaggedAndTheHandOverOffered)
{
    // Flags of an earlier check that the new list no longer supports are rewritten.
    UpdateFlags old;
    // A pending database update from 100 to 120. The new list has an empty database line, so the
    // check must reset the flag and remove the range.
    old.db = {true, 100, 120};
    old.write();
    serveList("h\nu\np\nf\nv9.0.0.1\n\n5\n");
    // Answers every box with No and records each request in asked. It has to exist before the
    // check runs.
    ScriptedMessageUi boxes([](const MessageRequest&) { return mrNo; });
    // The argument tells whether the user asked for the check. With false, a failed connection or
    // an unreadable list is passed over without a box.
    check().run(true);

    ASSERT_EQ(boxes.asked.size(), 1);
    EXPECT_EQ(boxes.asked[0].text, ExpandLineBreaks(AutoUpdate::FrageUpdateStarten));
    EXPECT_EQ(handOvers, 0);
    EXPECT_TRUE(commandEnabled); // No keeps the program running with the command enabled
    EXPECT_EQ(value(QStringLiteral("Settings/AutoUpdate")), QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("Updates/Templates")), QStringLiteral("1"));
    // The lower end is the installed templates number from running, the upper end the one in the
    // list.
    EXPECT_EQ(value(QStringLiteral("Updates/VonTemplates")), QStringLiteral("3"));
    EXPECT_EQ(value(QStringLiteral("Updates/BisTemplates")), QStringLiteral("5"));
    EXPECT_EQ(value(QStringLiteral("Updates/DB")), QStringLiteral("0"));
    EXPECT_FALSE(SettingsStore::open()->contains(QStringLiteral("Updates/VonDB")));

    // The request as the update server expects it.
    const QByteArray log = readFile(servers.folder() + QStringLiteral("/requests.log"));
    // Path, protocol, user agent and accepted types, parted by bars. Comparing the whole log also
    // shows that the check sent just one logged request.
    EXPECT_EQ(log, "/nuvik7auto.php|HTTP/1.0|NUVIK - Mozilla/3.0 (compatible)|image/gif, image/x-xbitmap, "
                   "image/jpeg, image/pjpeg, */*\n");
}

TEST_F(AutoUpdateRun, YesStartsTheHandOverAndNothingNewerSaysSo)
{
    // The list ends after the program version; the absent database and templates lines are no
    // error.
    serveList("h\nu\np\nf\nv9.0.0.2\n");
    ScriptedMessageUi yes([](const MessageRequest&) { return mrYes; });
    // A check nobody asked for still puts the question when there is something new, so Yes leads
    // to the hand-over here too.
    check().run(false);
    EXPECT_EQ(handOvers, 1);

    serveList("h\nu\np\nf\nv9.0.0.1\n\n\n");
    // The first check left the program flag pending, and an equal program version does not clear
    // it. Without this reset the second check could not report that nothing is newer.
    UpdateFlags cleared;
    cleared.write();
    check().run(true);
    // Two boxes in all: the question of the first check and the notice of the second.
    ASSERT_EQ(yes.asked.size(), 2);
    EXPECT_EQ(yes.asked.last().text, AutoUpdate::KeinUpdate);
    EXPECT_FALSE(commandEnabled);
    EXPECT_EQ(value(QStringLiteral("Settings/AutoUpdate")), QStringLiteral("0"));
}

TEST_F(AutoUpdateRun, ABrokenListWritesNoFlagAndTellsOnlyWhenAsked)
{
    // Flags of an earlier successful check. They must survive both failing checks below, so that a
    // damaged list does not lose a pending update.
    UpdateFlags pending;
    pending.autoUpdate = true;
    pending.programm = true;
    pending.write();
    // The program line is valid and the database line is not, so the whole list has to be rejected
    // and not used in part.
    serveList("h\nu\np\nf\nv9.0.0.1\nkeine Zahl\n");
    ScriptedMessageUi boxes;
    check().run(false);
    EXPECT_TRUE(boxes.asked.isEmpty());
    check().run(true);
    ASSERT_EQ(boxes.asked.size(), 1);
    // An unreadable list gives the user the same notice as a list with nothing newer.
    EXPECT_EQ(boxes.asked[0].text, AutoUpdate::KeinUpdate);
    EXPECT_EQ(value(QStringLiteral("Settings/AutoUpdate")), QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("Updates/Programm")), QStringLiteral("1"));
}

TEST_F(AutoUpdateRun, FiveRedirectsAreFollowedASixthIsAnError)
{
    serveList("h\nu\np\nf\nv9.0.0.1\n\n4\n");
    ScriptedMessageUi boxes([](const MessageRequest&) { return mrNo; });
    // The port is known only once the test server runs, so the address is put together here.
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(servers.http->port());
    SettingsStore::writeString(QStringLiteral("Update"), QStringLiteral("Server"),
                               base + QStringLiteral("/hop/5"));
    check().run(true);
    // The number 4 occurs only in the served list, so it proves that the list arrived after the
    // fifth redirect.
    EXPECT_EQ(value(QStringLiteral("Updates/BisTemplates")), QStringLiteral("4"));

    // Clears what the first check stored; otherwise the templates flag would still be set and say
    // nothing about the failed check.
    UpdateFlags cleared;
    cleared.write();
    SettingsStore::writeString(QStringLiteral("Update"), QStringLiteral("Server"),
                               base + QStringLiteral("/hop/6"));
    // One redirect too many leaves run as an exception, unlike an unreachable server, which is
    // reported in a message box.
    EXPECT_THROW(check().run(true), TransferError);
    EXPECT_EQ(value(QStringLiteral("Updates/Templates")), QStringLiteral("0"));
    EXPECT_EQ(boxes.asked.size(), 1); // only the question of the first check
}

TEST_F(AutoUpdateRun, AnUnreachableServerIsReportedOnlyWhenAsked)
{
    // Port 1 on this machine normally has no listener, so the connection is refused at once and
    // the test need not wait for a timeout.
    SettingsStore::writeString(QStringLiteral("Update"), QStringLiteral("Server"),
                               QStringLiteral("http://127.0.0.1:1"));
    ScriptedMessageUi boxes;
    check().run(false);
    EXPECT_TRUE(boxes.asked.isEmpty());
    check().run(true);
    ASSERT_EQ(boxes.asked.size(), 1);
    EXPECT_EQ(boxes.asked[0].text, ExpandLineBreaks(AutoUpdate::KeineVerbindung));
    EXPECT_EQ(boxes.asked[0].icon, MessageIcon::Error);
}

TEST(UpdateHandOverTest, TheProgramEndsOnlyWhenTheUserAndTheCloseQuestionsAgree)
{
    struct Case {
        ModalResult answer;
        bool closeQuestionsPass;
        bool ends;
    };
    // In the first case the close questions would pass, so the user's No alone must stop the
    // hand-over. In the second the user agrees and a close question holds the program open.
    for (const Case c : {Case{mrNo, true, false}, Case{mrYes, false, false}, Case{mrYes, true, true}}) {
        ScriptedMessageUi boxes([&c](const MessageRequest&) { return c.answer; });
        int ended = 0;
        int asked = 0;
        // The first function stands for the program's close questions and the second for ending
        // it; the counters show which of them ran.
        UpdateHandOver h{[&] {
                             ++asked;
                             return c.closeQuestionsPass;
                         },
                         [&] { ++ended; }};
        EXPECT_EQ(h.run(), c.ends);
        EXPECT_EQ(ended, c.ends ? 1 : 0);
        // The close questions come only after a Yes, so a user who declines is not bothered with
        // them.
        EXPECT_EQ(asked, c.answer == mrYes ? 1 : 0);
        EXPECT_EQ(boxes.asked.first().text, ExpandLineBreaks(AutoUpdate::FrageSchliessen));
    }
}

TEST(UpdateHandOverTest, TheUpdateProgramStartsWithKindTwoAndADeliveredOneTakesOverOnlyWhenItCanStart)
{
    // An executable of another machine: this program's own header with a foreign machine number.
    QByteArray foreign = readFile(QCoreApplication::applicationFilePath()).left(4096);
    // The foreign file is derived from this test's own executable, which works only where programs
    // are ELF files.
    ASSERT_TRUE(foreign.startsWith("\x7f"
                                   "ELF"));
    // The machine number of an ELF header starts at offset 18, low byte first here. 0x28 turns
    // into 0x3e and any other value into 0x28, so the result differs from this machine's number
    // wherever the test is built.
    foreign[18] = char(foreign[18] == 0x28 ? 0x3e : 0x28);
    foreign[19] = 0;
    struct Case {
        const char* name;
        QByteArray delivered; // empty: the script "neu"
        QFile::Permissions mode;
        // What the started script leaves behind: its tag and the arguments it received.
        QByteArray ran;
    };
    const QFile::Permissions rw = QFile::ReadOwner | QFile::WriteOwner;
    // A delivered program without the execute bit still takes over, because the bit can be set.
    // Unusable content cannot be mended that way, so there the old program must run.
    const Case cases[] = {
        {"ready to start", {}, rw | QFile::ExeOwner, "neu 2\n"},
        {"without the execute bit", {}, rw, "neu 2\n"},
        {"no program", "kein Programm", rw | QFile::ExeOwner, "alt 2\n"},
        {"empty", "-", rw | QFile::ExeOwner, "alt 2\n"},
        {"another machine's", foreign, rw | QFile::ExeOwner, "alt 2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const QString app = dir.path() + QLatin1Char('/');
        // The script writes its tag and arguments to the file ran in the program folder. "neu 2"
        // therefore shows both which file was started and that it got the argument 2.
        const auto script = [&](const QByteArray& tag) {
            return "#!/bin/sh\necho " + tag + " \"$@\" > '" + QFile::encodeName(app) + "ran'\n";
        };
        writeFile(app + QStringLiteral("zapfel"), script("alt"));
        QFile::setPermissions(app + QStringLiteral("zapfel"), rw | QFile::ExeOwner);
        // An empty delivered already stands for the working script, so "-" is needed to ask for a
        // file of zero length.
        writeFile(app + QStringLiteral("_zapfel"), c.delivered.isEmpty() ? script("neu")
                                                   : c.delivered == "-"  ? QByteArray()
                                                                         : c.delivered);
        QFile::setPermissions(app + QStringLiteral("_zapfel"), c.mode);
        // True in all five cases, since the old program starts when the delivered one cannot.
        ASSERT_TRUE(UpdateHandOver::startUpdateProgram(app));
        // The program runs in its own process, so the test polls for its file, up to 100 times 50
        // ms, about five seconds.
        for (int i = 0; i < 100 && !QFile::exists(app + QStringLiteral("ran")); ++i)
            WaitMs(50);
        // The shell creates the file before echo fills it, so its existence does not yet mean that
        // the text is there.
        WaitMs(100);
        EXPECT_EQ(readFile(app + QStringLiteral("ran")), c.ran);
        EXPECT_TRUE(QFileInfo(app + QStringLiteral("zapfel")).isExecutable());
        // A program that took over is gone from the underscore name; one that was refused stays
        // there.
        EXPECT_EQ(QFile::exists(app + QStringLiteral("_zapfel")), c.ran == "alt 2\n");
    }
}
} // namespace
