// The chat of the running program with scripted stations on 127.0.0.1: messages both ways in
// the wire format, the refusals of the send button, markup shown as plain text.
#include "RunningProgram.h"
#include "app/ChatPanel.h"
#include "app/TfrmMain.h"
#include "app/TfrmNetzwerkServer.h"
#include "net/NetProtocol.h"
#include "net/NetworkServer.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>

#include <gtest/gtest.h>

namespace {
const QChar BEL(7);

// Clicks the names of the user list so that exactly these are selected (each click toggles one).
void selectUsers(ChatPanel& chat, const QStringList& names)
{
    QListWidget* list = chat.ChatUserListBox;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected() != names.contains(list->item(i)->text()))
            Desktop::ClickCell(list, list->model()->index(i, 0));
}

bool waitForUsers(ChatPanel& chat, int count)
{
    return WaitUntil([&] { return chat.ChatUserListBox->count() == count; });
}

QStringList users(const ChatPanel& chat)
{
    QStringList names;
    for (int i = 0; i < chat.ChatUserListBox->count(); ++i)
        names << chat.ChatUserListBox->item(i)->text();
    return names;
}

// The collapsed chat pulled open at its splitter, as a person does.
void openChat(ChatPanel& chat)
{
    ASSERT_TRUE(Desktop::WaitActive(chat.window()));
    QSplitterHandle* handle = chat.splChat->handle(chat.splChat->indexOf(&chat));
    ASSERT_NE(handle, nullptr);
    const QPoint grip = handle->rect().center();
    ASSERT_TRUE(Desktop::Drag(handle, grip, grip - QPoint(320, 0)));
    ASSERT_TRUE(chat.istOffen());
}
} // namespace

TEST(ChatProgram, StationsAndOfficeExchangeMessagesInTheWireFormat)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    ChatPanel& chat = *p.Main().chat();
    EXPECT_FALSE(chat.istOffen()); // collapsed after the start
    ScriptedStation& ansage = p.Station(QStringLiteral("Ansage"));
    ScriptedStation& tischA = p.Station(QStringLiteral("TischA"));
    ASSERT_TRUE(waitForUsers(chat, 2));
    ansage.ClearReceived();
    tischA.ClearReceived();

    // Typed as a user types, sent with Ctrl+Enter to both stations.
    openChat(chat);
    selectUsers(chat, {QStringLiteral("Ansage"), QStringLiteral("TischA")});
    ASSERT_TRUE(Desktop::Click(chat.ChatSendMemo));
    Desktop::Type(QStringLiteral("a"));
    Desktop::Key(Qt::Key_Return);
    Desktop::Type(QStringLiteral("b"));
    Desktop::Key(Qt::Key_Return, Qt::ControlModifier);
    const QString wire = p.Server().Nickname() + QStringLiteral("|b") + BEL + QStringLiteral("a") + BEL;
    for (ScriptedStation* s : {&ansage, &tischA}) {
        const auto line = s->WaitForJob(NetJob::Chat);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->payload, wire);
    }
    EXPECT_TRUE(chat.ChatSendMemo->toPlainText().isEmpty()) << "no line break left behind by Ctrl+Enter";

    // Two messages from a station: the later one on top, each with its header and star line;
    // markup stays text.
    ansage.Send(NetJob::Chat,
                p.Server().Nickname() + QStringLiteral("|zwei") + BEL + QStringLiteral("eins") + BEL);
    ASSERT_TRUE(WaitUntil([&] { return !chat.ChatGetMemo->toPlainText().isEmpty(); }));
    selectUsers(chat, {});
    tischA.Send(NetJob::Chat,
                p.Server().Nickname() + QStringLiteral("|<b>fett</b> &amp;") + BEL + QStringLiteral("rest"));
    ASSERT_TRUE(WaitUntil([&] { return chat.ChatGetMemo->toPlainText().contains(QStringLiteral("fett")); }));
    const QStringList shown = chat.ChatGetMemo->toPlainText().split(u'\n');
    const QString stars(35, u'*');
    ASSERT_EQ(shown.size(), 7) << shown.join(u'\n').toStdString();
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Von TischA (")));
    EXPECT_EQ(shown[1], QStringLiteral("<b>fett</b> &amp;")); // "rest" after the last BEL is dropped
    EXPECT_EQ(shown[2], stars);
    EXPECT_TRUE(shown[3].startsWith(QStringLiteral("Von Ansage (")));
    EXPECT_EQ(shown[4], QStringLiteral("eins"));
    EXPECT_EQ(shown[5], QStringLiteral("zwei"));
    EXPECT_EQ(shown[6], stars);
    EXPECT_TRUE(chat.istOffen());
    ASSERT_EQ(chat.ChatUserListBox->selectedItems().size(), 1); // the reply goes to the sender
    EXPECT_EQ(chat.ChatUserListBox->selectedItems().first()->text(), QStringLiteral("TischA"));

    // A station writes to another station: relayed with the sender's name.
    tischA.Send(NetJob::Chat, QStringLiteral("Ansage|hallo") + BEL);
    const auto relayed = ansage.WaitForJob(NetJob::Chat);
    ASSERT_TRUE(relayed);
    EXPECT_EQ(relayed->payload, QStringLiteral("TischA|hallo") + BEL);
}

TEST(ChatProgram, SendRefusesWithoutTextUsersOrRecipientAndSendsNothing)
{
    QStringList logged; // outlives the program, whose end still logs
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    ChatPanel& chat = *p.Main().chat();
    QObject::connect(&p.Server(), &NetworkServer::Display,
                     [&](const QString& m, const QString&) { logged << m; });

    // Senden with nothing typed, then with no one connected, then with no one chosen.
    openChat(chat);
    ASSERT_TRUE(Desktop::Click(chat.btnSenden));
    EXPECT_EQ(p.Messages().asked.size(), 1);
    ASSERT_TRUE(Desktop::Click(chat.ChatSendMemo));
    Desktop::Type(QStringLiteral("Hallo"));
    ASSERT_TRUE(Desktop::Click(chat.btnSenden));
    EXPECT_EQ(p.Messages().asked.size(), 2);
    ScriptedStation& kasse = p.Station(QStringLiteral("Kasse"));
    ScriptedStation& tischB = p.Station(QStringLiteral("TischB"));
    ASSERT_TRUE(waitForUsers(chat, 2));
    selectUsers(chat, {});
    ASSERT_TRUE(Desktop::Click(chat.btnSenden));
    ASSERT_EQ(p.Messages().asked.size(), 3);
    EXPECT_EQ(p.Messages().asked[0].text, ChatPanel::KeinText);
    EXPECT_EQ(p.Messages().asked[1].text, ChatPanel::KeineAnwender);
    EXPECT_EQ(p.Messages().asked[2].text, ChatPanel::KeinEmpfaenger);
    EXPECT_EQ(p.Messages().asked[2].caption, QStringLiteral("Fehler"));
    EXPECT_EQ(chat.ChatSendMemo->toPlainText(), QStringLiteral("Hallo")); // kept for another try
    EXPECT_FALSE(kasse.TakeJob(NetJob::Chat));

    // The button sends to the one selected station and writes one log line.
    selectUsers(chat, {QStringLiteral("TischB")});
    ASSERT_TRUE(Desktop::Click(chat.btnSenden));
    ASSERT_TRUE(tischB.WaitForJob(NetJob::Chat));
    EXPECT_FALSE(kasse.TakeJob(NetJob::Chat));
    EXPECT_EQ(logged.count(QStringLiteral("Chat-Nachricht an TischB verschickt")), 1);
}

TEST(ChatProgram, AResultPutIntoTheChatOpensItAndWaitsForTheUser)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    ChatPanel& chat = *p.Main().chat();
    chat.ChatSendMemo->setPlainText(QStringLiteral("alt"));
    chat.splChatListe->setSizes({0, 300});
    chat.ErgebnisEinstellen({QStringLiteral("Name: Anna Muster"), QStringLiteral("Endnote: 7.250")});
    EXPECT_EQ(chat.ChatSendMemo->toPlainText(), QStringLiteral("Name: Anna Muster\nEndnote: 7.250"));
    EXPECT_TRUE(chat.istOffen());
    EXPECT_GT(chat.splChatListe->sizes().value(0), 0);
    EXPECT_GT(chat.splChatSend->sizes().value(0), 0);
}

TEST(ChatProgram, ABurstOfRenamesIsAnsweredInOrderAndTheListsShowWhereItEnded)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    ChatPanel& chat = *p.Main().chat();
    const QLabel& count = *p.Main().statusItem(QStringLiteral("statClients"));
    ScriptedStation& kasse = p.Station(QStringLiteral("Kasse"));
    ScriptedStation& ansage = p.Station(QStringLiteral("Ansage"), false);
    ASSERT_TRUE(waitForUsers(chat, 2));
    EXPECT_TRUE(WaitUntil([&] { return count.text() == QStringLiteral("Verbundene Clients: 1/2"); }));

    // Renames sent without waiting for their answers, the other station closing its database
    // among them, and at the end a name that is taken.
    ansage.ClearReceived();
    for (int i = 1; i <= 40; ++i) {
        ansage.Send(NetJob::Nickname, QStringLiteral("Ansage %1").arg(i));
        if (i == 20)
            kasse.Send(NetJob::DatabaseClosed);
    }
    ansage.Send(NetJob::Nickname, QStringLiteral("kasse"));
    QStringList answers;
    ASSERT_TRUE(WaitUntil([&] {
        while (const auto line = ansage.TakeJob(NetJob::Nickname))
            answers << line->payload;
        return answers.size() >= 41;
    }));
    EXPECT_EQ(answers, QStringList(40, QStringLiteral("ok")) << QStringLiteral("Ansage 40"));
    // The chat's user list and the client count show the last state, once the burst is over.
    EXPECT_TRUE(WaitUntil([&] {
        return users(chat) == QStringList{QStringLiteral("Kasse"), QStringLiteral("Ansage 40")};
    })) << users(chat).join(u',').toStdString();
    EXPECT_TRUE(WaitUntil([&] { return count.text() == QStringLiteral("Verbundene Clients: 0/2"); }))
        << count.text().toStdString();

    kasse.Send(NetJob::GoodBye);
    kasse.Close();
    EXPECT_TRUE(WaitUntil([&] { return users(chat) == QStringList{QStringLiteral("Ansage 40")}; }));
    EXPECT_TRUE(WaitUntil([&] { return count.text() == QStringLiteral("Verbundene Clients: 0/1"); }))
        << count.text().toStdString();
    // The name is free again once its station has gone.
    ansage.ClearReceived();
    EXPECT_EQ(ansage.SetNickname(QStringLiteral("Kasse")), QStringLiteral("ok"));
}

TEST(ChatProgram, TheOverviewShowsWhatHappenedWhileItWasHidden)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    // The overview is hidden: stations sign on and rename themselves meanwhile.
    ScriptedStation& ansage = p.Station(QStringLiteral("Ansage"));
    p.Station(QStringLiteral("TischA"));
    ASSERT_EQ(ansage.SetNickname(QStringLiteral("Sprecher")), QStringLiteral("ok"));
    auto* overview = qobject_cast<TfrmNetzwerkServer*>([] {
        for (QWidget* w : QApplication::allWidgets())
            if (w->objectName() == QLatin1String("TfrmNetzwerkServer"))
                return w;
        return static_cast<QWidget*>(nullptr);
    }());
    ASSERT_NE(overview, nullptr);
    EXPECT_FALSE(overview->isVisible());

    const auto look = [&](const QString& shot, const QStringList& logged, const QStringList& listed) {
        bool seen = false;
        Desktop::WhenShown(QStringLiteral("TfrmNetzwerkServer"), [&](QWidget* w) {
            auto& o = *qobject_cast<TfrmNetzwerkServer*>(w);
            const QString log = o.meProt->toPlainText();
            for (const QString& text : logged)
                EXPECT_TRUE(log.contains(text)) << text.toStdString();
            QStringList lines;
            for (int i = 0; i < o.ClientListe->count(); ++i)
                lines << o.ClientListe->item(i)->text();
            for (const QString& line : listed)
                EXPECT_TRUE(lines.contains(line))
                    << line.toStdString() << " in " << lines.join(u'/').toStdString();
            Desktop::Screenshot(w, shot);
            seen = true;
            EXPECT_TRUE(Desktop::ClickButton(w, QStringLiteral("S&chließen")));
        });
        ASSERT_TRUE(p.Click(QStringLiteral("miNetzwerkUebersicht")));
        EXPECT_TRUE(seen);
    };
    look(QStringLiteral("overview-first"),
         {QStringLiteral("Ansage: Nickname in \"Sprecher\" geändert"),
          QStringLiteral("Nickname in \"TischA\" geändert")},
         {QStringLiteral("Sprecher (127.0.0.1  |  DB verbunden  |  0 TimeOuts)"),
          QStringLiteral("TischA (127.0.0.1  |  DB verbunden  |  0 TimeOuts)")});

    // Hidden again: a station leaves; the next look shows it gone and its good-bye in the log.
    ScriptedStation& tischB = p.Station(QStringLiteral("TischB"));
    tischB.Send(NetJob::GoodBye);
    tischB.Close();
    ASSERT_TRUE(WaitUntil([&] { return p.Server().ConnectedClientsCount() == 2; }));
    look(QStringLiteral("overview-again"), {QStringLiteral("TischB: Der Client sagt Good Bye")},
         {QStringLiteral("TischB (127.0.0.1  |  abgemeldet  |  0 TimeOuts)")});
}
