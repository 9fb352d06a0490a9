#include "FeiLayout.h"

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

const QString FeiTechnikWarnung =
    QStringLiteral("Es dürfen nur bei 3 der 5 Felder für die Technik-||Übungen Noten eingetragen werden!");

FeiPanels FeiPanelWahl(int artId, int s, bool horse, bool artistic)
{
    FeiPanels p;
    p.pnlHorseScore = horse;
    if (artId == 2) {
        p.pnlTechArtisticScore = artistic && inTechArtistic(s);
        p.pnlArtisticScore = artistic && !p.pnlTechArtisticScore;
        p.pnlTechScore = !horse && !artistic && inTechArtistic(s);
    }
    else {
        p.pnlArtisticScore = artistic;
    }
    p.pnlCompScore = !horse && !artistic && inPflicht(s);
    p.pnlTechniqueScore = !horse && !artistic && inTechnik(s);
    return p;
}

FeiTechnikAnzeige FeiTechnikAnpassen(double schwFaktor)
{
    FeiTechnikAnzeige a;
    a.pnlDoD = schwFaktor > 0;
    a.lblDoDScore = a.pnlDoD ? QStringLiteral("Score") : QStringLiteral("No Score");
    return a;
}

bool FeiTechnikMitVierUebungen(int s)
{
    return s == 126 || s == 344 || s == 346;
}

QString FeiTechnikDivisor(int s)
{
    return FeiTechnikMitVierUebungen(s) ? QStringLiteral("/ 4 =") : QStringLiteral("/ 6 =");
}

FeiTechArtisticAnzeige FeiTechArtisticAnpassen(int s)
{
    FeiTechArtisticAnzeige a;
    a.s5s6 = s != 126;
    a.lblT1 = s == 126 ? QStringLiteral("/ 4 =") : QStringLiteral("/ 6 =");
    return a;
}

bool FeiTechnikZuVieleNoten(int s, const std::array<double, 5>& noten)
{
    if (!FeiTechnikMitVierUebungen(s))
        return false;
    int belegt = 0;
    for (double n : noten)
        if (n > 0)
            ++belegt;
    return belegt > 3;
}
