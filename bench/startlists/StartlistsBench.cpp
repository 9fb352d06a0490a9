// The start lists window on a list of 1,000 entries in 30 competitions: the time to draw up
// the list, and the time of moving its last row to the top, as a drop does it (the procedure
// calls, the commit, the job and the list read again into the grid), 100 times. Beside it the
// floor, measured in the same run on a connection of its own: the same procedure call with its
// commit, and the list's rows read once.
//
//     bench_startlists [entries competitions moves]   (default 1000 30 100)
#include "BenchServer.h"
#include "Connection.h"
#include "DataGrid.h"
#include "FbQuerySource.h"
#include "NullFormsHost.h"
#include "RecordSet.h"
#include "Startfolgen.h"
#include "Statement.h"
#include "TfrmStartfolgen.h"
#include "Transaction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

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

// Competitions of individual vaulters, participants each entered in one of them as the
// participants window enters them, with horse and lunger.
void fill(Connection& db, int entries, int competitions)
{
    Transaction tr(db);
    tr.start();
    tr.executeImmediate(
        QStringLiteral("UPDATE CONF SET DATUMVON = DATE '2025-07-10', DATUMBIS = DATE '2025-07-10'"));
    Statement comp(tr, QStringLiteral("INSERT INTO PRUEFUNGEN (ID, NUMMER, DURCHGANG, PRUEFUNGSART_ID, "
                                      "BEWERTUNGSBOGEN_ID, TITEL, RICHTERANZAHL, ISTLPO, ST_ZEIT1, ST_ZEIT2) "
                                      "VALUES (:id, :id, 1, 2, 351, :titel, 3, '1', TIME '00:01:00', "
                                      "TIME '00:02:00')"));
    for (int c = 1; c <= competitions; ++c) {
        comp.param(QStringLiteral("id")) = c;
        comp.param(QStringLiteral("titel")) = QStringLiteral("Einzel %1").arg(c);
        comp.execute();
    }
    Statement horse(tr,
                    QStringLiteral("INSERT INTO PFERDE (ID, NAME, KOPFNUMMER, ERSATZ) VALUES (:id, :name, "
                                   ":id, '0')"));
    Statement lunger(tr,
                     QStringLiteral("INSERT INTO LONGENFUEHRER (ID, NAME, ERSATZ) VALUES (:id, :name, '0')"));
    for (int h = 1; h <= 100; ++h) {
        horse.param(QStringLiteral("id")) = h;
        horse.param(QStringLiteral("name")) = QStringLiteral("%1 Pferd %2").arg(QChar(u'A' + h % 26)).arg(h);
        horse.execute();
        lunger.param(QStringLiteral("id")) = qint64(h);
        lunger.param(QStringLiteral("name")) = QStringLiteral("Longe %1").arg(h);
        lunger.execute();
    }
    Statement vaulter(tr, QStringLiteral("INSERT INTO DATEN (ID, ART_ID, VEREIN, NAME, VORNAME, LK, STARTNR) "
                                         "VALUES (:id, 2, :verein, :name, 'Vorname', 'M', :id)"));
    Statement enter(tr, QStringLiteral("EXECUTE PROCEDURE ENABLEPRUEFUNG(:id, :pruefung, 0)"));
    for (int i = 1; i <= entries; ++i) {
        vaulter.param(QStringLiteral("id")) = qint64(i);
        vaulter.param(QStringLiteral("verein")) = QStringLiteral("RV %1").arg(i % 40);
        vaulter.param(QStringLiteral("name")) = QStringLiteral("Name%1").arg(i);
        vaulter.execute();
        enter.param(QStringLiteral("id")) = qint64(i);
        enter.param(QStringLiteral("pruefung")) = 1 + i % competitions;
        enter.execute();
    }
    tr.executeImmediate(QStringLiteral("UPDATE NOTEN SET PFERDE_ID = 1 + MOD(DATEN_ID, 100), "
                                       "LONGENFUEHRER_ID = 1 + MOD(DATEN_ID, 100)"));
    tr.commit();
}

struct Figures {
    double median = 0, p90 = 0, slowest = 0;
};
Figures figures(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    if (ms.empty())
        return {};
    return {ms[ms.size() / 2], ms[ms.size() * 9 / 10], ms.back()};
}

void line(const char* what, const Figures& f, const Figures& floor)
{
    std::printf(
        "%-34s median %8.2f ms  p90 %8.2f ms  slowest %8.2f ms   floor median %7.2f ms  ratio %5.2f\n", what,
        f.median, f.p90, f.slowest, floor.median, floor.median > 0 ? f.median / floor.median : 0);
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList a = app.arguments();
    const int entries = a.size() > 1 ? a[1].toInt() : 1000;
    const int competitions = std::clamp(a.size() > 2 ? a[2].toInt() : 30, 1, Startfolgen::MaxPruefungen);
    const int moves = a.size() > 3 ? a[3].toInt() : 100;

    QTemporaryDir tmp;
    const QString dbFile = tmp.filePath(QStringLiteral("NUVIK.FDB"));
    if (!CopyBaseDatabase(dbFile))
        return 1;
    ServerSettings settings;
    settings.instanceDir = tmp.filePath(QStringLiteral("instance"));
    PrivateFirebirdServer server(settings);
    server.prepareInstance();
    if (!StartBenchServer(server, 43000))
        return 1;
    Connection connection;
    connection.open(server.connectParams(dbFile));
    fill(connection, entries, competitions);
    BenchHost host(connection);

    // Drawing up the list, as "Neu" does it.
    Startfolgen::NeueListe neu{2, QLatin1Char('A'), QStringLiteral("10.07.2025"), {}};
    for (int c = 1; c <= competitions; ++c)
        neu.pruefungen << c;
    int folgeId = 0;
    QElapsedTimer t;
    {
        FbQuerySource s(connection);
        s.startTransaction();
        t.start();
        folgeId = Startfolgen::Erstellen(s, neu);
        s.commit();
    }
    const double createMs = t.nsecsElapsed() / 1e6;

    TfrmStartfolgen w;
    w.resize(1600, 900);
    w.show();
    w.tc()->setCurrentIndex(1);
    QApplication::processEvents();
    RecordSet* d = w.qryDetail();
    QTableView* v = w.ActiveDetailView()->view();
    const int rows = d->rowCount();
    std::printf("start list of %d competitions: %d rows (made in %.1f ms)\n", competitions, rows, createMs);
    if (w.FolgenId() != folgeId || rows < 2)
        return 1;

    // The window: select the last row, drop it on the first, as the mouse does.
    std::vector<double> window;
    for (int i = 0; i < moves; ++i) {
        v->selectionModel()->clearSelection();
        const int last = v->model()->rowCount() - 1;
        v->selectionModel()->select(v->model()->index(last, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
        t.restart();
        w.DropAuf(0);
        QApplication::processEvents();
        window.push_back(t.nsecsElapsed() / 1e6);
    }

    // The floor on a connection of its own: the same move by the procedure with its commit,
    // and the list read once.
    Connection other;
    other.open(server.connectParams(dbFile));
    std::vector<double> procedure, reading;
    for (int i = 0; i < moves; ++i) {
        FbQuerySource s(other);
        s.startTransaction();
        const QueryResult last = s.select(
            QStringLiteral("SELECT FIRST 1 ID, STARTPLATZ FROM STARTFOLGENDETAIL WHERE STARTFOLGEN_ID = :ID "
                           "ORDER BY STARTPLATZ DESC"),
            {{QStringLiteral("ID"), folgeId}});
        const int id = last.rows.value(0).value(0).toInt();
        const int platz = last.rows.value(0).value(1).toInt();
        t.restart();
        s.execute(QStringLiteral("EXECUTE PROCEDURE TAUSCHESTARTPLATZ(:F, :C, 1, :I)"),
                  {{QStringLiteral("F"), folgeId}, {QStringLiteral("C"), platz}, {QStringLiteral("I"), id}});
        s.commit();
        procedure.push_back(t.nsecsElapsed() / 1e6);

        Transaction tr(other, TransactionParams::window());
        t.restart();
        Statement q(tr, Startfolgen::SqlDetail(false));
        q.param(QStringLiteral("ID")) = folgeId;
        q.execute();
        qint64 sink = 0;
        while (q.next())
            for (int c = 0; c < q.columnCount(); ++c)
                sink += q.field(c).toString().size();
        tr.commit();
        reading.push_back(t.nsecsElapsed() / 1e6 + (sink < 0 ? 1 : 0));
    }
    std::vector<double> both(procedure.size());
    for (size_t i = 0; i < both.size(); ++i)
        both[i] = procedure[i] + reading[i];

    std::printf("%d moves of the last row to the top:\n", moves);
    line("  procedure call + commit", figures(procedure), figures(procedure));
    line("  reading the list's rows", figures(reading), figures(reading));
    line("  move in the window", figures(window), figures(both));
    std::printf("target: a move (with its commit and the refresh) under 100 ms; the floor of a move is\n"
                "the procedure with its commit plus reading the rows once\n");
    w.close();
    server.stop();
    return 0;
}
