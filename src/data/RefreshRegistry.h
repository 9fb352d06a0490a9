#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>

class RefreshTimer;

// Data jobs: the number a window or dialog announces after it committed a change.
namespace DataJob {
enum : int {
    Pferde = 62,
    Longenfuehrer = 63,
    Pruefungen = 64,
    Kassenposten = 65,
    Veranstalter = 66, // organiser and event data: the stations learn of it, no window refreshes
    Teilnehmer = 71,
    Startfolgen = 72,
    NotenGruppen = 73,
    NotenEinzel = 74,
    NotenPdD = 75,
    Rangfolgen = 76,
    Meisterschaften = 77,
    Vordruck = 78,
    Bewertungsboegen = 80,
};
// Jobs from here on refresh the program's own windows; lower numbers only travel to the stations.
constexpr int FirstLocalJob = 54;
} // namespace DataJob

// The kinds of working windows that follow change jobs, each with the jobs that concern it.
enum class WindowKind {
    ScoreEntry,      // TfrmBasisFensterNoteneingabe and its descendants
    Rankings,        // TfrmRangfolgen
    Championships,   // TfrmMeisterschaften
    Participants,    // TfrmTeilnehmer
    StartLists,      // TfrmStartfolgen
    PrePrint,        // TfrmVordruck
    OutstandingFees, // TfrmNochZuZahlen, TfrmAlleNenngelder
};

// The jobs that refresh a window of the kind; a score-entry window follows the score job of
// its own kind (ownJob) and not the others'.
QSet<int> JobsConcerning(WindowKind kind, int ownJob = 0);

// Who is told about which change job. Working windows register first-come in the order the main
// window holds them; dialogs and the data module's lookups register in the second stage, which
// runs after the windows. A registration ends when its target is destroyed or unregistered.
class RefreshRegistry {
public:
    using Refresh = std::function<void(int job)>;

    RefreshRegistry();
    ~RefreshRegistry();
    RefreshRegistry(const RefreshRegistry&) = delete;
    RefreshRegistry& operator=(const RefreshRegistry&) = delete;

    // A working window: refresh runs for every job of jobs that does not come from the window.
    void RegisterWindow(QObject* window, const QSet<int>& jobs, Refresh refresh);
    // The usual case: the window's refresh timer is restarted, then afterJob (may be empty) runs.
    void RegisterWindow(QObject* window, const QSet<int>& jobs, RefreshTimer* timer, Refresh afterJob = {});
    // A dialog or lookup that refreshes at once.
    void RegisterDialog(QObject* target, const QSet<int>& jobs, Refresh refresh);
    void Unregister(QObject* target);
    int Count() const;

    // Tells every registration concerned by job, except those of sender (none: nobody is skipped).
    // A failing refresh does not stop the others.
    void Dispatch(int job, const QObject* sender);

private:
    enum class Stage { Window, Dialog };
    struct Entry {
        QPointer<QObject> target;
        Stage stage;
        QSet<int> jobs;
        Refresh refresh;
        quint64 id;
    };

    void Add(QObject* target, Stage stage, const QSet<int>& jobs, Refresh refresh);
    void DispatchStage(Stage stage, int job, const QObject* sender);

    QList<Entry> m_entries;
    quint64 m_nextId = 1;
    QList<QMetaObject::Connection> m_connections;
};
