#pragma once

#include <memory>

class AltF4HotKey;
class CalculationService;
class ChangeJobs;
class DatabaseLogin;
class DataModLookups;
class FormsHost;
class NeonCommand;
class NetworkServer;
class TDataMod;
class TfrmMain;
class TfrmOptionen;
class TournamentCommands;
class WindowCommands;

// The program's services as the start has made them, before the data module connects.
struct Services {
    TDataMod& database;
    const DatabaseLogin& login;
    ChangeJobs& changeJobs; // made with the broadcast to the stations
    DataModLookups& lookups;
    NetworkServer& server;
    TfrmMain& main; // its status line shows what the calculations do
    AltF4HotKey& hotKey;
};

// What wire() made, which the program keeps while it runs: the host of the windows (installed
// as FormsHost::current()) and the data module's calculations.
struct Wired {
    std::unique_ptr<FormsHost> formsHost;
    std::unique_ptr<CalculationService> calculations;
    FormsHost* previousHost = nullptr; // the host installed before, back after the end

    Wired();
    Wired(Wired&&) noexcept;
    Wired& operator=(Wired&&) noexcept;
    ~Wired();
};

// Joins the services to each other; the one place where the program's parts meet.
[[nodiscard]] Wired wire(const Services& s);

// The parts made once the database is open are joined here too, each as soon as it is made.
// The tournament files read the horse and lunger lookups again after a tournament is opened.
void wireTournament(TournamentCommands& tournament, DataModLookups& lookups);
// The NeOn import sends its jobs to the stations and opens the competitions from the window table.
void wireNeon(NeonCommand& neon, ChangeJobs& changeJobs, WindowCommands& windows);
// The options' colours reach the grids' shared styles, the chat font the main window's chat.
void wireOptions(TfrmOptionen& options, TfrmMain& main);
