/*
 * Prints reports to PDF and reads the text back with pdftotext, so the checks cover what lands on
 * the page and not only the HTML in between. A template with sections and placeholders is parsed,
 * joined with named data sources and objects, rendered to HTML and laid out on pages. Other tests
 * cover the steps before printing: refusing broken templates, comparing a template with its data,
 * and turning a template name into a path. The last one edits a template in the designer, which
 * hands it to the report only when the dialog is accepted.
 */
#include "forms/Report.h"
#include "TempDir.h"
#include "forms/ReportDesigner.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {
// Needs the pdftotext program on the path. The "-" sends the text to standard output, and extra
// options must stand before the file name. Pages are separated by form feeds, which the page
// checks below rely on. A timeout is recorded as a failure, but the caller still gets whatever
// text there is.
QString pdfText(const QString& pdf, const QStringList& extra = {})
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), extra + QStringList{pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(30000));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The comment at the top is JSON with the page layout and the objects' starting values; below it
// is the HTML. A {{#X}} section repeats for each row of a data source, or appears once if X is an
// object's visible flag and that is set.
const char* horseTemplate = R"(<!--nuvik-report
{ "page": { "orientation": "portrait", "margins": [15, 15, 15, 20] },
  "objects": { "pplblFusszeile": { "text": "Fuss", "visible": true },
               "pplblSieger": { "visible": false } } }
-->
<h1>Pferdeliste</h1>
<table>{{#Pferde}}<tr><td>{{_nr}}</td><td>{{NAME}}</td><td>{{Startnr_}}</td></tr>{{/Pferde}}</table>
{{#obj.pplblSieger.visible}}<p>Siegerehrung</p>{{/obj.pplblSieger.visible}}
{{#obj.pplblFusszeile.visible}}<p>{{obj.pplblFusszeile.text}}</p>{{/obj.pplblFusszeile.visible}}
)";

// An ASSERT leaves only this function, so after a failed open the calling test goes on without the
// file. The file is closed, and so written out, when f goes out of scope; callers can load it
// right away.
void write(const QString& path, const QString& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}
} // namespace

TEST(Report, RendersDataSourcesAndObjectsToPdfText)
{
    TempDir dir;
    write(dir.file("Pferde.rtm"), QString::fromUtf8(horseTemplate));
    Report report;
    report.loadTemplate(dir.file("Pferde.rtm"));
    ReportData data;
    // A template name cannot hold the dot, so the field "Startnr." is written {{Startnr_}} there.
    data.fields = {QStringLiteral("NAME"), QStringLiteral("Startnr.")};
    data.rows = {{QStringLiteral("Amadeus"), QStringLiteral("7")},
                 {QStringLiteral("Bärbel <b>&\"x\""), QStringLiteral("12")}};
    report.setDataSource(QStringLiteral("Pferde"), data);
    // The object is known from the template's header before anything sets it.
    EXPECT_TRUE(report.hasObject(QStringLiteral("pplblFusszeile")));
    report.setObjectText(QStringLiteral("pplblFusszeile"), QStringLiteral("Software | Musterstraße 1"));
    // The header hides this object; the value set here wins over it.
    report.setObjectVisible(QStringLiteral("pplblSieger"), true);

    report.printToPdf(dir.file("out.pdf"));
    const QString text = pdfText(dir.file("out.pdf"));
    EXPECT_TRUE(text.contains(QStringLiteral("Pferdeliste")));
    EXPECT_TRUE(text.contains(QStringLiteral("Amadeus")));
    // Markup inside a value is printed as text, not interpreted.
    EXPECT_TRUE(text.contains(QStringLiteral("Bärbel <b>&\"x\""))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("12")));
    EXPECT_TRUE(text.contains(QStringLiteral("Siegerehrung")));
    EXPECT_TRUE(text.contains(QStringLiteral("Software | Musterstraße 1")));

    // The same report is printed again. Only the objects change, while the data source stays, so
    // Amadeus must still be there.
    report.setObjectVisible(QStringLiteral("pplblSieger"), false);
    report.setObjectVisible(QStringLiteral("pplblFusszeile"), false);
    report.printToPdf(dir.file("out2.pdf"));
    const QString hidden = pdfText(dir.file("out2.pdf"));
    EXPECT_FALSE(hidden.contains(QStringLiteral("Siegerehrung")));
    EXPECT_FALSE(hidden.contains(QStringLiteral("Musterstraße")));
    EXPECT_TRUE(hidden.contains(QStringLiteral("Amadeus")));
}

TEST(Report, LongReportsRunOverSeveralPagesAndDetailsNestInTheirMaster)
{
    Report report;
    report.setTemplate(
        ReportTemplate::parse(QStringLiteral("{{#Gruppen}}<p>Gruppe {{Name}}: {{#FNStats}}[{{Voltis}} x "
                                             "{{Anzahl}}]{{/FNStats}}</p>{{/Gruppen}}")));
    ReportData groups{{QStringLiteral("ID"), QStringLiteral("Name")}, {}};
    // 150 paragraphs are more than one page can take.
    for (int i = 1; i <= 150; ++i)
        groups.rows << QStringList{QString::number(i), QStringLiteral("G%1").arg(i)};
    ReportData stats{{QStringLiteral("RANGFOLGEN_ID"), QStringLiteral("Voltis"), QStringLiteral("Anzahl")},
                     {{QStringLiteral("1"), QStringLiteral("6"), QStringLiteral("3")},
                      {QStringLiteral("1"), QStringLiteral("7"), QStringLiteral("2")},
                      {QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("9")}}};
    report.setDataSource(QStringLiteral("Gruppen"), groups);
    report.setDataSource(QStringLiteral("FNStats"), stats);
    // Links each group's ID to RANGFOLGEN_ID in the statistics. Within a group the inner section
    // then runs only over the matching rows: two for group 1, one for group 2, none for group 150.
    report.setDetail(QStringLiteral("Gruppen"), QStringLiteral("FNStats"), QStringLiteral("ID"),
                     QStringLiteral("RANGFOLGEN_ID"));
    TempDir dir;
    report.printToPdf(dir.file("g.pdf"));
    const QString text = pdfText(dir.file("g.pdf"));
    EXPECT_TRUE(text.contains(QStringLiteral("Gruppe G1: [6 x 3][7 x 2]")));
    EXPECT_TRUE(text.contains(QStringLiteral("Gruppe G2: [5 x 9]")));
    EXPECT_TRUE(text.contains(QStringLiteral("Gruppe G150:")));
    // pdftotext ends every page with a form feed, the last one too, so two of them mean two pages.
    EXPECT_GE(text.count(QLatin1Char('\f')), 2); // page breaks
}

namespace {
// A printed table's rows as pdftotext finds them: every line "R<row>L<line>" and the pages it
// stands on.
std::map<int, std::set<int>> pagesOfRows(const QString& pdf, std::map<int, int>& lines)
{
    std::map<int, std::set<int>> pages;
    const QStringList texts = pdfText(pdf).split(QLatin1Char('\f'));
    static const QRegularExpression line(QStringLiteral("R(\\d+)L\\d+"));
    for (int p = 0; p < texts.size(); ++p) {
        for (auto m = line.globalMatch(texts[p]); m.hasNext();) {
            const int row = m.next().captured(1).toInt();
            pages[row].insert(p);
            ++lines[row];
        }
    }
    return pages;
}
} // namespace

// Rows of several lines over several pages: each row stands whole on one page, below the heads
// where the table has them, bordered or not; a row taller than a page runs on as it must; a first
// row that does not fit takes its table to the next page; a short table prints as it is.
TEST(Report, ARowIsNotCutByTheEndOfAPage)
{
    struct Case {
        const char* name;
        const char* table;
        bool heads;
        int rows;
        int tallRow;     // a row of 120 lines, or -1
        int linesBefore; // paragraphs above the table
    };
    // The first row below the paragraphs is long enough that the page has no room for it.
    const auto lineCount = [](const Case& c, int row) {
        // Rows get 2 to 10 lines in an irregular pattern, so that page ends fall at different
        // places within them: row 0 has 2, row 1 has 2 + 7 = 9, row 2 has 2 + 14 % 9 = 7.
        return row == c.tallRow ? 120 : row == 0 && c.linesBefore > 0 ? 20 : 2 + (row * 7) % 9;
    };
    const Case cases[] = {
        {"bordered with heads", R"(border="1" cellpadding="2" cellspacing="0")", true, 60, -1, 0},
        {"borderless without heads", R"(cellpadding="1" cellspacing="0")", false, 60, -1, 0},
        {"spaced cells", R"(border="2" cellpadding="4" cellspacing="3")", true, 60, -1, 0},
        {"a row taller than a page", R"(border="1" cellpadding="2")", true, 12, 5, 0},
        {"a first row below a full page", R"(border="1" cellpadding="2")", true, 3, -1, 52},
        {"a short table", R"(border="1" cellpadding="2")", true, 3, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString html = QStringLiteral("<h2>Liste</h2>");
        for (int i = 0; i < c.linesBefore; ++i)
            html += QStringLiteral("<p style=\"margin: 0\">Absatz %1</p>").arg(i);
        html += QStringLiteral("<table width=\"100%\" %1>").arg(QString::fromLatin1(c.table));
        if (c.heads)
            html += QStringLiteral("<thead><tr><th colspan=\"2\">Kopf</th></tr></thead>");
        for (int r = 0; r < c.rows; ++r) {
            QStringList lines;
            const int count = lineCount(c, r);
            // Every line carries its row and its own number, so the text of a page tells which
            // rows stand on it and whether a line is missing or printed twice.
            for (int l = 0; l < count; ++l)
                lines << QStringLiteral("R%1L%2").arg(r).arg(l);
            html += QStringLiteral("<tr><td>Reihe %1</td><td>%2</td></tr>")
                        .arg(r)
                        .arg(lines.join(QStringLiteral("<br>")));
        }
        html += QStringLiteral("</table><p>Ende</p>");
        Report report;
        report.setTemplate(ReportTemplate::parse(html));
        TempDir dir;
        report.printToPdf(dir.file("t.pdf"));
        std::map<int, int> lines;
        std::map<int, std::set<int>> pages = pagesOfRows(dir.file("t.pdf"), lines);
        // Stops here if a row was not found at all. The loop below takes the first and last page
        // of each row, and an empty set has neither.
        ASSERT_EQ(pages.size(), static_cast<size_t>(c.rows));
        int previous = 0;
        for (int r = 0; r < c.rows; ++r) {
            // A line at a page end that the page cuts off is also in the file once more.
            if (r != c.tallRow) {
                EXPECT_EQ(lines[r], lineCount(c, r)) << "row " << r;
                EXPECT_EQ(pages[r].size(), 1u) << "row " << r;
            }
            // Rows keep their order: none starts on a page before the one where the row above it
            // ended.
            EXPECT_GE(*pages[r].begin(), previous) << "row " << r;
            previous = *pages[r].rbegin();
        }
        // Without SkipEmptyParts the form feed after the last page would count as one more, empty
        // page.
        const QStringList texts = pdfText(dir.file("t.pdf")).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        if (c.heads) {
            for (int p = 0; p < texts.size(); ++p) {
                // Only pages with table rows need the heads; a page that holds just the closing
                // paragraph does not.
                if (texts[p].contains(QRegularExpression(QStringLiteral("R\\d+L")))) {
                    EXPECT_TRUE(texts[p].contains(QStringLiteral("Kopf"))) << "page " << p + 1;
                }
            }
        }
        EXPECT_TRUE(texts.first().contains(QStringLiteral("Liste")));
        if (c.linesBefore > 0) { // the table went on: its title stays with the paragraphs
            EXPECT_FALSE(texts.first().contains(QStringLiteral("R0L0")));
        }
        // Picks the short table alone. Its rows have 2 + 9 + 7 = 18 lines, which fit on one page,
        // so keeping rows whole must not cause a page break.
        if (c.rows == 3 && c.linesBefore == 0) {
            EXPECT_EQ(texts.size(), 1);
        }
    }
}

TEST(Report, PrintsIntoAGivenFieldOfAPrePrintedSheet)
{
    Report report;
    report.setTemplate(ReportTemplate::parse(QStringLiteral("<p>Ergebnis 7,345</p>")));
    // Right column, third row of a 2 x 6 sheet: 105 mm from the left, 2 * 49.5 mm from the top.
    report.setPlacementMm(QRectF(105, 99, 105, 49.5));
    TempDir dir;
    report.printToPdf(dir.file("p.pdf"));
    // With -bbox pdftotext writes the position of each word, in points from the upper left corner
    // of the page.
    const QString box = pdfText(dir.file("p.pdf"), {QStringLiteral("-bbox")});
    const QRegularExpression word(QStringLiteral("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>Ergebnis<"));
    const auto m = word.match(box);
    ASSERT_TRUE(m.hasMatch()) << box.toStdString();
    // A point is 1/72 inch. The expected 105 mm are about 297.6 points and 99 mm about 280.6.
    const double mmPerPt = 25.4 / 72.0;
    EXPECT_NEAR(m.captured(1).toDouble() * mmPerPt, 105, 3);
    EXPECT_NEAR(m.captured(2).toDouble() * mmPerPt, 99, 6);
}

TEST(Report, AFlagOpensItsSectionOnlyWhenSetAndTheCheckFindsWhatTheDataLacks)
{
    Report r;
    r.setTemplate(ReportTemplate::parse(QStringLiteral(
        "{{#Zeilen}}<p>{{#Streichen_A}}<s>{{/Streichen_A}}{{Note}}{{#Streichen_A}}</s>{{/Streichen_A}}"
        "{{^Streichen_A}}!{{/Streichen_A}}</p>{{/Zeilen}}")));
    ReportData rows;
    rows.fields = {QStringLiteral("Note"), QStringLiteral("Streichen A")};
    // Marks the field as true or false. Its section then opens for "1" and stays shut for an empty
    // value and for "0"; the {{^...}} section does the opposite.
    rows.flags = {QStringLiteral("Streichen A")};
    rows.rows = {{QStringLiteral("7,5"), QStringLiteral("1")},
                 {QStringLiteral("8,0"), QString()},
                 {QStringLiteral("6,0"), QStringLiteral("0")}};
    r.setDataSource(QStringLiteral("Zeilen"), rows);
    // The tag is opened and closed by two separate sections, so both must decide alike in every
    // row. Row 1 gets the pair and no "!", the other two get the "!" alone.
    EXPECT_EQ(r.renderHtml(), QStringLiteral("<p><s>7,5</s></p><p>8,0!</p><p>6,0!</p>"));
    EXPECT_TRUE(r.templateProblems(r.reportTemplate()).isEmpty());

    // As text the same field opens its section even when empty; a misspelt name, with its case
    // too, is found even while the list is empty.
    rows.flags.clear();
    // With no rows left the check can go only by the declared fields and flags.
    rows.rows.clear();
    r.setDataSource(QStringLiteral("Zeilen"), rows);
    const ReportTemplate t = ReportTemplate::parse(QStringLiteral(
        "{{#Zeilen}}{{#Streichen_A}}x{{/Streichen_A}}{{note}}{{Note}}{{/Zeilen}}{{obj.pplblFehlt.text}}"));
    // {{Note}} is not in the list but {{note}} is, so names in a template count with their case.
    // Each message starts with the placeholder as it is written in the template.
    EXPECT_EQ(
        r.templateProblems(t),
        (QStringList{QStringLiteral("{{#Streichen_A}}: opened by the text \"\", not by true or false"),
                     QStringLiteral("{{note}}: the data has no \"note\""),
                     QStringLiteral("{{obj.pplblFehlt.text}}: the data has no \"obj.pplblFehlt.text\"")}));
}

TEST(Report, BadTemplatesAreRefusedWithAMessage)
{
    // In turn: a section without its end, a header that is not valid JSON, two margins where four
    // are needed, and a header comment that is never closed.
    const QStringList bad = {QStringLiteral("{{#Pferde}}unclosed"),
                             QStringLiteral("<!--nuvik-report { broken -->x"),
                             QStringLiteral("<!--nuvik-report {\"page\":{\"margins\":[1,2]}} -->x"),
                             QStringLiteral("<!--nuvik-report {} ")};
    for (const QString& t : bad)
        EXPECT_THROW(ReportTemplate::parse(t), ReportTemplateError) << t.toStdString();
    TempDir dir;
    Report report;
    EXPECT_THROW(report.loadTemplate(dir.file("fehlt.rtm")), ReportTemplateError);
    // After a failed load the report must not look as if it had a template to print.
    EXPECT_FALSE(report.hasTemplate());
}

TEST(Report, TemplateNamesFromTheDatabaseStayInsideTheTemplatesFolder)
{
    TempDir dir;
    const QString templates = dir.file("Templates");
    QDir().mkpath(templates);
    // "Link" is a plain name, but its file points out of the folder. Looking at the name alone
    // would not notice that.
    QFile::link(QStringLiteral("/etc/passwd"), templates + QStringLiteral("/Link.rtm"));
    // Blanks and umlauts are allowed. Refused are an empty name, path separators of either kind, a
    // leading dot, a colon and a line break. The accepted names have no file in the folder here,
    // so a path returned does not mean that the template exists.
    const struct {
        const char* name;
        bool ok;
    } cases[] = {{"VdgBasis", true},     {"Bewe 1000", true}, {"Ümlaut", true}, {"", false},
                 {"../secret", false},   {"a/b", false},      {"a\\b", false},  {".hidden", false},
                 {"/etc/passwd", false}, {"C:x", false},      {"Link", false},  {"x\ny", false}};
    for (const auto& c : cases) {
        // An empty path is the refusal, so callers have to test for it before they load.
        const QString path = ReportTemplate::resolveName(templates, QString::fromUtf8(c.name));
        EXPECT_EQ(!path.isEmpty(), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(path, QDir::cleanPath(templates) + QLatin1Char('/') + QString::fromUtf8(c.name) +
                                QStringLiteral(".rtm"));
        }
    }
}

TEST(ReportDesigner, PreviewFollowsTheEditAndOkHandsTheTemplateBack)
{
    Report report;
    report.setTemplate(ReportTemplate::parse(QStringLiteral("{{#P}}<p>{{NAME}}</p>{{/P}}")));
    report.setDataSource(QStringLiteral("P"),
                         ReportData{{QStringLiteral("NAME")}, {{QStringLiteral("Amadeus")}}});
    ReportDesigner designer(report);
    // The preview is filled as soon as the designer is made, from the report's template and data.
    EXPECT_TRUE(designer.preview()->toPlainText().contains(QStringLiteral("Amadeus")));
    designer.editor()->setPlainText(QStringLiteral("{{#P}}<p>Pferd: {{NAME}}</p>{{/P}}"));
    designer.updatePreview();
    EXPECT_TRUE(designer.preview()->toPlainText().contains(QStringLiteral("Pferd: Amadeus")));

    designer.editor()->setPlainText(QStringLiteral("{{#P}}kaputt"));
    designer.updatePreview();
    // A broken template gives an error text and leaves the last good preview standing, which is
    // checked again after the refused accept.
    EXPECT_FALSE(designer.errorText().isEmpty());
    designer.accept(); // refused while the template is broken
    EXPECT_EQ(designer.result(), QDialog::Rejected);
    EXPECT_TRUE(designer.preview()->toPlainText().contains(QStringLiteral("Pferd: Amadeus")));

    designer.editor()->setPlainText(QStringLiteral("{{#P}}<i>{{NAME}}</i>{{/P}}"));
    // updatePreview was not called for this text, so accept has to read and parse the editor
    // itself.
    designer.accept();
    EXPECT_EQ(designer.result(), QDialog::Accepted);
    // The report receives the text exactly as it was typed.
    EXPECT_EQ(report.reportTemplate().text(), QStringLiteral("{{#P}}<i>{{NAME}}</i>{{/P}}"));
}
