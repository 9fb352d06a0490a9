/*
 * Exports what a grid shows to a text, HTML, workbook or XML file, chosen by the file name's
 * extension. The view is first copied into a plain table of headers, raw values and shown texts,
 * and one writer per format works from that copy alone. Text, HTML and XML are built whole in
 * memory and saved through QSaveFile; the workbook library writes its own file, which is then
 * renamed. An unknown extension gives false, while a file that cannot be written raises
 * ExportError.
 */
#include "forms/GridExport.h"

#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QSaveFile>
#include <QTableView>
#include <QXmlStreamWriter>

#include <xlsxwriter.h>

namespace {
// QSaveFile collects the data in a temporary file and replaces the target only in its commit. A
// short write throws before that, so an existing file keeps its old content.
void commit(QSaveFile& f, const QByteArray& data)
{
    if (f.write(data) != data.size() || !f.commit())
        throw ExportError(("Die Datei " + f.fileName() + " kann nicht geschrieben werden.").toStdString());
}

void open(QSaveFile& f)
{
    if (!f.open(QIODevice::WriteOnly))
        throw ExportError(("Die Datei " + f.fileName() + " kann nicht geschrieben werden.").toStdString());
}

// Doubles inner quotes, so 5" Rohr becomes "5"" Rohr". Commas and line breaks inside a value need
// no other treatment, since each value is quoted.
QString quoted(const QString& v)
{
    QString q = v;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// XML 1.0 cannot carry most control characters at all; they are dropped rather than
// producing a file no reader accepts.
QString xmlSafe(const QString& v)
{
    QString out;
    out.reserve(v.size());
    for (const QChar c : v) {
        const ushort u = c.unicode();
        if (u >= 0x20 || u == 0x09 || u == 0x0A || u == 0x0D)
            out += c;
    }
    return out;
}
} // namespace

GridExport::Format GridExport::formatForFile(const QString& fileName)
{
    // Only the part after the last dot counts, in any case: "liste.alt.Xlsx" is a workbook, and a
    // name without a dot gives None.
    const QString ext = QFileInfo(fileName).suffix().toUpper();
    if (ext == QLatin1String("TXT"))
        return Format::Text;
    if (ext == QLatin1String("HTM") || ext == QLatin1String("HTML"))
        return Format::Html;
    if (ext == QLatin1String("XLSX"))
        return Format::Xlsx;
    if (ext == QLatin1String("XML"))
        return Format::Xml;
    return Format::None;
}

GridExport::Table GridExport::tableOf(const QTableView& view)
{
    Table t;
    const QAbstractItemModel* model = view.model();
    if (!model)
        return t;
    const QHeaderView* header = view.horizontalHeader();
    QList<int> cols;
    // Walks the header from left to right as displayed, so the export follows columns the user has
    // moved. With columns 0, 1, 2 shown in the order 2, 0, 1 and column 1 hidden, cols becomes 2,
    // 0.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!view.isColumnHidden(logical))
            cols << logical;
    }
    for (int c : cols)
        t.headers << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    for (int r = 0; r < model->rowCount(); ++r) {
        QList<QVariant> values;
        QStringList texts;
        for (int c : cols) {
            const QModelIndex i = model->index(r, c);
            // Keeps the raw value beside the shown text. Both lists get one entry per column here,
            // so the same index in headers, values and texts means the same cell; only the
            // workbook writer needs the raw values.
            values << model->data(i, Qt::EditRole);
            texts << model->data(i, Qt::DisplayRole).toString();
        }
        t.values << values;
        t.texts << texts;
    }
    return t;
}

bool GridExport::exportGrid(const QTableView& view, const QString& fileName)
{
    // Checked before the grid is read, so an unknown extension costs no pass over the rows.
    if (formatForFile(fileName) == Format::None)
        return false;
    return exportTable(tableOf(view), fileName);
}

bool GridExport::exportTable(const Table& table, const QString& fileName)
{
    switch (formatForFile(fileName)) {
    case Format::Text:
        writeText(table, fileName);
        return true;
    case Format::Html:
        writeHtml(table, fileName);
        return true;
    case Format::Xlsx:
        writeXlsx(table, fileName);
        return true;
    case Format::Xml:
        writeXml(table, fileName);
        return true;
    case Format::None:
        break;
    }
    return false;
}

void GridExport::writeText(const Table& table, const QString& fileName)
{
    QString out;
    // Appends one record, ended by CR LF as the last one is too. The header goes through the same
    // path, so it is quoted like the data.
    auto line = [&out](const QStringList& values) {
        QStringList q;
        for (const QString& v : values)
            q << quoted(v);
        out += q.join(QLatin1Char(',')) + QLatin1String("\r\n");
    };
    line(table.headers);
    for (const QStringList& row : table.texts)
        line(row);
    QSaveFile f(fileName);
    open(f);
    commit(f, out.toUtf8());
}

void GridExport::writeHtml(const Table& table, const QString& fileName)
{
    // Only the title goes through arg(); headers and cells are appended afterwards, so a "%1" in
    // the data stays as it is. They are escaped one by one, which keeps characters such as "<"
    // from being read as markup.
    QString out =
        QStringLiteral("<!DOCTYPE html>\n<html>\n<head><meta charset=\"utf-8\"><title>%1</title></head>\n"
                       "<body>\n<table border=\"1\">\n")
            .arg(QFileInfo(fileName).completeBaseName().toHtmlEscaped());
    out += QLatin1String("<tr>");
    for (const QString& h : table.headers)
        out += QLatin1String("<th>") + h.toHtmlEscaped() + QLatin1String("</th>");
    out += QLatin1String("</tr>\n");
    for (const QStringList& row : table.texts) {
        out += QLatin1String("<tr>");
        for (const QString& v : row)
            out += QLatin1String("<td>") + v.toHtmlEscaped() + QLatin1String("</td>");
        out += QLatin1String("</tr>\n");
    }
    out += QLatin1String("</table>\n</body>\n</html>\n");
    QSaveFile f(fileName);
    open(f);
    commit(f, out.toUtf8());
}

void GridExport::writeXml(const Table& table, const QString& fileName)
{
    QByteArray data;
    QXmlStreamWriter w(&data);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("Tabelle"));
    for (const QStringList& row : table.texts) {
        w.writeStartElement(QStringLiteral("Zeile"));
        for (qsizetype c = 0; c < row.size(); ++c) {
            w.writeStartElement(QStringLiteral("Feld"));
            // The column label is an attribute because it may hold spaces, which an element name
            // cannot. The stream writer escapes markup characters itself, so xmlSafe only has to
            // remove control characters.
            w.writeAttribute(QStringLiteral("Name"), xmlSafe(table.headers.value(c)));
            w.writeCharacters(xmlSafe(row[c]));
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    QSaveFile f(fileName);
    open(f);
    commit(f, data);
}

void GridExport::writeXlsx(const Table& table, const QString& fileName)
{
    // libxlsxwriter writes the file itself; write to a temporary name beside it and rename,
    // so a failed export never leaves half a workbook under the chosen name.
    const QString tmp = fileName + QStringLiteral(".part");
    // The C library takes the path as bytes, so it is converted to the encoding the system uses
    // for file names.
    const QByteArray tmpName = QFile::encodeName(tmp);
    lxw_workbook* wb = workbook_new(tmpName.constData());
    if (!wb)
        throw ExportError(("Die Datei " + fileName + " kann nicht geschrieben werden.").toStdString());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    for (qsizetype c = 0; c < table.headers.size(); ++c)
        worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), table.headers[c].toUtf8().constData(), bold);
    for (qsizetype r = 0; r < table.texts.size(); ++r) {
        // Sheet row 0 holds the bold headers, so table row 0 goes to sheet row 1.
        const auto row = static_cast<lxw_row_t>(r + 1);
        for (qsizetype c = 0; c < table.texts[r].size(); ++c) {
            const auto col = static_cast<lxw_col_t>(c);
            const QVariant v = table.values[r].value(c);
            const QString text = table.texts[r][c];
            // Numbers stay numbers, unless the grid shows them formatted ("007").
            bool isNumber = false;
            const int type = v.typeId();
            // A numeric value is written as a number only if the shown text is its plain form, in
            // the default locale or from toString(). A 7 shown as "7" becomes a number; shown as
            // "007" it matches neither and is written as text.
            if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Double ||
                type == QMetaType::UInt || type == QMetaType::ULongLong || type == QMetaType::Short)
                isNumber = text == QLocale().toString(v.toDouble(), 'g', 15) || text == v.toString();
            // A cell with empty text and no number is not written at all and stays blank in the
            // sheet.
            if (isNumber)
                worksheet_write_number(ws, row, col, v.toDouble(), nullptr);
            else if (!text.isEmpty())
                worksheet_write_string(ws, row, col, text.toUtf8().constData(), nullptr);
        }
    }
    // Closing writes the file and frees the workbook with its sheet and format, even on an error,
    // so none of these pointers may be used afterwards.
    const lxw_error err = workbook_close(wb);
    if (err != LXW_NO_ERROR) {
        QFile::remove(tmp);
        throw ExportError(("Die Datei " + fileName +
                           " kann nicht geschrieben werden: " + QString::fromUtf8(lxw_strerror(err)))
                              .toStdString());
    }
    // QFile::rename does not overwrite, so an existing target has to go first. The result is
    // ignored because there may be no such file; one that could not be removed makes the rename
    // fail and is reported there.
    QFile::remove(fileName);
    if (!QFile::rename(tmp, fileName)) {
        QFile::remove(tmp);
        throw ExportError(("Die Datei " + fileName + " kann nicht geschrieben werden.").toStdString());
    }
}
