// Score entry on a large generated tournament: a scorer types a complete judge row into the
// individuals' national window and saves it, 200 times. Prints the latency of one key stroke
// and of one save (post, commit, job), each as median and 99th percentile, beside the floor of
// the same work without the window (one UPDATE of the row and its commit) measured in the same run.
//
//     bench_score_entry [competitions participants entries]   (default 300 3000 10000)
#include "BenchServer.h"
#include "Connection.h"
#include "FbQuerySource.h"
#include "NullFormsHost.h"
#include "PrivateFirebirdServer.h"
#include "RecordSet.h"
#include "Statement.h"
#include "TfrmNoteneingabeLPOEinzel.h"
#include "TournamentGenerator.h"
#include "Transaction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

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

double percentile(QList<double> v, double p)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<qsizetype>(p * static_cast<double>(v.size() - 1));
    return v[i];
}

void line(const char* what, const QList<double>& ms, const QList<double>& floorMs)
{
    std::printf("%-34s median %7.2f ms  p99 %7.2f ms   floor median %7.2f ms  p99 %7.2f ms\n", what,
                percentile(ms, 0.5), percentile(ms, 0.99), percentile(floorMs, 0.5),
                percentile(floorMs, 0.99));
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
    if (!StartBenchServer(server, 42100))
        return 1;
    Connection connection;
    connection.open(server.connectParams(db));
    TournamentGenerator(connection).generate({competitions, participants, entries}, 4711);
    BenchHost host(connection);

    NoteneingabeUmgebung env;
    env.Optionen = [] { return NoteneingabeOptionen{}; };
    env.RichterTisch = [] { return -1; };
    env.IstAnsage = [] { return false; };
    env.StatusPruefung = [](const QString&, const QString&) {};

    TfrmNoteneingabeLPOEinzel w(nullptr, env);
    w.resize(1400, 900);
    w.show();
    QApplication::processEvents();
    const int rows = w.qry()->rowCount();
    std::printf("%d competitions, %d participants, %d entries; %d national individual entries\n",
                competitions, participants, entries, rows);
    if (rows == 0)
        return 1;

    QList<double> keys, saves, floorKeys, floorSaves;
    QElapsedTimer t;
    const int runs = 200;
    for (int run = 0; run < runs; ++run) {
        w.qry()->moveTo(run % rows);
        w.tcRichter()->setCurrentIndex(0);
        QApplication::processEvents();
        for (QLineEdit* e : w.Eingaben()) {
            if (e->maxLength() <= 2)
                continue; // protocol cells take letters, not scores
            e->setFocus();
            e->selectAll();
            for (const Qt::Key k : {Qt::Key_7, Qt::Key_Comma, Qt::Key_5, Qt::Key_Return}) {
                t.restart();
                QTest::keyClick(QApplication::focusWidget(), k);
                keys << t.nsecsElapsed() / 1e6;
            }
        }
        t.restart();
        w.SpeichernPruefen(false); // post, commit, job
        saves << t.nsecsElapsed() / 1e6;

        // The floor: the same row written and committed without a window.
        const qint64 id = w.qry()->value(QStringLiteral("ID")).toLongLong();
        const int pruefung = w.qry()->value(QStringLiteral("PRUEFUNG_ID")).toInt();
        t.restart();
        Transaction tr(connection, TransactionParams::window());
        Statement st(
            tr, QStringLiteral("UPDATE NOTENRICHTER SET SCHW = 7.5, SPERRE = '0' WHERE DATEN_ID = :ID AND "
                               "PRUEFUNG_ID = :P AND RICHTER = 1"));
        st.param(QStringLiteral("ID")) = Value(static_cast<std::int64_t>(id));
        st.param(QStringLiteral("P")) = Value(pruefung);
        st.execute();
        tr.commit();
        floorSaves << t.nsecsElapsed() / 1e6;
        t.restart();
        QApplication::processEvents();
        floorKeys << t.nsecsElapsed() / 1e6;
    }
    std::printf("%d judge rows typed and saved, %lld key strokes\n", runs,
                static_cast<long long>(keys.size()));
    line("key stroke", keys, floorKeys);
    line("save (post, commit, job)", saves, floorSaves);
    std::printf("targets: key stroke p99 < 16 ms, save p99 < 50 ms\n");
    w.close();
    return 0;
}
