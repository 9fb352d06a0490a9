// The start lists window on a generated tournament: one list is made from 30 competitions with
// 1,000 entries through the window's new-list dialog, then the last row is dragged to the top
// 100 times, once while the list keeps its start times and once while it assigns them after
// every change. Each move is timed as the window does it (the procedure calls, the commit, the
// refresh of the list and the repaint). Beside them, measured in the same run: the list made by
// the procedure alone with its commit, one UPDATE of one row with its commit, and the list read
// once with every value touched. After each phase the window's places and times are compared
// with the database's, and the oldest snapshot the server still keeps versions for is printed:
// while it stays behind, old versions of the renumbered rows are not collected.
//
//     bench_startlists [moves]   (default 100)
#include "BenchServer.h"
#include "TournamentGenerator.h"
#include "administration/Startfolgen.h"
#include "data/Connection.h"
#include "data/PrivateFirebirdServer.h"
#include "data/Statement.h"
#include "data/Transaction.h"
#include "forms/DataGrid.h"
#include "forms/FbQuerySource.h"
#include "forms/NullFormsHost.h"
#include "forms/RecordSet.h"
#include "windows/administration/TfrmStartfolgen.h"
#include "windows/administration/TfrmStartfolgenVorauswahl.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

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

constexpr int kCompetitions = 30;
constexpr int kEntries = 1000;

double percentile(QList<double> v, double p)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<qsizetype>(p * static_cast<double>(v.size() - 1));
    return v[i];
}

void line(const char* what, const QList<double>& ms)
{
    std::printf("  %-40s median %8.2f ms  p99 %8.2f ms  max %8.2f ms\n", what, percentile(ms, 0.5),
                percentile(ms, 0.99), percentile(ms, 1.0));
}

QList<int> ids(Connection& db, const QString& sql, int limit)
{
    Transaction tr(db);
    Statement q(tr, sql);
    q.execute();
    QList<int> out;
    while (q.next() && out.size() < limit)
        out << int(q.field(0).toInt64());
    tr.commit();
    return out;
}

// Every individual vaulter entered in one of the individual competitions, as the participants
// window enters them, on one of the horses; 1 minute per change of horse, 3 per start.
QList<int> enterVaulters(Connection& db)
{
    const QList<int> competitions = ids(
        db, QStringLiteral("SELECT ID FROM PRUEFUNGEN WHERE PRUEFUNGSART_ID = 2 ORDER BY ID"), kCompetitions);
    const QList<int> vaulters =
        ids(db, QStringLiteral("SELECT ID FROM DATEN WHERE ART_ID = 2 ORDER BY ID"), kEntries);
    const int horses = ids(db, QStringLiteral("SELECT COUNT(*) FROM PFERDE"), 1).value(0, 1);
    Transaction tr(db, TransactionParams::window());
    Statement enable(tr, QStringLiteral("EXECUTE PROCEDURE ENABLEPRUEFUNG(:d, :p, 1)"));
    Statement horse(
        tr, QStringLiteral("UPDATE NOTEN SET PFERDE_ID = :h WHERE DATEN_ID = :d AND PRUEFUNG_ID = :p"));
    for (int i = 0; i < vaulters.size(); ++i) {
        const int p = competitions[(i * 7) % competitions.size()];
        enable.param(QStringLiteral("d")) = qint64(vaulters[i]);
        enable.param(QStringLiteral("p")) = p;
        enable.execute();
        horse.param(QStringLiteral("h")) = 1 + (i * 13) % horses;
        horse.param(QStringLiteral("d")) = qint64(vaulters[i]);
        horse.param(QStringLiteral("p")) = p;
        horse.execute();
    }
    tr.executeImmediate(QStringLiteral("UPDATE PRUEFUNGEN SET ST_ZEIT1 = TIME '00:01:00', "
                                       "ST_ZEIT2 = TIME '00:03:00' WHERE PRUEFUNGSART_ID = 2"));
    tr.commit();
    std::printf("%lld individual competitions, %lld entries\n", static_cast<long long>(competitions.size()),
                static_cast<long long>(vaulters.size()));
    return competitions;
}

// The list read once as the window reads it, every value touched.
double readList(Connection& db, int folgeId)
{
    QElapsedTimer t;
    t.start();
    Transaction tr(db, TransactionParams::window());
    Statement q(tr, Startfolgen::SqlDetail(false));
    q.param(QStringLiteral("ID")) = folgeId;
    q.execute();
    qint64 sink = 0;
    while (q.next())
        for (int c = 0; c < q.columnCount(); ++c)
            sink += q.field(c).toString().size();
    tr.commit();
    return t.nsecsElapsed() / 1e6 + (sink < 0 ? 1 : 0);
}

// One row written and committed.
double updateOneRow(Connection& db, int rowId)
{
    QElapsedTimer t;
    t.start();
    Transaction tr(db, TransactionParams::window());
    Statement u(tr, QStringLiteral("UPDATE STARTFOLGENDETAIL SET SORTIEREN = SORTIEREN + 1 WHERE ID = :ID"));
    u.param(QStringLiteral("ID")) = rowId;
    u.execute();
    tr.commit();
    return t.nsecsElapsed() / 1e6;
}

// "<ID> <STARTPLATZ> <STARTZEIT>" per row in start order, from the window or from the database.
QStringList placesShown(const RecordSet& d)
{
    QStringList out;
    for (int r = 0; r < d.rowCount(); ++r) {
        QStringList v;
        for (const char* f : {"ID", "STARTPLATZ", "STARTZEIT"})
            v << d.valueAt(r, d.fieldIndex(QString::fromLatin1(f))).toString();
        out << v.join(QLatin1Char(' '));
    }
    return out;
}

QStringList placesHeld(Connection& db, int folgeId)
{
    Transaction tr(db, TransactionParams::reader());
    Statement q(tr, QStringLiteral("SELECT ID, STARTPLATZ, STARTZEIT FROM STARTFOLGENDETAIL WHERE "
                                   "STARTFOLGEN_ID = :ID ORDER BY STARTPLATZ"));
    q.param(QStringLiteral("ID")) = folgeId;
    q.execute();
    QStringList out;
    while (q.next())
        out << QStringLiteral("%1 %2 %3")
                   .arg(q.field(0).toString(), q.field(1).toString(), q.field(2).toVariant().toString());
    tr.commit();
    return out;
}

// Next transaction and the oldest snapshot whose versions the server keeps.
QString transactionMarks(Connection& db)
{
    Transaction tr(db, TransactionParams::reader());
    Statement q(tr, QStringLiteral("SELECT MON$NEXT_TRANSACTION, MON$OLDEST_SNAPSHOT FROM MON$DATABASE"));
    q.execute();
    q.next();
    const QString out = QStringLiteral("next transaction %1, oldest snapshot %2")
                            .arg(q.field(0).toInt64())
                            .arg(q.field(1).toInt64());
    tr.commit();
    return out;
}

// The start order as row ids.
QList<int> order(const RecordSet& d)
{
    QList<int> out;
    const int f = d.fieldIndex(QStringLiteral("ID"));
    for (int r = 0; r < d.rowCount(); ++r)
        out << d.valueAt(r, f).toInt();
    return out;
}

// Drags the last row onto the first, `moves` times, as the window's drop does it.
QList<double> moveLastToTop(TfrmStartfolgen& w, Connection& db, int moves, QList<double>* floorUpdate,
                            QList<double>* floorRead, bool* orderOk)
{
    QTableView* v = w.ActiveDetailView()->view();
    const QList<int> before = order(*w.qryDetail());
    QList<double> times;
    QElapsedTimer t;
    for (int i = 0; i < moves; ++i) {
        const int last = v->model()->rowCount() - 1;
        v->selectionModel()->setCurrentIndex(v->model()->index(last, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QApplication::processEvents();
        t.restart();
        w.DropAuf(0);
        v->viewport()->repaint();
        times << t.nsecsElapsed() / 1e6;
        *floorUpdate << updateOneRow(db, before.value(i % before.size()));
        *floorRead << readList(db, w.FolgenId());
    }
    // The last `moves` rows now stand at the top in their old order, the others follow.
    QList<int> expected = before.mid(before.size() - moves);
    expected += before.mid(0, before.size() - moves);
    *orderOk = order(*w.qryDetail()) == expected;
    return times;
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList a = app.arguments();
    const int moves = a.size() > 1 ? qMax(1, a[1].toInt()) : 100;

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
    // Twice the competitions (a half of them are for individual vaulters) and 1,500 participants
    // (two thirds of them individual vaulters), without entries: those follow below.
    TournamentGenerator(connection).generate({2 * kCompetitions, 3 * kEntries / 2, 0}, 4711);
    const QList<int> competitions = enterVaulters(connection);
    BenchHost host(connection);

    TfrmStartfolgen w(nullptr, false);
    w.resize(1600, 900);
    w.show();
    QApplication::processEvents();
    w.tc()->setCurrentIndex(1); // individual vaulters
    QApplication::processEvents();

    // The new list through the dialog: every competition offered, the first day. Timed from the
    // OK button to the refreshed window.
    QElapsedTimer t;
    int chosen = 0;
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* d = qobject_cast<TfrmStartfolgenVorauswahl*>(QApplication::activeModalWidget());
        if (!d)
            return;
        answer.stop();
        d->grid()->view()->selectAll();
        chosen = static_cast<int>(d->Auswahl().size());
        d->cbDatum()->setCurrentIndex(1);
        t.start();
        d->btnOK()->click();
    });
    answer.start();
    w.NewStartList();
    QApplication::processEvents();
    const double creation = t.nsecsElapsed() / 1e6;
    const int folgeId = w.FolgenId();
    const int rows = w.qryDetail()->rowCount();
    std::printf("new list of %d competitions: %d rows\n", chosen, rows);
    if (folgeId == 0 || rows < 2)
        return 1;

    // Its floor: the same list made by the procedure alone on a transaction of its own and
    // committed, then deleted again.
    double creationFloor = 0;
    {
        FbQuerySource s(connection);
        s.startTransaction();
        t.restart();
        const int other =
            Startfolgen::Erstellen(s, {2, QLatin1Char('A'), QStringLiteral("04.07.2025"), competitions});
        s.commit();
        creationFloor = t.nsecsElapsed() / 1e6;
        s.startTransaction();
        Startfolgen::ListeLoeschen(s, other);
        s.commit();
    }
    std::printf("creation (OK to refreshed window)          %8.2f ms   floor (procedure + commit) %8.2f ms\n",
                creation, creationFloor);

    for (const bool autoZeit : {false, true}) {
        {
            Transaction tr(connection);
            Statement u(tr, QStringLiteral("UPDATE STARTFOLGEN SET AUTOZEIT = :A WHERE ID = :ID"));
            u.param(QStringLiteral("A")) = autoZeit ? QStringLiteral("1") : QStringLiteral("0");
            u.param(QStringLiteral("ID")) = folgeId;
            u.execute();
            tr.commit();
        }
        QList<double> floorUpdate, floorRead;
        bool orderOk = false;
        const QList<double> times = moveLastToTop(w, connection, moves, &floorUpdate, &floorRead, &orderOk);
        const bool placesOk = placesShown(*w.qryDetail()) == placesHeld(connection, folgeId);
        std::printf("%d moves of the last row to the top, start times %s; order %s, places and times %s:\n",
                    moves, autoZeit ? "assigned after every move" : "kept", orderOk ? "as expected" : "WRONG",
                    placesOk ? "as held" : "NOT AS HELD");
        line("move (procedure, commit, refresh, paint)", times);
        line("floor: one UPDATE of one row + commit", floorUpdate);
        line("floor: the list read once", floorRead);
        std::printf("  %s\n", qPrintable(transactionMarks(connection)));
    }
    // The procedure alone: the same move on a connection of its own, with its commit.
    QList<double> procedure;
    for (int i = 0; i < moves; ++i) {
        FbQuerySource s(connection);
        s.startTransaction();
        const QueryResult last = s.select(
            QStringLiteral("SELECT FIRST 1 ID, STARTPLATZ FROM STARTFOLGENDETAIL WHERE STARTFOLGEN_ID = :ID "
                           "ORDER BY STARTPLATZ DESC"),
            {{QStringLiteral("ID"), folgeId}});
        t.restart();
        Startfolgen::Verschieben(
            s, folgeId, {{last.rows.value(0).value(1).toInt(), 1, last.rows.value(0).value(0).toInt()}},
            nullptr);
        s.commit();
        procedure << t.nsecsElapsed() / 1e6;
    }
    std::printf("%d moves of the last row to the top without the window:\n", moves);
    line("floor: the procedure + commit", procedure);
    std::printf("target: a move (with its commit and the refresh) < 100 ms\n");
    w.close();
    return 0;
}
