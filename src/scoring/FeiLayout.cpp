/*
 * Maps a sheet number and the judge's role to the panels and labels of the score entry, using
 * fixed sheet ranges that do not overlap. FeiPanelWahl sets the flags and FeiPanelNamen turns them
 * into widget names; the remaining functions label single panels. All work from their arguments
 * alone.
 */
#include "scoring/FeiLayout.h"

#include "scoring/NoteneingabeLayout.h"

#include <utility>

namespace {
bool inPflicht(int s)
{
    return s >= 110 && s <= 116;
}
bool inTechnik(int s)
{
    return (s >= 117 && s <= 123) || s == 125 || s == 127 || s == 130 || s == 146;
}
bool inTechArtistic(int s)
{
    return s == 124 || s == 126;
}
} // namespace

FeiPanels FeiPanelWahl(int artId, int s, bool horse, bool artistic)
{
    FeiPanels p;
    p.pnlHorseScore = horse;
    if (artId == 2) {
        p.pnlTechArtisticScore = artistic && inTechArtistic(s);
        // The general artistic panel is the fallback for an individual's artistic judge, so
        // exactly one of the two artistic panels shows. On sheet 124 that is pnlTechArtisticScore,
        // on sheet 117 it is this one.
        p.pnlArtisticScore = artistic && !p.pnlTechArtisticScore;
        p.pnlTechScore = !horse && !artistic && inTechArtistic(s);
    }
    else {
        p.pnlArtisticScore = artistic;
    }
    // Without a role the sheet alone decides. A sheet in none of the ranges leaves every panel
    // hidden.
    p.pnlCompScore = !horse && !artistic && inPflicht(s);
    p.pnlTechniqueScore = !horse && !artistic && inTechnik(s);
    return p;
}

QStringList FeiPanelNamen(const FeiPanels& p)
{
    QStringList names;
    const std::pair<bool, const char*> panels[] = {
        {p.pnlHorseScore, "pnlHorseScore"},         {p.pnlTechArtisticScore, "pnlTechArtisticScore"},
        {p.pnlArtisticScore, "pnlArtisticScore"},   {p.pnlCompScore, "pnlCompScore"},
        {p.pnlTechniqueScore, "pnlTechniqueScore"}, {p.pnlTechScore, "pnlTechScore"}};
    for (const auto& [shown, name] : panels)
        if (shown)
            names << QString::fromLatin1(name);
    return names;
}

FeiTechnikAnzeige FeiTechnikAnpassen(double schwFaktor)
{
    FeiTechnikAnzeige a;
    // A factor of 0 or below hides the part and switches the label to "No Score".
    a.pnlDoD = schwFaktor > 0;
    a.lblDoDScore = a.pnlDoD ? QStringLiteral("Score") : QStringLiteral("No Score");
    return a;
}

QString FeiTechnikDivisor(int s)
{
    return NoteneingabeLayout::IstTechnikVierBogen(s) ? QStringLiteral("/ 4 =") : QStringLiteral("/ 6 =");
}

FeiTechArtisticAnzeige FeiTechArtisticAnpassen(int s)
{
    FeiTechArtisticAnzeige a;
    // Sheet 126 drops S5 and S6, which is why its divisor is 4 and not 6.
    a.s5s6 = s != 126;
    a.lblT1 = s == 126 ? QStringLiteral("/ 4 =") : QStringLiteral("/ 6 =");
    return a;
}
