/*
 * Sends what a print preview or print dialog holds into a PDF file, and reads such a file back
 * through the command-line tools pdftotext, pdfinfo and pdftoppm. Problems with a window or a tool
 * are added as failures to the running test without ending it, so callers go on with empty
 * results.
 */
#include "Printouts.h"

#include "Desktop.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace Printouts {

namespace {
// Waits up to a minute. A program that does not start, takes too long or exits with an error gives
// empty output, which PdfText returns as empty text and PdfPages as 0.
QByteArray run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return p.readAllStandardOutput();
}
} // namespace

void PreviewToPdf(QWidget* preview, const QString& pdf)
{
    auto* dialog = qobject_cast<QPrintPreviewDialog*>(preview);
    auto* widget = preview ? preview->findChild<QPrintPreviewWidget*>() : nullptr;
    if (!dialog || !widget) {
        ADD_FAILURE() << "Printouts: this is no print preview";
        return;
    }
    // The printer must be switched to the PDF file before print() runs, and Escape comes after it
    // because it closes the preview.
    dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
    dialog->printer()->setOutputFileName(pdf);
    widget->print();
    Desktop::Key(Qt::Key_Escape);
}

void PrintDialogToPdf(QWidget* dialog, const QString& pdf)
{
    auto* printers = dialog ? dialog->findChild<QComboBox*>(QStringLiteral("printers")) : nullptr;
    auto* file = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("filename")) : nullptr;
    if (!printers || !file) {
        ADD_FAILURE() << "Printouts: this is no print dialog";
        return;
    }
    // The file printer is the combo box's last entry; a person picks it with the keyboard.
    if (printers->currentIndex() != printers->count() - 1) {
        Desktop::Click(printers);
        Desktop::Key(Qt::Key_End);
        Desktop::Key(Qt::Key_Return);
    }
    Desktop::Fill(file, pdf);
    Desktop::Key(Qt::Key_Return);
}

QString PdfText(const QString& pdf)
{
    // The last argument "-" makes pdftotext write to standard output, which run returns.
    return QString::fromUtf8(
        run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}));
}

int PdfPages(const QString& pdf)
{
    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {pdf}));
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QImage PdfPage(const QString& pdf, int page, int dpi)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("page"));
    // With -singlefile the picture is named "page.png" without a page number, the name loaded
    // below. It is read before dir goes out of scope and deletes it; without a picture the QImage
    // is null.
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                                     QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                     QString::number(page), QStringLiteral("-singlefile"), pdf, out});
    return QImage(out + QStringLiteral(".png"));
}

void Keep(const QString& file, const QString& name)
{
    const QString dir = qEnvironmentVariable("NUVIK_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    // QFile::copy does not overwrite, so a file kept earlier under this name has to go first.
    QFile::remove(dir + QLatin1Char('/') + name);
    QFile::copy(file, dir + QLatin1Char('/') + name);
}

} // namespace Printouts
