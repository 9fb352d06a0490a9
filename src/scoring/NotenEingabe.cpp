/*
 * Converts the text typed into a score field to the value to store and tells from column names
 * which input rules apply. Lesen parses the text, applies the reading in tenths and cuts the
 * result; when that reading is doubtful it also returns the value as typed, and FrageText builds
 * the question from both. IstAnzahlFeld and OhneFrage supply the distinctions that Lesen takes as
 * art and mitFrage.
 */
#include "scoring/NotenEingabe.h"

#include "common/CommonRoutines.h"
#include "scoring/Rounding.h"

#include <QLocale>

#include <cmath>

namespace NotenEingabe {

double AufZehntelAbschneiden(double v)
{
    // A plain trunc(v * 10) / 10 turns 0,3 (0.299999...) * 10 into 2.9999... and stores 0,2.
    return Abschneiden(1, v);
}

Gelesen Lesen(const QString& t, bool ohneKomma, FeldArt art, bool mitFrage)
{
    const QString text = t.trimmed();
    double v = text.isEmpty() ? 0.0 : StrToFloatAnySep(text);
    Gelesen g;
    // A count shows as a whole number; what it holds is what it shows.
    if (art == FeldArt::Anzahl && v != std::trunc(v))
        throw KeineGanzzahl("'" + text.toStdString() + "' ist kein gültiger Ganzzahlwert");
    const bool ohneTrenner = !text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('.'));
    // A separator in the text switches the reading in tenths off: "8,5" stays 8,5. The typed value
    // has to be kept before the division. "85" becomes 8,5 without a question, "7" becomes 0,7 and
    // asks about 7, and "10" becomes 1,0 and still asks. A typed 0 does not ask.
    if (ohneKomma && art == FeldArt::Note && ohneTrenner && !text.isEmpty()) {
        g.wieGetippt = AufZehntelAbschneiden(v);
        v = v / 10;
        g.frage = mitFrage && v > 0 && v <= 1;
    }
    g.wert = AufZehntelAbschneiden(v);
    return g;
}

QString ZahlText(double v)
{
    return QLocale(QLocale::German, QLocale::Germany).toString(v, 'g', 15);
}

QString FrageText(const Gelesen& g, const QString& t)
{
    return QStringLiteral("Soll die Note tatsächlich ") + ZahlText(g.wert) + QStringLiteral(" ||oder eher ") +
           t.trimmed() + QStringLiteral(" betragen?");
}

bool IstAnzahlFeld(const QString& feld, bool ausfuehrungGanzzahlig)
{
    const QString f = feld.toUpper();
    if (f.startsWith(QLatin1String("ANZAHL")))
        return true;
    return ausfuehrungGanzzahlig && (f == QLatin1String("AUSF") || f == QLatin1String("AUSFKUER"));
}

bool OhneFrage(const QString& feld, const QStringList& sichtbar, int art, bool fei)
{
    const QString f = feld.toUpper();
    if (f == QLatin1String("ABZUG") || f == QLatin1String("ABZUGKUER"))
        return true;
    if (sichtbar.contains(QStringLiteral("pnlHorseScore"))) {
        // Covers NOTE12 to NOTE52 and NOTE13 to NOTE53; the first digit is the exercise.
        for (int e = 1; e <= 5; ++e)
            if (f == QStringLiteral("NOTE%1%2").arg(e).arg(2) ||
                f == QStringLiteral("NOTE%1%2").arg(e).arg(3))
                return true;
    }
    const bool punkte =
        (art == 2 && !fei && sichtbar.contains(QStringLiteral("pnlKuerL"))) ||
        ((art == 1 || art == 2) && sichtbar.contains(QStringLiteral("pnlArtisticScorePunkte")));
    // The names run NOTE11, NOTE21 up to NOTE51. Pas de deux (art 3) does not get here, as both
    // conditions above demand art 1 or 2.
    if (punkte)
        for (int e = 1; e <= 5; ++e)
            if (f == QStringLiteral("NOTE%1").arg((e)*10 + 1))
                return true;
    return false;
}

} // namespace NotenEingabe
