// The rankings window of the running program on a large generated tournament: opening it from the
// ribbon, recalculating every ranking with the refresh command (F5) as the office does after the
// last scores, and printing every ranking to PDF. Each step is printed beside the calculation floor
// of the ranking benchmark, measured in the same run: the rows to recalculate read in one query.
//
//     bench_rankings_window [competitions participants entries]   (default 300 3000 10000)
#include "CommonRoutines.h"
#include "Connection.h"
#include "DataMod.h"
#include "FormsRoutines.h"
#include "RankingFloor.h"
#include "RecordSet.h"
#include "RunningProgram.h"
#include "Statement.h"
#include "TempDir.h"
#include "TestDesktop.h"
#include "TfrmMain.h"
#include "TfrmRangfolgen.h"
#include "TournamentGenerator.h"
#include "Transaction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>

#include <cstdio>
#include <map>

namespace {

TfrmRangfolgen* rankingsWindow(RunningProgram& p)
{
    for (QMdiSubWindow* sub : p.Main().mdiArea()->subWindowList())
        if (auto* w = qobject_cast<TfrmRangfolgen*>(sub->widget()))
            return w;
    return nullptr;
}

void line(const char* what, qint64 ms, qint64 floorMs)
{
    std::printf("%-58s %8lld ms   floor %6lld ms   %6.2f x floor\n", what, static_cast<long long>(ms),
                static_cast<long long>(floorMs), floorMs > 0 ? double(ms) / double(floorMs) : 0.0);
}

// Shows the rankings of each kind in turn and runs step on every one of them.
template <typename Step>
void eachRanking(TfrmRangfolgen& w, const std::map<int, QList<int>>& byKind, Step&& step)
{
    for (const auto& [art, ids] : byKind) {
        w.tc()->setCurrentIndex(art - 1);
        QApplication::processEvents();
        for (int id : ids) {
            if (!w.qry()->locate(QStringLiteral("ID"), id))
                continue;
            QApplication::processEvents();
            step(id);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The running program on a desktop of its own, as in front of a person.
    TestDesktop desktop;
    if (!desktop.start())
        return 1;
    QApplication app(argc, argv);
    const QStringList a = app.arguments();
    TournamentGenerator::Sizes sizes;
    if (a.size() > 3)
        sizes = {a[1].toInt(), a[2].toInt(), a[3].toInt()};

    // The templates of the staged program folder.
    SetAppPath(QStringLiteral(NUVIK_STAGE_DIR));
    RunningProgram p;
    // Only the steps measured here recalculate: no refresh after a change job does it meanwhile.
    p.SetSetting(QStringLiteral("frmOptionen/chbRangfolgenAutoRefresh/Checked"), QStringLiteral("0"));
    if (!p.Start()) {
        std::fprintf(stderr, "the program did not start: %s\n",
                     qPrintable(p.MessageTexts().join(QLatin1Char('\n'))));
        return 1;
    }
    Connection db;
    db.open(p.DataModule().ConnectionParams(TDataMod::LocalServer, p.DataModule().Port()));
    TournamentGenerator(db).generate(sizes, 4711);

    std::map<int, QList<int>> byKind;
    int rows = 0;
    {
        Transaction tr(db, TransactionParams::reader());
        Statement q(tr, QStringLiteral("SELECT ID, ART_ID, (SELECT COUNT(*) FROM RANGFOLGENDETAIL D"
                                       " WHERE D.RANGFOLGEN_ID = R.ID) FROM RANGFOLGEN R ORDER BY ID"));
        q.execute();
        while (q.next()) {
            byKind[q.field(1).toInt()] << q.field(0).toInt();
            rows += q.field(2).toInt();
        }
    }
    int rankings = 0;
    for (const auto& [art, ids] : byKind)
        rankings += static_cast<int>(ids.size());

    // The generated rows are all still to be calculated.
    qint64 floorRows = 0;
    const qint64 floorMs = RankingFloorMs(db, &floorRows);

    QElapsedTimer t;
    t.start();
    p.Click(QStringLiteral("miRangfolgen"));
    TfrmRangfolgen* w = rankingsWindow(p);
    if (!w) {
        std::fprintf(stderr, "no rankings window: %s\n",
                     qPrintable(p.MessageTexts().join(QLatin1Char('\n'))));
        return 1;
    }
    QApplication::processEvents();
    const qint64 openMs = t.elapsed();

    // The refresh command on every ranking: recalculated, committed, re-read, announced.
    int failed = 0;
    t.restart();
    eachRanking(*w, byKind, [&](int) {
        if (!UserAction([&] { w->Aktualisieren(); }))
            ++failed;
    });
    const qint64 recalcMs = t.elapsed();
    const qint64 stillFlagged = [&] {
        Transaction tr(db, TransactionParams::reader());
        Statement q(tr, QStringLiteral("SELECT COUNT(*) FROM RANGFOLGENDETAIL WHERE GEAENDERT = '1'"));
        q.execute();
        return q.next() ? q.field(0).toInt64() : -1;
    }();

    // Every ranking printed to a PDF file (nothing is flagged any more, so none recalculates).
    TempDir pdfs;
    int printed = 0;
    t.restart();
    eachRanking(*w, byKind, [&](int id) {
        const QString file = pdfs.file(QStringLiteral("rangfolge%1.pdf").arg(id));
        if (UserAction([&] { w->DruckenAlsPdf(file); }) && QFileInfo(file).size() > 0)
            ++printed;
    });
    const qint64 printMs = t.elapsed();

    std::printf("tournament: %d competitions, %d participants, %d entries; %d rankings with %d rows\n",
                sizes.competitions, sizes.participants, sizes.entries, rankings, rows);
    std::printf("floor, the rows to recalculate read in one query (%lld entry and judge rows): %lld ms\n",
                static_cast<long long>(floorRows), static_cast<long long>(floorMs));
    line("opening the rankings window", openMs, floorMs);
    line("recalculating every ranking with the refresh command", recalcMs, floorMs);
    std::printf("  rankings that failed: %d, rows still flagged afterwards: %lld\n", failed,
                static_cast<long long>(stillFlagged));
    line("printing every ranking to PDF", printMs, floorMs);
    std::printf("  PDF files written: %d of %d\n", printed, rankings);
    db.close();
    return 0;
}
