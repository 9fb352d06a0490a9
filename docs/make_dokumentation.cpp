// Writes the user guide as PDF: the Markdown source (pictures relative to it) laid out on A4.
//
//     nuvik_dokumentation Dokumentation.md Dokumentation.pdf
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <QUrl>

#include <cstdio>

namespace {
// Pictures wider than the text are drawn at the text's width.
class Dokument : public QTextDocument {
public:
    // The limit in pixels of the target page. main sets it before the Markdown is loaded, so a
    // picture loaded during layout is measured against the real page.
    qreal textBreite = 1000;

protected:
    QVariant loadResource(int type, const QUrl& name) override
    {
        if (type == QTextDocument::ImageResource) {
            // The picture's name is resolved against the base URL, so the guide can name its
            // pictures relative to its own folder.
            QImage bild(baseUrl().resolved(name).toLocalFile());
            // Height follows width: at a limit of 984, a picture of 1968 x 1000 becomes 984 x 500.
            // Smaller pictures keep their size.
            if (!bild.isNull() && bild.width() > textBreite)
                bild = bild.scaledToWidth(static_cast<int>(textBreite), Qt::SmoothTransformation);
            if (!bild.isNull())
                return bild;
        }
        // Other resource types, and pictures that could not be read above, take Qt's normal way.
        return QTextDocument::loadResource(type, name);
    }
};
} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: nuvik_dokumentation <source.md> <target.pdf>\n", stderr);
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    Dokument doc;
    // The closing slash makes the last part a folder. Without it, resolving a.png against /x/docs
    // would give /x/a.png.
    doc.setBaseUrl(QUrl::fromLocalFile(QFileInfo(source).absolutePath() + QLatin1Char('/')));
    doc.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 12));

    const QString target = QString::fromLocal8Bit(argv[2]);
    const QString part = target + QStringLiteral(".part");
    {
        // The writer lives in its own block so that its destructor finishes the file before the
        // rename below.
        QPdfWriter pdf(part);
        pdf.setTitle(QStringLiteral("NUVIK 2025 – Dokumentation"));
        pdf.setCreator(QStringLiteral("NUVIK 2025"));
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(20, 18, 20, 18), QPageLayout::Millimeter));
        pdf.setResolution(150);
        const QRect seite = pdf.pageLayout().paintRectPixels(pdf.resolution());
        doc.textBreite = seite.width() - 20;
        doc.setPageSize(QSizeF(seite.width(), seite.height()));
        doc.setMarkdown(QString::fromUtf8(in.readAll()));
        doc.print(&pdf);
    }
    // QFile::rename does not overwrite, so an existing target has to go first.
    QFile::remove(target);
    if (!QFile::rename(part, target)) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
