/*
 * Runs an operation only when no client station has the database open. Both the timer's check and
 * the user's cancel end the wait through the same timer callback, which alone sets go and clears
 * waiting. Whatever the outcome, the stations get the closing job once the wait is over.
 */
#include "app/StationHandOver.h"

#include "net/NetProtocol.h"
#include "net/NetworkServer.h"

#include <QDialog>
#include <QEventLoop>
#include <QTimer>

StationHandOver::StationHandOver(NetworkServer& server, QDialog& dialog, bool& abort)
    : m_server(server), m_dialog(dialog), m_abort(abort)
{
}

bool StationHandOver::run(int job, const std::function<void()>& operation)
{
    if (m_server.ConnectedClientsCount() == 0) {
        operation();
        return true;
    }
    m_server.SendJobToAllClients(job, {}, nullptr, false);
    // Cleared before each wait, so that an earlier cancel does not end this one.
    m_abort = false;
    bool go = false;
    bool waiting = true;
    QEventLoop loop;
    QTimer timer;
    timer.setInterval(50);
    QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
        // Tested before the abort flag: if the last station lets go just as the user cancels, the
        // operation still runs.
        if (m_server.ConnectedDBClientsCount() == 0)
            go = true;
        else if (!m_abort)
            return;
        timer.stop();
        waiting = false;
        if (m_dialog.isVisible())
            m_dialog.done(QDialog::Accepted);
        loop.quit();
    });
    timer.start();
    if (m_server.ConnectedDBClientsCount() > 0 && m_dialog.exec() == QDialog::Rejected && waiting)
        m_abort = true; // closed with Esc: the same as its cancel button
    // Reached with waiting still set when the dialog was not needed or was closed by the user; the
    // next tick then settles the result.
    if (waiting)
        loop.exec();
    if (go)
        operation();
    m_server.SendJobToAllClients(NetJob::DatabaseFree, {}, nullptr, false);
    return go;
}
