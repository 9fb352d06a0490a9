/*
 * Builds the column names, captions and weights of pre-scores and rounds from their numbers,
 * without keeping state. Both caption functions go through mitFaktor, which appends the factor,
 * written by FaktorText, only when it differs from 1.
 */
#include "scoring/ChampionshipDefinition.h"

#include <QLocale>

namespace ChampionshipDefinition {

QString UmlaufPruefung(int round, int choice)
{
    return QStringLiteral("UMLAUF%1_PR%2").arg(round).arg(choice);
}

QString UmlaufFaktor(int round)
{
    return QStringLiteral("UMLAUF%1_FAKTOR").arg(round);
}

QString VornoteFaktor(int n)
{
    return QStringLiteral("VORNOTE%1_FAKTOR").arg(n);
}

QString FaktorText(double faktor)
{
    // The fixed German locale keeps the comma whatever the user's settings; 15 significant digits
    // hide binary noise, so 0.1 + 0.2 reads 0,3.
    QLocale german(QLocale::German, QLocale::Germany);
    german.setNumberOptions(QLocale::OmitGroupSeparator);
    return german.toString(faktor, 'g', 15);
}

namespace {
QString mitFaktor(const QString& caption, double faktor)
{
    if (faktor == 1)
        return caption;
    return caption + QStringLiteral(" (Faktor ") + FaktorText(faktor) + QLatin1Char(')');
}
} // namespace

QString VornoteCaption(int n, int anzVornoten, double faktor)
{
    const QString caption =
        n == 1 && anzVornoten == 1 ? QStringLiteral("Vornote") : QStringLiteral("%1. Vornote").arg(n);
    return mitFaktor(caption, faktor);
}

QString UmlaufCaption(int round, double faktor)
{
    return mitFaktor(QStringLiteral("%1. Umlauf").arg(round), faktor);
}

double GespeichertesGewicht(int slot, int count, double faktor)
{
    // Slot 3 with a count of 2 gives 0; GewichtWiederAufgenommen later turns that into 1, not into
    // the earlier factor.
    return slot > count ? 0.0 : faktor;
}

double GewichtWiederAufgenommen(double faktor)
{
    return faktor == 0 ? 1.0 : faktor;
}

} // namespace ChampionshipDefinition
