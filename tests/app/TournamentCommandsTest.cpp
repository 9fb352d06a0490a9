// The tournament-file commands of the main window on a real data module and a real network server
// on 127.0.0.1 with a scripted station.
#include "app/TournamentCommands.h"
#include "ScriptedStation.h"
#include "TestFirebird.h"
#include "app/StationHandOver.h"
#include "app/TfrmMain.h"
#include "app/TfrmNetToClose.h"
#include "app/TournamentFileDialogs.h"
#include "common/CommonRoutines.h"
#include "common/SettingsStore.h"
#include "data/DataMod.h"
#include "data/Statement.h"
#include "data/TournamentArchive.h"
#include "data/Transaction.h"
#include "forms/NullFormsHost.h"
#include "net/DatabaseLogin.h"
#include "net/NetworkServer.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
// Answers the file dialogs from a list, recording what they were shown with.
class ScriptedDialogs : public TournamentFileDialogs {
public:
    // Taken from the front, one per dialog shown; an empty string stands for a cancelled dialog.
    QStringList answers;
    QStringList shown;
    // Records the call, then hands out the next answer. Once the list is used up it returns an
    // empty name, so a command that shows its dialog again comes to an end: with {existing}, the
    // first call returns existing and the second one cancels.
    QString next(const QString& what)
    {
        shown << what;
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
    QString openFile() override { return next(QStringLiteral("open")); }
    // Folder and suggested name are recorded together as "save folder|name".
    QString saveFile(const QString& folder, const QString& name) override
    {
        return next(QStringLiteral("save ") + folder + QLatin1Char('|') + name);
    }
    QString backupFile(const QString& dataDir) override { return next(QStringLiteral("backup ") + dataDir); }
};

// Passes each question on to the data module when it is asked, so the server gets the current port
// and file name and not those from the time of its start. The module is borrowed, not owned.
class Login : public DatabaseLogin {
public:
    explicit Login(TDataMod& dm) : m_dm(dm) {}
    bool DatabaseConnected() const override { return m_dm.FBConnection.isOpen(); }
    int FirebirdPort() const override { return m_dm.Port(); }
    QString DatabaseName() const override { return m_dm.DatabaseName; }

private:
    TDataMod& m_dm;
};

QStringList texts(const ScriptedMessageUi& ui)
{
    QStringList t;
    for (const MessageRequest& r : ui.asked)
        t << r.text;
    return t;
}
} // namespace

// Each test gets its own copy of the base database, a data module on it and a main window whose
// save hook leads back into the commands. The network is left out unless a test calls
// startNetwork(); without it the commands run with no hand-over.
class TournamentCommandsTest : public ::testing::Test {
protected:
    // The folder for the Firebird instance is made once and used by the whole suite, while the
    // data folder is new for each test.
    static void SetUpTestSuite() { shared = std::make_unique<TempDir>(); }
    static void TearDownTestSuite() { shared.reset(); }

    void SetUp() override
    {
        data = std::make_unique<TempDir>();
        // The slash at the end is needed because file names are appended to this string directly.
        dataDir = data->path() + QLatin1Char('/');
        ASSERT_TRUE(QFile::copy(QStringLiteral(NUVIK_BASE_DB), dataDir + QStringLiteral("NUVIK.FDB")));
        // QFile::copy takes over the permissions of the source, so write access for the owner is
        // set here whatever the base file allows.
        QFile::setPermissions(dataDir + QStringLiteral("NUVIK.FDB"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Has to come before the data module is created, which then starts with this folder and
        // these ports.
        TestFirebird::PointDataModAt(dataDir, shared->file(QStringLiteral("instance")),
                                     TestFirebird::freePortBlock(4));
        dm = std::make_unique<TDataMod>();
        dm->DataModuleCreate();
        // A failed ASSERT in SetUp skips the test body but TearDown still runs, so TearDown has to
        // cope with members that were never made.
        ASSERT_FALSE(dm->StartFailure);
        // No stations, nothing to stop; saving goes through the commands.
        main = std::make_unique<TfrmMain>(TfrmMain::Hooks{[] { return 0; }, [] { return 0; },
                                                          [this] { return commands->Speichern(); }, [] {},
                                                          [] {}, [] {}});
        // The save hook of the main window reads this member when it is called, not when it is
        // made. That is why the window can be built first, although the commands need the window.
        commands = std::make_unique<TournamentCommands>(*main, *dm, dialogs);
        commands->connectActions();
    }

    void TearDown() override
    {
        // Users go before what they use: the hand-over refers to the dialog and the server, the
        // commands to the window and the data module.
        handOver.reset();
        // The dialog also has the main window as its Qt parent. It must go before the window,
        // which would otherwise delete it a second time.
        netToClose.reset();
        if (server) {
            ScriptedMessageUi quiet;
            // The server is stopped while the data module still exists, because its login object
            // reads from that module.
            server->StopTCPServer();
            server->StopUDPServer();
        }
        commands.reset();
        main.reset();
        dm.reset();
        data.reset();
    }

    void startNetwork()
    {
        NetServerSettings s;
        s.listenAddress = QHostAddress(QHostAddress::LocalHost);
        // With port 0 the system picks a free one; tests ask TcpPort() for the real number.
        s.udpPort = 0;
        s.tcpPort = 0;
        // The three waits are in milliseconds and kept short, so that stopping the server does not
        // hold up the suite.
        s.goodByeWaitMs = 50;
        s.stopWaitMs = 50;
        s.stopExtraWaitMs = 500;
        server = std::make_unique<NetworkServer>(s);
        server->SetVersion(QStringLiteral("v9.0.0.0"));
        login = std::make_unique<Login>(*dm);
        server->SetDatabaseLogin(login.get());
        ASSERT_TRUE(server->Start());
        QObject::connect(dm.get(), &TDataMod::AllowOpenChanged, server.get(),
                         [this](bool allow) { server->SetAllowOpen(allow); });
        // The signal reports later changes; the state at this moment has to be set by hand.
        server->SetAllowOpen(true);
        netToClose = std::make_unique<TfrmNetToClose>(*server, main->NetCloseAbort, main.get());
        handOver = std::make_unique<StationHandOver>(*server, *netToClose, main->NetCloseAbort);
        commands->setHandOver(handOver.get());
    }

    void setVeranstalter(const QString& name)
    {
        Transaction tr(dm->FBConnection);
        tr.start();
        Statement q(tr, QStringLiteral("update CONF set VERANSTALTER = :v"));
        q.param(QStringLiteral("v")) = name;
        q.execute();
        tr.commit();
    }

    // The empty string comes back both for an empty column and for a table without a row.
    QString veranstalter()
    {
        Transaction tr(dm->FBConnection);
        tr.start();
        Statement q(tr, QStringLiteral("select VERANSTALTER from CONF"));
        q.execute();
        return q.next() ? q.field(0).toString() : QString();
    }

    static inline std::unique_ptr<TempDir> shared;
    // The main window without the program around it; it outlives every window of the test.
    InstalledNullFormsHost host;
    std::unique_ptr<TempDir> data;
    QString dataDir;
    ScriptedDialogs dialogs;
    std::unique_ptr<TDataMod> dm;
    std::unique_ptr<TfrmMain> main;
    std::unique_ptr<TournamentCommands> commands;
    // Declared before the server, which keeps a pointer to it, so that it is destroyed after the
    // server.
    std::unique_ptr<Login> login;
    std::unique_ptr<NetworkServer> server;
    std::unique_ptr<TfrmNetToClose> netToClose;
    std::unique_ptr<StationHandOver> handOver;
};

TEST_F(TournamentCommandsTest, SaveAsAsksBeforeOverwritingAndTheSavedFileLeadsTheRecentFiles)
{
    const QString existing = data->file(QStringLiteral("alt.tur"));
    // The temporary closes at the end of the statement and leaves an empty file. Its size of 0
    // later shows that nothing was written into it.
    QFile(existing).open(QIODevice::WriteOnly);
    const QString target = data->file(QStringLiteral("Hallenturnier.tur"));
    main->addRecentFile(target);
    main->addRecentFile(existing);
    // The flag is false while there are unsaved changes and true after a save, as the checks below
    // show.
    main->setDatenSindNeu(false);

    // An existing file answered No shows the dialog again; Cancel then ends without saving.
    dialogs.answers = {existing};
    ScriptedMessageUi no([](const MessageRequest&) { return mrNo; });
    EXPECT_FALSE(commands->SpeichernUnter());
    EXPECT_EQ(texts(no), QStringList{TournamentCommands::FrageUeberschreiben});
    EXPECT_EQ(dialogs.shown.size(), 2);
    EXPECT_EQ(QFileInfo(existing).size(), 0);
    EXPECT_FALSE(main->DatenSindNeu());

    dialogs.answers = {target};
    ScriptedMessageUi yes([](const MessageRequest&) { return mrYes; });
    // Runs through the action and not the method, so the wiring done by connectActions() is
    // covered too.
    main->action(QStringLiteral("miSpeichernUnter"))->trigger();
    EXPECT_TRUE(main->DatenSindNeu());
    EXPECT_EQ(main->AktuelleDatei, target);
    // Before the save the order was existing, target. Saving moves target to the front instead of
    // adding it again.
    EXPECT_EQ(main->recentFiles().mid(0, 2), (QStringList{target, existing}));
    EXPECT_EQ(main->recentFiles().count(target), 1) << "a file is listed once, newest first";
    EXPECT_TRUE(main->windowTitle().contains(target));
    EXPECT_TRUE(main->statusItem(QStringLiteral("statLastSaved"))
                    ->text()
                    .startsWith(TournamentCommands::ZuletztGespeichert));
    // The check above would also hold for the text shown before the first save, which ends in
    // "n/a".
    EXPECT_NE(main->statusItem(QStringLiteral("statLastSaved"))->text(),
              TournamentCommands::ZuletztGespeichert + QStringLiteral("n/a"));
    EXPECT_EQ(main->statusText(), TournamentCommands::StatusGespeichert);
    QString version;
    EXPECT_TRUE(TournamentArchive::readVersion(target, version));
    // The command is free again after the bracket.
    EXPECT_TRUE(main->action(QStringLiteral("miSpeichern"))->isEnabled());
}

TEST_F(TournamentCommandsTest, AFailedSaveKeepsTheChangesUnsavedAndTheProgramOpen)
{
    // The folder "fehlt" does not exist, so the archive cannot be written there.
    main->AktuelleDatei = data->file(QStringLiteral("fehlt/Turnier.tur"));
    main->setDatenSindNeu(false);
    main->show();
    ScriptedMessageUi yes([](const MessageRequest&) { return mrYes; });
    // The user said yes, yet the result is mrCancel: a caller must not go on as if the changes
    // were saved.
    EXPECT_EQ(commands->AskSaveChanges(), mrCancel);
    EXPECT_FALSE(main->DatenSindNeu());

    yes.asked.clear();
    // Closing asks and then saves through the hook from SetUp; the failed save keeps the window
    // open.
    EXPECT_FALSE(main->close());
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(texts(yes), (QStringList{TfrmMain::FrageTurnierSpeichern,
                                       ExpandLineBreaks(TournamentFiles::MeldungSpeicherFehler)}));
    EXPECT_FALSE(main->DatenSindNeu());
    EXPECT_TRUE(dm->FBConnection.isOpen());
}

TEST_F(TournamentCommandsTest, NewAsksAboutLungersBeforeHorsesAndARecentFileThatIsGoneIsRemoved)
{
    setVeranstalter(QStringLiteral("Vorher"));
    main->AktuelleDatei = QStringLiteral("/irgendwo/x.tur");
    ScriptedMessageUi ui([](const MessageRequest&) { return mrNo; });
    main->action(QStringLiteral("miNeu"))->trigger();
    EXPECT_EQ(texts(ui),
              (QStringList{TournamentCommands::FrageLongenfuehrer, TournamentCommands::FragePferde}));
    // "Vorher" was written into the old database, so an empty name proves that a new one is in
    // use.
    EXPECT_TRUE(veranstalter().isEmpty());
    EXPECT_TRUE(main->AktuelleDatei.isEmpty());
    EXPECT_TRUE(main->windowTitle().contains(QStringLiteral("Neues Turnier")));

    const QString gone = data->file(QStringLiteral("weg.tur"));
    main->addRecentFile(gone);
    main->addRecentFile(data->file(QStringLiteral("bleibt.tur")));
    ui.asked.clear();
    // Newest first, the list now begins with bleibt.tur and weg.tur, which gives the missing file
    // index 1.
    main->OpenRecentFile(gone, 1);
    EXPECT_EQ(texts(ui), QStringList{ExpandLineBreaks(TournamentCommands::MeldungNichtOeffnen + gone)});
    EXPECT_EQ(main->recentFiles().value(0), data->file(QStringLiteral("bleibt.tur")));
    EXPECT_FALSE(main->recentFiles().contains(gone));
    EXPECT_EQ(dialogs.shown, QStringList{QStringLiteral("open")}) << "the open dialog follows";
}

TEST_F(TournamentCommandsTest, SavingWaitsUntilTheStationClosedTheDatabaseAndFreesItAfterwards)
{
    startNetwork();
    ScriptedStation a;
    ASSERT_TRUE(a.SignOn(server->TcpPort(), QStringLiteral("{A}"), server->Version()));
    a.Send(NetJob::DatabaseOpened);
    // The station's message arrives through the event loop; saving before it is counted would find
    // no station to wait for.
    ASSERT_TRUE(WaitUntil([&] { return server->ConnectedDBClientsCount() == 1; }));

    const QString tur = data->file(QStringLiteral("Turnier.tur"));
    main->AktuelleDatei = tur;
    main->setDatenSindNeu(false);
    bool writtenBeforeRelease = false;
    const auto release =
        QObject::connect(&a, &ScriptedStation::JobReceived, &a, [&](const NetProtocol::JobLine& line) {
            if (line.job != NetJob::SaveTournament)
                return;
            // The timer fires while Speichern() is still waiting, which works because that wait
            // keeps the event loop running. The file is looked for just before the station lets
            // go.
            QTimer::singleShot(300, &a, [&] {
                writtenBeforeRelease = QFileInfo::exists(tur);
                EXPECT_TRUE(netToClose->isVisible());
                a.Send(NetJob::DatabaseClosed);
            });
        });
    ScriptedMessageUi ui;
    EXPECT_TRUE(commands->Speichern());
    EXPECT_FALSE(writtenBeforeRelease);
    EXPECT_TRUE(QFileInfo::exists(tur));
    EXPECT_TRUE(main->DatenSindNeu());
    const auto free = a.WaitForJob(NetJob::DatabaseFree);
    ASSERT_TRUE(free);
    // The part before the semicolon is empty; with port 3050 the payload would be ";3050".
    EXPECT_EQ(free->payload, QStringLiteral(";%1").arg(dm->Port()));
    EXPECT_FALSE(netToClose->isVisible());

    // Cancelled: nothing is saved, the database is freed all the same.
    QObject::disconnect(release);
    // Otherwise the job from the first save would satisfy the HasJob check at the end.
    a.ClearReceived();
    a.Send(NetJob::DatabaseOpened);
    ASSERT_TRUE(WaitUntil([&] { return server->ConnectedDBClientsCount() == 1; }));
    QFile::remove(tur);
    main->setDatenSindNeu(false);
    // The station no longer answers, so the click on the dialog's button is what ends the wait.
    QTimer::singleShot(300, netToClose.get(), [&] { netToClose->btnAbbrechen->click(); });
    EXPECT_FALSE(commands->Speichern());
    EXPECT_FALSE(QFileInfo::exists(tur));
    EXPECT_FALSE(main->DatenSindNeu());
    EXPECT_TRUE(a.HasJob(NetJob::SaveTournament));
    EXPECT_TRUE(a.WaitForJob(NetJob::DatabaseFree));
    EXPECT_TRUE(ui.asked.isEmpty());
}
