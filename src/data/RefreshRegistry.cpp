/*
 * Holds callbacks tied to a QObject and a set of jobs, and runs the matching ones when a job is
 * dispatched, windows before dialogs and otherwise in order of registration. Entries are found
 * again by id because a callback may change the list while it is being worked through. The
 * destroyed signal of a target removes its entries, and the destructor cuts those connections
 * because their lambdas hold a pointer to this registry.
 */
#include "data/RefreshRegistry.h"

#include "data/RefreshTimer.h"

#include <QDebug>

#include <exception>

QSet<int> JobsConcerning(WindowKind kind, int ownJob)
{
    using namespace DataJob;
    const QSet<int> masterData{Pferde, Longenfuehrer, Pruefungen, Teilnehmer};
    switch (kind) {
    case WindowKind::ScoreEntry: {
        QSet<int> jobs = masterData + QSet<int>{Startfolgen};
        // A job outside the range from NotenGruppen to NotenPdD adds nothing, so the window then
        // follows just the master data and the start lists.
        if (ownJob >= NotenGruppen && ownJob <= NotenPdD)
            jobs.insert(ownJob);
        return jobs;
    }
    case WindowKind::Rankings:
    case WindowKind::Championships:
        return masterData + QSet<int>{NotenGruppen, NotenEinzel, NotenPdD, Rangfolgen, Meisterschaften};
    case WindowKind::Participants:
        return masterData + QSet<int>{Meisterschaften};
    case WindowKind::StartLists:
        return masterData + QSet<int>{Startfolgen};
    case WindowKind::PrePrint:
        return masterData + QSet<int>{Startfolgen, Vordruck};
    case WindowKind::OutstandingFees:
        return {Teilnehmer};
    }
    return {};
}

namespace {
// The jobs for which the working windows are looked at at all.
bool IsWindowJob(int job)
{
    using namespace DataJob;
    // A job missing here never reaches a window, even one registered for it; dialogs still get it.
    // The range test depends on the numeric order of the jobs.
    return job == Pferde || job == Longenfuehrer || job == Pruefungen ||
           (job >= Teilnehmer && job <= Vordruck) || job == Bewertungsboegen;
}
} // namespace

RefreshRegistry::RefreshRegistry() = default;

RefreshRegistry::~RefreshRegistry()
{
    for (const auto& c : m_connections)
        QObject::disconnect(c);
}

void RefreshRegistry::RegisterWindow(QObject* window, const QSet<int>& jobs, Refresh refresh)
{
    Add(window, Stage::Window, jobs, std::move(refresh));
}

void RefreshRegistry::RegisterWindow(QObject* window, const QSet<int>& jobs, RefreshTimer* timer,
                                     Refresh afterJob)
{
    // The timer may be destroyed before the window; the guarded pointer then reads null and
    // afterJob still runs.
    QPointer<RefreshTimer> guardedTimer(timer);
    Add(window, Stage::Window, jobs, [guardedTimer, afterJob = std::move(afterJob)](int job) {
        if (guardedTimer)
            guardedTimer->Restart();
        if (afterJob)
            afterJob(job);
    });
}

void RefreshRegistry::RegisterDialog(QObject* target, const QSet<int>& jobs, Refresh refresh)
{
    Add(target, Stage::Dialog, jobs, std::move(refresh));
}

void RefreshRegistry::Add(QObject* target, Stage stage, const QSet<int>& jobs, Refresh refresh)
{
    if (!target || !refresh)
        return;
    m_entries.append({target, stage, jobs, std::move(refresh), m_nextId++});
    // A window that goes away takes its registrations with it.
    m_connections.append(
        QObject::connect(target, &QObject::destroyed, target, [this](QObject* gone) { Unregister(gone); }));
}

void RefreshRegistry::Unregister(QObject* target)
{
    // A QPointer already reads null when destroyed is emitted, so comparing addresses alone would
    // miss the entries of a dying target.
    m_entries.removeIf([target](const Entry& e) { return e.target.isNull() || e.target == target; });
}

int RefreshRegistry::Count() const
{
    int n = 0;
    for (const auto& e : m_entries)
        if (!e.target.isNull())
            ++n;
    return n;
}

void RefreshRegistry::Dispatch(int job, const QObject* sender)
{
    if (IsWindowJob(job))
        DispatchStage(Stage::Window, job, sender);
    DispatchStage(Stage::Dialog, job, sender);
}

void RefreshRegistry::DispatchStage(Stage stage, int job, const QObject* sender)
{
    // A refresh may open or close windows; work on the list as it was and skip what has gone.
    QList<quint64> ids;
    // Entries added by a callback wait for the next dispatch of this stage. A dialog registered
    // during the window stage is still reached, as its stage collects its ids afterwards.
    for (const auto& e : m_entries)
        if (e.stage == stage)
            ids.append(e.id);
    for (quint64 id : ids) {
        auto it =
            std::find_if(m_entries.begin(), m_entries.end(), [id](const Entry& e) { return e.id == id; });
        if (it == m_entries.end() || it->target.isNull() || it->target == sender || !it->jobs.contains(job))
            continue;
        // The callback is copied because it may unregister its own entry, which would destroy the
        // function while it runs.
        const Refresh refresh = it->refresh;
        try {
            refresh(job);
        }
        catch (const std::exception& e) {
            // One window's failed refresh must not keep the others stale; it reads again later.
            qWarning() << "Aktualisierung fehlgeschlagen:" << e.what();
        }
        catch (...) {
            qWarning() << "Aktualisierung fehlgeschlagen";
        }
    }
}
