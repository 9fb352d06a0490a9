/*
 * Turns one template and named tables of text rows into HTML, and that HTML into pages for a
 * printer, a PDF or a preview. The setters collect tables, links and object overrides;
 * contextJson() folds them into one JSON text, which ReportTemplate fills into its body. The PDF,
 * dialog and preview paths all end in print(), which renders, lays the text out at the printer's
 * resolution and paints it page by page. The template belongs in place before objects are
 * overridden, because the first override copies the template's object. Both hooks are static and
 * shared by all reports.
 */
#include "forms/Report.h"
#include "forms/TablePagination.h"

#include <QAbstractItemModel>
#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>

#include "common/SettingsStore.h"

#include <nlohmann/json.hpp>

namespace {
using Json = nlohmann::json;

std::function<void(bool)>& modalHook()
{
    static std::function<void(bool)> hook;
    return hook;
}

using RenderHook = std::function<void(const Report&, const ReportTemplate&, const QString&)>;

RenderHook& renderHook()
{
    static RenderHook hook;
    return hook;
}

// Mustache reads "." as a path; field names such as "Startnr." are also offered with every
// character outside letters, digits and "_" replaced by "_".
QString alias(const QString& field)
{
    static const QRegularExpression other(QStringLiteral("[^A-Za-z0-9_]"));
    QString a = field;
    a.replace(other, QStringLiteral("_"));
    return a;
}

// Each field is stored under its own name and under its alias: "Startnr." also becomes "Startnr_".
// If an alias equals another field's name, the value of the later field stays. A row shorter than
// the field list gives empty texts, or false for flags.
Json rowJson(const ReportData& data, const QStringList& row, int nr)
{
    Json r = Json::object();
    for (qsizetype i = 0; i < data.fields.size(); ++i) {
        const QString text = i < row.size() ? row[i] : QString();
        const Json v =
            data.flags.contains(data.fields[i]) ? Json(text == QLatin1String("1")) : Json(text.toStdString());
        r[data.fields[i].toStdString()] = v;
        r[alias(data.fields[i]).toStdString()] = v;
    }
    r["_nr"] = std::to_string(nr);
    return r;
}
} // namespace

ReportData ReportData::fromModel(const QAbstractItemModel& model, int fieldRole)
{
    ReportData d;
    QList<int> cols;
    for (int c = 0; c < model.columnCount(); ++c) {
        const int role = fieldRole >= 0 ? fieldRole : Qt::DisplayRole;
        d.fields << model.headerData(c, Qt::Horizontal, role).toString();
        cols << c;
    }
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList row;
        for (int c : cols)
            row << model.data(model.index(r, c), Qt::DisplayRole).toString();
        d.rows << row;
    }
    return d;
}

Report::Report() = default;
Report::~Report() = default;

void Report::loadTemplate(const QString& filePath)
{
    // If this throws, the two lines below are not reached, and the report keeps its former
    // template and file name.
    m_template = ReportTemplate::load(filePath);
    m_file = filePath;
    m_loaded = true;
}

void Report::setTemplate(const ReportTemplate& t)
{
    m_template = t;
    m_loaded = true;
}

void Report::setDataSource(const QString& name, const ReportData& data)
{
    m_data.insert(name, data);
}

void Report::setDetail(const QString& master, const QString& detail, const QString& masterField,
                       const QString& detailField)
{
    m_links.insert(master, Link{detail, masterField, detailField});
}

void Report::clearData()
{
    m_data.clear();
    m_links.clear();
}

void Report::setOfferedFields(const QString& pipeline, const QList<QPair<QString, QString>>& fields)
{
    m_offered.insert(pipeline, fields);
}

bool Report::hasObject(const QString& name) const
{
    return m_template.objects().contains(name);
}

// The first override copies the whole object, so its visibility is taken from the template of that
// moment, or is true for a name the template lacks. Later calls change the copy, and loading
// another template does not touch it.
void Report::setObjectText(const QString& name, const QString& text)
{
    auto it = m_objects.find(name);
    if (it == m_objects.end())
        it = m_objects.insert(name, m_template.objects().value(name));
    it->text = text;
}

void Report::setObjectVisible(const QString& name, bool visible)
{
    auto it = m_objects.find(name);
    if (it == m_objects.end())
        it = m_objects.insert(name, m_template.objects().value(name));
    it->visible = visible;
}

std::string Report::contextJson(bool schema) const
{
    // A row with the rows of its detail nested under the detail's name, and theirs under
    // theirs, so a detail can have a detail of its own.
    const std::function<Json(const QString&, const QStringList&, int, int)> withDetails =
        [&](const QString& name, const QStringList& row, int nr, int depth) {
            // In a const method the map's operator[] returns a copy and inserts nothing; the
            // reference keeps that copy alive.
            const ReportData& d = m_data[name];
            Json r = rowJson(d, row, nr);
            const auto link = m_links.constFind(name);
            // Links can form a circle, such as A to B and B to A. Rows at depth 0 to 8 still take
            // on details, and one at depth 9 comes back flat, which ends the recursion.
            if (link == m_links.constEnd() || !m_data.contains(link->detail) || depth > 8)
                return r;
            const ReportData& det = m_data[link->detail];
            const qsizetype mf = d.fields.indexOf(link->masterField);
            const qsizetype df = det.fields.indexOf(link->detailField);
            Json children = Json::array();
            int dnr = 0;
            for (const QStringList& drow : det.rows) {
                // The join compares display texts, so "07" does not meet "7", while two empty
                // texts do meet. A join field unknown to its table has index -1 and matches
                // nothing. The number grows only on a match, so the details of each master row
                // count from 1.
                if (mf >= 0 && df >= 0 && df < drow.size() && mf < row.size() && drow[df] == row[mf])
                    children.push_back(withDetails(link->detail, drow, ++dnr, depth + 1));
            }
            // The placeholder row has no cells; rowJson() turns it into empty texts and false
            // flags under the field names, which gives a name check something to look at.
            if (schema && children.empty())
                children.push_back(withDetails(link->detail, {}, 1, depth + 1));
            r[link->detail.toStdString()] = children;
            return r;
        };
    Json ctx = Json::object();
    for (auto it = m_data.begin(); it != m_data.end(); ++it) {
        const ReportData& d = it.value();
        Json rows = Json::array();
        int nr = 0;
        const QList<QStringList> someRows =
            schema && d.rows.isEmpty() ? QList<QStringList>{QStringList()} : d.rows;
        for (const QStringList& row : someRows)
            rows.push_back(withDetails(it.key(), row, ++nr, 0));
        ctx[it.key().toStdString()] = rows;
        ctx[alias(it.key()).toStdString()] = rows;
    }
    Json objs = Json::object();
    QMap<QString, ReportObject> all = m_template.objects();
    for (auto it = m_objects.begin(); it != m_objects.end(); ++it)
        all.insert(it.key(), it.value());
    for (auto it = all.begin(); it != all.end(); ++it)
        objs[it.key().toStdString()] = Json{{"text", it->text.toStdString()}, {"visible", it->visible}};
    ctx["obj"] = objs;
    return ctx.dump();
}

QString Report::renderHtml() const
{
    // Prepared pages are joined as they are, without the template, the data or the render hook.
    // Three pages get two break paragraphs, so no break stands before the first.
    if (m_pages.isEmpty())
        return renderHtml(m_template);
    QString html = m_pages.first();
    for (qsizetype i = 1; i < m_pages.size(); ++i)
        html += QStringLiteral("<p style=\"page-break-before: always; margin: 0\"></p>") + m_pages[i];
    return html;
}

QString Report::renderHtml(const ReportTemplate& t) const
{
    const QString html = t.renderHtml(contextJson());
    if (renderHook())
        renderHook()(*this, t, html);
    return html;
}

QStringList Report::templateProblems(const ReportTemplate& t) const
{
    return t.problems(contextJson(true));
}

void Report::setRenderHook(RenderHook hook)
{
    renderHook() = std::move(hook);
}

void Report::setupPrinter(QPrinter& printer) const
{
    const bool landscape = m_landscapeOverride >= 0 ? m_landscapeOverride == 1 : m_template.landscape();
    QPageLayout layout(QPageSize(QPageSize::A4), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       m_placement.isEmpty() ? m_template.marginsMm() : QMarginsF(), QPageLayout::Millimeter);
    printer.setPageLayout(layout);
    if (!m_documentName.isEmpty())
        printer.setDocName(m_documentName);
}

void Report::print(QPrinter& printer) const
{
    setupPrinter(printer);
    // An inch has 25.4 mm: at 300 dpi this is about 11.8 pixels per millimetre, so a placement 100
    // mm wide spans about 1181 pixels.
    const qreal dpmm = printer.resolution() / 25.4;
    QRectF area = printer.pageLayout().paintRectPixels(printer.resolution());
    QPointF origin(0, 0);
    if (!m_placement.isEmpty()) {
        // The paint rectangle starts at the paper's corner here (no margins were set).
        area = QRectF(0, 0, m_placement.width() * dpmm, m_placement.height() * dpmm);
        // Painter coordinates begin at the corner of the paint rectangle, so a border the printer
        // keeps is subtracted to measure from the paper's edge.
        origin = QPointF(m_placement.left() * dpmm, m_placement.top() * dpmm) -
                 printer.pageLayout().paintRectPixels(printer.resolution()).topLeft();
    }
    QTextDocument doc;
    // Nobody undoes a printout: the document keeps no undo steps while the HTML is read.
    doc.setUndoRedoEnabled(false);
    // Point sizes are converted with the printer's resolution; with the screen's, the text would
    // come out far too small on a high-resolution page.
    doc.documentLayout()->setPaintDevice(&printer);
    // The page is known before the text arrives, so the text is laid out once, onto the pages it
    // prints on. Read through a cursor, the text is laid out in one go: the document's own reading
    // lays out its first part and then, when the page count is asked, a long table a second time.
    doc.setPageSize(area.size());
    doc.setDocumentMargin(0);
    QTextCursor(&doc).insertHtml(renderHtml());
    keepTableRowsOnOnePage(doc);
    QPainter painter;
    // Rendering and layout come before this, so a template error is thrown before painting on the
    // printer starts.
    if (!painter.begin(&printer))
        throw ReportTemplateError("Der Drucker kann nicht verwendet werden.");
    const int pages = doc.pageCount();
    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            printer.newPage();
        painter.save();
        painter.translate(origin);
        // The document is one tall strip cut into pages. With a page height of 3000 pixels, page 2
        // (counted from 0) shows 6000 to 9000, moved up by 6000. The clip keeps lines of
        // neighbouring pages from being painted.
        const QRectF view(0, p * area.height(), area.width(), area.height());
        painter.translate(0, -view.top());
        painter.setClipRect(view);
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.clip = view;
        doc.documentLayout()->draw(&painter, ctx);
        painter.restore();
    }
    painter.end();
}

void Report::printToPdf(const QString& fileName) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    print(printer);
}

void Report::show(Device device, QWidget* parent) const
{
    if (!m_loaded)
        return;
    notifyModal(true);
    // The destructor reports the end on each way out, an exception included, so the call with true
    // is followed by one with false.
    struct Restore {
        ~Restore() { Report::notifyModal(false); }
    } restore;
    QPrinter printer(QPrinter::HighResolution);
    setupPrinter(printer);
    if (device == Device::Printer) {
        QPrintDialog dlg(&printer, parent);
        if (dlg.exec() == QDialog::Accepted)
            print(printer);
        return;
    }
    QPrintPreviewDialog preview(&printer, parent);
    // Each request runs print() again and so renders the current data. The lambda uses this
    // report, which must live until exec() returns.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [this](QPrinter* p) { print(*p); });
    preview.setWindowState(Qt::WindowMaximized);
    if (auto* w = preview.findChild<QPrintPreviewWidget*>())
        w->setZoomFactor(1.0);
    preview.exec();
}

void Report::printNow(QWidget* parent) const
{
    if (!m_loaded)
        return;
    if (QPrinterInfo::defaultPrinter().isNull()) {
        show(Device::Screen, parent);
        return;
    }
    QPrinter printer;
    print(printer);
}

void Report::setModalHook(std::function<void(bool shown)> hook)
{
    modalHook() = std::move(hook);
}

void Report::notifyModal(bool shown)
{
    // Calling an empty std::function throws, so the call is skipped while no hook is set.
    if (modalHook())
        modalHook()(shown);
}

QString Report::FooterLine()
{
    return SettingsStore::readString(QStringLiteral("Settings"), QStringLiteral("Fusszeile"),
                                     QStringLiteral("NUVIK 2025 | Dorlan Software"));
}
