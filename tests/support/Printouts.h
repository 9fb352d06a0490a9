#pragma once

// Printouts as a person gets them: the preview printed into a PDF file, and the PDF read back as
// text and looked at as pictures of its pages.

#include <QImage>
#include <QString>

class QWidget;

namespace Printouts {

// Prints what the preview window shows into a PDF file, as its print button does on a printer that
// writes PDF files, and closes the preview with Escape as a person does.
void PreviewToPdf(QWidget* preview, const QString& pdf);
// Prints into a PDF file from the system's print dialog as a person does there: the printer that
// writes files chosen, the file name typed into its field, Enter on the dialog's print button.
void PrintDialogToPdf(QWidget* dialog, const QString& pdf);
// The PDF's text, laid out as on the page (pdftotext -layout).
QString PdfText(const QString& pdf);
// The number of pages, and one page as a picture (first page 1).
int PdfPages(const QString& pdf);
QImage PdfPage(const QString& pdf, int page = 1, int dpi = 100);
// Keeps the file as "<name>" in NUVIK_SCREENSHOT_DIR when that names a folder, for looking at it.
void Keep(const QString& file, const QString& name);

} // namespace Printouts
