#include "forms/TablePagination.h"

#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Half a device pixel: a position the layout rounded to its fixed-point steps still counts as on
// the page it was meant for.
constexpr qreal Slack = 0.5;

int pageOf(qreal y, qreal pageHeight)
{
    return static_cast<int>(std::floor(y / pageHeight));
}

// The text of a table row as laid out, in document coordinates: the top of its first line, the
// bottom of its last, and the height it needs on one page, without the gap that a page end opened
// between its lines.
struct RowText {
    qreal top = 0;
    qreal bottom = 0;
    qreal height = 0;
};

// Nothing for a row with a cell spanning rows or holding a frame of its own (a table in a cell):
// such a row stays where the layout put it.
std::optional<RowText> rowText(const QTextDocument& doc, const QTextTable& table, int row, qreal pageHeight)
{
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    std::optional<RowText> text;
    for (int c = 0; c < table.columns(); ++c) {
        const QTextTableCell cell = table.cellAt(row, c);
        if (cell.row() != row || cell.rowSpan() > 1)
            return std::nullopt;
        if (cell.column() != c)
            continue; // the rest of a cell spanning columns
        bool first = true;
        qreal top = 0, bottom = 0, gaps = 0;
        for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it) {
            if (it.currentFrame())
                return std::nullopt;
            const QTextBlock block = it.currentBlock();
            const qreal origin = layout->blockBoundingRect(block).top();
            const QTextLayout* lines = block.layout();
            for (int i = 0; i < lines->lineCount(); ++i) {
                const QTextLine line = lines->lineAt(i);
                const qreal lineTop = origin + line.y();
                if (first)
                    top = lineTop;
                else if (pageOf(lineTop + Slack, pageHeight) > pageOf(bottom - Slack, pageHeight))
                    gaps += lineTop - bottom;
                first = false;
                bottom = lineTop + line.height();
            }
        }
        if (first)
            continue;
        if (!text) {
            text = RowText{top, bottom, bottom - top - gaps};
        }
        else {
            text->top = std::min(text->top, top);
            text->bottom = std::max(text->bottom, bottom);
            text->height = std::max(text->height, bottom - top - gaps);
        }
    }
    return text;
}

bool crossesPageEnd(const RowText& text, qreal pageHeight)
{
    return pageOf(text.top + Slack, pageHeight) != pageOf(text.bottom - Slack, pageHeight);
}

// Whether the template gave every column its width; otherwise the layout sizes a column by its
// rows' text.
bool columnsFixed(const QTextTable& table)
{
    const QList<QTextLength> widths = table.format().columnWidthConstraints();
    return widths.size() == table.columns() &&
           std::none_of(widths.begin(), widths.end(),
                        [](const QTextLength& w) { return w.type() == QTextLength::VariableLength; });
}

// The two parts of a cut table would lay their columns out each by its own rows; both keep the
// columns the whole table had, as shares of its width, so the columns stand alike on every page.
void keepColumns(const QTextDocument& doc, QTextTable& table)
{
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    const QRectF frame = layout->frameBoundingRect(&table);
    QList<qreal> left(table.columns(), -1);
    for (int r = 0; r < table.rows(); ++r) {
        for (int c = 0; c < table.columns(); ++c) {
            const QTextTableCell cell = table.cellAt(r, c);
            if (left[c] < 0 && cell.column() == c && cell.columnSpan() == 1)
                left[c] = layout->blockBoundingRect(cell.firstCursorPosition().block()).left() - frame.left();
        }
    }
    if (std::find_if(left.begin(), left.end(), [](qreal x) { return x < 0; }) != left.end())
        return; // a column without a cell of its own: the layout's widths stay
    QList<QTextLength> widths;
    for (int c = 0; c < table.columns(); ++c) {
        const qreal right = c + 1 < table.columns() ? left[c + 1] : frame.width();
        widths << QTextLength(QTextLength::PercentageLength, 100 * (right - left[c]) / frame.width());
    }
    QTextTableFormat format = table.format();
    format.setColumnWidthConstraints(widths);
    table.setFormat(format);
}

// The fragment holding the whole table: from its start to its end mark, with its formats, spans and
// heads.
QTextDocumentFragment wholeTable(QTextDocument& doc, const QTextTable& table)
{
    QTextCursor whole(&doc);
    whole.setPosition(table.firstPosition() - 1);
    whole.setPosition(table.lastPosition() + 1, QTextCursor::KeepAnchor);
    return QTextDocumentFragment(whole);
}

QTextTable* firstTableAfter(const QTextFrame& parent, int position)
{
    QTextTable* first = nullptr;
    for (QTextFrame* frame : parent.childFrames()) {
        auto* t = qobject_cast<QTextTable*>(frame);
        if (t && t->firstPosition() > position && (!first || t->firstPosition() < first->firstPosition()))
            first = t;
    }
    return first;
}

// The formats of the parts of a cut table: every part after the first begins a new page, and a
// break after the table belongs after its last part.
QTextTableFormat firstPart(QTextTableFormat format)
{
    format.setPageBreakPolicy(format.pageBreakPolicy() & ~QTextFormat::PageBreak_AlwaysAfter);
    return format;
}

QTextTableFormat laterPart(QTextTableFormat format)
{
    format.setPageBreakPolicy((format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter) |
                              QTextFormat::PageBreak_AlwaysBefore);
    return format;
}

// Cuts the table before the row: the rows from there on go to a copy of the table that starts on a
// new page with the heads. Returns the copy.
QTextTable* cutBefore(QTextDocument& doc, QTextTable& table, int row, int heads)
{
    // The second part is made in a document of its own: a document knows its new frames only once
    // an edit is done, and the cut is one edit, laid out once.
    QTextDocument part;
    QTextCursor(&part).insertFragment(wholeTable(doc, table));
    QTextTable* rest = firstTableAfter(*part.rootFrame(), -1);
    if (!rest)
        return nullptr;
    rest->removeRows(heads, row - heads);
    rest->setFormat(laterPart(rest->format()));

    QTextCursor edit(&doc);
    edit.beginEditBlock();
    edit.setPosition(table.lastPosition() + 1);
    edit.insertFragment(wholeTable(part, *rest));
    table.removeRows(row, table.rows() - row);
    table.setFormat(firstPart(table.format()));
    edit.endEditBlock();
    return firstTableAfter(*table.parentFrame(), table.lastPosition());
}

// The same cut in a document that is not laid out (it has no page size), before each of the rows
// (ascending): the middle cut first, then each half, so that every row is copied a few times
// rather than once for each cut after it.
bool cutUnlaidOut(QTextDocument& doc, QTextTable& table, QList<int> rows, int heads)
{
    if (rows.isEmpty())
        return true;
    const qsizetype middle = rows.size() / 2;
    const int row = rows[middle];
    QTextCursor at(&doc);
    at.setPosition(table.lastPosition() + 1);
    at.insertFragment(wholeTable(doc, table));
    QTextTable* rest = firstTableAfter(*table.parentFrame(), table.lastPosition());
    if (!rest)
        return false;
    rest->removeRows(heads, row - heads);
    rest->setFormat(laterPart(rest->format()));
    table.removeRows(row, table.rows() - row);
    table.setFormat(firstPart(table.format()));
    QList<int> after = rows.mid(middle + 1);
    for (int& r : after)
        r -= row - heads;
    return cutUnlaidOut(doc, table, rows.first(middle), heads) && cutUnlaidOut(doc, *rest, after, heads);
}

// The rows where a table part that begins a page must be cut further, found without laying the
// document out again: once its columns are fixed, a row's height does not depend on where it
// stands, so the rows' heights come from one layout of the part without page ends, and each part
// cut off begins the next page as this one does, its first row as far below the page's top.
// Stops at the first row whose place that does not tell (a row the layout moves to the next page
// by itself, a row taller than a page, a row spanning rows): the rows from there on are looked at
// in the document's own layout. Finds nothing when the rows on the part's own page do not stand
// where their heights put them.
QList<int> furtherCuts(QTextDocument& doc, QTextTable& part, int heads, qreal pageHeight)
{
    QList<int> cuts;
    if (!columnsFixed(part) || heads >= part.rows() - 1)
        return cuts;
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    const qreal frameTop = layout->frameBoundingRect(&part).top();
    const int firstPage = pageOf(frameTop + Slack, pageHeight);
    const std::optional<RowText> firstRow = rowText(doc, part, 0, pageHeight);
    const std::optional<RowText> firstBody = rowText(doc, part, heads, pageHeight);
    if (firstPage <= 0 || !firstRow || !firstBody || crossesPageEnd(*firstBody, pageHeight))
        return cuts;
    // The layout places its pages in fixed-point steps of 1/64 pixel: a part that begins a page
    // further down stands that many of its steps lower.
    const qreal pageStep = std::trunc(pageHeight * 64) / 64;
    const qreal edge = firstRow->top - frameTop;
    const qreal above = firstBody->top - frameTop;

    QTextDocument flat;
    flat.setUndoRedoEnabled(false);
    flat.documentLayout()->setPaintDevice(layout->paintDevice());
    flat.setDefaultFont(doc.defaultFont());
    flat.setDefaultTextOption(doc.defaultTextOption());
    flat.setDefaultStyleSheet(doc.defaultStyleSheet());
    flat.setIndentWidth(doc.indentWidth());
    flat.setUseDesignMetrics(doc.useDesignMetrics());
    flat.setDocumentMargin(doc.documentMargin());
    flat.setPageSize(QSizeF(doc.pageSize().width(), -1)); // no page ends
    QTextCursor(&flat).insertFragment(wholeTable(doc, part));
    QTextTable* copy = firstTableAfter(*flat.rootFrame(), -1);
    if (!copy || copy->rows() != part.rows())
        return cuts;
    constexpr qreal NoPageEnd = 1e12;
    // The layout moves a row whose text would begin in the table's bottom edge of a page (its
    // border, spacing and margins) to the next page by itself, below the heads it repeats there.
    // A row whose text begins closer to the page's end than the table's end below its last row
    // and its top above its first row is left to the document's own layout.
    const std::optional<RowText> lastRow = rowText(flat, *copy, copy->rows() - 1, NoPageEnd);
    if (!lastRow)
        return cuts;
    const qreal bottomEdge = flat.documentLayout()->frameBoundingRect(copy).bottom() - lastRow->bottom +
                             (firstBody->top - firstPage * pageStep);

    std::optional<RowText> start = rowText(flat, *copy, heads, NoPageEnd);
    qreal startTop = firstBody->top;
    int page = firstPage;
    for (int row = heads + 1; start && row < part.rows(); ++row) {
        const std::optional<RowText> natural = rowText(flat, *copy, row, NoPageEnd);
        if (!natural)
            break;
        const RowText placed{startTop + natural->top - start->top, startTop + natural->bottom - start->top,
                             natural->height};
        if (pageOf(placed.top + Slack + bottomEdge, pageHeight) != page)
            break;
        if (page == firstPage) {
            // The rows on the part's own page show whether its rows stand as their heights say.
            const std::optional<RowText> laidOut = rowText(doc, part, row, pageHeight);
            if (!laidOut || std::abs(laidOut->top - placed.top) > 1.0 / 128)
                return {};
        }
        if (!crossesPageEnd(placed, pageHeight))
            continue;
        if (above + placed.height + edge > pageHeight)
            break;
        cuts << row;
        start = natural;
        ++page;
        startTop = firstBody->top + (page - firstPage) * pageStep;
    }
    return cuts;
}

// Cuts the table before each of the rows (ascending) in one edit, as cutBefore does one row at a
// time. Returns the parts after the first.
QList<QTextTable*> cutBeforeEach(QTextDocument& doc, QTextTable& table, const QList<int>& rows, int heads)
{
    QList<QTextTable*> parts;
    if (rows.isEmpty())
        return parts;
    // The parts are made in a document without a page size: it is not laid out while they are cut.
    QTextDocument made;
    made.setUndoRedoEnabled(false);
    QTextCursor(&made).insertFragment(wholeTable(doc, table));
    QTextTable* first = firstTableAfter(*made.rootFrame(), -1);
    if (!first || !cutUnlaidOut(made, *first, rows, heads))
        return parts;
    QTextTable* last = firstTableAfter(*made.rootFrame(), first->lastPosition());
    for (QTextTable* next = last; next; next = firstTableAfter(*made.rootFrame(), next->lastPosition()))
        last = next;
    const QTextTable* second = firstTableAfter(*made.rootFrame(), first->lastPosition());
    if (!second)
        return parts;
    QTextCursor range(&made);
    range.setPosition(second->firstPosition() - 1);
    range.setPosition(last->lastPosition() + 1, QTextCursor::KeepAnchor);
    const QTextDocumentFragment after(range);

    QTextCursor edit(&doc);
    edit.beginEditBlock();
    edit.setPosition(table.lastPosition() + 1);
    edit.insertFragment(after);
    table.removeRows(rows.first(), table.rows() - rows.first());
    table.setFormat(first->format());
    edit.endEditBlock();
    int position = table.lastPosition();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QTextTable* part = firstTableAfter(*table.parentFrame(), position);
        if (!part)
            break;
        parts << part;
        position = part->lastPosition();
    }
    return parts;
}

} // namespace

void keepTableRowsOnOnePage(QTextDocument& doc)
{
    const qreal pageHeight = doc.pageSize().height();
    if (pageHeight <= 0)
        return;
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    QList<QTextTable*> tables;
    for (QTextFrame* frame : doc.rootFrame()->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(frame))
            tables << table;
    }
    for (qsizetype t = 0; t < tables.size(); ++t) {
        QTextTable& table = *tables[t];
        const int heads = std::clamp(table.format().headerRowCount(), 0, table.rows() - 1);
        for (int row = heads; row < table.rows(); ++row) {
            const std::optional<RowText> text = rowText(doc, table, row, pageHeight);
            if (!text || !crossesPageEnd(*text, pageHeight))
                continue;
            // What the table needs above a row's text on a new page (its edge, the heads, the
            // cell's padding) and, taken alike, below it.
            const std::optional<RowText> firstRow = rowText(doc, table, 0, pageHeight);
            const std::optional<RowText> firstBody = rowText(doc, table, heads, pageHeight);
            const qreal frameTop = layout->frameBoundingRect(&table).top();
            if (!firstRow || !firstBody)
                continue;
            const qreal edge =
                firstRow->top - std::max(frameTop, pageOf(firstRow->top, pageHeight) * pageHeight);
            const qreal above = firstBody->top - firstRow->top + edge;
            if (above + text->height + edge > pageHeight)
                continue; // taller than a page by itself
            if (row == heads) {
                // The first row goes with its heads: the whole table begins on the next page,
                // unless it begins a page already.
                if (frameTop - pageOf(frameTop + Slack, pageHeight) * pageHeight < 1)
                    continue;
                QTextTableFormat format = table.format();
                format.setPageBreakPolicy(format.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
                table.setFormat(format);
                row = heads - 1;
                continue;
            }
            if (!columnsFixed(table)) {
                // Its rows may wrap a little differently now: they are looked at again.
                keepColumns(doc, table);
                if (columnsFixed(table)) {
                    row = heads - 1;
                    continue;
                }
            }

            if (QTextTable* rest = cutBefore(doc, table, row, heads)) {
                // The rest begins a page now: where it must be cut again follows from its rows'
                // heights, and those cuts are made at once. The parts are looked at as any table.
                const QList<QTextTable*> parts =
                    cutBeforeEach(doc, *rest, furtherCuts(doc, *rest, heads, pageHeight), heads);
                tables.insert(t + 1, rest);
                for (qsizetype p = 0; p < parts.size(); ++p)
                    tables.insert(t + 2 + p, parts[p]);
                break;
            }
        }
    }
}
