// The participants window on a large generated tournament: the time from making the window to
// its first painted grid (the first window of the process and the median of five more), and the
// time of one row step with the arrow key over 1,000 rows, each beside its floor measured in
// the same run (the same rows read in one query). The window reads the first rows of its list
// before the first paint and the rest right after it: the time until the whole list is in the
// grid is printed beside the first paint. Also the time painting the open window takes on its
// own, which a first paint cannot go below besides reading the rows.
//
//     bench_participants [competitions participants entries]   (default 300 3000 10000)
#include "BenchServer.h"
#include "Connection.h"
#include "DataGrid.h"
#include "FbQuerySource.h"
#include "NullFormsHost.h"
#include "PrivateFirebirdServer.h"
#include "RecordSet.h"
#include "Statement.h"
#include "TeilnehmerDaten.h"
#include "TfrmTeilnehmer.h"
#include "TournamentGenerator.h"
#include "Transaction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {
class BenchHost : public NullFormsHost {
public:
    explicit BenchHost(Connection& db) : m_db(db), m_previous(FormsHost::install(this)) {}
    ~BenchHost() override { FormsHost::install(m_previous); }
    std::unique_ptr<QuerySource> NewTransaction() override { return std::make_unique<FbQuerySource>(m_db); }

private:
    Connection& m_db;
    FormsHost* m_previous;
};

// Waits for the next paint of a widget.
class PaintWatch : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

// The floor: the list of one kind read in one query, every value touched.
qint64 floorNs(Connection& db, int art, int* rows)
{
    QElapsedTimer t;
    t.start();
    Transaction tr(db, TransactionParams::window());
    Statement q(tr, TeilnehmerDaten::SqlListe(false));
    q.param(QStringLiteral("ART_ID")) = Value(art);
    q.execute();
    int n = 0;
    qint64 sink = 0;
    while (q.next()) {
        for (int c = 0; c < q.columnCount(); ++c)
            sink += q.field(c).toString().size();
        ++n;
    }
    tr.commit();
    *rows = n;
    return t.nsecsElapsed() + (sink < 0 ? 1 : 0);
}

void line(const char* what, double ms, double floorMs)
{
    std::printf("%-52s %9.2f ms   floor %9.2f ms   ratio %5.2f\n", what, ms, floorMs,
                floorMs > 0 ? ms / floorMs : 0);
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList a = app.arguments();
    const int competitions = a.size() > 3 ? a[1].toInt() : 300;
    const int participants = a.size() > 3 ? a[2].toInt() : 3000;
    const int entries = a.size() > 3 ? a[3].toInt() : 10000;

    QTemporaryDir tmp;
    const QString db = tmp.filePath(QStringLiteral("NUVIK.FDB"));
    if (!CopyBaseDatabase(db))
        return 1;
    ServerSettings settings;
    settings.instanceDir = tmp.filePath(QStringLiteral("instance"));
    PrivateFirebirdServer server(settings);
    server.prepareInstance();
    if (!StartBenchServer(server, 42000))
        return 1;
    Connection connection;
    connection.open(server.connectParams(db));
    TournamentGenerator(connection).generate({competitions, participants, entries}, 4711);
    BenchHost host(connection);
    Transaction exec(connection);

    TeilnehmerUmgebung env;
    env.Optionen = [] { return TeilnehmerOptionen{}; };
    env.Vereinsliste = [] { return QStringList(); };
    env.IstAnsage = [] { return false; };
    env.Ausfuehrung = [&exec] { return &exec; };

    // Warm the server's cache the same way for both measurements.
    int groupRows = 0;
    floorNs(connection, 1, &groupRows);

    // Under "perf record --control fifo:<file> -D -1" with PERF_CTL=<file>, only the windows'
    // opening is recorded.
    auto perfCtl = [](const char* command) {
        if (qEnvironmentVariableIsEmpty("PERF_CTL"))
            return;
        QFile f(qEnvironmentVariable("PERF_CTL"));
        if (f.open(QIODevice::WriteOnly))
            f.write(command);
    };
    // The program's main window: its MDI area, painted before a working window opens in it.
    QMdiArea area;
    area.resize(1700, 1000);
    // A window in the area, or on its own (nullptr): from making it to its grid's first paint.
    auto openWindow = [&](QMdiArea* in, double* ms, double* wholeMs) {
        perfCtl("enable\n");
        QElapsedTimer t;
        t.start();
        auto* w = new TfrmTeilnehmer(nullptr, env);
        PaintWatch watch;
        w->grid(1)->view()->viewport()->installEventFilter(&watch);
        if (in) {
            QMdiSubWindow* sub = in->addSubWindow(w);
            sub->setAttribute(Qt::WA_DeleteOnClose);
            sub->resize(1600, 900);
        }
        else {
            w->setAttribute(Qt::WA_DeleteOnClose);
            w->resize(1600, 900);
        }
        w->show();
        while (!watch.painted)
            QApplication::processEvents();
        *ms = t.nsecsElapsed() / 1e6;
        while (!w->ListeVollstaendig())
            QApplication::processEvents();
        *wholeMs = t.nsecsElapsed() / 1e6;
        perfCtl("disable\n");
        w->grid(1)->view()->viewport()->removeEventFilter(&watch);
        return w;
    };
    auto closeWindow = [](TfrmTeilnehmer* w) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
            sub->close();
        else
            w->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    };
    auto median = [](QList<double> v) {
        std::sort(v.begin(), v.end());
        return v.isEmpty() ? 0.0 : v[v.size() / 2];
    };

    // The first window of the process, on its own, also pays for Qt loading fonts and styles and
    // for a new window's backing store; in the program the main window has done that before. Then
    // five more in the shown MDI area, as the program opens them, each after a floor read, so that
    // a busy machine weighs on both alike: their medians.
    int rows = 0;
    const double floorFirst = floorNs(connection, 1, &rows) / 1e6;
    double firstPaint = 0;
    double firstWhole = 0;
    TfrmTeilnehmer* w = openWindow(nullptr, &firstPaint, &firstWhole);
    closeWindow(w);
    area.show();
    if (!QTest::qWaitForWindowExposed(&area))
        return 1;
    QList<double> floors;
    QList<double> paints;
    QList<double> wholes;
    for (int i = 0; i < 5; ++i) {
        if (i > 0)
            closeWindow(w);
        floors << floorNs(connection, 1, &rows) / 1e6;
        double ms = 0;
        double wholeMs = 0;
        w = openWindow(&area, &ms, &wholeMs);
        paints << ms;
        wholes << wholeMs;
    }
    // What painting the open window costs on its own (no reading, no layout): with the floor it
    // bounds what a first paint can come down to.
    QList<double> repaints;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer r;
        r.start();
        w->repaint();
        repaints << r.nsecsElapsed() / 1e6;
    }
    std::printf("%d competitions, %d participants, %d entries; groups list %d rows\n", competitions,
                participants, entries, rows);
    line("first paint, first window on its own", firstPaint, floorFirst);
    line("  whole list in, first window on its own", firstWhole, floorFirst);
    line("first paint in the program's MDI area, median of 5", median(paints), median(floors));
    line("  whole list in, median of 5", median(wholes), median(floors));
    line("  of which painting the window alone, median of 5", median(repaints), median(floors));

    // The individuals, the longest list: page change, then 1,000 steps down. In the program the
    // event loop runs on after the first paint (the window reads its horse and lunger lists then)
    // before the office changes the page.
    while (!w->StammdatenGelesen())
        QApplication::processEvents();
    int einzelRows = 0;
    const double floorEinzel = floorNs(connection, 2, &einzelRows) / 1e6;
    QElapsedTimer t;
    t.start();
    QTest::keyClick(w, Qt::Key_E, Qt::ControlModifier);
    QApplication::processEvents();
    line("page change to the individuals", t.nsecsElapsed() / 1e6, floorEinzel);

    QTableView* view = w->grid(2)->view();
    view->setFocus();
    const int steps = std::min(1000, (einzelRows - 1) / 2);
    const double perRowFloor = floorEinzel / std::max(1, einzelRows);
    // A row step as the program shows it: the key, then the paint Qt makes of what changed (the
    // two rows, the rows scrolled in, the fields of the panel). Then the same with the whole grid
    // painted again on every step, the slowest a step can be.
    PaintWatch stepWatch;
    view->viewport()->installEventFilter(&stepWatch);
    for (const bool ganzesGrid : {false, true}) {
        QList<double> times;
        for (int i = 0; i < steps; ++i) {
            t.restart();
            stepWatch.painted = false;
            QTest::keyClick(view, Qt::Key_Down);
            if (ganzesGrid)
                view->viewport()->repaint();
            else {
                QElapsedTimer limit;
                limit.start();
                while (!stepWatch.painted && limit.elapsed() < 500)
                    QApplication::processEvents();
            }
            times << t.nsecsElapsed() / 1e6;
        }
        std::sort(times.begin(), times.end());
        double sum = 0;
        for (double x : times)
            sum += x;
        std::printf("%d row steps with the arrow key (individuals, %d rows), %s:\n", steps, einzelRows,
                    ganzesGrid ? "the whole grid painted again on each step"
                               : "painted as the program paints them");
        line("  mean row step", sum / std::max(1, steps), perRowFloor);
        line("  median row step", times.isEmpty() ? 0 : times[times.size() / 2], perRowFloor);
        line("  99th percentile row step", times.isEmpty() ? 0 : times[times.size() * 99 / 100], perRowFloor);
        line("  slowest row step", times.isEmpty() ? 0 : times.last(), perRowFloor);
        const auto over = std::count_if(times.begin(), times.end(), [](double x) { return x >= 16.0; });
        std::printf("  row steps of 16 ms or more: %lld of %lld\n", static_cast<long long>(over),
                    static_cast<long long>(times.size()));
    }
    view->viewport()->removeEventFilter(&stepWatch);
    std::printf("targets: first paint <= 2 x floor, a row step < 16 ms\n");
    closeWindow(w);
    return 0;
}
