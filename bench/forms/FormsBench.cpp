// Figures of the window foundation without a database: a grid of many rows exported in each
// format, a long report laid out to PDF, and a record set's refresh that finds its row again.
// Prints its figures; asserts nothing.
#include "forms/DataGrid.h"
#include "forms/GridExport.h"
#include "forms/QuerySource.h"
#include "forms/RecordSet.h"
#include "forms/Report.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>

namespace {
// Rows made in memory, so the figures show the record layer and not a server.
class GeneratedRows : public QuerySource {
public:
    explicit GeneratedRows(int rows) : m_rows(rows) {}
    // Ignores the SQL text and the parameters and builds the same rows at every call, so a refresh
    // meets the same keys again and can return to its row.
    QueryResult select(const QString&, const QVariantMap&) override
    {
        QueryResult r;
        // The order of the columns has to match the order of the values in the row lists below,
        // which carry no names.
        r.columns = {QueryColumn{QStringLiteral("ID"), QMetaType::Int}, QueryColumn{QStringLiteral("NAME")},
                     QueryColumn{QStringLiteral("VEREIN")},
                     QueryColumn{QStringLiteral("ENDNOTE"), QMetaType::Double}};
        r.rows.reserve(m_rows);
        // IDs run from 1 and are unique, as the key needs; clubs repeat after 97 rows and scores
        // after 1,000. Row i = 1500 gets ID 1501, "RV 45" and 7.5.
        for (int i = 0; i < m_rows; ++i)
            r.rows << QVariantList{i + 1, QStringLiteral("Voltigierer %1").arg(i),
                                   QStringLiteral("RV %1").arg(i % 97), 7.0 + (i % 1000) / 1000.0};
        return r;
    }
    qint64 execute(const QString&, const QVariantMap&) override { return 1; }
    // A transaction is reported as running at all times, so starting, committing and rolling back
    // have nothing to do and add nothing to the figures.
    bool inTransaction() const override { return true; }
    void startTransaction() override {}
    void commit() override {}
    void commitRetaining() override {}
    void rollback() override {}
    void rollbackRetaining() override {}

private:
    int m_rows;
};

void figure(const char* what, qint64 ms, int count)
{
    std::printf("%-42s %8lld ms  (%d rows)\n", what, static_cast<long long>(ms), count);
}
} // namespace

int main(int argc, char** argv)
{
    // Has to come before QApplication, which loads the platform plugin in its constructor. Without
    // it the program would need a display; a value set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    constexpr int rows = 20000;

    GeneratedRows source(rows);
    RecordSet set(&source);
    set.setSql(QStringLiteral("generated"));
    set.setKeyFields(QStringLiteral("ID"));
    set.fieldDef(QStringLiteral("ENDNOTE"), QMetaType::Double).setDisplayFormat(QStringLiteral("0.000"));
    QElapsedTimer t;
    t.start();
    set.open();
    figure("open", t.elapsed(), set.rowCount());

    // Makes row 19,983 of 20,000 the current one, so that a search from the front would have to
    // pass nearly all rows.
    set.moveTo(rows - 17);
    t.restart();
    // The printed time is the sum of the ten refreshes, not their mean.
    for (int i = 0; i < 10; ++i)
        set.refresh();
    figure("refresh and find the row again (x10)", t.elapsed(), rows);

    DataGrid grid(&set);
    // Sorted before the timer is restarted, so the exports do not include it. With 97 clubs about
    // 206 rows share each value.
    grid.sortBy(QStringLiteral("VEREIN"));
    for (const char* file : {"liste.txt", "liste.html", "liste.xml", "liste.xlsx"}) {
        t.restart();
        // The call gets the view and a path but no format, so the file name's ending is what tells
        // the four runs apart.
        GridExport::exportGrid(*grid.view(), dir.filePath(QString::fromLatin1(file)));
        // The joined string is a temporary that lives until the end of this statement, long enough
        // for figure() to print it.
        figure((std::string("export ") + file).c_str(), t.elapsed(), rows);
    }

    Report report;
    // The section between {{#Daten}} and {{/Daten}} stands for one table row per record. Its name
    // has to equal the one given to setDataSource below. Parsing happens before the timer is
    // restarted.
    report.setTemplate(ReportTemplate::parse(
        QStringLiteral("<table>{{#Daten}}<tr><td>{{_nr}}</td><td>{{NAME}}</td><td>{{VEREIN}}</td>"
                       "<td>{{ENDNOTE}}</td></tr>{{/Daten}}</table>")));
    ReportData data = grid.reportData();
    // Cuts the report to the first 2,000 rows in the grid's data; the figure prints the count that
    // is really there.
    data.rows = data.rows.mid(0, 2000);
    report.setDataSource(QStringLiteral("Daten"), data);
    t.restart();
    report.printToPdf(dir.filePath(QStringLiteral("liste.pdf")));
    figure("report to PDF", t.elapsed(), static_cast<int>(data.rows.size()));
    return 0;
}
