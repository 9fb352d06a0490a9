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
    QTextTableFormat second = rest->format();
    // A break after the table belongs after its last part.
    second.setPageBreakPolicy((second.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter) |
                              QTextFormat::PageBreak_AlwaysBefore);
    rest->setFormat(second);
    QTextTableFormat first = table.format();
    first.setPageBreakPolicy(first.pageBreakPolicy() & ~QTextFormat::PageBreak_AlwaysAfter);

    QTextCursor edit(&doc);
    edit.beginEditBlock();
    edit.setPosition(table.lastPosition() + 1);
    edit.insertFragment(wholeTable(part, *rest));
    table.removeRows(row, table.rows() - row);
    table.setFormat(first);
    edit.endEditBlock();
    return firstTableAfter(*table.parentFrame(), table.lastPosition());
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
                tables.insert(t + 1, rest);
                break;
            }
        }
    }
}
