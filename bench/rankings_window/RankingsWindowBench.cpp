// The rankings window of the running program on a large generated tournament: opening it from the
// ribbon, recalculating every ranking with the refresh command as the office does after the last
// scores (on each tab a click on the first ranking, then F5 and the down arrow for every ranking,
// typed ahead through the X server as a person faster than the program types), and printing every
// ranking to PDF. The refresh is printed beside the calculation floor of the ranking benchmark
// (the rows to recalculate read and written once), the printing beside a print floor: the same
// pages (heading, head line, rows, a group's members, footer, in the printout's fonts and framed
// cells) drawn straight into one PDF file per ranking with QPdfWriter and QPainter, from the data
// the window gave the report. Both floors are measured in the same run.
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
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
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

// The pages of a PDF file written by Qt: one page object each.
int pdfPages(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return static_cast<int>(f.readAll().count("\n/Type /Page\n"));
}

// What a ranking's printout shows, taken from the report the window filled: the heading's data, the
// rows, a group's members, the footer, and the template whose row and head cells say which values
// print in which column.
struct FloorPrintout {
    QString body;
    ReportData kopf, rows, members;
    QMap<QString, QString> texts; // the named objects' texts ("pplblRichterA", ...)
    bool landscape = true;
    QMarginsF margins;
};

FloorPrintout floorPrintout(const Report& r)
{
    FloorPrintout f;
    const ReportTemplate& t = r.reportTemplate();
    f.body = t.body();
    f.kopf = r.dataSource(QStringLiteral("Kopfdaten"));
    f.rows = r.dataSource(QStringLiteral("Rangfolge"));
    f.members = r.dataSource(QStringLiteral("Voltigierer"));
    for (const QString& name : t.objects().keys())
        f.texts.insert(name, r.object(name).text);
    f.landscape = t.landscape();
    f.margins = t.marginsMm();
    return f;
}

// One cell of the template's head or row line: the flag it prints under (none: always), its
// alignment, its value names, whether it is bold and which flag strikes it through.
struct FloorCell {
    QString flag;
    Qt::Alignment align = Qt::AlignLeft;
    QStringList values;
    QString text; // a head cell's text
    bool bold = false;
    QString strike;
};

QList<FloorCell> floorCells(const QString& line, const QString& tag, const QMap<QString, QString>& texts)
{
    static const QRegularExpression value(QStringLiteral("\\{\\{([A-Za-z0-9_.]+)\\}\\}"));
    static const QRegularExpression strike(QStringLiteral("\\{\\{#(Streichen_[A-F])\\}\\}"));
    const QRegularExpression cell(QStringLiteral("((?:\\{\\{#\\w+\\}\\})*)<%1([^>]*)>(.*?)</%1>").arg(tag));
    QList<FloorCell> cells;
    for (auto m = cell.globalMatch(line); m.hasNext();) {
        const QRegularExpressionMatch c = m.next();
        FloorCell fc;
        const QStringList opened = c.captured(1).split(QStringLiteral("{{#"), Qt::SkipEmptyParts);
        if (!opened.isEmpty())
            fc.flag = opened.last().chopped(2);
        const QString attributes = c.captured(2);
        fc.align = attributes.contains(QStringLiteral("right"))    ? Qt::AlignRight
                   : attributes.contains(QStringLiteral("center")) ? Qt::AlignHCenter
                   : tag == QStringLiteral("th") && !attributes.contains(QStringLiteral("left"))
                       ? Qt::AlignHCenter
                       : Qt::AlignLeft;
        QString content = c.captured(3);
        fc.bold = tag == QStringLiteral("th") || content.contains(QStringLiteral("<b>"));
        const QRegularExpressionMatch s = strike.match(content);
        if (s.hasMatch())
            fc.strike = s.captured(1);
        for (auto v = value.globalMatch(content); v.hasNext();) {
            const QString name = v.next().captured(1);
            if (name.startsWith(QStringLiteral("obj.")))
                content.replace(QStringLiteral("{{") + name + QStringLiteral("}}"),
                                texts.value(name.section(QLatin1Char('.'), 1, 1)));
            else
                fc.values << name;
        }
        static const QRegularExpression markup(QStringLiteral("<[^>]*>|\\{\\{[^}]*\\}\\}"));
        fc.text = content.remove(markup);
        cells << fc;
    }
    return cells;
}

QString field(const ReportData& d, const QStringList& row, const QString& alias)
{
    static const QRegularExpression other(QStringLiteral("[^A-Za-z0-9_]"));
    for (qsizetype i = 0; i < d.fields.size(); ++i)
        if (QString(d.fields[i]).replace(other, QStringLiteral("_")) == alias)
            return row.value(i);
    return {};
}

// The print floor: one ranking's printout drawn straight into a PDF file at the resolution the
// program prints PDF files with, on the template's pages: the title and the heading's lines, the
// head line and every row in framed cells with the template's columns, fonts and alignment (bold
// where it is bold, struck through where it strikes), a group's members below its row in the
// small font, and the footer.
void drawFloorPage(const QString& file, const FloorPrintout& f)
{
    QPdfWriter pdf(file);
    pdf.setResolution(1200);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                  f.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, f.margins,
                                  QPageLayout::Millimeter));
    QPainter painter(&pdf);
    const QRect page = painter.viewport();
    const QFont normal;
    QFont bold = normal;
    bold.setBold(true);
    QFont title = bold;
    title.setPointSizeF(normal.pointSizeF() * 1.5);
    QFont small = normal;
    small.setPointSizeF(normal.pointSizeF() * 0.8);
    QFont struck = normal;
    struck.setStrikeOut(true);
    const int line = painter.fontMetrics().height();
    const int pad = line / 5;
    const int rowHeight = line + 2 * pad;
    int y = 0;
    const auto text = [&](const QFont& font, const QString& t, int height) {
        painter.setFont(font);
        painter.drawText(QRect(0, y, page.width(), height), Qt::AlignLeft | Qt::AlignVCenter, t);
        y += height;
    };
    const auto newPageFor = [&](int height) {
        if (y + height > page.height()) {
            pdf.newPage();
            y = 0;
        }
    };

    const QStringList k = f.kopf.rows.value(0);
    const auto kopf = [&](const char* name) { return field(f.kopf, k, QLatin1String(name)); };
    const auto on = [](const QString& v) { return v == QLatin1String("1"); };
    text(title, kopf("Titel"), line * 2);
    text(normal, kopf("Veranstalter"), line);
    text(normal,
         QStringLiteral("Prüfung(en): ") + kopf("Pr_fungen") +
             (on(kopf("MitDurchgang")) ? QStringLiteral(", Durchgang ") + kopf("Durchgang") : QString()) +
             (on(kopf("MitInDerPruefung")) ? QStringLiteral(" (") + kopf("In_der_Pr_fung") + QLatin1Char(')')
                                           : QString()),
         line);
    text(normal,
         kopf("Datum") + (on(kopf("MitLeistungsklassen"))
                              ? QStringLiteral(" – Klasse(n): ") + kopf("Leistungsklassen")
                              : QString()),
         line * 3 / 2);

    const qsizetype rowsAt = f.body.indexOf(QStringLiteral("{{#Rangfolge}}"));
    const QString headLine = f.body.mid(0, rowsAt).section(QStringLiteral("<tr>"), -1);
    const QString rowLine = f.body.mid(rowsAt).section(QStringLiteral("</tr>"), 0, 0);
    const QList<FloorCell> heads = floorCells(headLine, QStringLiteral("th"), f.texts);
    const QList<FloorCell> cells = floorCells(rowLine, QStringLiteral("td"), f.texts);
    const int columns = std::max<int>(1, static_cast<int>(heads.size()));
    const int width = page.width() / columns;
    const auto drawCells = [&](const QList<FloorCell>& lineCells, const auto& flagOf, const auto& textOf) {
        newPageFor(rowHeight);
        int c = 0;
        for (const FloorCell& cell : lineCells) {
            if (!cell.flag.isEmpty() && !on(flagOf(cell.flag)))
                continue;
            const QRect r(c++ * width, y, width, rowHeight);
            painter.drawRect(r);
            painter.setFont(cell.bold                                           ? bold
                            : !cell.strike.isEmpty() && on(flagOf(cell.strike)) ? struck
                                                                                : normal);
            painter.drawText(r.adjusted(pad, 0, -pad, 0), cell.align | Qt::AlignVCenter, textOf(cell));
        }
        y += rowHeight;
    };
    drawCells(
        heads, [&](const QString& flag) { return kopf(qPrintable(flag)); },
        [](const FloorCell& cell) { return cell.text; });
    const qsizetype key = f.rows.fields.indexOf(QStringLiteral("Schluessel"));
    const qsizetype memberKey = f.members.fields.indexOf(QStringLiteral("Schluessel"));
    for (const QStringList& row : f.rows.rows) {
        drawCells(
            cells, [&](const QString& flag) { return field(f.rows, row, flag); },
            [&](const FloorCell& cell) {
                QString t;
                for (const QString& v : cell.values)
                    t += field(f.rows, row, v);
                return t;
            });
        if (memberKey < 0 || key < 0)
            continue;
        for (const QStringList& m : f.members.rows) {
            if (m.value(memberKey) != row.value(key))
                continue;
            newPageFor(rowHeight);
            const QRect r(width, y, page.width() - width, rowHeight);
            painter.drawRect(QRect(0, y, width, rowHeight));
            painter.drawRect(r);
            painter.setFont(small);
            painter.drawText(r.adjusted(pad, 0, -pad, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             field(f.members, m, QStringLiteral("Pos_")) + QStringLiteral(". ") +
                                 field(f.members, m, QStringLiteral("Vorname")) + QLatin1Char(' ') +
                                 field(f.members, m, QStringLiteral("Nachname")) + QLatin1Char(' ') +
                                 field(f.members, m, QStringLiteral("Jahrgang")));
            y += rowHeight;
        }
    }
    newPageFor(line * 2);
    y += line / 2;
    text(small, f.texts.value(QString::fromLatin1(Report::FooterObjectName)), line);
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
    QList<FloorPrintout> pages;
    eachRanking(*w, byKind, [&](int id) {
        const QString file = pdfs.file(QStringLiteral("rangfolge%1.pdf").arg(id));
        t.restart();
        const bool ok = UserAction([&] { w->DruckenAlsPdf(file); });
        printMs += t.elapsed();
        if (ok && QFileInfo(file).size() > 0)
            ++printed;
        pages << floorPrintout(w->report());
    });
    t.restart();
    for (qsizetype i = 0; i < pages.size(); ++i)
        drawFloorPage(pdfs.file(QStringLiteral("floor%1.pdf").arg(i)), pages[i]);
    const qint64 printFloorMs = t.elapsed();
    // The floor is only honest while it draws about as many pages as the printouts.
    int printedPages = 0;
    int floorPages = 0;
    for (qsizetype i = 0; i < pages.size(); ++i)
        floorPages += pdfPages(pdfs.file(QStringLiteral("floor%1.pdf").arg(i)));
    for (const auto& [art, ids] : byKind)
        for (int id : ids)
            printedPages += pdfPages(pdfs.file(QStringLiteral("rangfolge%1.pdf").arg(id)));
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
    std::printf("print floor, the same pages drawn straight into %lld PDF files: %lld ms (%.1f ms a file);"
                " %d pages against %d printed\n",
                static_cast<long long>(pages.size()), static_cast<long long>(printFloorMs),
                pages.isEmpty() ? 0.0 : double(printFloorMs) / double(pages.size()), floorPages,
                printedPages);
    line("printing every ranking to PDF", printMs, printFloorMs);
    std::printf("  PDF files written: %d of %d (%.1f ms a file); one printout alone: %lld ms\n", printed,
                rankings, printed ? double(printMs) / printed : 0.0, static_cast<long long>(singleMs));
    db.close();
    return 0;
}
