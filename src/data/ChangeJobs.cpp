#include "data/ChangeJobs.h"

#include "common/CommonRoutines.h"

#include <QDebug>

#include <exception>
#include <stdexcept>

ChangeJobs::ChangeJobs(StationBroadcast broadcast) : m_broadcast(std::move(broadcast))
{
    if (!m_broadcast)
        throw std::invalid_argument("ChangeJobs: no station broadcast given");
}

ChangeJobs::StationBroadcast ChangeJobs::NoStations()
{
    return [](const QString&) {};
}

void ChangeJobs::SendJob(int Job, const QObject* Sender)
{
    SendJob(Format3(Job), Sender);
}

void ChangeJobs::SendJob(const QString& Job, const QObject* Sender)
{
    int n = 0;
    try {
        n = Prefix3ToInt(Job);
    }
    catch (const ConversionError&) {
        // Not a job line: there is nothing to refresh and nothing a station could read.
        qWarning() << "Kein gültiger Auftrag:" << Job;
        return;
    }
    if (n >= DataJob::FirstLocalJob)
        AlleLesen(n, QString(), Sender);
    try {
        m_broadcast(Job);
    }
    catch (...) {
        // The change is committed and the own windows know; a station that missed the job
        // catches up with its next refresh, so a network failure must not reach the window.
        qWarning() << "Auftrag konnte nicht an die Clients gesendet werden:" << Job;
    }
}

void ChangeJobs::AlleLesen(int Job, const QString& s, const QObject* Sender)
{
    Q_UNUSED(s);
    // A counter rather than a flag: a refresh that sends a job of its own must not end the
    // outer dispatch's busy state early.
    ++m_depth;
    m_registry.Dispatch(Job, Sender);
    --m_depth;
}
