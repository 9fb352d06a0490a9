/*
 * Decides from plain values what the new-ranking wizard accepts and presets. The checks return an
 * empty string when a choice fits and a ready message otherwise; ParameterFuer turns the finished
 * choices into the parameter set and throws where a count is out of range. No state is kept
 * between calls.
 */
#include "scoring/RankingWizardRules.h"

#include <algorithm>
#include <stdexcept>

namespace RankingWizardRules {

const QString msgRichterzahlen =
    QStringLiteral("Prüfungen mit unterschiedlichen Richterzahlen können nicht zusammengefasst werden.");
const QString msgSelektivesRichten =
    QStringLiteral("Prüfungen mit selektivem Richtverfahren||können nicht mit Prüfungen ohne selektives "
                   "Richtverfahren||für die Pferdenote kombiniert werden.");
const QString msgUeberschneidung = QStringLiteral(
    "Bei den aktuellen Einstellungen gibt es Überschneidungen mit einer anderen Rangfolge.||Bitte ändern "
    "Sie die Einstellungen oder erstellen Sie eine temporäre Rangfolge, wenn Sie z.B. einen Zwischenstand "
    "erfragen möchten.");
const QString msgZuVielePruefungen =
    QStringLiteral("Eine Rangfolge kann höchstens 30 Prüfungen zusammenfassen.||Bitte wählen Sie weniger "
                   "Prüfungen aus.");
const QString msgZuVieleKlassen =
    QStringLiteral("Eine Rangfolge kann höchstens 10 Klassen umfassen.||Bitte wählen Sie weniger Klassen "
                   "aus oder erstellen Sie mehrere Rangfolgen.");

const QString OhneKlasse = QStringLiteral("-");
const QString OhneKlasseText = QStringLiteral("(ohne Klasse)");

bool Seite1Fertig(int art, int temp)
{
    if (art < 1 || art > 5 || (temp != 0 && temp != 1))
        return false;
    return art <= 3 || temp == 1;
}

int AnzahlDerRichter(int art, const Pruefung& p)
{
    // With 6 judges of whom 2 judge the horse, kind 4 gives 4, kind 5 gives 2 and the other kinds
    // 6. Without horse judges even kind 5 gets the full count.
    if (p.PFERDERICHTER > 0) {
        if (art == 4)
            return p.RICHTERANZAHL - p.PFERDERICHTER;
        if (art == 5)
            return p.PFERDERICHTER;
    }
    return p.RICHTERANZAHL;
}

QString AuswahlPruefen(const QList<Pruefung>& auswahl)
{
    if (auswahl.size() > MaxPruefungen)
        return msgZuVielePruefungen;
    // Nothing to compare yet. An empty selection passes here too, but ParameterFuer refuses it.
    if (auswahl.size() < 2)
        return {};
    const Pruefung& erste = auswahl.first();
    for (const Pruefung& p : auswahl) {
        if (p.RICHTERANZAHL != erste.RICHTERANZAHL)
            return msgRichterzahlen;
        if (p.PFERDERICHTER != erste.PFERDERICHTER)
            return msgSelektivesRichten;
    }
    return {};
}

QString StandardTitel(int art, const QStringList& klassen)
{
    if (art == 5)
        return QStringLiteral("Bestes Pferd");
    // Kind 2 with the classes A, L and "-" gives "Rangfolge der A-/L-Einzelvoltigierer"; without
    // classes the prefix meets the plural directly.
    QStringList teile;
    for (const QString& k : klassen)
        if (k != OhneKlasse)
            teile << k + QLatin1Char('-');
    QString titel = art == 4 ? QStringLiteral("Beste Pflicht der ") : QStringLiteral("Rangfolge der ");
    titel += teile.join(QLatin1Char('/'));
    switch (art) {
    case 2:
        return titel + QStringLiteral("Einzelvoltigierer");
    case 3:
        return titel + QStringLiteral("Doppelvoltigierer");
    default:
        return titel + QStringLiteral("Gruppen");
    }
}

bool SelektivesRichten(QList<int> boegen)
{
    // Sorting the copy makes the order of choosing irrelevant; the pairs and triples below must
    // therefore be written in ascending order.
    std::sort(boegen.begin(), boegen.end());
    if (boegen.size() == 2) {
        const int a = boegen[0], b = boegen[1];
        // 260 and 360 belong together, 340 and 440 do not.
        if (a >= 250 && a < 340 && b == a + 100)
            return true;
        // These pairs are not 100 apart, so the test above misses them.
        const QList<QPair<int, int>> paare = {{251, 349}, {257, 346}, {349, 351}, {346, 357}};
        return paare.contains(qMakePair(a, b));
    }
    if (boegen.size() == 3)
        return boegen == QList<int>{257, 346, 357} || boegen == QList<int>{251, 349, 351};
    return false;
}

Teile PflichtKuer(int art, bool temporaer, bool fei)
{
    Teile t;
    t.enabled = temporaer && art >= 1 && art <= 3 && !fei;
    // Final rankings and kind 5 get both parts. Temporary rankings of kinds 1 to 3 reach neither
    // branch, so their boxes keep their states, even when fei locks them.
    if (!temporaer || art == 5) {
        t.pflicht = true;
        t.kuer = true;
    }
    else if (art == 4) {
        t.pflicht = true;
        t.kuer = false;
    }
    return t;
}

QString KlassenPruefen(int ausgewaehlt)
{
    return ausgewaehlt > MaxKlassen ? msgZuVieleKlassen : QString();
}

Parameter ParameterFuer(const Auswahl& a)
{
    // Must come before first() and the copying below: first() needs an element, and PR and LK have
    // fixed sizes.
    if (a.pruefungen.isEmpty() || a.pruefungen.size() > MaxPruefungen)
        throw std::invalid_argument("RANGFOLGEERSTELLEN: 1 to 30 competitions");
    if (a.klassen.size() > MaxKlassen)
        throw std::invalid_argument("RANGFOLGEERSTELLEN: at most 10 classes");
    Parameter p;
    p.IPRUEFUNGSART = a.art;
    p.IABTEILUNGEN = a.abteilungen;
    // The full judge count goes in, not the one AnzahlDerRichter reduces for kinds 4 and 5.
    p.IRICHTERANZAHL = a.pruefungen.first().RICHTERANZAHL;
    p.IPFERDERICHTER = a.pruefungen.first().PFERDERICHTER;
    p.IPFLICHT = a.pflicht;
    p.IKUER = a.kuer;
    p.IGETEILTESRICHTEN = a.selektiv;
    p.ISUMMEBILDEN = a.summe;
    p.ITITEL = a.titel;
    // Slots beyond the selection keep their 0, which stands for none.
    for (qsizetype i = 0; i < a.pruefungen.size(); ++i)
        p.PR[static_cast<std::size_t>(i)] = a.pruefungen[i].ID;
    for (qsizetype i = 0; i < a.klassen.size(); ++i)
        p.LK[static_cast<std::size_t>(i)] = a.klassen[i];
    // For the other kinds both flags stay false, whatever genders were chosen.
    if (a.art == 2) {
        p.IDAMEN = a.geschlechter.contains(QStringLiteral("D"));
        p.IHERREN = a.geschlechter.contains(QStringLiteral("H"));
    }
    p.ITEMP = a.temporaer;
    return p;
}

} // namespace RankingWizardRules
