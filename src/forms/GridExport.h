#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <stdexcept>

class QTableView;

class ExportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The export of a grid: every row, the visible columns in the order the user arranged them.
// The file's extension picks the format, compared without regard to case.
class GridExport {
public:
    enum class Format { None, Text, Html, Xlsx, Xml };

    struct Table {
        QStringList headers;
        QList<QList<QVariant>> values; // raw values, for the spreadsheet's numbers
        QList<QStringList> texts;      // what the grid shows
    };

    static Format formatForFile(const QString& fileName);
    static Table tableOf(const QTableView& view);

    // Writes the file in the format of its extension; returns false, writing nothing, for
    // any other extension. Raises ExportError when the file cannot be written.
    static bool exportGrid(const QTableView& view, const QString& fileName);
    static bool exportTable(const Table& table, const QString& fileName);

    // TXT: every value in double quotes (a quote inside doubled), separated by ",".
    static void writeText(const Table& table, const QString& fileName);
    static void writeHtml(const Table& table, const QString& fileName);
    static void writeXlsx(const Table& table, const QString& fileName);
    static void writeXml(const Table& table, const QString& fileName);
};
