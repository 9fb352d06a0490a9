#pragma once

#include "scoring/ErgebnisAusgabe.h"

#include <QString>

class Report;

// The result print-out of one entry from score entry: small in one of twelve fields of an A4 page
// (two columns, six rows, so twelve results can be printed one after another onto the same sheet)
// or large over a whole page. Templates "Es<k>.rtm" and "Eb<k>.rtm", k = g, e, d by entry kind.
class ErgebnisDruck {
public:
    static constexpr int Klein = 1; // AuswahlArt of the print position dialog
    static constexpr int Gross = 2;

    // "Esg", "Ebe" ...
    static QString templateName(int artId, int auswahlArt);

    // Loads the template from templatesDir into report and fills and places it for the entry;
    // positionX 0..11 is the field of the small print-out. Raises ReportTemplateError when the
    // template is missing or broken.
    static void vorbereiten(Report& report, const QString& templatesDir, const ErgebnisEintrag& e,
                            int auswahlArt, int positionX);
};
