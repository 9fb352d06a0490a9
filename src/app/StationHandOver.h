#pragma once

#include <functional>

class NetworkServer;
class QDialog;

// The hand-over of the database before a tournament is created, opened, restored or saved while
// client stations are connected: the stations are told why (job 21, 22 or 24), the network-close
// dialog is shown while one of them still has the database open, a 50 ms check runs the
// operation once none has, and job 3 (with the server's port) frees the database afterwards,
// also when the user gave up waiting.
//
//     StationHandOver handOver(server, frmNetToClose, frmMain.NetCloseAbort);
//     handOver.run(NetJob::SaveTournament, [&] { ...save... });
class StationHandOver {
public:
    // abort is the flag the dialog's cancel sets.
    StationHandOver(NetworkServer& server, QDialog& dialog, bool& abort);

    // Runs operation at once when no station is connected; otherwise after the stations let go.
    // False when the user cancelled the wait (the operation did not run).
    bool run(int job, const std::function<void()>& operation);

private:
    NetworkServer& m_server;
    QDialog& m_dialog;
    bool& m_abort;
};
