#pragma once

#include <QString>

class StationConnection;

// Station status: what the server knows about a station's database connection.
namespace ClientStatus {
enum : int {
    Lost = -1,     // silent too long, or a send failed; receives no broadcasts
    DbClosed = 0,  // connected, database closed
    DbOpen = 1,    // database open
    DbUnknown = 2, // asked with job 10
};
} // namespace ClientStatus

// One client station as the server keeps it, from its TCP connection until it disconnects; after
// that the record is kept under its identifier so a later sign-on gets its name and losses back.
struct TClient {
    QString GUID;                        // identifier from the sign-on; empty before it
    QString Name;                        // nickname; "IP:port" until the station names itself
    QString DNS;                         // the peer's IP address
    int Port = 0;                        // the peer's TCP port
    StationConnection* Thread = nullptr; // the connection the record belongs to (none when old)
    int Status = ClientStatus::DbClosed;
    bool Quit = false; // the station said good-bye
    int TimeOuts = 0;  // losses: heartbeat time-outs and disconnects without good-bye
};
