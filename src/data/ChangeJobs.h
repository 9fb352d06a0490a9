#pragma once

#include "data/RefreshRegistry.h"

#include <QString>

#include <functional>

class QObject;

// Change jobs: after a window or dialog committed a change it announces the change by its job
// number. Jobs from 54 on refresh the program's other windows that the job concerns; every job
// goes to the signed-on stations. The data module owns one instance.
class ChangeJobs {
public:
    // Sends a ready job line to every signed-on station that is not lost, with the database open
    // or not. The network server provides it.
    using StationBroadcast = std::function<void(const QString& jobLine)>;

    // Every job must reach the stations: a missing broadcast is refused (std::invalid_argument).
    // Tools without stations say so with NoStations().
    explicit ChangeJobs(StationBroadcast broadcast);
    static StationBroadcast NoStations();
    ChangeJobs(const ChangeJobs&) = delete;
    ChangeJobs& operator=(const ChangeJobs&) = delete;

    RefreshRegistry& Registry() { return m_registry; }

    // The job as a number; Sender is the window that made the change (none for a dialog).
    void SendJob(int Job, const QObject* Sender);
    // The job as text: three digits and an optional payload for the stations.
    void SendJob(const QString& Job, const QObject* Sender);
    // Refreshes the windows concerned by Job, except Sender. s is the payload; it is not read here.
    void AlleLesen(int Job, const QString& s, const QObject* Sender);

    // True while AlleLesen runs; the start lists window ignores mouse input meanwhile.
    bool SendJobInArbeit() const { return m_depth > 0; }

private:
    RefreshRegistry m_registry;
    StationBroadcast m_broadcast;
    int m_depth = 0;
};
