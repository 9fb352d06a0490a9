#pragma once

class ChangeJobs;
class DatabaseLogin;
class DataModLookups;
class NetworkServer;
class StatusBar;
class TDataMod;

// The program's services as the start has made them, before the data module connects.
struct Services {
    TDataMod& database;
    const DatabaseLogin& login;
    ChangeJobs& changeJobs; // made with the broadcast to the stations
    DataModLookups& lookups;
    NetworkServer& server;
    StatusBar& status; // the main window's status line
};

// Joins the services to each other; the one place where the program's parts meet.
void wire(const Services& s);
