// The update program's run against a real HTTP server (the list) and a real FTP server (signed,
// tampered and unsafe archives); in process for the rules, and as the zapfel process ending a
// stand-in main program.
#include "update/UpdateFlow.h"
#include "UpdateTestSupport.h"
#include "common/CommonRoutines.h"
#include "common/SettingsStore.h"
#include "transfer/EchoProbe.h"
#include "update/RunningMainProgram.h"
#include "update/UpdateFlags.h"
#include "updater/TfrmMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

using namespace updatetest;

namespace {
class NoEcho : public EchoProbe {
public:
    std::optional<bool> echo(const QString&, int, int) const override { return std::nullopt; }
};

class RecordingUi : public UpdateFlowUi {
public:
    void setStatusText(const QString& t) override { status.append(t); }
    void setPhase(const QString& t) override { phases.append(t); }
    void setProgress(qint64 received, qint64 total) override
    {
        if (total > 0 && received > total)
            overTotal = true;
        lastTotal = total;
    }
    void setCancelEnabled(bool) override {}
    QStringList status, phases;
    qint64 lastTotal = 0;
    bool overTotal = false;
};

class UpdateFlowTest : public ::testing::Test {
protected:
    explicit UpdateFlowTest(bool slow = false) : servers(slow), key(work.path())
    {
        SettingsStore::setDirectory(work.path());
        QDir(work.path()).mkpath(QStringLiteral("app"));
        app = work.file(QStringLiteral("app")) + QLatin1Char('/');
        // Downloads go to a temporary folder of this test, not the one other tests watch.
        QDir(work.path()).mkpath(QStringLiteral("tmp"));
        qputenv("TMPDIR", work.file(QStringLiteral("tmp")).toLocal8Bit());
        servers.configure();
        servers.writeUpdaterList();
        key.trust();
    }
    ~UpdateFlowTest() override { qunsetenv("TMPDIR"); }
    // An archive on the FTP server, signed unless told otherwise.
    void publish(const QString& name, const QString& version, const QList<ZipEntry>& entries,
                 bool sign = true)
    {
        const QString path = servers.folder() + QLatin1Char('/') + name;
        makeZip(path, entries);
        if (sign)
            key.sign(path, version);
    }
    void flag(const UpdateFlags& f) { f.write(); }
    static QString value(const QString& k) { return SettingsStore::open()->value(k).toString(); }

    void runFlow(const QString& kind, std::function<ModalResult(const MessageRequest&)> answer = {})
    {
        boxes.reset(); // a box answerer restores the one before it, so they must not overlap
        boxes =
            std::make_unique<ScriptedMessageUi>(answer ? answer : [](const MessageRequest&) { return mrNo; });
        UpdateFlow flow(ui, probe, app);
        flow.endMainProgram = [this] {
            ++mainProgramEnded;
            return true;
        };
        flow.startMainProgram = [this](const QString& p) { restarted.append(p); };
        flow.run({kind});
        failures = flow.failures();
    }

    TempDir work;
    UpdateServers servers;
    SigningKey key;
    QString app;
    NoEcho probe;
    RecordingUi ui;
    std::unique_ptr<ScriptedMessageUi> boxes;
    int mainProgramEnded = 0;
    QStringList restarted;
    QStringList failures;
};

TEST_F(UpdateFlowTest, TemplateArchivesAreInstalledInOrderAndTheRestartOffered)
{
    publish(QStringLiteral("templates4.zip"), QStringLiteral("4"),
            {{QStringLiteral("Templates/version.txt"), "4"}, {QStringLiteral("Templates/Neu4.rtm"), "n4"}});
    publish(QStringLiteral("templates5.zip"), QStringLiteral("5"),
            {{QStringLiteral("Templates/version.txt"), "5"}});
    UpdateFlags f;
    f.autoUpdate = true;
    f.templates = {true, 3, 5};
    flag(f);

    runFlow(QStringLiteral("2"), [](const MessageRequest&) { return mrYes; });

    EXPECT_EQ(mainProgramEnded, 1);
    EXPECT_EQ(ui.phases,
              (QStringList{QStringLiteral("Template-Update 4"), QStringLiteral("Template-Update 5")}));
    EXPECT_TRUE(ui.status.contains(UpdateFlow::StatusLaden));
    EXPECT_GT(ui.lastTotal, 0); // the archive's size is known from the start
    EXPECT_FALSE(ui.overTotal);
    EXPECT_EQ(readFile(app + QStringLiteral("Templates/version.txt")), "5");
    EXPECT_EQ(readFile(app + QStringLiteral("Templates/Neu4.rtm")), "n4");
    EXPECT_EQ(value(QStringLiteral("Updates/Templates")), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("Settings/AutoUpdate")), QStringLiteral("0"));
    ASSERT_EQ(boxes->asked.size(), 1);
    EXPECT_EQ(boxes->asked[0].text, ExpandLineBreaks(UpdateFlow::Erfolgreich));
    EXPECT_EQ(restarted, QStringList{app + QStringLiteral("nuvik")});
    EXPECT_TRUE(failures.isEmpty());
}

TEST_F(UpdateFlowTest, DatabaseArchivesFollowTheKindAndTheRange)
{
    publish(QStringLiteral("dbupdate166.zip"), QStringLiteral("166"),
            {{QStringLiteral("Updates/166.sql"), "x"}});
    // A client installation leaves the database archives to the server's.
    flag({true, false, {true, 165, 166}, {}});
    runFlow(QStringLiteral("3"));
    EXPECT_FALSE(QFile::exists(app + QStringLiteral("Updates/166.sql")));
    EXPECT_EQ(value(QStringLiteral("Updates/DB")), QStringLiteral("1"));

    // "VonDB" equal to "BisDB": nothing to fetch, the flag is cleared.
    flag({true, false, {true, 166, 166}, {}});
    runFlow(QStringLiteral("2"));
    EXPECT_TRUE(ui.phases.isEmpty());
    EXPECT_EQ(value(QStringLiteral("Updates/DB")), QStringLiteral("0"));

    // A kind that is none installs nothing and does not even end the main program.
    flag({true, true, {}, {}});
    runFlow(QStringLiteral("4"));
    EXPECT_EQ(mainProgramEnded, 2);
    EXPECT_EQ(value(QStringLiteral("Updates/Programm")), QStringLiteral("1"));
}

TEST_F(UpdateFlowTest, TamperedUnsafeAndMissingArchivesAreRefusedAndKeepTheirFlags)
{
    publish(QStringLiteral("dbupdate166.zip"), QStringLiteral("166"),
            {{QStringLiteral("Updates/166.sql"), "gut"}});
    // Signed, then changed on the server.
    publish(QStringLiteral("dbupdate167.zip"), QStringLiteral("167"),
            {{QStringLiteral("Updates/167.sql"), "gut"}});
    makeZip(servers.folder() + QStringLiteral("/dbupdate167.zip"),
            {{QStringLiteral("Updates/167.sql"), "böse"}});
    flag({true, false, {true, 165, 168}, {true, 1, 2}});
    runFlow(QStringLiteral("2"), [](const MessageRequest&) { return mrNo; });

    EXPECT_EQ(readFile(app + QStringLiteral("Updates/166.sql")), "gut");
    EXPECT_FALSE(QFile::exists(app + QStringLiteral("Updates/167.sql")));
    // 166 is done; the next run starts after it. The templates were not reached.
    EXPECT_EQ(value(QStringLiteral("Updates/DB")), QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("Updates/VonDB")), QStringLiteral("166"));
    EXPECT_EQ(value(QStringLiteral("Updates/Templates")), QStringLiteral("1"));
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].startsWith(QStringLiteral("dbupdate167.zip: die Signatur")))
        << failures[0].toStdString();
    ASSERT_EQ(boxes->asked.size(), 1);
    EXPECT_EQ(boxes->asked[0].icon, MessageIcon::Warning);
    EXPECT_TRUE(boxes->asked[0].text.contains(QStringLiteral("nicht vollständig")));
    EXPECT_TRUE(restarted.isEmpty()); // the user said No; Yes would start the old main program

    // A properly signed archive with an entry that climbs out of the program folder.
    publish(QStringLiteral("dbupdate167.zip"), QStringLiteral("167"),
            {{QStringLiteral("Updates/167.sql"), "x"}, {QStringLiteral("../../ausbruch.txt"), "x"}});
    runFlow(QStringLiteral("2"));
    EXPECT_FALSE(QFile::exists(app + QStringLiteral("Updates/167.sql")));
    EXPECT_FALSE(QFile::exists(work.file(QStringLiteral("ausbruch.txt"))));
    EXPECT_EQ(value(QStringLiteral("Updates/VonDB")), QStringLiteral("166"));

    // An archive the server does not have.
    QFile::remove(servers.folder() + QStringLiteral("/dbupdate167.zip"));
    runFlow(QStringLiteral("2"));
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].startsWith(QStringLiteral("dbupdate167.zip"))) << failures[0].toStdString();
    EXPECT_EQ(value(QStringLiteral("Updates/VonDB")), QStringLiteral("166"));
    // No download is left behind, whichever way its step ended.
    const QString temp = QFileInfo(TempFileName()).absolutePath();
    EXPECT_EQ(QDir(temp).entryList(QDir::Files).size(), 1);
}

TEST_F(UpdateFlowTest, WithoutAUsableListTheProgramEndsInOrder)
{
    QFile::remove(servers.folder() + QStringLiteral("/nuvik8auto.php"));
    flag({true, true, {}, {}});
    runFlow(QStringLiteral("2"));
    ASSERT_EQ(boxes->asked.size(), 1);
    // The message goes on with the list's address and why it could not be loaded.
    EXPECT_TRUE(boxes->asked[0].text.startsWith(ExpandLineBreaks(UpdateFlow::KeineListe)))
        << boxes->asked[0].text.toStdString();
    EXPECT_EQ(value(QStringLiteral("Updates/Programm")), QStringLiteral("1"));

    SettingsStore::writeString(QStringLiteral("Update"), QStringLiteral("Server"),
                               QStringLiteral("http://127.0.0.1:1"));
    runFlow(QStringLiteral("2"));
    ASSERT_EQ(boxes->asked.size(), 1);
    EXPECT_EQ(boxes->asked[0].text, ExpandLineBreaks(UpdateFlow::KeineVerbindung));
}

class SlowUpdateFlowTest : public UpdateFlowTest {
protected:
    SlowUpdateFlowTest() : UpdateFlowTest(true) {}
};

TEST_F(SlowUpdateFlowTest, TheWindowShowsTheDownloadAndCancelsItFromTheKeyboard)
{
    QByteArray big(1024 * 1024, '\0');
    for (char& c : big)
        c = char(QRandomGenerator::global()->generate());
    publish(QStringLiteral("nuvikserver.zip"), QStringLiteral("v9.0.0.2"), {{QStringLiteral("nuvik"), big}});
    flag({true, true, {}, {}});
    ScriptedMessageUi yes([](const MessageRequest&) { return mrYes; });

    Zapfel::TfrmMain w({QStringLiteral("2")});
    w.flow().endMainProgram = [] { return true; };
    w.show();
    bool shot = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &w, [&] {
        if (shot || !w.btnAbbruch->isEnabled() || w.lblKB->text().isEmpty() ||
            w.lblKB->text().startsWith(QStringLiteral("0 ")))
            return;
        shot = true;
        w.grab().save(QDir::tempPath() + QStringLiteral("/zapfel-download.png"));
        // The window cannot be closed under the running update.
        w.close();
        EXPECT_TRUE(w.isVisible());
        w.btnAbbruch->setFocus();
        QTest::keyClick(w.btnAbbruch, Qt::Key_Space);
    });
    watch.start(20);
    QEventLoop loop;
    QObject::connect(&w, &Zapfel::TfrmMain::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();

    EXPECT_TRUE(shot);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(w.flow().cancelled());
    ASSERT_EQ(yes.asked.size(), 1); // "Wirklich abbrechen?" and no restart question
    EXPECT_EQ(yes.asked[0].text, UpdateFlow::FrageAbbrechen);
    EXPECT_EQ(w.lblUpdate->text(), QStringLiteral("Programm-Update"));
    EXPECT_TRUE(w.lblKB->text().endsWith(QStringLiteral(" Bytes")));
    EXPECT_FALSE(QFile::exists(app + QStringLiteral("nuvik")));
    EXPECT_EQ(value(QStringLiteral("Updates/Programm")), QStringLiteral("1"));
}

TEST_F(UpdateFlowTest, ZapfelEndsTheRunningMainProgramInstallsAndRestartsIt)
{
    // The program folder holds the update program and a stand-in main program "nuvik".
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZAPFEL_BINARY), app + QStringLiteral("zapfel")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(STANDIN_BINARY), app + QStringLiteral("nuvik")));
    const QString runtime = work.file(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("NUVIK_SETTINGS_DIR"), work.path());
    env.insert(QStringLiteral("NUVIK_MESSAGES"), QStringLiteral("stderr"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ZAPFEL_SCREENSHOT"), QDir::tempPath() + QStringLiteral("/zapfel.png"));

    const QString marker = work.file(QStringLiteral("standin"));
    env.insert(QStringLiteral("NUVIK_STANDIN_MARKER"), marker);
    QProcess standIn;
    standIn.setProcessEnvironment(env);
    standIn.start(app + QStringLiteral("nuvik"), {});
    for (int i = 0; i < 200 && !QFile::exists(marker + QStringLiteral(".ready")); ++i)
        QTest::qWait(25);
    ASSERT_TRUE(QFile::exists(marker + QStringLiteral(".ready")));
    QFile::remove(marker + QStringLiteral(".ready"));

    publish(QStringLiteral("templates2.zip"), QStringLiteral("2"),
            {{QStringLiteral("Templates/Neu.rtm"), "neu"}});
    flag({true, false, {}, {true, 1, 2}});

    // Without the installation kind the update program closes at once and touches nothing.
    QProcess idle;
    idle.setProcessEnvironment(env);
    idle.start(app + QStringLiteral("zapfel"), {});
    ASSERT_TRUE(idle.waitForFinished(10000));
    EXPECT_EQ(idle.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_FALSE(QFile::exists(app + QStringLiteral("Templates/Neu.rtm")));

    QProcess zapfel;
    zapfel.setProcessEnvironment(env);
    zapfel.start(app + QStringLiteral("zapfel"), {QStringLiteral("2")});
    ASSERT_TRUE(zapfel.waitForFinished(60000)) << zapfel.readAllStandardError().toStdString();
    const QByteArray messages = zapfel.readAllStandardError();
    EXPECT_EQ(zapfel.exitCode(), 0) << messages.toStdString();
    // The stand-in was asked to quit and ended on its own terms.
    EXPECT_TRUE(standIn.waitForFinished(5000));
    EXPECT_EQ(readFile(marker), "ended");
    EXPECT_EQ(readFile(app + QStringLiteral("Templates/Neu.rtm")), "neu");
    EXPECT_EQ(value(QStringLiteral("Updates/Templates")), QStringLiteral("0"));
    EXPECT_TRUE(messages.contains("Das Update wurde erfolgreich geladen und entpackt."))
        << messages.toStdString();
    // The restart (the default answer) started the main program of the program folder again.
    for (int i = 0; i < 200 && !QFile::exists(marker + QStringLiteral(".ready")); ++i)
        QTest::qWait(25);
    EXPECT_TRUE(QFile::exists(marker + QStringLiteral(".ready")));
    // End the restarted stand-in through the same path.
    SettingsStore::setDirectory(work.path());
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    EXPECT_TRUE(RunningMainProgram::end(0, 5000));
    qunsetenv("XDG_RUNTIME_DIR");
}
} // namespace
