#include "app/Wiring.h"

#include "app/ChatPanel.h"
#include "app/MainFormsHost.h"
#include "app/NeonCommand.h"
#include "app/Optionen.h"
#include "app/TfrmMain.h"
#include "app/TfrmOptionen.h"
#include "app/TournamentCommands.h"
#include "app/WindowCatalog.h"
#include "app/WindowCommands.h"
#include "calculation/Calculations.h"
#include "data/ChangeJobs.h"
#include "data/DataMod.h"
#include "forms/DataModLookups.h"
#include "forms/SharedStyles.h"
#include "net/NetworkServer.h"

#include <QApplication>
#include <QLabel>

Wired::Wired() = default;
Wired::Wired(Wired&&) noexcept = default;
Wired& Wired::operator=(Wired&&) noexcept = default;
Wired::~Wired() = default;

Wired wire(const Services& s)
{
    Wired wired;
    // The windows and dialogs reach the main window, the data module and the change jobs here.
    wired.formsHost = std::make_unique<MainFormsHost>(s.main, s.hotKey, s.changeJobs, s.database);
    wired.previousHost = FormsHost::install(wired.formsHost.get());

    // The lookups open inside every connect (after the update scripts), close before every
    // disconnect and re-read their rows on the horse and lunger jobs.
    s.lookups.AttachTo(s.database);
    s.lookups.RegisterJobs(s.changeJobs.Registry());

    // Stations get the database's login data while the data module says they may.
    s.server.SetDatabaseLogin(&s.login);
    QObject::connect(&s.database, &TDataMod::AllowOpenChanged, &s.server,
                     [&server = s.server](bool allow) { server.SetAllowOpen(allow); });

    // A station's data job refreshes the windows it concerns, the active one included.
    QObject::connect(&s.server, &NetworkServer::DataJobReceived, &s.server,
                     [&jobs = s.changeJobs](int job, const QString& p) { jobs.AlleLesen(job, p, nullptr); });

    // The main window's status line and warnings follow the stations.
    TfrmMain* m = &s.main;
    QObject::connect(&s.server, &NetworkServer::TimeOutsChanged, m, [m](int timeOuts) {
        m->statusItem(QStringLiteral("statNetIssue"))->setVisible(timeOuts > 0);
    });
    QObject::connect(&s.server, &NetworkServer::ClientCountChanged, m, [m](const QString& text) {
        m->statusItem(QStringLiteral("statClients"))->setText(text);
    });
    QObject::connect(&s.server, &NetworkServer::StationChangedData, m, [m] { m->setDatenSindNeu(false); });
    QObject::connect(&s.server, &NetworkServer::ClientLostWarning, m,
                     [m] { m->ClientVerlustWarnung(Optionen::current().checked(Opt::TonBeiClientVerlust)); });

    // The chat: the stations' names from the server, messages both ways.
    ChatPanel* chat = m->chat();
    chat->sendToStation = [&server = s.server](const QString& name, const QString& text) {
        server.SendChat(name, text);
    };
    QObject::connect(&s.server, &NetworkServer::ChatUsersChanged, chat, &ChatPanel::setUsers);
    QObject::connect(
        &s.server, &NetworkServer::ChatMessageReceived, chat,
        [chat](const QString& sender, const QStringList& lines) { chat->Empfangen(sender, lines); });
    QObject::connect(chat, &ChatPanel::nachrichtAngezeigt, m, [] {
        if (Optionen::current().checked(Opt::TonBeiNachricht))
            QApplication::beep();
    });

    // The ranking and championship calculations report in the main window's status line.
    wired.calculations = std::make_unique<DbCalculations>(s.database.FBConnection, s.main);
    s.database.SetCalculations(wired.calculations.get());
    return wired;
}

void wireTournament(TournamentCommands& tournament, DataModLookups& lookups)
{
    tournament.refreshLookups = [&lookups] {
        lookups.RefreshPferde();
        lookups.RefreshLF();
    };
}

void wireNeon(NeonCommand& neon, ChangeJobs& changeJobs, WindowCommands& windows)
{
    neon.sendJob = [&changeJobs](int job) { changeJobs.SendJob(job, nullptr); };
    neon.competitionsDialog = [&windows] {
        // The competitions dialog, once the window table has it.
        for (const WindowEntry& e : WindowCatalog())
            if (e.command == QStringLiteral("miPruefungen"))
                windows.open(e.command);
    };
}

void wireOptions(TfrmOptionen& options, TfrmMain& main)
{
    // The options' colours for the grids' shared styles.
    options.applyOptions = [](const Optionen& o) {
        SharedStyles& styles = SharedStyles::instance();
        styles.cxStyleGeaendert = o.changedRowColor();
        styles.cxStyleUngerade = o.oddRowColor();
    };
    TfrmMain* m = &main;
    options.chatFontChanged = [m](const FontSetting& font) { m->chat()->setChatFont(font.toFont()); };
}
