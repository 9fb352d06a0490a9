// The rankings window of the running program on a large generated tournament: opening it from the
// ribbon, recalculating every ranking with the refresh command as the office does after the last
// scores (on each tab a click on the first ranking, then F5 and the down arrow for every ranking,
// typed ahead through the X server as a person faster than the program types), and printing every
// ranking to PDF. The refresh is printed beside the calculation floor of the ranking benchmark
// (the rows to recalculate read and written once), the printing beside a print floor: the same
// rows drawn straight into one PDF file per ranking with QPdfWriter and QPainter. Both floors are
// measured in the same run.
//
//     bench_rankings_window [competitions participants entries]   (default 300 3000 10000)
#include "Desktop.h"
#include "RankingFloor.h"
#include "RunningProgram.h"
#include "TempDir.h"
#include "TestDesktop.h"
#include "TournamentGenerator.h"
#include "app/TfrmMain.h"
#include "calculation/Calculations.h"
#include "common/CommonRoutines.h"
#include "data/Connection.h"
#include "data/DataMod.h"
#include "data/Statement.h"
#include "data/Transaction.h"
#include "forms/DataGrid.h"
#include "forms/FormsRoutines.h"
#include "forms/RecordSet.h"
#include "forms/Report.h"
#include "windows/scoring/TfrmRangfolgen.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTabBar>
#include <QTableView>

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

void refreshLine(const char* what, qint64 ms, const RankingFloor& floor)
{
    std::printf("%-58s %8lld ms   floor %6lld ms ", what, static_cast<long long>(ms),
                static_cast<long long>(floor.ms()));
    PrintRankingRatios(ms, floor);
    std::printf("\n");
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

// Runs the event loop until done() holds and then until nothing is left to do (the last paint
// included); false after timeoutMs.
bool untilIdle(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    QApplication::processEvents();
    QApplication::sendPostedEvents();
    QApplication::processEvents();
    return true;
}

// The print floor: the rows of one ranking drawn straight into a PDF file, a title, a line of
// column heads and a framed cell for every value, on landscape A4 pages with the templates'
// margins, at the resolution the program prints PDF files with.
void drawFloorPage(const QString& file, const QString& title, const ReportData& rows)
{
    QPdfWriter pdf(file);
    pdf.setResolution(1200);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 12, 12, 15),
                                  QPageLayout::Millimeter));
    QPainter painter(&pdf);
    const QRect page = painter.viewport();
    QFont bold = painter.font();
    bold.setBold(true);
    const int line = painter.fontMetrics().height() * 14 / 10;
    const int columns = std::max<int>(1, static_cast<int>(rows.fields.size()));
    const int width = page.width() / columns;
    int y = 0;
    auto cells = [&](const QStringList& texts) {
        for (int c = 0; c < texts.size(); ++c) {
            const QRect cell(c * width, y, width, line);
            painter.drawRect(cell);
            painter.drawText(cell.adjusted(line / 8, 0, -line / 8, 0), Qt::AlignVCenter | Qt::AlignLeft,
                             texts[c]);
        }
        y += line;
    };
    painter.setFont(bold);
    painter.drawText(QRect(0, 0, page.width(), line * 2), Qt::AlignLeft | Qt::AlignVCenter, title);
    y = line * 2;
    cells(rows.fields);
    painter.setFont(QFont());
    for (const QStringList& row : rows.rows) {
        if (y + line > page.height()) {
            pdf.newPage();
            y = 0;
        }
        cells(row);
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

    // As the office meets the rankings after the last scores: each calculated once when it was
    // made (the new-ranking wizard does that), then every row flagged by the scores entered since.
    {
        QList<int> all;
        for (const auto& [art, ids] : byKind)
            all += ids;
        NoStatusBar none;
        RangfolgenRechnen(db, all, true, none);
        Transaction tr(db);
        tr.executeImmediate(QStringLiteral("UPDATE RANGFOLGENDETAIL SET GEAENDERT = '1'"));
        tr.commit();
    }
    const RankingFloor rankingFloor = MeasureRankingFloor(db);
    const qint64 floorMs = rankingFloor.ms();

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

    // The refresh command on every ranking, typed ahead: recalculated, committed, re-read,
    // announced. On each tab the first ranking is clicked, then F5 and the down arrow go to the
    // list for every row it shows (a group's row too: F5 then refreshes the ranking above it).
    int refreshes = 0;
    QObject::connect(p.Main().action(QStringLiteral("miAktualisieren")), &QAction::triggered,
                     [&refreshes] { ++refreshes; });
    qint64 recalcMs = 0;
    bool typedAhead = true;
    for (const auto& [art, ids] : byKind) {
        if (!Desktop::Click(w->tc(), w->tc()->tabRect(art - 1).center()))
            return 1;
        untilIdle([] { return true; }, 0);
        QTableView* list = w->grdKopf()->view();
        int first = -1;
        for (int r = 0; r < list->model()->rowCount() && first < 0; ++r)
            if (w->grdKopf()->sourceRowOf(r) >= 0)
                first = r;
        if (first < 0 || !Desktop::ClickCell(list, list->model()->index(first, 1)))
            return 1;
        untilIdle([] { return true; }, 0);
        QList<int> keys;
        const int shown = list->model()->rowCount() - first;
        for (int r = 0; r < shown; ++r)
            keys << Qt::Key_F5 << Qt::Key_Down;
        const int expected = refreshes + shown;
        t.restart();
        if (!Desktop::TypeAhead(keys))
            return 1;
        typedAhead = untilIdle([&] { return refreshes >= expected; }, 600000) && typedAhead;
        recalcMs += t.elapsed();
    }
    const int failed = typedAhead ? 0 : 1;
    const qint64 stillFlagged = [&] {
        Transaction tr(db, TransactionParams::reader());
        Statement q(tr, QStringLiteral("SELECT COUNT(*) FROM RANGFOLGENDETAIL WHERE GEAENDERT = '1'"));
        q.execute();
        return q.next() ? q.field(0).toInt64() : -1;
    }();

    // The same recalculation through the calculation alone, ranking by ranking as the window does
    // it: what of the refresh is the window's own.
    {
        Transaction tr(db);
        tr.executeImmediate(QStringLiteral("UPDATE RANGFOLGENDETAIL SET GEAENDERT = '1'"));
        tr.commit();
    }
    qint64 calculationMs = 0;
    {
        NoStatusBar none;
        t.restart();
        for (const auto& [art, ids] : byKind)
            for (int id : ids)
                RangfolgeRechnen(db, id, true, nullptr, false, none);
        calculationMs = t.elapsed();
    }

    // Every ranking printed to a PDF file (nothing is flagged any more, so none recalculates); the
    // rows each shows kept for the print floor.
    TempDir pdfs;
    int printed = 0;
    qint64 printMs = 0;
    QList<QPair<QString, ReportData>> pages;
    eachRanking(*w, byKind, [&](int id) {
        const QString file = pdfs.file(QStringLiteral("rangfolge%1.pdf").arg(id));
        t.restart();
        const bool ok = UserAction([&] { w->DruckenAlsPdf(file); });
        printMs += t.elapsed();
        if (ok && QFileInfo(file).size() > 0)
            ++printed;
        pages << qMakePair(w->qry()->value(QStringLiteral("TITEL")).toString(),
                           ReportData::fromModel(*w->grdDetail()->view()->model()));
    });
    t.restart();
    for (qsizetype i = 0; i < pages.size(); ++i)
        drawFloorPage(pdfs.file(QStringLiteral("floor%1.pdf").arg(i)), pages[i].first, pages[i].second);
    const qint64 printFloorMs = t.elapsed();
    // A single printout, as the office prints one ranking after its competition.
    t.restart();
    UserAction([&] { w->DruckenAlsPdf(pdfs.file(QStringLiteral("einzeln.pdf"))); });
    const qint64 singleMs = t.elapsed();

    std::printf("tournament: %d competitions, %d participants, %d entries; %d rankings with %d rows\n",
                sizes.competitions, sizes.participants, sizes.entries, rankings, rows);
    PrintRankingFloor(rankingFloor);
    line("opening the rankings window", openMs, floorMs);
    refreshLine("recalculating every ranking with the refresh command", recalcMs, rankingFloor);
    std::printf("  refresh commands run: %d, all taken: %s, rows still flagged afterwards: %lld\n", refreshes,
                failed ? "no" : "yes", static_cast<long long>(stillFlagged));
    refreshLine("  the same recalculation without the window, ranking by ranking", calculationMs,
                rankingFloor);
    std::printf("print floor, the same rows drawn straight into %lld PDF files: %lld ms (%.1f ms a file)\n",
                static_cast<long long>(pages.size()), static_cast<long long>(printFloorMs),
                pages.isEmpty() ? 0.0 : double(printFloorMs) / double(pages.size()));
    line("printing every ranking to PDF", printMs, printFloorMs);
    std::printf("  PDF files written: %d of %d (%.1f ms a file); one printout alone: %lld ms\n", printed,
                rankings, printed ? double(printMs) / printed : 0.0, static_cast<long long>(singleMs));
    db.close();
    return 0;
}
