// The participants window on a large generated tournament, on a desktop of its own (Xvfb and a
// window manager): the time from making the window to its first painted grid and to the moment it
// takes a key typed then (the first window of the process and the median of five more), the same
// for the page change to the individuals, the longest list, and the time of one row step with the
// arrow key over 1,000 rows. Each beside its floor measured in the same run: reading what the first
// screen shows (the rows at the top of the list, chosen by the list's order), reading the whole
// list in one query, and for the row steps a bare Qt table of the same rows with 16 line edits
// filled from the current row. The window reads the first rows of its list before the first paint
// and the rest in the background: the time until the whole list is in the grid is printed too.
//
//     bench_participants [competitions participants entries]   (default 300 3000 10000)
#include "BenchServer.h"
#include "Desktop.h"
#include "TestDesktop.h"
#include "TournamentGenerator.h"
#include "administration/TeilnehmerDaten.h"
#include "data/Connection.h"
#include "data/PrivateFirebirdServer.h"
#include "data/Statement.h"
#include "data/Transaction.h"
#include "forms/DataGrid.h"
#include "forms/FbQuerySource.h"
#include "forms/NullFormsHost.h"
#include "forms/RecordSet.h"
#include "windows/administration/TfrmTeilnehmer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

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

// The floor of the first sight: the rows the window shows first, as many as the tallest screen
// shows, read as the window reads them.
qint64 firstScreenFloorNs(Connection& db, int art, int zeilen)
{
    QElapsedTimer t;
    t.start();
    FbQuerySource source(db, TransactionParams::window());
    int anzahl = 0;
    const QueryResult r =
        TeilnehmerDaten::ListeAnfang(source, {{QStringLiteral("ART_ID"), art}}, false, zeilen, anzahl);
    qint64 sink = 0;
    for (const QVariantList& row : r.rows)
        for (const QVariant& v : row)
            sink += v.toString().size();
    source.commit();
    return t.nsecsElapsed() + (sink < 0 ? 1 : 0);
}

// Notes when the first key press reaches any widget of the program.
class KeyWatch : public QObject {
public:
    QElapsedTimer* clock = nullptr;
    double at = -1;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress && at < 0 && clock)
            at = clock->nsecsElapsed() / 1e6;
        return false;
    }
};

void line(const char* what, double ms, double floorMs)
{
    std::printf("%-52s %9.2f ms   floor %9.2f ms   ratio %5.2f\n", what, ms, floorMs,
                floorMs > 0 ? ms / floorMs : 0);
}
} // namespace

int main(int argc, char** argv)
{
    // The window on a desktop of its own, as in front of a person.
    TestDesktop desktop;
    if (!desktop.start())
        return 1;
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
    if (!StartBenchServer(server))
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
    // As the program reads the rest of a long list: on a connection of its own.
    env.ImHintergrundLesen = [params = connection.params()](const QString& sql, const QVariantMap& werte) {
        Connection c;
        c.open(params);
        FbQuerySource source(c, TransactionParams::reader());
        return source.select(sql, werte);
    };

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
    KeyWatch keys;
    app.installEventFilter(&keys);
    // A key typed at the grid's first paint: the window takes it once its event loop is free.
    struct FirstPaint : public QObject {
        bool painted = false;
        bool typed = false;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint && !painted) {
                painted = true;
                if (Desktop::FocusWidget())
                    typed = Desktop::TypeAhead({Qt::Key_Down});
            }
            return false;
        }
    };
    struct Opened {
        double paint = 0, input = -1, whole = 0;
    };
    // A window in the area, or on its own (nullptr): from making it to its grid's first paint,
    // to the key typed then, and to the whole list in the grid.
    auto openWindow = [&](QMdiArea* in, Opened* o) {
        perfCtl("enable\n");
        QElapsedTimer t;
        t.start();
        keys.clock = &t;
        keys.at = -1;
        auto* w = new TfrmTeilnehmer(nullptr, env);
        FirstPaint watch;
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
        o->paint = t.nsecsElapsed() / 1e6;
        QElapsedTimer limit;
        limit.start();
        while (watch.typed && keys.at < 0 && limit.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 1);
        o->input = watch.typed ? keys.at : -1;
        while (!w->ListeVollstaendig())
            QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 1);
        o->whole = t.nsecsElapsed() / 1e6;
        perfCtl("disable\n");
        w->grid(1)->view()->viewport()->removeEventFilter(&watch);
        keys.clock = nullptr;
        return w;
    };
    auto closeWindow = [](QWidget* w) {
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
    // As many rows as the tallest screen shows, as the window reads them first.
    int hoehe = 1080;
    for (const QScreen* screen : QGuiApplication::screens())
        hoehe = std::max(hoehe, screen->geometry().height());
    const int zeilen = hoehe / std::max(1, QTableView().verticalHeader()->defaultSectionSize()) + 1;

    // The first window of the process, on its own, also pays for Qt loading fonts and styles and
    // for a new window's backing store; in the program the main window has done that before. Then
    // five more in the shown MDI area, as the program opens them, each after the floors are read,
    // so that a busy machine weighs on both alike: their medians.
    int rows = 0;
    const double floorFirst = floorNs(connection, 1, &rows) / 1e6;
    const double screenFloorFirst = firstScreenFloorNs(connection, 1, zeilen) / 1e6;
    Opened first;
    TfrmTeilnehmer* w = openWindow(nullptr, &first);
    closeWindow(w);
    area.show();
    if (!Desktop::WaitActive(&area))
        return 1;
    area.setFocus();
    QList<double> floors, screenFloors, paints, inputs, wholes;
    for (int i = 0; i < 5; ++i) {
        if (i > 0)
            closeWindow(w);
        floors << floorNs(connection, 1, &rows) / 1e6;
        screenFloors << firstScreenFloorNs(connection, 1, zeilen) / 1e6;
        Opened o;
        w = openWindow(&area, &o);
        paints << o.paint;
        inputs << o.input;
        wholes << o.whole;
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
    double load[3] = {0, 0, 0};
    if (QFile f(QStringLiteral("/proc/loadavg")); f.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> parts = f.readAll().split(' ');
        for (int i = 0; i < 3 && i < parts.size(); ++i)
            load[i] = parts[i].toDouble();
    }
    std::printf("%d competitions, %d participants, %d entries; groups list %d rows, first screen %d rows; "
                "load %.1f %.1f %.1f\n",
                competitions, participants, entries, rows, zeilen, load[0], load[1], load[2]);
    std::printf(
        "floors: the first screen's rows read as the window reads them, the whole list in one query\n");
    line("first paint, first window on its own", first.paint, screenFloorFirst);
    line("  whole list in, first window on its own", first.whole, floorFirst);
    line("first paint in the program's MDI area, median of 5", median(paints), median(screenFloors));
    line("  takes a key typed at the first paint, median of 5", median(inputs), median(screenFloors));
    line("  whole list in, median of 5", median(wholes), median(floors));
    line("  of which painting the window alone, median of 5", median(repaints), median(floors));

    // The individuals, the longest list: page change, then 1,000 steps down. In the program the
    // event loop runs on after the first paint (the window reads its horse and lunger lists then)
    // before the office changes the page.
    while (!w->StammdatenGelesen())
        QApplication::processEvents();
    int einzelRows = 0;
    const double floorEinzel = floorNs(connection, 2, &einzelRows) / 1e6;
    const double screenFloorEinzel = firstScreenFloorNs(connection, 2, zeilen) / 1e6;
    QTableView* view = w->grid(1)->view();
    view->setFocus();
    QElapsedTimer t;
    t.start();
    keys.clock = &t;
    keys.at = -1;
    QTest::keyClick(w, Qt::Key_E, Qt::ControlModifier);
    const double pageChange = t.nsecsElapsed() / 1e6;
    keys.at = -1;
    if (Desktop::TypeAhead({Qt::Key_Down})) {
        while (keys.at < 0 && t.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 1);
    }
    const double pageInput = keys.at;
    keys.clock = nullptr;
    while (!w->ListeVollstaendig())
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 1);
    const double pageWhole = t.nsecsElapsed() / 1e6;
    line("page change to the individuals", pageChange, screenFloorEinzel);
    line("  takes a key typed right after it", pageInput, screenFloorEinzel);
    line("  whole list in", pageWhole, floorEinzel);

    // Row steps: the key, then the paint Qt makes of what changed (the two rows, the rows scrolled
    // in, the fields of the panel); then the same with the whole grid painted again on every
    // step, the slowest a step can be. The floor: a bare Qt table of the same rows with 16 line
    // edits that show the current row, stepped and painted the same way.
    const int steps = std::min(1000, (einzelRows - 1) / 2);
    auto stepTimes = [&](QTableView* v, bool ganzesGrid) {
        PaintWatch stepWatch;
        v->viewport()->installEventFilter(&stepWatch);
        QList<double> times;
        for (int i = 0; i < steps; ++i) {
            t.restart();
            stepWatch.painted = false;
            QTest::keyClick(v, Qt::Key_Down);
            if (ganzesGrid)
                v->viewport()->repaint();
            else {
                QElapsedTimer limit;
                limit.start();
                while (!stepWatch.painted && limit.elapsed() < 500)
                    QApplication::processEvents();
            }
            times << t.nsecsElapsed() / 1e6;
        }
        v->viewport()->removeEventFilter(&stepWatch);
        std::sort(times.begin(), times.end());
        return times;
    };
    QList<QList<double>> program;
    view = w->grid(2)->view();
    view->setFocus();
    for (const bool ganzesGrid : {false, true})
        program << stepTimes(view, ganzesGrid);
    closeWindow(w);

    QWidget bare;
    bare.resize(1600, 900);
    auto* bareView = new QTableView(&bare);
    QStandardItemModel model;
    {
        Transaction tr(connection, TransactionParams::window());
        Statement q(tr, TeilnehmerDaten::SqlListe(false));
        q.param(QStringLiteral("ART_ID")) = Value(2);
        q.execute();
        model.setColumnCount(q.columnCount());
        while (q.next()) {
            QList<QStandardItem*> items;
            for (int c = 0; c < q.columnCount(); ++c)
                items << new QStandardItem(q.field(c).toString());
            model.appendRow(items);
        }
        tr.commit();
    }
    bareView->setModel(&model);
    QList<QLineEdit*> edits;
    auto* fields = new QVBoxLayout;
    for (int i = 0; i < 16; ++i) {
        edits << new QLineEdit(&bare);
        fields->addWidget(edits.last());
    }
    auto* layout = new QHBoxLayout(&bare);
    layout->addWidget(bareView, 3);
    layout->addLayout(fields, 1);
    QObject::connect(
        bareView->selectionModel(), &QItemSelectionModel::currentRowChanged, [&](const QModelIndex& current) {
            for (int i = 0; i < edits.size(); ++i)
                edits[i]->setText(model.index(current.row(), i % model.columnCount()).data().toString());
        });
    bare.show();
    Desktop::WaitActive(&bare);
    bareView->setFocus();
    bareView->setCurrentIndex(model.index(0, 0));
    QList<QList<double>> floorSteps;
    for (const bool ganzesGrid : {false, true})
        floorSteps << stepTimes(bareView, ganzesGrid);

    for (int k = 0; k < 2; ++k) {
        const QList<double>& times = program[k];
        const QList<double>& floorTimes = floorSteps[k];
        auto at = [](const QList<double>& v, qsizetype i) {
            return v.isEmpty() ? 0.0 : v[std::min(i, v.size() - 1)];
        };
        double sum = 0, floorSum = 0;
        for (double x : times)
            sum += x;
        for (double x : floorTimes)
            floorSum += x;
        std::printf("%d row steps with the arrow key (individuals, %d rows), %s; floor: the bare table:\n",
                    steps, einzelRows,
                    k == 1 ? "the whole grid painted again on each step"
                           : "painted as the program paints them");
        line("  mean row step", sum / std::max(1, steps), floorSum / std::max(1, steps));
        line("  median row step", at(times, times.size() / 2), at(floorTimes, floorTimes.size() / 2));
        line("  99th percentile row step", at(times, times.size() * 99 / 100),
             at(floorTimes, floorTimes.size() * 99 / 100));
        line("  slowest row step", times.isEmpty() ? 0 : times.last(),
             floorTimes.isEmpty() ? 0 : floorTimes.last());
        const auto over = std::count_if(times.begin(), times.end(), [](double x) { return x >= 16.0; });
        std::printf("  row steps of 16 ms or more: %lld of %lld\n", static_cast<long long>(over),
                    static_cast<long long>(times.size()));
    }
    std::printf(
        "targets: takes a key <= 2 x the first screen's floor (page change too), a row step < 16 ms at the "
        "99th percentile\n");
    return 0;
}
