// Printing a long groups' list: two competitions of many groups of seven vaulters, each group a
// table row of seven lines, printed to PDF with every row kept whole on its page, beside the same
// document laid out and drawn as it comes (rows cut where a page ends), measured in the same run.
// Usage: bench_table_pages [groups per competition...] (150 and 300 by default).
// Prints its figures; asserts nothing.
#include "forms/Report.h"
#include "forms/ReportTemplate.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Measures what keeping table rows whole adds to the time of printing a report. For each size,
// main loads the template into a fresh Report and fill gives it its data sources and the links
// between them. Each run then prints that same report twice, through printToPdf and through
// printAsItComes, and the medians of both times are set side by side. The page count of the first
// is read back from its PDF by pdfPages, while the second returns its own.
void fill(Report& report, int groups)
{
    const QStringList names = {QStringLiteral("Meier"),    QStringLiteral("Schulz"),
                               QStringLiteral("Becker"),   QStringLiteral("Wagner"),
                               QStringLiteral("Hoffmann"), QStringLiteral("Koch"),
                               QStringLiteral("Richter"),  QStringLiteral("Klein")};
    const QStringList firstNames = {QStringLiteral("Anna"),  QStringLiteral("Lena"),
                                    QStringLiteral("Marie"), QStringLiteral("Paul"),
                                    QStringLiteral("Jonas"), QStringLiteral("Sophie")};
    ReportData competitions;
    competitions.fields = {QStringLiteral("PRUEFUNG_ID"), QStringLiteral("NUMMER"),
                           QStringLiteral("DURCHGANG"), QStringLiteral("TITEL"), QStringLiteral("DATUM")};
    ReportData rows;
    rows.fields = {QStringLiteral("PRUEFUNG_ID"), QStringLiteral("ZEILE"),         QStringLiteral("GRUPPE"),
                   QStringLiteral("FN_NUMMER"),   QStringLiteral("VEREIN"),        QStringLiteral("LK"),
                   QStringLiteral("PFERD"),       QStringLiteral("EINTRAGUNGSNR"), QStringLiteral("LONGE")};
    ReportData vaulters;
    vaulters.fields = {QStringLiteral("ZEILE"), QStringLiteral("Volti")};
    for (int c = 1; c <= 2; ++c) {
        competitions.rows << QStringList{QString::number(c), QString::number(c), QStringLiteral("1"),
                                         QStringLiteral("Gruppen Kl. %1").arg(c == 1 ? 'M' : 'S'),
                                         QStringLiteral("12. Mai 2027")};
        for (int g = 0; g < groups; ++g) {
            // The key that ties vaulters to their group. It carries the competition number because
            // g starts at 0 again in the second competition: group 5 is "1.5" in one and "2.5" in
            // the other, so their vaulters stay apart.
            const QString row = QStringLiteral("%1.%2").arg(c).arg(g);
            const QString name = names[g % names.size()];
            // Values match rows.fields by position, so a change to one list needs the same change
            // in the other.
            rows.rows << QStringList{QString::number(c),
                                     row,
                                     QStringLiteral("Team %1 %2").arg(name).arg(g),
                                     QString::number(9000000000LL + g),
                                     QStringLiteral("RV ") + name,
                                     QStringLiteral("M"),
                                     QStringLiteral("Pferd %1").arg(g),
                                     QStringLiteral("DE %1").arg(431000000 + g),
                                     names[(g + 3) % names.size()]};
            // For g = 2 and v = 3 this gives firstNames[5], names[17 % 8 = 1] and 2005 + 5, so
            // "Sophie Schulz (2010)".
            for (int v = 0; v < 7; ++v)
                vaulters.rows << QStringList{
                    row, QStringLiteral("%1 %2 (%3)")
                             .arg(firstNames[(g + v) % firstNames.size()], names[(g * 7 + v) % names.size()])
                             .arg(2005 + (g + v) % 10)};
        }
    }
    report.setDataSource(QStringLiteral("Pruefungen"), competitions);
    report.setDataSource(QStringLiteral("Teilnehmerdaten"), rows);
    report.setDetail(QStringLiteral("Pruefungen"), QStringLiteral("Teilnehmerdaten"),
                     QStringLiteral("PRUEFUNG_ID"), QStringLiteral("PRUEFUNG_ID"));
    report.setDataSource(QStringLiteral("Voltigierer"), vaulters);
    report.setDetail(QStringLiteral("Teilnehmerdaten"), QStringLiteral("Voltigierer"),
                     QStringLiteral("ZEILE"), QStringLiteral("ZEILE"));
    ReportData event;
    event.fields = {QStringLiteral("VERANSTALTER"), QStringLiteral("Typ"), QStringLiteral("DATUMTEXT")};
    event.rows << QStringList{QStringLiteral("RV Musterstadt"), QStringLiteral("CVN Musterstadt"),
                              QStringLiteral("12. - 14. Mai 2027")};
    report.setDataSource(QStringLiteral("Veranstaltungsdaten"), event);
}

// The floor: the report's HTML laid out on the same pages and drawn page by page into a PDF,
// rows cut where the pages end. Returns the page count.
int printAsItComes(const Report& report, const QString& pdf)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    const ReportTemplate& t = report.reportTemplate();
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                      t.landscape() ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      t.marginsMm(), QPageLayout::Millimeter));
    // In device pixels at the printer's own resolution, the unit the painter draws in. Only the
    // size is used below, as the painter's origin already lies inside the margins.
    const QRectF area = printer.pageLayout().paintRectPixels(printer.resolution());
    QTextDocument doc;
    doc.setUndoRedoEnabled(false);
    // Set before the HTML goes in, so that text is measured with the printer's metrics; at screen
    // resolution it would come out tiny on the page.
    doc.documentLayout()->setPaintDevice(&printer);
    doc.setPageSize(area.size());
    // The page layout already holds the margins; the document's default margin would shrink the
    // text area further.
    doc.setDocumentMargin(0);
    QTextCursor(&doc).insertHtml(report.renderHtml());
    QPainter painter(&printer);
    // Asking for the count makes the layout run to its end, so this line carries much of the
    // floor's time.
    const int pages = doc.pageCount();
    for (int p = 0; p < pages; ++p) {
        // The painter begins on a first page of its own, so three pages take two calls.
        if (p > 0)
            printer.newPage();
        painter.save();
        // The page's slice of the one tall document: with a height of 1000, page 2 covers 2000 to
        // 3000, and moving up by 2000 brings it to the top of the sheet. The clip is set after the
        // move, so it is in document coordinates too.
        const QRectF view(0, p * area.height(), area.width(), area.height());
        painter.translate(0, -view.top());
        painter.setClipRect(view);
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.clip = view;
        doc.documentLayout()->draw(&painter, ctx);
        painter.restore();
    }
    // Completes the PDF before the caller reads its clock.
    painter.end();
    return pages;
}

// Counts page objects by searching the raw bytes. The character after "/Type /Page" is part of
// each pattern so that the page tree's "/Type /Pages" is not counted. It relies on page
// dictionaries standing uncompressed in the file with this spacing; an unreadable file gives 0.
int pdfPages(const QString& pdf)
{
    QFile f(pdf);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = f.readAll();
    return static_cast<int>(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") +
                            bytes.count("/Type /Page/") + bytes.count("/Type /Page "));
}

// Sorts its own copy, so the caller's order stays. The list must not be empty; with three runs it
// picks index 1.
qint64 median(std::vector<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    // Must happen before QApplication is built, which picks the platform then. A platform set from
    // outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QString::fromLocal8Bit(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes = {150, 300};
    QTemporaryDir dir;
    constexpr int runs = 3;
    std::printf("%-28s %12s %12s %8s %8s\n", "groups of 7 (2 competitions)", "kept whole", "floor", "ratio",
                "pages");
    for (const int groups : sizes) {
        Report report;
        report.loadTemplate(QStringLiteral(NUVIK_TEMPLATE_DIR "Tng.rtm"));
        fill(report, groups);
        std::vector<qint64> kept, floor;
        int keptPages = 0, floorPages = 0;
        QElapsedTimer t;
        for (int r = 0; r < runs; ++r) {
            const QString a = dir.filePath(QStringLiteral("kept-%1.pdf").arg(groups));
            t.start();
            report.printToPdf(a);
            kept.push_back(t.elapsed());
            // Read after the time is taken, so the search through the file does not count towards
            // the print.
            keptPages = pdfPages(a);
            t.start();
            floorPages = printAsItComes(report, dir.filePath(QStringLiteral("floor-%1.pdf").arg(groups)));
            floor.push_back(t.elapsed());
        }
        const qint64 k = median(kept), f = median(floor);
        std::printf("%-28d %9lld ms %9lld ms %8.2f %3d / %d\n", groups, static_cast<long long>(k),
                    static_cast<long long>(f), f > 0 ? double(k) / double(f) : 0.0, keptPages, floorPages);
    }
    return 0;
}
