/*
 * Exports a small grid to each supported format and compares what a separate Python script reads
 * back with what the view shows. The grid has a hidden column, a moved column, an empty cell and a
 * text full of special characters, so column choice, order and escaping are tested together. The
 * script answers in JSON: an array of rows, each an array of cells, which the tests flatten to
 * plain strings where the formats should agree.
 */
#include "forms/GridExport.h"
#include "TempDir.h"

#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

namespace {
// Reads the file with an independent reader (Python's csv, html.parser, ElementTree, zipfile).
QJsonArray readBack(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(NUVIK_TEST_SOURCE_DIR "/read_export.py"), file});
    // A script that fails or prints no JSON leads to an empty array, so callers check the number
    // of rows before they index into it.
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

// A numeric cell arrives as an object with a "number" member. QString::number(12.0) gives "12", so
// one list of expected strings serves text and spreadsheet alike.
QStringList texts(const QJsonValue& row)
{
    QStringList out;
    for (const QJsonValue& v : row.toArray())
        out << (v.isObject() ? QString::number(v.toObject().value(QStringLiteral("number")).toDouble())
                             : v.toString());
    return out;
}

// Holds quotes, separators, tags, a line break and an entity that is already escaped. The "&amp;"
// has to come back as these five characters, so the ampersand itself must be escaped again on
// export.
const QString nasty = QStringLiteral("Er sagte \"Hü\", <b>&amp;</b>; a,b\nzweite Zeile");

struct Grid {
    QStandardItemModel model{0, 4};
    QTableView view;
    Grid()
    {
        model.setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Intern"),
                                         QStringLiteral("Alter"), QStringLiteral("Verein \"<X>\"")});
        auto row = [this](const QString& name, int age, const QString& club) {
            auto* a = new QStandardItem(name);
            auto* b = new QStandardItem(QStringLiteral("geheim"));
            auto* c = new QStandardItem;
            // Stored as an int and not as text, which is what lets the spreadsheet write a number.
            c->setData(age, Qt::EditRole);
            model.appendRow({a, b, c, new QStandardItem(club)});
        };
        row(QStringLiteral("Amadeus"), 12, QStringLiteral("RV Ößling"));
        row(nasty, 7, QString());
        // The sections exist only once the model is set, so hiding and moving come after it.
        view.setModel(&model);
        view.setColumnHidden(1, true);
        // The visual order becomes 3, 0, 1, 2; with column 1 hidden, the export should show
        // Verein, Name, Alter.
        view.horizontalHeader()->moveSection(3, 0); // the user moved the club to the front
    }
};
} // namespace

TEST(GridExport, FormatFollowsTheExtensionWithoutRegardToCase)
{
    // Only the last extension counts, and it needs its dot: "a.txt.bak" and "txt" both give None.
    const struct {
        const char* file;
        GridExport::Format format;
    } cases[] = {{"a.txt", GridExport::Format::Text},  {"a.TXT", GridExport::Format::Text},
                 {"a.htm", GridExport::Format::Html},  {"a.Html", GridExport::Format::Html},
                 {"a.xlsx", GridExport::Format::Xlsx}, {"a.XML", GridExport::Format::Xml},
                 {"a.csv", GridExport::Format::None},  {"a.xls", GridExport::Format::None},
                 {"txt", GridExport::Format::None},    {"a.txt.bak", GridExport::Format::None}};
    for (const auto& c : cases)
        EXPECT_EQ(GridExport::formatForFile(QString::fromUtf8(c.file)), c.format) << c.file;
}

TEST(GridExport, EachFormatReadsBackWithTheVisibleColumnsInTheirOrder)
{
    Grid g;
    TempDir dir;
    const QStringList header = {QStringLiteral("Verein \"<X>\""), QStringLiteral("Name"),
                                QStringLiteral("Alter")};
    const QStringList row1 = {QStringLiteral("RV Ößling"), QStringLiteral("Amadeus"), QStringLiteral("12")};
    const QStringList row2 = {QString(), nasty, QStringLiteral("7")};
    for (const char* name : {"liste.TXT", "liste.htm", "liste.html", "liste.xlsx"}) {
        const QString file = dir.file(QString::fromUtf8(name));
        ASSERT_TRUE(GridExport::exportGrid(g.view, file)) << name;
        const QJsonArray rows = readBack(file);
        // The header line and two data rows.
        ASSERT_EQ(rows.size(), 3) << name;
        EXPECT_EQ(texts(rows[0]), header) << name;
        EXPECT_EQ(texts(rows[1]), row1) << name;
        QStringList second = texts(rows[2]);
        if (second.size() == 2) // the spreadsheet leaves an empty first cell out
            second.prepend(QString());
        EXPECT_EQ(second, row2) << name;
    }

    // XML is checked apart from the others: it has no header row, and each field comes back as a
    // pair of column name and value.
    const QString xml = dir.file(QStringLiteral("liste.xml"));
    ASSERT_TRUE(GridExport::exportGrid(g.view, xml));
    const QJsonArray rows = readBack(xml);
    ASSERT_EQ(rows.size(), 2);
    const QJsonArray fields = rows[1].toArray();
    // The empty club still counts as a field, unlike in the spreadsheet.
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(fields[0].toArray()[0].toString(), header[0]);
    EXPECT_EQ(fields[1].toArray()[1].toString(), nasty);
}

TEST(GridExport, SpreadsheetKeepsNumbersAsNumbers)
{
    Grid g;
    TempDir dir;
    ASSERT_TRUE(GridExport::exportGrid(g.view, dir.file(QStringLiteral("n.xlsx"))));
    const QJsonArray rows = readBack(dir.file(QStringLiteral("n.xlsx")));
    // Row 1 is Amadeus and cell 2 his age. Had it been written as text, toObject() would be empty
    // and the value 0.
    EXPECT_EQ(rows[1].toArray()[2].toObject().value(QStringLiteral("number")).toDouble(), 12.0);
}

TEST(GridExport, AnotherExtensionWritesNothing)
{
    Grid g;
    TempDir dir;
    // An unsupported extension is answered with false, whereas a supported one that cannot be
    // written, here for want of the folder, throws ExportError.
    EXPECT_FALSE(GridExport::exportGrid(g.view, dir.file(QStringLiteral("liste.csv"))));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("liste.csv"))));
    EXPECT_THROW(GridExport::exportGrid(g.view, dir.file(QStringLiteral("fehlt/liste.txt"))), ExportError);
    EXPECT_THROW(GridExport::exportGrid(g.view, dir.file(QStringLiteral("fehlt/liste.xlsx"))), ExportError);
}
