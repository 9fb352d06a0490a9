/*
 * Decides how the score-entry windows look and behave for a given sheet number, judge role and
 * kind of competition: which panels show, which judge tabs can be used, in what order the mark
 * fields are visited, which rows the standard panel has and how column headings wrap. The
 * functions touch no window; they return panel names, index pairs, flags or text for the caller to
 * apply. The sheet ranges defined at the top are shared by the panel choice and the choice of
 * number format, so moving a limit there changes both.
 */
#include "scoring/NoteneingabeLayout.h"

#include <QLocale>

namespace NoteneingabeLayout {

namespace {
// Both ends belong to the range.
bool in(int s, int a, int b)
{
    return s >= a && s <= b;
}
const QString pnlStandard = QStringLiteral("pnlStandard");
const QString pnlHorseScore = QStringLiteral("pnlHorseScore");
const QString pnlArtisticScore = QStringLiteral("pnlArtisticScore");
const QString pnlArtisticScorePunkte = QStringLiteral("pnlArtisticScorePunkte");
const QString pnlTechniqueScore = QStringLiteral("pnlTechniqueScore");
const QString pnlTechnikEA = QStringLiteral("pnlTechnikEA");
const QString pnlKuerEA = QStringLiteral("pnlKuerEA");
const QString pnlKuerL = QStringLiteral("pnlKuerL");
const QString pnlCompScore = QStringLiteral("pnlCompScore");
const QString pnlTechScore = QStringLiteral("pnlTechScore");
} // namespace

bool IstBereich250bis449(int s)
{
    return in(s, 250, 449);
}

// Sheets 300 to 319 and the four single ones are cut out of 250 .. 349. PanelsEinzel relies on
// this: it gives 344, 345, 346 and 349 pnlTechScore and would show two panels if they also counted
// here.
bool IstTechniquePanelBogen(int s)
{
    return in(s, 250, 349) && !in(s, 300, 319) && s != 344 && s != 345 && s != 346 && s != 349;
}

bool IstTechnikVierBogen(int s)
{
    return s == 126 || s == 344 || s == 346;
}

bool IstRundungsBogen(int s)
{
    return in(s, 110, 127) || s == 130 || s == 146;
}

// Takes whatever the other two groups leave over, so an unknown sheet number counts as national.
// Sheet 128, for example, is national although 127 and 130 are rounding sheets.
bool IstNationalFormat(int s)
{
    return !IstRundungsBogen(s) && !IstBereich250bis449(s);
}

QStringList PanelsGruppe(bool h, bool a, int s)
{
    QStringList p;
    if (h)
        p << pnlHorseScore;
    const bool punkte = a && (s == 258 || s == 260 || s == 261 || s == 303);
    if (punkte)
        p << pnlArtisticScorePunkte;
    if (a && !punkte)
        p << pnlArtisticScore;
    // A judge with a role sees only the panels of that role, both when horse and artistic
    // coincide; the choice by sheet below is for judges without either.
    if (h || a)
        return p;
    // The four flags exclude one another, so exactly one panel results. Sheets 258, 260 and 261
    // also lie in the technique range, and 301 to 303 in 300 .. 319, hence the negations. Sheet
    // 344 matches none and falls back to pnlStandard.
    const bool technikEA = s == 258 || s == 260 || s == 261;
    const bool technique = !technikEA && IstTechniquePanelBogen(s);
    const bool kuerEA = s == 301 || s == 302 || s == 303;
    const bool kuerL = !kuerEA && in(s, 300, 319);
    if (technikEA)
        p << pnlTechnikEA;
    if (technique)
        p << pnlTechniqueScore;
    if (kuerEA)
        p << pnlKuerEA;
    if (kuerL)
        p << pnlKuerL;
    if (p.isEmpty())
        p << pnlStandard;
    return p;
}

QStringList PanelsEinzel(bool h, bool a, int s)
{
    QStringList p;
    if (h)
        p << pnlHorseScore;
    if (!h && s == 303)
        p << pnlKuerL; // lies above the artistic panels when the judge is also an artistic one
    // For individuals only sheet 258 uses the points panel; 260, 261 and 303, which have it for
    // groups, show pnlArtisticScore.
    const bool punkte = a && s == 258;
    if (punkte)
        p << pnlArtisticScorePunkte;
    if (a && !punkte)
        p << pnlArtisticScore;
    if (h || a)
        return p;
    if (in(s, 350, 449))
        p << pnlCompScore;
    if (IstTechniquePanelBogen(s))
        p << pnlTechniqueScore;
    if (s == 344 || s == 345 || s == 346 || s == 349)
        p << pnlTechScore;
    if (p.isEmpty())
        p << pnlStandard;
    return p;
}

QStringList PanelsDoppel(bool h, bool a, int s)
{
    QStringList p;
    if (h)
        p << pnlHorseScore;
    if (a)
        p << pnlArtisticScore;
    if (!h && !a)
        p << (IstTechniquePanelBogen(s) ? pnlTechniqueScore : pnlStandard);
    return p;
}

QString RichterTabText(int position, const QString& name)
{
    // Position 1 gives A and 6 gives F. The sum is an int and has to be cast back to a character.
    const QChar letter(QLatin1Char(static_cast<char>('A' + position - 1)));
    if (!name.trimmed().isEmpty())
        return name + QStringLiteral(" (") + letter + QLatin1Char(')');
    return QStringLiteral("Richter ") + letter;
}

// vorher and gewaehlt count tabs from 0, while richterTisch is a judge position from 1; a value
// below 1 means the window is not tied to one judge.
Tabs TabsFuer(int n, int vorher, int richterTisch)
{
    Tabs t;
    t.anzahl = qBound(1, n, 6);
    if (richterTisch < 1) {
        for (int i = 0; i < t.anzahl; ++i)
            t.aktiv[static_cast<std::size_t>(i)] = true;
        // The previous tab is kept if it still exists. With vorher 4 and only 3 tabs the selection
        // drops to tab 0, and wechsel reports the change.
        if (vorher >= 0 && vorher < t.anzahl)
            t.gewaehlt = vorher;
        else {
            t.gewaehlt = 0;
            t.wechsel = true;
        }
        return t;
    }
    // A judge's table: only the judge's own tab, and that only where the competition has it.
    if (richterTisch <= t.anzahl) {
        t.aktiv[static_cast<std::size_t>(richterTisch - 1)] = true;
        t.gewaehlt = richterTisch - 1;
        t.wechsel = vorher != t.gewaehlt;
        t.tabsAktiv = true;
    }
    else {
        // The competition has no position for this table, so no tab is enabled here and the old
        // selection is merely pulled into range: vorher 4 with 3 tabs gives 2.
        t.gewaehlt = qBound(0, vorher, t.anzahl - 1);
        t.tabsAktiv = false;
    }
    return t;
}

Reihenfolge ReihenfolgeFuer(bool richterTisch, bool vertikal, const QString& prefix)
{
    if (richterTisch)
        return Reihenfolge::Block;
    if ((!vertikal && prefix == QLatin1String("dbedN")) || (vertikal && prefix == QLatin1String("dbedStdN")))
        return Reihenfolge::UebungZuerst;
    return Reihenfolge::VoltiZuerst;
}

// Pairs are (exercise, vaulter), both from 1, whichever index runs faster.
QList<QPair<int, int>> TabFolge(Reihenfolge r, int maxUebungen, int maxVoltis, int block)
{
    QList<QPair<int, int>> folge;
    switch (r) {
    case Reihenfolge::UebungZuerst:
        for (int e = 1; e <= maxUebungen; ++e)
            for (int v = 1; v <= maxVoltis; ++v)
                folge.append({e, v});
        break;
    case Reihenfolge::VoltiZuerst:
        for (int v = 1; v <= maxVoltis; ++v)
            for (int e = 1; e <= maxUebungen; ++e)
                folge.append({e, v});
        break;
    case Reihenfolge::Block: {
        // Each vaulter's first b exercises come before anyone's remaining ones. With 3 exercises,
        // 2 vaulters and block 2 the order is (1,1) (2,1) (1,2) (2,2) (3,1) (3,2). A block of 0,
        // or one covering all exercises, leaves one of the two passes empty and equals
        // VoltiZuerst.
        const int b = qBound(0, block, maxUebungen);
        for (int v = 1; v <= maxVoltis; ++v)
            for (int e = 1; e <= b; ++e)
                folge.append({e, v});
        for (int v = 1; v <= maxVoltis; ++v)
            for (int e = b + 1; e <= maxUebungen; ++e)
                folge.append({e, v});
        break;
    }
    }
    return folge;
}

StandardZeilen StandardPanel(const CompetitionSheetRow& row)
{
    StandardZeilen z;
    z.pflicht = row.ANZ_UEB_PFLICHT > 0;
    z.summe = row.VOLTIS >= 2 && row.ANZ_UEB_PFLICHT > 0;
    z.schw = row.SCHW_FAKTOR > 0;
    z.gest = row.GEST_FAKTOR > 0;
    z.ausf = row.AUSF_FAKTOR > 0;
    z.eind = row.EIND_FAKTOR > 0;
    z.zusatznote = row.ZUSATZNOTE_FAKTOR > 0;
    z.zusatznote2 = row.ZUSATZNOTE2_FAKTOR > 0;
    z.pferdenote = row.PFERDENOTE_FAKTOR > 0;
    z.vorlEnd = row.MITABZUG == 1;
    // With MITABZUG set exactly one of the two deduction rows shows: the overall one when the
    // compulsory share equals the whole divisor, otherwise the compulsory one.
    z.abzugPflicht = z.vorlEnd && row.PFLICHT_ANTEIL != row.END_FAKTOR;
    z.abzugGesamt = z.vorlEnd && row.PFLICHT_ANTEIL == row.END_FAKTOR;
    z.endnoteMitVorlEnd = z.vorlEnd;
    z.endnote = !z.vorlEnd;
    z.endFaktorFormat =
        z.vorlEnd ? QStringLiteral("'/ '0.#' = vorl. Endnote'") : QStringLiteral("'/ '0.#' = Endnote'");
    return z;
}

QString PflichtLabel(double pflichtFaktor)
{
    if (pflichtFaktor == 1)
        return QStringLiteral("Pflicht");
    return QStringLiteral("Pflicht x ") + QLocale(QLocale::German).toString(pflichtFaktor, 'f', 1);
}

FormatWechsel FormatWechselFuer(int vorher, int neu)
{
    // The order of the tests matters. National to 360 gives Tausendstel here, before the test for
    // 350 .. 449 could claim it; 260 to 360 reaches EndFaktor at the end. 360 to a national sheet
    // gives Zehntel, and 360 to 380 stays Keiner.
    if (IstBereich250bis449(neu) && IstNationalFormat(vorher))
        return FormatWechsel::Tausendstel;
    if (!in(neu, 350, 449) || in(vorher, 350, 449)) {
        if (IstBereich250bis449(vorher) && IstNationalFormat(neu))
            return FormatWechsel::Zehntel;
        return FormatWechsel::Keiner;
    }
    return FormatWechsel::EndFaktor;
}

bool ZuVieleTechnikNoten(const JudgeRow& judge)
{
    // Counts the marks above 0 of vaulter position 1; three are accepted, the fourth makes the
    // result true.
    int n = 0;
    for (int e = 1; e <= 5; ++e)
        if (judge.NOTE(e, 1) > 0)
            ++n;
    return n > 3;
}

// Widths come from messen, in the same unit as breite, so the wrapping follows whatever font the
// caller measures with.
QString Spaltenkopf(const QString& text, int breite, const std::function<int(const QString&)>& messen)
{
    const auto vokal = [](QChar c) { return QStringLiteral("aeiouyäöüAEIOUYÄÖÜ").contains(c); };
    // Consonants that open a syllable together ("Auf-sprung", "wärts-schere").
    static const QStringList anlaute = {QStringLiteral("sch"), QStringLiteral("spr"), QStringLiteral("str"),
                                        QStringLiteral("sp"),  QStringLiteral("st"),  QStringLiteral("ch"),
                                        QStringLiteral("pr"),  QStringLiteral("br"),  QStringLiteral("tr"),
                                        QStringLiteral("dr"),  QStringLiteral("kr"),  QStringLiteral("gr"),
                                        QStringLiteral("fr"),  QStringLiteral("pl"),  QStringLiteral("bl"),
                                        QStringLiteral("kl"),  QStringLiteral("gl"),  QStringLiteral("fl")};
    const auto passt = [&](const QString& s) { return messen(s) <= breite; };
    // Where the word may break before position i: a consonant (with the consonants that open
    // the syllable with it) before a vowel, and a vowel on the left.
    const auto silbe = [&](const QString& wort, int i) {
        if (i + 1 >= wort.size() || vokal(wort[i]) || !vokal(wort[i + 1]))
            return -1;
        // The first match ends the search, so longer clusters must stand before the shorter ones
        // they end in: with "ch" ahead of "sch" the s would be left on the line above. In
        // "Aufsprung" i = 5 is the r before u; "spr" matches and moves the break to 3, giving
        // "Auf-" and "sprung".
        for (const QString& a : anlaute)
            if (i + 1 >= a.size() && wort.mid(i + 1 - a.size(), a.size()).toLower() == a) {
                i = i + 1 - static_cast<int>(a.size());
                break;
            }
        // Without a vowel on the left the head would be no syllable: in "Schere" the first break
        // moves to 0 and is refused.
        for (int k = 0; k < i; ++k)
            if (vokal(wort[k]))
                return i;
        return -1;
    };
    QStringList zeilen;
    QString zeile;
    for (QString wort : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // A word joins the current line only as a whole; it is not hyphenated to fill the space
        // left there.
        if (!zeile.isEmpty() && passt(zeile + QLatin1Char(' ') + wort)) {
            zeile += QLatin1Char(' ') + wort;
            continue;
        }
        if (!zeile.isEmpty())
            zeilen << zeile;
        // The longest head of the word that fits with its hyphen, cut at a syllable in it
        // where there is one.
        while (!passt(wort) && wort.size() > 1) {
            // Starts at 1 so that each pass removes at least one letter and the loop ends even
            // when nothing fits. The limit below the word's size leaves at least one letter for
            // the next line.
            int voll = 1;
            while (voll + 1 < wort.size() && passt(wort.left(voll + 1) + QLatin1Char('-')))
                ++voll;
            int trenn = voll;
            // Searches from the right to keep the head long; if no syllable break turns up, the
            // cut stays at the last letter that fits.
            for (int i = voll; i >= 1; --i)
                if (const int s = silbe(wort, i); s >= 1 && s <= voll) {
                    trenn = s;
                    break;
                }
            zeilen << wort.left(trenn) + QLatin1Char('-');
            wort = wort.mid(trenn);
        }
        // The rest of a split word opens the current line, so the following word can still join
        // it.
        zeile = wort;
    }
    if (!zeile.isEmpty())
        zeilen << zeile;
    return zeilen.join(QLatin1Char('\n'));
}

} // namespace NoteneingabeLayout
