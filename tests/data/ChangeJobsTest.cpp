/*
 * Sends change jobs through a ChangeJobs object and checks which registered windows and dialogs
 * react, in what order, and what text goes out to the stations. Windows are plain QObjects whose
 * address identifies them both at registration and as the sender of a job; the callback given with
 * them records the refresh. Most tests build their own ChangeJobs with NoStations(), register
 * receivers, call SendJob and compare the record straight away, since callbacks run inside that
 * call. The timer test differs: its refresh falls due later and needs Qt events to be processed.
 */
#include "data/ChangeJobs.h"
#include "data/RefreshTimer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QThread>
#include <map>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

// A set of open windows of every kind, each counting the jobs that reached it.
struct OpenWindows {
    struct Window {
        std::unique_ptr<QObject> object = std::make_unique<QObject>();
        QList<int> jobs;
    };

    explicit OpenWindows(ChangeJobs& changeJobs) : jobs(changeJobs) {}

    // Only the score entry windows pass ownJob; the other kinds leave it at 0. Use a new name for
    // each call, because a name already in the map would register the same object again.
    Window& Open(const QString& name, WindowKind kind, int ownJob = 0)
    {
        Window& w = windows[name];
        // The callback keeps a reference to the map entry. That holds while more windows are
        // opened, because std::map does not move its elements on insertion.
        jobs.Registry().RegisterWindow(w.object.get(), JobsConcerning(kind, ownJob),
                                       [&w](int job) { w.jobs.append(job); });
        return w;
    }

    // Names come out in the sorted order of the map, not in the order of refreshing, so expected
    // lists must be sorted too. A window reached twice still appears once.
    QStringList Refreshed() const
    {
        QStringList names;
        for (const auto& [name, window] : windows)
            if (!window.jobs.isEmpty())
                names.append(name);
        return names;
    }

    ChangeJobs& jobs;
    std::map<QString, Window> windows;
};

void OpenOneOfEach(OpenWindows& w)
{
    w.Open("Teilnehmer1", WindowKind::Participants);
    w.Open("Teilnehmer2", WindowKind::Participants);
    w.Open("Startfolgen", WindowKind::StartLists);
    w.Open("Rangfolgen", WindowKind::Rankings);
    w.Open("Meisterschaften", WindowKind::Championships);
    w.Open("NotenGruppen", WindowKind::ScoreEntry, DataJob::NotenGruppen);
    w.Open("NotenEinzel1", WindowKind::ScoreEntry, DataJob::NotenEinzel);
    w.Open("NotenEinzel2", WindowKind::ScoreEntry, DataJob::NotenEinzel);
    w.Open("Vordruck", WindowKind::PrePrint);
    w.Open("NochZuZahlen", WindowKind::OutstandingFees);
}

} // namespace

TEST(ChangeJobs, AJobRefreshesTheConcernedWindowsButNotItsSender)
{
    const struct {
        int job;
        const char* sender;
        QStringList refreshed;
    } cases[] = {
        {71,
         "Teilnehmer1",
         {"Meisterschaften", "NochZuZahlen", "NotenEinzel1", "NotenEinzel2", "NotenGruppen", "Rangfolgen",
          "Startfolgen", "Teilnehmer2", "Vordruck"}},
        {74, "NotenEinzel1", {"Meisterschaften", "NotenEinzel2", "Rangfolgen"}},
        {72, "Startfolgen", {"NotenEinzel1", "NotenEinzel2", "NotenGruppen", "Vordruck"}},
        {77, "Meisterschaften", {"Rangfolgen", "Teilnehmer1", "Teilnehmer2"}},
        {78, "Vordruck", {}},
        {80, "", {}},
        {65, "", {}},
        {53, "", {}},
        // A job from a station has no sender: the active window is refreshed as well.
        {74, "", {"Meisterschaften", "NotenEinzel1", "NotenEinzel2", "Rangfolgen"}},
    };
    for (const auto& c : cases) {
        // A new ChangeJobs and new windows for each case keep earlier jobs out of the result. The
        // windows are declared second, so they are destroyed while the registry still exists.
        ChangeJobs jobs{ChangeJobs::NoStations()};
        OpenWindows w(jobs);
        OpenOneOfEach(w);
        // An empty name means no sender. The test for it also keeps operator[] from adding a
        // window with an empty name; a misspelled sender would add an unregistered one and exclude
        // nobody.
        const QObject* sender = *c.sender ? w.windows[c.sender].object.get() : nullptr;
        jobs.SendJob(c.job, sender);
        EXPECT_EQ(w.Refreshed(), c.refreshed) << c.job << " from " << c.sender;
    }
}

TEST(ChangeJobs, DialogsAndLookupsFollowAfterTheWindows)
{
    ChangeJobs jobs{ChangeJobs::NoStations()};
    QList<QString> order;
    QObject participants, horses, horseLookup, competitions;
    bool horseDialogVisible = false;
    jobs.Registry().RegisterDialog(&horses, {DataJob::Pferde}, [&](int) {
        if (horseDialogVisible)
            order.append("Pferde-Dialog");
    });
    jobs.Registry().RegisterDialog(&horseLookup, {DataJob::Pferde}, [&](int) { order.append("qryPferde"); });
    jobs.Registry().RegisterDialog(&competitions, {DataJob::Pruefungen},
                                   [&](int) { order.append("Prüfungen"); });

    // No working window open: a horse change still refreshes the lookup, and the dialog if shown.
    jobs.SendJob(DataJob::Pferde, nullptr);
    // The hidden dialog's callback adds nothing, so only the lookup shows up.
    EXPECT_EQ(order, QList<QString>{"qryPferde"});
    horseDialogVisible = true;
    order.clear();
    jobs.SendJob(DataJob::Pferde, nullptr);
    EXPECT_EQ(order, (QList<QString>{"Pferde-Dialog", "qryPferde"}));

    // Registered later, the window still comes first; the participants window reads its
    // competitions again after the refresh.
    jobs.Registry().RegisterWindow(&participants, JobsConcerning(WindowKind::Participants), [&](int job) {
        order.append("Teilnehmer");
        if (job == DataJob::Pruefungen)
            order.append("PruefungenEinlesen");
    });
    order.clear();
    jobs.SendJob(DataJob::Pruefungen, nullptr);
    EXPECT_EQ(order, (QList<QString>{"Teilnehmer", "PruefungenEinlesen", "Prüfungen"}));
}

TEST(ChangeJobs, AMissingStationBroadcastIsRefused)
{
    // Having no stations must be stated with NoStations(); an empty argument throws in the
    // constructor.
    EXPECT_THROW(ChangeJobs({}), std::invalid_argument);
}

TEST(ChangeJobs, EveryJobGoesToTheStationsAsText)
{
    QStringList sent;
    std::function<void(const QString&)> broadcast = [&](const QString& line) { sent.append(line); };
    // The lambda looks up broadcast at each call, so the test can replace it further down without
    // building a new ChangeJobs.
    ChangeJobs jobs([&](const QString& line) { broadcast(line); });
    QObject window;
    int refreshed = 0;
    jobs.Registry().RegisterWindow(&window, {DataJob::Teilnehmer}, [&](int) { ++refreshed; });

    jobs.SendJob(DataJob::Teilnehmer, nullptr);
    jobs.SendJob(QStringLiteral("071Zusatz"), nullptr);
    jobs.SendJob(52, nullptr);
    jobs.SendJob(QStringLiteral("x1"), nullptr); // not a job: neither refreshed nor sent
    // A number is sent with at least three digits, so 52 becomes "052", while a job given as text
    // goes out unchanged with its suffix.
    EXPECT_EQ(sent, (QStringList{"071", "071Zusatz", "052"}));
    // "071" and "071Zusatz" both count as job 71 for the window; 52 is sent to the stations but
    // does not concern it.
    EXPECT_EQ(refreshed, 2);

    // A network failure does not reach the window that saved.
    broadcast = [](const QString&) { throw std::runtime_error("Verbindung weg"); };
    EXPECT_NO_THROW(jobs.SendJob(DataJob::Teilnehmer, nullptr));
    EXPECT_EQ(refreshed, 3);
}

TEST(ChangeJobs, AFailingOrClosingWindowDoesNotStopTheOthers)
{
    ChangeJobs jobs{ChangeJobs::NoStations()};
    auto closing = std::make_unique<QObject>();
    QObject failing, last;
    bool busySeen = false;
    int lastRefreshed = 0;
    jobs.Registry().RegisterWindow(&failing, {71}, [](int) { throw std::runtime_error("kaputt"); });
    // The window destroys itself while the job is still being handed round, so the registry
    // shrinks in the middle of that pass.
    jobs.Registry().RegisterWindow(closing.get(), {71}, [&](int) { closing.reset(); });
    // Registered after the failing and the closing window, so its count shows that the pass went
    // on beyond both.
    jobs.Registry().RegisterWindow(&last, {71}, [&](int) {
        busySeen = jobs.SendJobInArbeit();
        ++lastRefreshed;
    });
    jobs.SendJob(71, nullptr);
    EXPECT_EQ(lastRefreshed, 1);
    EXPECT_TRUE(busySeen);
    // The busy flag is cleared again even though one callback threw.
    EXPECT_FALSE(jobs.SendJobInArbeit());
    EXPECT_EQ(jobs.Registry().Count(), 2); // the closed window left the registry

    jobs.Registry().Unregister(&last);
    jobs.SendJob(71, nullptr);
    // The object still exists, but after Unregister the second job no longer reaches it, so the
    // count stays at 1.
    EXPECT_EQ(lastRefreshed, 1);
}

TEST(ChangeJobs, ABurstOfJobsGivesOneRefreshAfterTheLast)
{
    ChangeJobs jobs{ChangeJobs::NoStations()};
    QObject window;
    // The short interval keeps the test quick; without the argument it would be 5000, as checked
    // below.
    RefreshTimer timer(&window, 100);
    int due = 0;
    QObject::connect(&timer, &RefreshTimer::Due, [&] { ++due; });
    jobs.Registry().RegisterWindow(&window, JobsConcerning(WindowKind::StartLists), &timer);
    EXPECT_EQ(RefreshTimer(nullptr).Interval(), 5000);

    for (int i = 0; i < 3; ++i)
        jobs.SendJob(DataJob::Startfolgen, nullptr);
    EXPECT_TRUE(timer.IsActive());
    // No events have been processed yet, so the three jobs have only started the timer.
    EXPECT_EQ(due, 0);
    QElapsedTimer waited;
    waited.start();
    // The limit of 5000 ms ends the loop if Due never comes; the check below then fails instead of
    // the test hanging.
    while (due == 0 && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    // Give a second, wrong refresh the chance to show.
    while (waited.elapsed() < 400)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(due, 1);

    // The sender's own timer stays as it is.
    jobs.SendJob(DataJob::Startfolgen, &window);
    // The timer has already run out, so finding it inactive shows that this job did not start it
    // again.
    EXPECT_FALSE(timer.IsActive());
}
