/*
 * Supplies icons in two ways: pictures looked up as PNG files in the theme folder beside the
 * program, and tiles painted at run time. For a ribbon command, commandIconName translates the
 * command's name into a theme name, which themeIcon can then turn into an icon; an unknown command
 * yields an empty name and that yields a null icon, so the two can be chained without a test. The
 * drawn icons share one painting routine that derives all its measures from the requested size.
 * Nothing is cached here except the two constant tables.
 */
#include "app/ProgramIcons.h"

#include "common/CommonRoutines.h"

#include <QApplication>
#include <QFileInfo>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {
// Paints one square tile: a vertical gradient in a rounded shape, a darker outline, and the glyph
// in white on top. Radius and text height follow from size, so each size is drawn sharply instead
// of being scaled. It needs a running QApplication, both for the pixmap and for the font.
QPixmap tile(const QString& glyph, const QColor& colour, int size)
{
    QPixmap pm(size, size);
    // A new pixmap has undefined content; without this the corners outside the rounded shape would
    // show it.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient runs from the top edge to the bottom one, from a lighter to a slightly darker
    // shade of the given colour, so callers choose just one colour.
    QLinearGradient g(0, 0, 0, size);
    g.setColorAt(0, colour.lighter(135));
    g.setColorAt(1, colour.darker(110));
    QPainterPath path;
    // Divided as a floating-point number, so small tiles keep their proportion: 16 pixels give a
    // radius of about 2.67, 32 pixels about 5.33.
    const qreal r = size / 6.0;
    // The half-pixel inset puts the centre of the one-pixel outline in the middle of the border
    // pixels. At size 16 the path runs from 0.5 to 15.5 and the line covers 0 to 16, neither cut
    // off nor blurred over two pixels.
    path.addRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), r, r);
    p.fillPath(path, g);
    p.setPen(colour.darker(140));
    p.drawPath(path);
    QFont f = QApplication::font();
    f.setBold(true);
    // Longer glyphs get smaller text so that they fit. At size 32 one character is 32 * 3 / 5 = 19
    // pixels high and two or more are 32 * 2 / 5 = 12. The multiplication has to come first: 3 / 5
    // alone is 0 in integer arithmetic. size() counts UTF-16 units, so a symbol stored as a
    // surrogate pair takes the smaller height.
    f.setPixelSize(glyph.size() > 1 ? size * 2 / 5 : size * 3 / 5);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, glyph);
    // Painting is ended explicitly because the return value is formed before the local painter is
    // destroyed; a pixmap should not be handed on while a painter is still active on it.
    p.end();
    return pm;
}
} // namespace

// Collects up to one picture per size. A size without a file is left out, and with no file at all
// the icon stays null, which callers can test with isNull.
QIcon ProgramIcons::themeIcon(const QString& name)
{
    // The theme sorts its pictures into these subfolders, and the caller gives just the picture's
    // name. The order decides: if a name exists in several folders, the first one listed wins.
    static const QStringList contexts = {QStringLiteral("actions"),    QStringLiteral("apps"),
                                         QStringLiteral("categories"), QStringLiteral("devices"),
                                         QStringLiteral("emblems"),    QStringLiteral("mimetypes"),
                                         QStringLiteral("places"),     QStringLiteral("status")};
    QIcon icon;
    // An empty name means that there is no picture, so the search through all the folders is
    // skipped.
    if (name.isEmpty())
        return icon;
    const QString theme = AppPath() + QStringLiteral("icons/Tango/");
    for (int size : {16, 22, 32}) {
        for (const QString& context : contexts) {
            // arg is applied to the size pattern alone, before the parts are joined, so a percent
            // sign in the program's path is left untouched. Both %1 places receive the same
            // number: size 16 in actions gives "16x16/actions/" and then the name.
            const QString file = theme + QStringLiteral("%1x%1/").arg(size) + context + QLatin1Char('/') +
                                 name + QStringLiteral(".png");
            // Existence is tested first because addFile with a missing file could leave an icon
            // that is not null and yet shows nothing.
            if (QFileInfo::exists(file)) {
                icon.addFile(file, QSize(size, size));
                // Leaves the folder loop only; the next size searches all folders again and may
                // find its picture in a different one.
                break;
            }
        }
    }
    return icon;
}

QString ProgramIcons::commandIconName(const QString& command)
{
    // Built on the first call and kept for the rest of the run. The keys must match the action
    // names exactly, including case. Several commands may share a picture, but a key entered twice
    // would silently keep just one of its entries.
    static const QHash<QString, QString> names = {
        // "Turnier"
        {QStringLiteral("miNeu"), QStringLiteral("document-new")},
        {QStringLiteral("miOeffnen"), QStringLiteral("document-open")},
        {QStringLiteral("miSpeichern"), QStringLiteral("document-save")},
        {QStringLiteral("miSpeichernUnter"), QStringLiteral("document-save-as")},
        {QStringLiteral("miBackupEinspielen"), QStringLiteral("edit-undo")},
        {QStringLiteral("miNeOn"), QStringLiteral("network-receive")},
        {QStringLiteral("miVeranstalter"), QStringLiteral("x-office-address-book")},
        {QStringLiteral("miMeisterschaftenDef"), QStringLiteral("emblem-favorite")},
        {QStringLiteral("miNochZuZahlen"), QStringLiteral("emblem-important")},
        {QStringLiteral("miPruefungen"), QStringLiteral("x-office-calendar")},
        {QStringLiteral("miTeilnehmer"), QStringLiteral("system-users")},
        {QStringLiteral("miPferde"), QStringLiteral("address-book-new")},
        {QStringLiteral("miLongenfuehrer"), QStringLiteral("contact-new")},
        {QStringLiteral("miRangfolgenDef"), QStringLiteral("format-indent-more")},
        {QStringLiteral("miStartfolgen"), QStringLiteral("format-justify-left")},
        {QStringLiteral("miVordruck"), QStringLiteral("x-office-document-template")},
        {QStringLiteral("miLPOGruppe"), QStringLiteral("accessories-text-editor")},
        {QStringLiteral("miLPOEinzel"), QStringLiteral("accessories-text-editor")},
        {QStringLiteral("miLPODoppel"), QStringLiteral("accessories-text-editor")},
        {QStringLiteral("miFEIGruppe"), QStringLiteral("applications-internet")},
        {QStringLiteral("miFEIEinzel"), QStringLiteral("applications-internet")},
        {QStringLiteral("miFEIDoppel"), QStringLiteral("applications-internet")},
        {QStringLiteral("miRangfolgen"), QStringLiteral("x-office-spreadsheet")},
        {QStringLiteral("miFNMeldeboegen"), QStringLiteral("x-office-document")},
        {QStringLiteral("miMeisterschaften"), QStringLiteral("emblem-favorite")},
        {QStringLiteral("miPresse"), QStringLiteral("internet-news-reader")},
        {QStringLiteral("miNenngeldUebersicht"), QStringLiteral("x-office-spreadsheet-template")},
        // "Bearbeiten"
        {QStringLiteral("miDrucken"), QStringLiteral("document-print")},
        {QStringLiteral("miSeitenvorschau"), QStringLiteral("document-print-preview")},
        {QStringLiteral("miErgebnisDrucken"), QStringLiteral("printer")},
        {QStringLiteral("miErgebnisSenden"), QStringLiteral("internet-group-chat")},
        {QStringLiteral("miDesigner"), QStringLiteral("preferences-desktop-theme")},
        {QStringLiteral("miAktualisieren"), QStringLiteral("view-refresh")},
        {QStringLiteral("miNotenTauschen"), QStringLiteral("edit-redo")},
        {QStringLiteral("miVorlesen"), QStringLiteral("audio-volume-high")},
        {QStringLiteral("miExportExcel"), QStringLiteral("x-office-spreadsheet")},
        {QStringLiteral("miExportHTML"), QStringLiteral("text-html")},
        {QStringLiteral("miExportText"), QStringLiteral("text-x-generic")},
        {QStringLiteral("miExportXML"), QStringLiteral("text-x-script")},
        // "Daten-Export"
        {QStringLiteral("miExportTextGruppen"), QStringLiteral("text-x-generic")},
        {QStringLiteral("miExportTextEinzel"), QStringLiteral("text-x-generic")},
        {QStringLiteral("miExportTextDoppel"), QStringLiteral("text-x-generic")},
        {QStringLiteral("miExportExcelGruppen"), QStringLiteral("x-office-spreadsheet")},
        {QStringLiteral("miExportExcelEinzel"), QStringLiteral("x-office-spreadsheet")},
        {QStringLiteral("miExportExcelDoppel"), QStringLiteral("x-office-spreadsheet")},
        // "Netzwerk"
        {QStringLiteral("miNormal"), QStringLiteral("computer")},
        {QStringLiteral("miAnsage"), QStringLiteral("audio-input-microphone")},
        {QStringLiteral("miRichterTisch1"), QStringLiteral("input-keyboard")},
        {QStringLiteral("miRichterTisch2"), QStringLiteral("input-keyboard")},
        {QStringLiteral("miRichterTisch3"), QStringLiteral("input-keyboard")},
        {QStringLiteral("miRichterTisch4"), QStringLiteral("input-keyboard")},
        {QStringLiteral("miRichterTisch5"), QStringLiteral("input-keyboard")},
        {QStringLiteral("miRichterTisch6"), QStringLiteral("input-keyboard")},
        {QStringLiteral("miNetzwerkUebersicht"), QStringLiteral("network-workgroup")},
        // "Fenster"
        {QStringLiteral("miVorheriges"), QStringLiteral("go-previous")},
        {QStringLiteral("miNaechstes"), QStringLiteral("go-next")},
        {QStringLiteral("miHorizontal"), QStringLiteral("format-justify-fill")},
        {QStringLiteral("miVertikal"), QStringLiteral("format-justify-center")},
        {QStringLiteral("miSchliessen"), QStringLiteral("process-stop")},
        {QStringLiteral("miUebereinander"), QStringLiteral("window-new")},
        {QStringLiteral("miSymbole"), QStringLiteral("view-fullscreen")},
        {QStringLiteral("miAlleSchliessen"), QStringLiteral("edit-delete")},
        {QStringLiteral("miFensterListe"), QStringLiteral("preferences-system-windows")},
        // "Hilfe"
        {QStringLiteral("miDokumentation"), QStringLiteral("help-browser")},
        {QStringLiteral("miUpdateCheck"), QStringLiteral("system-software-update")},
        {QStringLiteral("miAutoUpdate"), QStringLiteral("software-update-available")},
        {QStringLiteral("miReparieren"), QStringLiteral("applications-system")},
        {QStringLiteral("miTaschenrechner"), QStringLiteral("accessories-calculator")},
        {QStringLiteral("miInfo"), QStringLiteral("dialog-information")},
        // "Tabelle"
        {QStringLiteral("miFett"), QStringLiteral("format-text-bold")},
        {QStringLiteral("miKursiv"), QStringLiteral("format-text-italic")},
        {QStringLiteral("miUnterstrichen"), QStringLiteral("format-text-underline")},
        // Application menu
        {QStringLiteral("miKassenvorbereitung"), QStringLiteral("x-office-spreadsheet-template")},
        {QStringLiteral("miBewertungsbogen"), QStringLiteral("x-office-document-template")},
        {QStringLiteral("miSerienEmail"), QStringLiteral("mail-message-new")},
        {QStringLiteral("miEmailAlle"), QStringLiteral("internet-mail")},
        {QStringLiteral("miAdministration"), QStringLiteral("system-lock-screen")},
        {QStringLiteral("miOptionen"), QStringLiteral("preferences-desktop")},
        {QStringLiteral("miBeenden"), QStringLiteral("system-log-out")},
    };
    // value returns an empty string for a command that is not listed and does not add it to the
    // table.
    return names.value(command);
}

QIcon ProgramIcons::tileIcon(const QString& glyph, const QColor& colour)
{
    QIcon icon;
    // Both sizes are painted separately, so the outline stays one pixel wide and the text height
    // is worked out for each; Qt picks the fitting pixmap when the icon is shown.
    for (int size : {16, 32})
        icon.addPixmap(tile(glyph, colour, size));
    return icon;
}

QPixmap ProgramIcons::programIcon(int size)
{
    // A single letter takes the larger text height, for instance 48 * 3 / 5 = 28 pixels on a
    // 48-pixel tile. The fixed colour is red 31, green 90, blue 168; the gradient and the outline
    // are derived from it.
    return tile(QStringLiteral("N"), QColor(0x1f, 0x5a, 0xa8), size);
}
