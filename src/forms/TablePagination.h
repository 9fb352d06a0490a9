#pragma once

class QTextDocument;

// Qt breaks a table row between its lines where a page ends, so a row of several lines (a group
// with its vaulters, a cell whose text wraps) can start on one page and end on the next. This moves
// every such row of the document's tables to the top of the next page, below the table's heads
// repeated there; a row taller than a page by itself stays where it is.
//
// The document must be laid out on the pages it is printed on: its page size set and its layout's
// paint device the printer, so the page ends found here are the ones printed. A table whose row
// moves is cut in two there, the second part beginning on a new page with a copy of the heads.
void keepTableRowsOnOnePage(QTextDocument& doc);
