// The network overview and the hand-over dialog over a real server on 127.0.0.1 with scripted
// stations.
#include "ScriptedStation.h"
#include "TempDir.h"
#include "app/TfrmNetToClose.h"
#include "app/TfrmNetzwerkServer.h"
#include "common/CommonRoutines.h"
#include "common/SettingsStore.h"
#include "forms/NullFormsHost.h"
#include "net/NetworkServer.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
// Gives each test a started server of its own on the loopback address, with its settings in a
// temporary folder. Members go in reverse order of declaration, so the server is destroyed first,
// then the forms host, and the folder last.
class NetworkWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SettingsStore::setDirectory(dir.path());
        NetServerSettings s;
        s.listenAddress = QHostAddress(QHostAddress::LocalHost);
        // Port 0 lets the system choose free ports, so tests do not collide with a running server.
        // Stations therefore have to ask the server for TcpPort() once it has started.
        s.udpPort = 0;
        s.tcpPort = 0;
        s.goodByeWaitMs = 50;
        s.stopWaitMs = 50;
        s.stopExtraWaitMs = 500;
        server = std::make_unique<NetworkServer>(s);
        server->SetVersion(QStringLiteral("v9.0.0.0"));
        ASSERT_TRUE(server->Start());
    }
    void TearDown() override
    {
        // A ScriptedMessageUi takes the messages from its construction on, without being handed to
        // anyone. Here it covers whatever is asked while the server stops.
        ScriptedMessageUi quiet;
        server->StopTCPServer();
        server->StopUDPServer();
    }

    TempDir dir;
    // The windows are shown without the program around them.
    InstalledNullFormsHost host;
    std::unique_ptr<NetworkServer> server;
};
} // namespace

TEST(NetworkOverviewLines, ColourAndWeightFollowStateAndLosses)
{
    struct Case {
        const char* line;
        QColor colour;
        bool bold;
    };
    // lineColor gets nothing but the text of the line, so state and losses are read from its
    // wording. With 0 TimeOuts the state alone decides between red, black and gray; at 10 TimeOuts
    // a connected station turns orange and bold.
    for (const Case& c :
         {Case{"Kasse (10.0.0.2  |  verschollen  |  0 TimeOuts)", Qt::red, true},
          Case{"Kasse (10.0.0.2  |  DB verbunden  |  10 TimeOuts)", QColor(255, 128, 0), true},
          Case{"Kasse (10.0.0.2  |  DB verbunden  |  0 TimeOuts)", Qt::black, false},
          Case{"Kasse (10.0.0.2  |  abgemeldet  |  0 TimeOuts)", Qt::gray, false}}) {
        // Starts from false for each line, so a result left over from the previous case cannot
        // pass for this one.
        bool bold = false;
        EXPECT_EQ(TfrmNetzwerkServer::lineColor(QLatin1String(c.line), &bold), c.colour) << c.line;
        EXPECT_EQ(bold, c.bold) << c.line;
    }
}

TEST_F(NetworkWindowTest, NicknameSaveButtonAndTaken)
{
    TfrmNetzwerkServer w(*server);
    EXPECT_EQ(w.edNickname->text(), QStringLiteral("Server"));
    EXPECT_FALSE(w.btnSaveNickname->isEnabled());
    // "ok" is also the reply that grants a station its nickname, and "|" divides the parts of a
    // station's line in the list.
    for (const char* refused : {"ok", "|", ""}) {
        w.edNickname->setText(QLatin1String(refused));
        EXPECT_FALSE(w.btnSaveNickname->isEnabled()) << refused;
    }
    ScriptedStation a;
    ASSERT_TRUE(a.SignOn(server->TcpPort(), QStringLiteral("{A}"), server->Version()));
    ASSERT_EQ(a.SetNickname(QStringLiteral("Kasse")), QStringLiteral("ok"));
    w.edNickname->setText(QStringLiteral("Kasse"));
    // A name taken by a station still enables the button. The clash is found only on the click,
    // which shows the message and puts the server's current name back into the field.
    ASSERT_TRUE(w.btnSaveNickname->isEnabled());
    ScriptedMessageUi ui;
    w.btnSaveNickname->click();
    ASSERT_EQ(ui.asked.size(), 1);
    EXPECT_EQ(ui.asked[0].text, TfrmNetzwerkServer::NicknameVergeben);
    EXPECT_EQ(w.edNickname->text(), QStringLiteral("Server"));

    w.edNickname->setText(QStringLiteral("Turnierbüro"));
    w.btnSaveNickname->click();
    EXPECT_EQ(server->Nickname(), QStringLiteral("Turnierbüro"));
    EXPECT_FALSE(w.btnSaveNickname->isEnabled());
    TfrmNetzwerkServer again(*server);
    EXPECT_EQ(again.edNickname->text(), QStringLiteral("Turnierbüro")) << "kept in the settings";
}

TEST_F(NetworkWindowTest, TheLogKeepsTheNewestLinesUpToItsLimitAndTheServerMayRenameItsCase)
{
    TfrmNetzwerkServer w(*server);
    // Numbers the lines from 0 to the limit plus 99, so exactly the oldest hundred, 0 to 99, have
    // to drop out.
    for (int i = 0; i < TfrmNetzwerkBasis::MaxProtokollZeilen + 100; ++i)
        w.Display(QStringLiteral("Zeile %1").arg(i));
    // A hidden log is not laid out; the lines reach it together once it is shown.
    WaitUntil([] { return false; }, 3 * TfrmNetzwerkBasis::ProtokollIntervallMs);
    // The condition of the wait before this is never true, so three full intervals have passed and
    // the log is still empty.
    EXPECT_TRUE(w.meProt->toPlainText().isEmpty());
    w.show();
    ASSERT_TRUE(WaitUntil([&] {
        return w.meProt->toPlainText().endsWith(
            QStringLiteral("Zeile %1").arg(TfrmNetzwerkBasis::MaxProtokollZeilen + 99));
    }));
    EXPECT_EQ(w.meProt->blockCount(), TfrmNetzwerkBasis::MaxProtokollZeilen);
    EXPECT_FALSE(w.meProt->toPlainText().contains(QStringLiteral(": Zeile 99\n")));
    // Shown, the lines reach the log shortly after they were written.
    w.Display(QStringLiteral("Zeile danach"));
    ASSERT_TRUE(WaitUntil([&] { return w.meProt->toPlainText().endsWith(QStringLiteral("Zeile danach")); }));

    // Only the stations' names are taken; the server's own name may change its spelling.
    w.edNickname->setText(QStringLiteral("SERVER"));
    w.btnSaveNickname->click();
    EXPECT_EQ(server->Nickname(), QStringLiteral("SERVER"));
}

TEST_F(NetworkWindowTest, OldStationLinesGoWithoutAQuestionAndShowingResetsTimeOuts)
{
    TfrmNetzwerkServer w(*server);
    w.show(); // a hidden window's list is drawn when it is shown
    ScriptedStation a, b;
    ASSERT_TRUE(a.SignOn(server->TcpPort(), QStringLiteral("{A}"), server->Version()));
    ASSERT_TRUE(b.SignOn(server->TcpPort(), QStringLiteral("{B}"), server->Version()));
    b.Abort(); // gone without good-bye
    // The server notices the lost connection some time after Abort(), so both the list and the
    // server's record are awaited before the row is used.
    ASSERT_TRUE(WaitUntil([&] { return w.ClientListe->count() == 2 && server->OldClients().size() == 1; }));
    EXPECT_TRUE(w.ClientListe->item(1)->text().contains(QStringLiteral("verschollen")));
    EXPECT_EQ(w.ClientListe->item(1)->foreground().color(), QColor(Qt::red));

    w.ClientListe->item(1)->setSelected(true);
    ScriptedMessageUi ui;
    w.btnRemoveClientClick();
    EXPECT_TRUE(ui.asked.isEmpty());
    EXPECT_EQ(w.ClientListe->count(), 1);
    EXPECT_TRUE(server->OldClients().isEmpty());

    // A signed-on station is only forced off after Yes.
    ScriptedMessageUi no([](const MessageRequest&) { return mrNo; });
    // Only {A} is left, so it is now row 0. The question goes to the ScriptedMessageUi made last,
    // although the earlier one still exists.
    w.ClientListe->item(0)->setSelected(true);
    w.btnRemoveClientClick();
    ASSERT_EQ(no.asked.size(), 1);
    EXPECT_EQ(no.asked[0].text, ExpandLineBreaks(TfrmNetzwerkServer::FrageEinenAbmelden));
    EXPECT_EQ(server->ConnectedClientsCount(), 1);

    server->SetTimeOuts(3);
    // Hidden first, so that exec() really shows the window again; that showing is what sets the 3
    // time-outs back to 0.
    w.hide();
    // exec() blocks until the dialog closes, so the click is queued beforehand and runs inside its
    // event loop.
    QTimer::singleShot(0, &w, [&] { w.btnOK()->click(); });
    w.exec();
    EXPECT_EQ(server->TimeOuts(), 0);
}

TEST_F(NetworkWindowTest, HandOverDialogListsStationsAndItsCancelFreesTheDatabase)
{
    ScriptedStation a;
    ASSERT_TRUE(a.SignOn(server->TcpPort(), QStringLiteral("{A}"), server->Version()));
    ASSERT_EQ(a.SetNickname(QStringLiteral("Richter A")), QStringLiteral("ok"));
    // Signing on is not enough to count as a database client; the station has to report that it
    // opened the database.
    a.Send(NetJob::DatabaseOpened);
    ASSERT_TRUE(WaitUntil([&] { return server->ConnectedDBClientsCount() == 1; }));
    // Opening is allowed beforehand, so the test can see the dialog withdraw it and the cancel
    // give it back.
    server->SetAllowOpen(true);

    // Starts as true, so the false seen while the dialog is open must come from the dialog, and
    // the true at the end from cancelling.
    bool abort = true;
    TfrmNetToClose d(*server, abort);
    QTimer::singleShot(0, &d, [&] {
        EXPECT_FALSE(abort);
        EXPECT_FALSE(server->AllowOpen()) << "stations wait for their login data meanwhile";
        ASSERT_EQ(d.lbUsers->count(), 1);
        EXPECT_EQ(d.lbUsers->item(0)->text(), QStringLiteral("Richter A"));
        d.btnAbbrechen->click();
        d.reject();
    });
    d.exec();
    EXPECT_TRUE(abort);
    EXPECT_TRUE(server->AllowOpen());
}
