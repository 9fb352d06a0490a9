/*
 * Picks the template by entry kind and size, fills it with marks, total and name, and then decides
 * where it goes on the page. The template has to be loaded first, since both the object texts and
 * the margins used for the placement belong to it.
 */
#include "windows/scoring/ErgebnisDruck.h"

#include "forms/Report.h"

#include <QMarginsF>
#include <QRectF>

#include <algorithm>

namespace {
// The small result's field: its width and height, the step to the right column and the step from
// row to row (millimetres). The first field is where the template's margins put it.
constexpr double FeldBreite = 88.0;
constexpr double FeldHoehe = 42.5;
constexpr double Spaltenabstand = 90.0;
// 42.7 mm, just above the field height of 42.5, so that neighbouring rows do not overlap.
constexpr double Zeilenabstand = 7 * 6.1;
constexpr double Versatz = 0.2;
} // namespace

QString ErgebnisDruck::templateName(int artId, int auswahlArt)
{
    // Kinds other than 1 and 3 share the letter "e", and a size other than Gross counts as small.
    const QChar art = artId == 1 ? QLatin1Char('g') : artId == 3 ? QLatin1Char('d') : QLatin1Char('e');
    return (auswahlArt == Gross ? QStringLiteral("Eb") : QStringLiteral("Es")) + art;
}

void ErgebnisDruck::vorbereiten(Report& report, const QString& templatesDir, const ErgebnisEintrag& e,
                                int auswahlArt, int positionX)
{
    report.loadTemplate(templatesDir + QLatin1Char('/') + templateName(e.artId, auswahlArt) +
                        QStringLiteral(".rtm"));
    for (int p = 1; p <= 6; ++p) {
        const QString letter(QChar(QLatin1Char('A' + p - 1)));
        // Position 1 stays visible even with a judge count of 0, but its mark is then not filled
        // in. Judges beyond the sixth have no object.
        const bool sichtbar = p == 1 || p <= e.richterAnzahl;
        report.setObjectVisible(QStringLiteral("pplblRichter") + letter, sichtbar);
        report.setObjectVisible(QStringLiteral("pplblNote") + letter, sichtbar);
        if (p <= e.richterAnzahl)
            report.setObjectText(QStringLiteral("pplblNote") + letter,
                                 ErgebnisZahl(e.endnote[static_cast<std::size_t>(p - 1)]));
    }
    report.setObjectText(QStringLiteral("pplblNoteGesamt"), ErgebnisZahl(e.ergebnis));
    const QString name = ErgebnisName(e);
    report.setObjectText(QStringLiteral("ppdblblName"), name);
    report.setDocumentName(QStringLiteral("Ergebnisse von ") + name);
    if (auswahlArt == Gross) {
        report.setPlacementMm({});
        return;
    }
    // Even positions are the left column, odd ones the right. Position 5 gives column 1 and row 5
    // / 2 = 2: 90 mm right of the left margin and 2 * 42.7 + 0.2 = 85.6 mm below the top one.
    const int p = std::clamp(positionX, 0, 11);
    const QMarginsF feld = report.reportTemplate().marginsMm();
    report.setPlacementMm(QRectF(feld.left() + (p % 2 == 1 ? Spaltenabstand : 0),
                                 feld.top() + (p / 2) * Zeilenabstand + Versatz, FeldBreite, FeldHoehe));
}
