#include "app/ProgramStart.h"

#include "app/AdministrationSettings.h"
#include "app/ChatPanel.h"
#include "app/DatenExport.h"
#include "app/NeonCommand.h"
#include "app/Optionen.h"
#include "app/ProgramCommands.h"
#include "app/ProgramIcons.h"
#include "app/StartDatabase.h"
#include "app/StartTurnier.h"
#include "app/StationHandOver.h"
#include "app/TfrmAdministration.h"
#include "app/TfrmInfo.h"
#include "app/TfrmMain.h"
#include "app/TfrmNetToClose.h"
#include "app/TfrmNetzwerkServer.h"
#include "app/TfrmOptionen.h"
#include "app/TfrmPrintPos.h"
#include "app/TfrmStartUp.h"
#include "app/TournamentCommands.h"
#include "app/TournamentFileDialogs.h"
#include "app/WindowCommands.h"
#include "app/Wiring.h"
#include "common/CommonRoutines.h"
#include "common/SettingsStore.h"
#include "data/ChangeJobs.h"
#include "data/DataMod.h"
#include "data/DatenbankAktualisieren.h"
#include "forms/AltF4HotKey.h"
#include "forms/DataModLookups.h"
#include "forms/FbQuerySource.h"
#include "forms/FormsHost.h"
#include "forms/FormsRoutines.h"
#include "forms/NullFormsHost.h"
#include "forms/TfrmBasisDialogData.h"
#include "forms/WidgetMessageUi.h"
#include "net/NetworkServer.h"
#include "transfer/CurlEasy.h"
#include "transfer/EchoProbe.h"
#include "update/AutoUpdate.h"
#include "windows/scoring/TfrmRangfolgenAuswahl.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHostAddress>
#include <QLabel>
#include <QLibraryInfo>
#include <QSocketNotifier>
#include <QTimer>
#include <QTranslator>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

namespace {
const QString fileVersion = QStringLiteral(NUVIK_FILE_VERSION);

// SIGTERM, SIGINT and SIGHUP end the program through its event loop, so the servers stop and the
// database is disconnected; the running mark stays set, so the next start offers the data.
int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(signalPipe[1], &c, 1);
}
// The progress of the update scripts: on the splash window while it exists, and in the main
// window's status line (slot 2).
class StartProgress : public SchemaUpdateProgress {
public:
    std::function<TfrmStartUp*()> splash;
    TfrmMain* main = nullptr;

    void showAction(const QString& text) override
    {
        if (TfrmStartUp* s = splash())
            s->showAktion(text);
        main->StatusTextSet(text, statusSlot);
    }
    void startProgress(int max) override
    {
        if (TfrmStartUp* s = splash())
            s->startProgress(max);
        main->StatusProgressMax(max, statusSlot, true);
    }
    void stepProgress() override
    {
        if (TfrmStartUp* s = splash())
            s->step();
        main->StatusProgressStep(statusSlot);
    }
    void processMessages() override { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }
    void resetStatus() override { main->StatusTextReset(statusSlot); }

private:
    static constexpr int statusSlot = 2;
};
} // namespace

const QString ProgramStart::FehlerBeimStart = QStringLiteral(
    "Beim Starten ist leider ein nicht behebbarer Fehler aufgetreten.||Bitte wenden Sie sich an den Support");

struct ProgramStart::Impl {
    QApplication& app;
    QStringList arguments;
    WidgetMessageUi messageBoxes;
    std::unique_ptr<AltF4HotKey> hotKey;
    // The forms host and calculations wire() made.
    Wired wired;
    // What the windows going down with the main window still tell the host goes nowhere.
    NullFormsHost closingHost;
    std::unique_ptr<ChangeJobs> changeJobs;
    std::unique_ptr<FbQuerySource> lookupTransaction;
    std::unique_ptr<DataModLookups> lookups;
    std::unique_ptr<WindowCommands> windows;
    bool boxesOnScreen = true;
    std::unique_ptr<QSocketNotifier> signalNotifier;
    QTranslator qtTexts;

    // The long-lived objects, in order of creation.
    std::unique_ptr<TfrmMain> frmMain;
    std::unique_ptr<TfrmStartUp> frmStartUp;
    StartDatabase database;
    StartProgress updateProgress;
    bool StartFailure = false;
    EchoProbe echoProbe;
    bool startUpdateProgram = false; // the hand-over ended the program
    bool ending = false;             // a signal asked the program to end; may come while the start runs
    int dbVersion = 0;
    std::unique_ptr<TfrmInfo> frmInfo;
    std::unique_ptr<TfrmAdministration> frmAdministration;
    std::unique_ptr<TfrmPrintPos> frmPrintPos;
    std::unique_ptr<TfrmOptionen> frmOptionen;
    std::unique_ptr<NetworkServer> server;
    std::unique_ptr<TfrmNetzwerkServer> frmNetzwerkServer;
    std::unique_ptr<TfrmNetToClose> frmNetToClose;
    // The tournament files: commands, their dialogs and the stations' hand-over.
    std::unique_ptr<QtTournamentFileDialogs> fileDialogs;
    std::unique_ptr<TournamentCommands> tournament;
    // Where the private database server listens (empty: every interface).
    QString firebirdAddress;
    std::unique_ptr<StationHandOver> stationHandOver;
    std::unique_ptr<NeonCommand> neon;
    std::unique_ptr<ProgramCommands> programCommands;

    Impl(QApplication& a, QStringList args) : app(a), arguments(std::move(args)) {}

    void releaseSplash()
    {
        if (frmStartUp) {
            frmStartUp->hide();
            frmStartUp.reset();
        }
    }

    void installSignalHandlers()
    {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
            return;
        signalNotifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
        QObject::connect(signalNotifier.get(), &QSocketNotifier::activated, &app, [this] {
            char c;
            [[maybe_unused]] const auto n = ::read(signalPipe[0], &c, 1);
            ending = true;
            if (frmMain)
                frmMain->keepRunningMark = true;
            // exit, not quit: quit would first ask the windows to close, with their questions.
            QCoreApplication::exit(0);
        });
        struct sigaction sa {};
        sa.sa_handler = onSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        for (int sig : {SIGTERM, SIGINT, SIGHUP})
            ::sigaction(sig, &sa, nullptr);
    }

    void createOptionen()
    {
        frmOptionen = std::make_unique<TfrmOptionen>(Optionen::current(), dataDir(), frmMain.get());
        wireOptions(*frmOptionen, *frmMain);
        frmOptionen->applyOptions(Optionen::current());
        const Optionen& o = Optionen::current();
        // The running mark, the crash question and the tournament the program starts with.
        const bool wasRunning = RunningMark::setAndReturnPrevious();
        const QString newest = frmMain->recentFiles().value(0);
        const StartTurnier start =
            StartTurnier::choose(wasRunning, arguments, o.checked(Opt::StartLetzteDatei), newest,
                                 [](const QString& f) { return QFileInfo::exists(f); });
        switch (start.art) {
        case StartTurnier::Art::Wiederhergestellt:
            frmMain->setWindowTitle(StartTurnier::CaptionWiederhergestellt);
            frmMain->setDatenSindNeu(false);
            break;
        case StartTurnier::Art::Kommandozeile:
            frmMain->autostartFile = start.datei;
            frmMain->tiAutostart.start();
            break;
        case StartTurnier::Art::LetzteDatei:
            tournament->DatenOeffnen(start.datei);
            break;
        case StartTurnier::Art::NeuesTurnier:
            neueDaten();
            break;
        }
    }

    // A new tournament: the working database emptied, keeping neither horses nor lungers.
    void neueDaten()
    {
        frmMain->DisableDateiItems();
        tournament->NeueDaten(false, false);
        frmMain->EnableDateiItems();
    }

    // The file commands on the data module; the stations' hand-over joins them with the network.
    void createTournamentCommands()
    {
        fileDialogs = std::make_unique<QtTournamentFileDialogs>(frmMain.get());
        tournament = std::make_unique<TournamentCommands>(*frmMain, *database.dataModule(), *fileDialogs);
        wireTournament(*tournament, *lookups);
        tournament->connectActions();
    }

    QString dataDir() const { return database.DataDir(); }

    // The data module: database folder, backups, private server, connection, update scripts.
    void createDataModule()
    {
        StartDatabase::Callbacks callbacks;
        callbacks.backupOptions = [this]() -> std::optional<std::pair<bool, int>> {
            if (!frmOptionen)
                return std::nullopt;
            const Optionen& o = Optionen::current();
            return std::pair{o.checked(Opt::AutoBackup), o.AnzahlBackups};
        };
        callbacks.eventData = [this](const QString& veranstalter, const QString& datumText) {
            if (!frmMain)
                return;
            frmMain->statusItem(QStringLiteral("statVeranstalter"))->setText(veranstalter);
            frmMain->statusItem(QStringLiteral("statDatum"))->setText(datumText);
        };
        callbacks.afterConnect = [this] {
            database.VereineEinlesen(frmMain->Vereinsliste, frmMain->Longenliste);
        };
        callbacks.askFolder = boxesOnScreen;
        updateProgress.main = frmMain.get();
        updateProgress.splash = [this] { return frmStartUp.get(); };
        SetSchemaUpdateProgress(&updateProgress);
        SetSchemaUpdateListener([this](int version) {
            // Lookups still open from before (a reconnect while the program runs) read what the
            // scripts changed.
            TDataMod* dm = database.dataModule();
            if (lookups && dm && dm->FBLookupTransaction.isActive()) {
                lookups->CloseLookupTables();
                lookups->OpenLookupTables();
            }
            if (frmInfo)
                frmInfo->setDBVersion(version);
        });
        StartFailure = !database.open(callbacks);
        dbVersion = database.DBVersion();
    }

    void wireCommands()
    {
        TfrmMain* m = frmMain.get();
        QObject::connect(m->action(QStringLiteral("miInfo")), &QAction::triggered, m,
                         [this] { frmMain->ShowModalDialog(*frmInfo); });
        QObject::connect(m->action(QStringLiteral("miOptionen")), &QAction::triggered, m,
                         [this] { frmMain->ShowModalDialog(*frmOptionen); });
        QObject::connect(m->action(QStringLiteral("miAdministration")), &QAction::triggered, m, [this] {
            frmAdministration->execWithLogin([this](QDialog& d) { return frmMain->ShowModalDialog(d); });
        });
        QObject::connect(m->action(QStringLiteral("miUpdateCheck")), &QAction::triggered, m,
                         [this] { updateCheck(true); });
        QObject::connect(m->action(QStringLiteral("miAutoUpdate")), &QAction::triggered, m,
                         [this] { handOver(); });
        // "Daten-Export": the participant data of one kind as a text table or a spreadsheet.
        for (const auto& [name, argument] :
             {std::pair{"miExportTextGruppen", 1}, std::pair{"miExportTextEinzel", 2},
              std::pair{"miExportTextDoppel", 3}, std::pair{"miExportExcelGruppen", 11},
              std::pair{"miExportExcelEinzel", 12}, std::pair{"miExportExcelDoppel", 13}}) {
            QAction* a = m->action(QLatin1String(name));
            a->setEnabled(true);
            QObject::connect(a, &QAction::triggered, m,
                             [this, argument = argument] { datenExport(argument); });
        }
        programCommands = std::make_unique<ProgramCommands>(*m, *database.dataModule(), *lookups);
        programCommands->connectAll();
        // "FN-Meldebögen" prints the rankings chosen in the ranking selection (which recalculates them).
        programCommands->setRangfolgenWaehlen(
            [m, dataMod = database.dataModule()]() -> std::optional<QList<int>> {
                TfrmRangfolgenAuswahl auswahl(
                    [dataMod](const QList<int>& FolgenIDs, bool Silent) {
                        dataMod->RangfolgenRechnen(FolgenIDs, Silent);
                    },
                    m);
                if (auswahl.exec() != QDialog::Accepted)
                    return std::nullopt;
                return auswahl.Gewaehlt();
            });
        neon = std::make_unique<NeonCommand>(*m, *database.dataModule(), hotKey.get());
        wireNeon(*neon, *changeJobs, *windows);
    }

    void datenExport(int argument)
    {
        const auto choose = [this](const QString& vorschlag, DatenExport::Typ typ) {
            QFileDialog dlg(frmMain.get());
            dlg.setAcceptMode(QFileDialog::AcceptSave);
            dlg.setNameFilter(DatenExport::Filter(typ));
            dlg.setDefaultSuffix(typ == DatenExport::Typ::Excel ? QStringLiteral("xlsx")
                                                                : QStringLiteral("txt"));
            // The program asks about an existing file itself.
            dlg.setOption(QFileDialog::DontConfirmOverwrite);
            dlg.selectFile(vorschlag);
            if (frmMain->ShowModalDialog(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty())
                return QString();
            return dlg.selectedFiles().first();
        };
        UserAction([&] {
            const auto tx = FormsHost::current().NewTransaction();
            DatenExport::Ausfuehren(argument, *tx, Optionen::current().Startnummern == 1, choose);
        });
    }

    // The update check: silent after start, with messages from "Auf Updates prüfen". A failed
    // request reaches the general error display either way.
    void updateCheck(bool withMessages)
    {
        AutoUpdate::Host host;
        host.versions = [this] {
            return AutoUpdate::Versions{frmInfo->Version(), frmInfo->DBVersion(), frmInfo->TemplateVersion()};
        };
        host.setCommandEnabled = [this](bool on) {
            frmMain->action(QStringLiteral("miAutoUpdate"))->setEnabled(on);
        };
        host.startHandOver = [this] { handOver(); };
        try {
            AutoUpdate(host, echoProbe).run(withMessages);
        }
        catch (const TransferError& e) {
            ShowError(e.message());
        }
    }

    // "Automatisches Update starten": the program ends (after its close questions) and the
    // update program starts once the database is disconnected and the servers are stopped.
    void handOver()
    {
        UpdateHandOver h{[this] { return frmMain->closeQuestions(); },
                         [this] {
                             startUpdateProgram = true;
                             // exit, not quit: the close questions were asked already.
                             QCoreApplication::exit(0);
                         }};
        h.run();
    }

    // The network server: ports from the settings (one that is no port is named in a message and
    // the program's own is taken); "Netzwerk"/"Adresse" (or, without it, the
    // environment variable NUVIK_NET_ADDRESS) limits it to one local address or host name, for
    // instance 127.0.0.1 on a computer that must not be reached from outside; a setting that
    // names no address of this computer starts no server at all. Made before the data module, so
    // the change jobs reach the stations from the first one on; it listens once its window has
    // started it.
    void makeServer()
    {
        QStringList refused;
        NetServerSettings settings = NetServerSettings::FromSettingsStore(&refused);
        for (const QString& message : refused)
            ShowError(message);
        const QString address = SettingsStore::readString(
            QStringLiteral("Netzwerk"), QStringLiteral("Adresse"), qEnvironmentVariable("NUVIK_NET_ADDRESS"));
        if (!address.isEmpty()) {
            if (const auto a = NetServerSettings::ResolveListenAddress(address)) {
                settings.listenAddress = *a;
            }
            else {
                // Fail closed: an address that is not this computer's must not turn into all of them.
                ShowError(NetServerSettings::AddressRefusedMessage(address));
                settings.listenAddress = QHostAddress();
            }
        }
        // The private database server listens where the network server does: stations reach
        // both by the same address, and a computer kept to itself keeps its database to itself.
        const QHostAddress& a = settings.listenAddress;
        if (a.isNull())
            firebirdAddress = QStringLiteral("127.0.0.1");
        else if (a != QHostAddress(QHostAddress::AnyIPv4) && a != QHostAddress(QHostAddress::AnyIPv6))
            firebirdAddress = a.toString();
        server = std::make_unique<NetworkServer>(settings);
        // Every job of the program goes to the stations that are not lost, database open or not.
        changeJobs = std::make_unique<ChangeJobs>(
            [this](const QString& line) { server->SendMsgToAllClients(line, false, nullptr); });
    }

    // The services joined before the data module connects: its after-connect steps then run
    // with the lookups in place.
    void wireServices()
    {
        TDataMod& dm = database.make();
        dm.Server().setBindAddress(firebirdAddress);
        lookupTransaction = std::make_unique<FbQuerySource>(dm.FBLookupTransaction);
        lookups = std::make_unique<DataModLookups>(lookupTransaction.get());
        wired = wire({dm, *database.login(), *changeJobs, *lookups, *server, *frmMain, *hotKey});
    }

    // The windows of the table: kept dialogs made, commands enabled and connected. The horse
    // and lunger lists' queries open and close with the lookups.
    void createWindows()
    {
        windows = std::make_unique<WindowCommands>(
            WindowCatalog(), WindowContext{*frmMain, frmMain.get(), *database.dataModule(), *lookups});
        windows->connectAll();
        const auto dialogQuery = [this](const QString& windowClass) -> std::function<RecordSet*()> {
            QPointer<TfrmBasisDialogData> d =
                qobject_cast<TfrmBasisDialogData*>(windows->programDialog(windowClass));
            if (!d)
                return {};
            return [d]() -> RecordSet* {
                TfrmBasisDialogData* dialog = d.data();
                return dialog ? dialog->qry() : nullptr;
            };
        };
        lookups->HorseDialogQuery = dialogQuery(QStringLiteral("TfrmPferde"));
        lookups->LungerDialogQuery = dialogQuery(QStringLiteral("TfrmLongenfuehrer"));
    }

    void createNetwork()
    {
        // Stations sign on with the program file's version, not the about window's "v" form.
        server->SetVersion(fileVersion);
        server->SetAllowOpen(database.isOpen());
        TfrmMain* m = frmMain.get();
        m->chat()->setChatFont(Optionen::current().FontChat.toFont());

        // Shown modally once: its first-start timer starts both servers and closes it.
        frmNetzwerkServer = std::make_unique<TfrmNetzwerkServer>(*server, m);
        frmNetzwerkServer->startFirstStartTimer();
        frmNetzwerkServer->exec();
        frmNetToClose = std::make_unique<TfrmNetToClose>(*server, m->NetCloseAbort, m);
        stationHandOver = std::make_unique<StationHandOver>(*server, *frmNetToClose, m->NetCloseAbort);
        tournament->setHandOver(stationHandOver.get());

        QAction* overview = m->action(QStringLiteral("miNetzwerkUebersicht"));
        overview->setEnabled(true);
        QObject::connect(overview, &QAction::triggered, m,
                         [this] { frmMain->ShowModalDialog(*frmNetzwerkServer); });
    }

    void stopNetwork()
    {
        if (!server)
            return;
        if (server->TcpActive()) {
            // The hourglass while the stations are ordered off (up to 15 seconds).
            const bool stations = server->ConnectedClientsCount() > 0;
            if (stations)
                QApplication::setOverrideCursor(Qt::WaitCursor);
            struct Restore {
                bool active;
                ~Restore()
                {
                    if (active)
                        QApplication::restoreOverrideCursor();
                }
            } restore{stations};
            // An end asked for from outside (a signal) has no one at the screen to answer the
            // box; the stations are ordered off all the same.
            server->StopTCPServer(ending ? NetworkServer::StopNotice::None
                                         : NetworkServer::StopNotice::Warning);
        }
        if (server->UdpActive())
            server->StopUDPServer();
    }

    // Switches for scripted runs: NUVIK_SCREENSHOT=<file.png> saves a picture of the main window
    // once it is shown and ends the program normally; NUVIK_EXIT_WHEN_SHOWN=1 writes "shown" to
    // standard output when the main window is shown and ends the program normally.
    void scriptedRunSwitches()
    {
        if (qEnvironmentVariableIsSet("NUVIK_EXIT_WHEN_SHOWN")) {
            QObject::connect(frmMain.get(), &TfrmMain::shown, frmMain.get(), [this] {
                std::fputs("shown\n", stdout);
                std::fflush(stdout);
                QTimer::singleShot(0, frmMain.get(), [this] { frmMain->close(); });
            });
        }
        const QString file = qEnvironmentVariable("NUVIK_SCREENSHOT");
        if (file.isEmpty())
            return;
        QObject::connect(frmMain.get(), &TfrmMain::shown, frmMain.get(), [this, file] {
            QTimer::singleShot(200, frmMain.get(), [this, file] {
                frmMain->grab().save(file);
                frmMain->close();
            });
        });
    }

    void start()
    {
        // A weekend of stations coming and going needs more descriptors than the default.
        NetworkServer::RaiseOpenFilesLimit();
        // The name only, not a display name: Qt would append that to every window title on X11,
        // and the main window's caption names the program already.
        QApplication::setApplicationName(TfrmMain::Titel);
        // Qt's own dialogs and buttons (file dialogs, standard buttons) speak German as well.
        if (qtTexts.load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(&qtTexts);
        QIcon icon;
        for (int size : {16, 32, 48, 64})
            icon.addPixmap(ProgramIcons::programIcon(size));
        QApplication::setWindowIcon(icon);
        QApplication::setQuitOnLastWindowClosed(false);
        TfrmMain::Hooks hooks;
        hooks.connectedClients = [this] { return server ? server->ConnectedClientsCount() : 0; };
        hooks.lostClients = [this] { return server ? server->LostClientsCount() : 0; };
        // Only a save that completed lets the window close.
        hooks.turnierSpeichern = [this] { return tournament && tournament->Speichern(); };
        hooks.stopNetwork = [this] { stopNetwork(); };
        hooks.disconnectDatabase = [this] { database.disconnect(); };
        hooks.autoUpdateCheck = [this] { updateCheck(false); };
        frmMain = std::make_unique<TfrmMain>(hooks);
        hotKey = std::make_unique<AltF4HotKey>(frmMain.get(), frmMain->action(QStringLiteral("miBeenden")));
        makeServer();
        frmStartUp = std::make_unique<TfrmStartUp>(fileVersion);
        frmStartUp->showNow();

        wireServices();
        createDataModule();

        if (!StartFailure) {
            frmInfo = std::make_unique<TfrmInfo>(fileVersion, dbVersion, frmMain.get());
            frmMain->action(QStringLiteral("miAutoUpdate"))->setEnabled(frmInfo->AutoUpdate());
            if (frmInfo->ErstStart())
                frmMain->resetStatuszeile();
            frmAdministration = std::make_unique<TfrmAdministration>(
                AdministrationSettings::current(), [this](bool locked) { frmMain->applyNetworkLock(locked); },
                frmMain.get());
            frmPrintPos = std::make_unique<TfrmPrintPos>(frmMain.get());
            createTournamentCommands();
            createOptionen();
            createNetwork();
            createWindows();
            wireCommands();
        }
        releaseSplash();
        if (StartFailure) {
            QCoreApplication::processEvents();
            return;
        }
        if (Optionen::current().checked(Opt::AutoUpdate) &&
            !frmMain->action(QStringLiteral("miAutoUpdate"))->isEnabled())
            frmMain->tiAutoUpdateCheck.start();
        QObject::connect(frmMain.get(), &TfrmMain::shown, frmMain.get(), [this] { releaseSplash(); });
        QObject::connect(frmMain.get(), &TfrmMain::closed, &app, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        scriptedRunSwitches();
        frmMain->show();
    }

    // Once the program has let go of everything: the update program it handed over to.
    void afterEnd()
    {
        if (startUpdateProgram) {
            startUpdateProgram = false;
            UpdateHandOver::startUpdateProgram(AppPath());
        }
    }

    // After the loop, after a failed start, after an error of the start.
    void cleanUp()
    {
        // The database is disconnected and the network servers stopped here when the main
        // window's close has not done it.
        if (frmMain)
            frmMain->shutDown();
        database.disconnect();
        stopNetwork();
        releaseSplash();
        neon.reset();
        programCommands.reset();
        windows.reset();
        if (tournament)
            tournament->setHandOver(nullptr);
        stationHandOver.reset();
        frmNetToClose.reset();
        frmNetzwerkServer.reset();
        frmOptionen.reset();
        frmPrintPos.reset();
        frmAdministration.reset();
        frmInfo.reset();
        SetSchemaUpdateProgress(nullptr);
        SetSchemaUpdateListener({});
        QCoreApplication::removeTranslator(&qtTexts);
        if (TDataMod* dm = database.dataModule())
            dm->SetCalculations(nullptr);
        wired.calculations.reset();
        // The kept dialogs go with the main window; what they still tell the host goes nowhere.
        const bool hostInstalled = wired.formsHost != nullptr;
        if (hostInstalled)
            FormsHost::install(&closingHost);
        wired.formsHost.reset();
        hotKey.reset();
        tournament.reset();
        fileDialogs.reset();
        frmMain.reset();
        // What works on the data module's connection goes before the data module.
        if (lookups) {
            lookups->HorseDialogQuery = {};
            lookups->LungerDialogQuery = {};
        }
        lookups.reset();
        lookupTransaction.reset();
        database.destroy();
        changeJobs.reset();
        server.reset();
        if (hostInstalled)
            FormsHost::install(std::exchange(wired.previousHost, nullptr));
    }
};

ProgramStart::ProgramStart(QApplication& app, QStringList arguments)
    : d(std::make_unique<Impl>(app, std::move(arguments)))
{
}

ProgramStart::~ProgramStart() = default;

bool ProgramStart::start()
{
    d->boxesOnScreen = false;
    d->start();
    return !d->StartFailure;
}

void ProgramStart::end()
{
    d->cleanUp();
    d->afterEnd();
}

TfrmMain* ProgramStart::mainWindow() const
{
    return d->frmMain.get();
}

bool ProgramStart::updateProgramRequested() const
{
    return d->startUpdateProgram;
}

TDataMod* ProgramStart::dataModule() const
{
    return d->database.dataModule();
}

DataModLookups* ProgramStart::lookups() const
{
    return d->lookups.get();
}

ChangeJobs* ProgramStart::changeJobs() const
{
    return d->changeJobs.get();
}

NetworkServer* ProgramStart::server() const
{
    return d->server.get();
}

TournamentCommands* ProgramStart::tournamentCommands() const
{
    return d->tournament.get();
}

ProgramCommands* ProgramStart::commands() const
{
    return d->programCommands.get();
}

WindowCommands* ProgramStart::windows() const
{
    return d->windows.get();
}

int ProgramStart::run()
{
    // NUVIK_MESSAGES=stderr answers every box with its default button and writes it to standard
    // error instead of showing it: for scripted runs without anyone at the screen.
    d->boxesOnScreen = qEnvironmentVariable("NUVIK_MESSAGES") != QLatin1String("stderr");
    if (d->boxesOnScreen)
        MessageUi::install(&d->messageBoxes);
    d->installSignalHandlers();
    int rc = 0;
    try {
        d->start();
        if (!d->StartFailure && !d->ending)
            rc = QApplication::exec();
    }
    catch (const std::exception& e) {
        qWarning("%s", e.what());
        ShowError(FehlerBeimStart);
        rc = 1;
    }
    d->cleanUp();
    d->afterEnd();
    if (d->boxesOnScreen)
        MessageUi::install(nullptr);
    return rc;
}
