/*
 * Lays out one judge's score sheet for one competition entry as data for a print template. The
 * constructor does all the work: it reads columns through the supplied reader, settles rule set,
 * role and line-up, then asks for the score-entry panels of that position and lets one method per
 * panel append its printed rows. Those methods also leave behind the exercise titles, the
 * compulsory label and the catalogue flag. The const methods afterwards only reshape this state
 * into tables and extra fields, so they can be called in any order.
 */
#include "scoring/VordruckSeite.h"

#include "scoring/FeiLayout.h"
#include "scoring/NoteneingabeLayout.h"
#include "scoring/SheetFamilies.h"
#include "scoring/SheetRules.h"

#include <QLocale>

namespace {

// Fixed to German, so numbers print with a decimal comma whatever the system setting, on the
// English FEI pages too.
const QLocale deutsch(QLocale::German, QLocale::Germany);

QString zahlText(double v)
{
    // Four significant digits without trailing zeros: 18.5 becomes "18,5" and 10.0 becomes "10".
    return deutsch.toString(v, 'g', 4);
}

QString buchstabe(int richter)
{
    // Positions count from 1: 1 gives "A", 2 gives "B". The letter completes column names such as
    // PFERDERICHTERA, so 0 would address no judge's column.
    return QString(QChar(u'A' + richter - 1));
}

QString col(const char* name)
{
    return QString::fromLatin1(name);
}

} // namespace

// The order matters: rule set and role flags choose the panels, and the panel methods read the
// line-up, for example to decide whether a score is divided by the number of vaulters.
VordruckSeite::VordruckSeite(const Werte& werte, int richter, int art) : m_werte(werte), m_art(art)
{
    m_bogen = m_werte(QStringLiteral("BEWERTUNGSBOGEN_ID")).toInt();
    m_fei = text(QStringLiteral("ISTLPO")) == QLatin1String("2");
    const bool pferd = text(QStringLiteral("PFERDERICHTER") + buchstabe(richter)) == QLatin1String("1");
    const bool artistic =
        !pferd && text(QStringLiteral("ARTISTICRICHTER") + buchstabe(richter)) == QLatin1String("1");
    // The horse flag wins when both flags are set. A judge with neither flag gets no role text.
    if (pferd)
        m_rolle = QStringLiteral("Pferderichter");
    else if (artistic)
        m_rolle = m_fei ? QStringLiteral("Artistik-Richter") : QStringLiteral("Gestaltungsrichter");

    // The line-up: the group's members, the pair's vaulters, the individual vaulter; the heading
    // of a group's pages lists the members.
    const int voltis = qBound(0, m_werte(QStringLiteral("VOLTIS")).toInt(), 12);
    if (m_art == 1) {
        // All twelve slots are visited because two lists grow differently. The compulsory table
        // takes the first VOLTIS slots even when a name is blank, which keeps its positions
        // aligned; the heading takes every named slot, even beyond that count. With VOLTIS 6 and
        // eight names, the table has six rows and the heading eight.
        for (int i = 1; i <= 12; ++i) {
            const QString name =
                (text(QStringLiteral("V%1").arg(i)) + QLatin1Char(' ') + text(QStringLiteral("N%1").arg(i)))
                    .trimmed();
            if (i <= voltis)
                m_voltigierer << name;
            if (!name.isEmpty())
                m_aufstellung << QStringList{QString::number(i), name, text(QStringLiteral("J%1").arg(i))};
        }
        // A group with VOLTIS 0 still gets one blank entry, so its exercises have a row to be
        // scored in.
        if (m_voltigierer.isEmpty())
            m_voltigierer << QString();
    }
    else if (m_art == 3) {
        // Both entries are added even when a name is empty, so a pair counts as two vaulters in
        // the size checks further down.
        for (int i = 1; i <= 2; ++i)
            m_voltigierer << text(QStringLiteral("DRUCKNAME%1").arg(i));
    }
    else {
        m_voltigierer << text(QStringLiteral("DRUCKNAME"));
    }
    // Exercise numbers start at 1, so the 0 of the other kinds never marks a block end.
    m_block = m_art == 1 ? m_werte(QStringLiteral("BLOCK")).toInt() : 0;

    // The parts of the position: the panels its score entry shows.
    QStringList panels;
    if (m_fei) {
        panels = FeiPanelNamen(FeiPanelWahl(m_art, m_bogen, pferd, artistic));
    }
    else {
        using namespace NoteneingabeLayout;
        panels = m_art == 1   ? PanelsGruppe(pferd, artistic, m_bogen)
                 : m_art == 2 ? PanelsEinzel(pferd, artistic, m_bogen)
                              : PanelsDoppel(pferd, artistic, m_bogen);
    }
    // Panel order becomes the printed row order. The rule set decides between two methods where a
    // panel name serves both, and a name not listed here falls through to the general sheet built
    // from the part factors.
    for (const QString& p : panels) {
        if (p == QLatin1String("pnlHorseScore"))
            Pferdenote();
        else if (p == QLatin1String("pnlArtisticScore") || p == QLatin1String("pnlArtisticScorePunkte"))
            Gestaltung(p);
        else if (p == QLatin1String("pnlTechArtisticScore"))
            FeiTechnikArtistik();
        else if (p == QLatin1String("pnlCompScore"))
            m_fei ? FeiPflicht() : Pflicht(true);
        else if (p == QLatin1String("pnlTechniqueScore"))
            m_fei ? FeiTechnik() : Technik(m_art == 2);
        else if (p == QLatin1String("pnlTechScore"))
            Technikprogramm();
        else if (p == QLatin1String("pnlTechnikEA"))
            TechnikEA();
        else if (p == QLatin1String("pnlKuerEA") || p == QLatin1String("pnlKuerL"))
            KuerEA();
        else
            Standard();
    }
}

// Trimming lets padded column values still match flags such as "1" and makes a blank title count
// as empty.
QString VordruckSeite::text(const QString& column) const
{
    return m_werte(column).toString().trimmed();
}

// Null and unreadable values give 0. Unlike SheetRules::Number() this has no second attempt with
// the locale, so a text such as "1,5" counts as 0 here.
double VordruckSeite::zahl(const QString& column) const
{
    return m_werte(column).toDouble();
}

void VordruckSeite::kopf(const QString& t)
{
    m_zeilen << Zeile{Zeilenart::Kopf, t, {}, {}};
}
void VordruckSeite::note(const QString& t, const QString& faktor, const QString& max)
{
    m_zeilen << Zeile{Zeilenart::Note, t, faktor, max};
}
void VordruckSeite::abzuege(const QString& t)
{
    m_zeilen << Zeile{Zeilenart::Abzuege, t, {}, {}};
}
// The points per exercise travel in the factor field, so they appear in the FAKTOR column of the
// row table.
void VordruckSeite::anzahl(const QString& t, const QString& punkte)
{
    m_zeilen << Zeile{Zeilenart::Anzahl, t, punkte, {}};
}
void VordruckSeite::ergebnis(const QString& t, const QString& faktor)
{
    m_zeilen << Zeile{Zeilenart::Ergebnis, t, faktor, {}};
}
void VordruckSeite::hinweis(const QString& t)
{
    m_zeilen << Zeile{Zeilenart::Hinweis, t, {}, {}};
}

namespace {
QString mal(double f)
{
    return QStringLiteral("x ") + zahlText(f);
}
QString prozent(double w)
{
    return zahlText(w) + QStringLiteral(" %");
}
QString punkte(double p)
{
    return zahlText(p) + QStringLiteral(" P.");
}
} // namespace

void VordruckSeite::Pferdenote()
{
    // Quality of canter and training 60 %; the rounding family weighs the vault ability 25 %
    // (three criteria) and the lunging 15 %, every other sheet each 20 %.
    const bool rundung = BoegenMitRundung.contains(m_bogen);
    // The three parts add up to 100 % in both weightings: 60 + 25 + 15 for the rounding family, 60
    // + 20 + 20 otherwise.
    if (m_fei) {
        kopf(QStringLiteral("Horse Score"));
        for (const char* g :
             {"Rhythm", "Relaxation", "Connection", "Impulsion", "Straightness", "Collection"})
            note(QString::fromLatin1(g), QStringLiteral("10 %"));
        ergebnis(QStringLiteral("Quality of Canter and Quality of Training (A1) ="), QStringLiteral("60 %"));
        kopf(QStringLiteral("Vault Ability of the Horse (A2)"));
        // These percentages are shares within A2, not of the whole horse score: together they make
        // 100 %, and the result row below carries the weight of A2 itself.
        if (rundung) {
            note(QStringLiteral("Willingness/obedience"), QStringLiteral("50 %"));
            note(QStringLiteral("Balance in tempo"), QStringLiteral("25 %"));
            note(QStringLiteral("Balance in circling"), QStringLiteral("25 %"));
        }
        else {
            note(QStringLiteral("Vault Ability of the Horse (A2)"));
        }
        abzuege(QStringLiteral("Deductions"));
        ergebnis(QStringLiteral("Vault Ability of the Horse (A2) ="),
                 rundung ? QStringLiteral("25 %") : QStringLiteral("20 %"));
        note(QStringLiteral("Lunging (A3)"));
        abzuege(QStringLiteral("Deductions"));
        ergebnis(QStringLiteral("Lunging (A3) ="), rundung ? QStringLiteral("15 %") : QStringLiteral("20 %"));
        ergebnis(QStringLiteral("Horse Score ="));
        return;
    }
    kopf(QStringLiteral("Pferdenote"));
    for (const char* k : {"Takt", "Losgelassenheit", "Anlehnung", "Schwung", "Geraderichtung", "Versammlung"})
        note(QString::fromUtf8(k), QStringLiteral("10 %"));
    ergebnis(QStringLiteral("Qualität des Galoppsprungs und Durchlässigkeit (A1) ="), QStringLiteral("60 %"));
    // The national page keeps a single line for A2 even in the rounding family; only the weight in
    // its result row changes.
    note(QStringLiteral("Mitarbeit und Fähigkeit als Voltigierpferd (A2)"));
    abzuege(QStringLiteral("Abzüge"));
    ergebnis(QStringLiteral("Mitarbeit und Fähigkeit als Voltigierpferd (A2) ="),
             rundung ? QStringLiteral("25 %") : QStringLiteral("20 %"));
    note(QStringLiteral("Longieren (A3)"));
    abzuege(QStringLiteral("Abzüge"));
    ergebnis(QStringLiteral("Longieren (A3) ="), rundung ? QStringLiteral("15 %") : QStringLiteral("20 %"));
    ergebnis(QStringLiteral("Pferdenote ="));
}

void VordruckSeite::Gestaltung(const QString& panel)
{
    // FEI pages print the same criteria for either artistic panel, so the panel name matters only
    // below.
    if (m_fei) {
        kopf(QStringLiteral("Artistic Score"));
        const char* kriterien[] = {"Consideration of the Horse (CoH)", "Variety of Exercises (C1)",
                                   "Variety of Position (C2)", "Unity of Composition (C3)",
                                   "Music Interpretation (C4)"};
        for (int i = 0; i < 5; ++i) {
            // Criterion i reads column i + 1, so "Unity of Composition (C3)" at index 3 takes its
            // weight from ART4_FAKTOR. The first three are printed even with a weight of 0.
            const double w = zahl(QStringLiteral("ART%1_FAKTOR").arg(i + 1));
            // The fourth and fifth criteria count only with a weight.
            if (i < 3 || w > 0)
                note(QString::fromLatin1(kriterien[i]), prozent(w), QStringLiteral("max. 10"));
        }
        note(QStringLiteral("- Deductions"));
        ergebnis(QStringLiteral("Artistic Score ="));
        return;
    }
    kopf(QStringLiteral("Gestaltung"));
    if (panel == QLatin1String("pnlArtisticScorePunkte")) {
        // Five criteria of at most 2,0 points each make the full 10. Their umlauts are why these
        // texts go through fromUtf8(), not fromLatin1().
        for (const char* k : {"Bewegungsfluss", "Kreativität", "Abwechslung", "Kürelemente", "Musikauswahl"})
            note(QString::fromUtf8(k), {}, QStringLiteral("max. 2,0"));
    }
    else {
        const char* aspekte[] = {"Athletische Aspekte", "Artistische Aspekte", "Künstlerische Aspekte"};
        for (int i = 0; i < 3; ++i)
            note(QString::fromUtf8(aspekte[i]), prozent(zahl(QStringLiteral("ART%1_FAKTOR").arg(i + 1))));
    }
    note(QStringLiteral("- Abzüge"));
    ergebnis(QStringLiteral("Gestaltung ="));
}

// Exercises do not become rows here: their titles go to m_uebungen, which feeds the exercise table
// and switches the compulsory fields on. Only the two closing results are appended, and only on
// request.
void VordruckSeite::Pflicht(bool mitSumme)
{
    // Groups have nine exercises at most, the others eight.
    const int n = qBound(0, m_werte(QStringLiteral("ANZ_UEB_PFLICHT")).toInt(), m_art == 1 ? 9 : 8);
    for (int e = 1; e <= n; ++e) {
        const QString titel = text(QStringLiteral("PFLICHT%1").arg(e));
        m_uebungen << (titel.isEmpty() ? QStringLiteral("%1. Übung").arg(e) : titel);
    }
    m_pflicht = NoteneingabeLayout::PflichtLabel(zahl(QStringLiteral("PFLICHT_FAKTOR")));
    // Callers passing false print their own result row. Without exercises the rows are dropped,
    // since the divisor would read ": 0".
    if (!mitSumme || n == 0)
        return;
    ergebnis(QStringLiteral("Summe Übungen ="));
    ergebnis(QStringLiteral("Note Übungen ="), QStringLiteral(": %1").arg(n));
}

void VordruckSeite::Standard()
{
    // Pflicht() has to run before the result row, because it sets m_pflicht, and before the loop,
    // which checks m_uebungen.
    if (m_werte(QStringLiteral("ANZ_UEB_PFLICHT")).toInt() > 0) {
        Pflicht(false);
        ergebnis(m_pflicht + QStringLiteral(" ="));
    }
    bool teilnoten = false;
    for (const SheetRules::PartRow& t : SheetRules::PartRows) {
        const double f = zahl(col(t.faktor));
        // A part without a positive factor does not belong to this sheet and leaves no row.
        if (f <= 0)
            continue;
        // The heading separates the parts from the compulsories, so it appears once, before the
        // first printed part, and not at all when no exercises come before it.
        if (!teilnoten && !m_uebungen.isEmpty())
            kopf(QStringLiteral("Teilnoten"));
        teilnoten = true;
        const QString titel = text(col(t.titel));
        // The sheet's own title wins over the built-in caption. A part with factor 1.5 and maximum
        // 10 prints "x 1,5" and "max. 10,0".
        note(titel.isEmpty() ? QString::fromUtf8(t.caption) : titel, mal(f),
             QStringLiteral("max. ") + deutsch.toString(zahl(col(t.max)), 'f', 1));
        // The wrapper makes this a comparison of text; two bare char pointers would be compared by
        // address. The catalogue is wanted only when difficulty is scored.
        if (QByteArray(t.faktor) == "SCHW_FAKTOR")
            m_mitKatalog = true;
    }
    const QString teiler = zahlText(zahl(QStringLiteral("END_FAKTOR")));
    ergebnis(QStringLiteral("Summe gesamt ="));
    // With deductions the divisor belongs to the provisional score and the final score follows
    // after them; without, the total is divided straight into the final score.
    if (text(QStringLiteral("MITABZUG")) == QLatin1String("1")) {
        ergebnis(QStringLiteral("vorl. Endnote ="), QStringLiteral(": ") + teiler);
        const double anteil = zahl(QStringLiteral("PFLICHT_ANTEIL"));
        // A compulsory share smaller than the divisor scales the deduction, as in "x 11,5 : 18,5
        // =". When both are equal CalcFaktorAbzug() would give a bare "=", so the row is worded as
        // a deduction from the provisional score and carries no factor.
        if (anteil != zahl(QStringLiteral("END_FAKTOR")))
            note(QStringLiteral("Abzüge von der Pflichtnote"),
                 SheetRules::CalcFaktorAbzug(anteil, zahl(QStringLiteral("END_FAKTOR"))));
        else
            note(QStringLiteral("Abzüge von der vorläufigen Endnote"));
        ergebnis(QStringLiteral("Endnote ="));
        return;
    }
    ergebnis(QStringLiteral("Endnote ="), QStringLiteral(": ") + teiler);
}

namespace {
QString schwierigkeitsgrad(double n)
{
    return QStringLiteral("Schwierigkeitsgrad: %1 bewertbare Übungsteile").arg(zahlText(n));
}
} // namespace

// Difficulty points and factors come from the sheet's columns, so the page shows the judge the
// values to calculate with. The constructor asks for the HS row only for individuals.
void VordruckSeite::Technik(bool mitHS)
{
    m_mitKatalog = true;
    kopf(QStringLiteral("Technik"));
    hinweis(schwierigkeitsgrad(zahl(QStringLiteral("SCHWNOTEN"))));
    if (mitHS)
        anzahl(QStringLiteral("HS-Übungen"), punkte(zahl(QStringLiteral("SCHWHS"))));
    anzahl(QStringLiteral("S-Übungen"), punkte(zahl(QStringLiteral("SCHWS"))));
    anzahl(QStringLiteral("M-Übungen"), punkte(zahl(QStringLiteral("SCHWM"))));
    anzahl(QStringLiteral("L-Übungen"), punkte(zahl(QStringLiteral("SCHWL"))));
    // X exercises are counted but have no points column, so the field stays empty.
    anzahl(QStringLiteral("X-Übungen"), {});
    ergebnis(QStringLiteral("Note Schwierigkeit ="), mal(zahl(QStringLiteral("SCHW_FAKTOR"))));
    kopf(QStringLiteral("Ausführung"));
    note(QStringLiteral("10 - Summe Abzüge"));
    note(QStringLiteral("Abzüge für Stürze"));
    ergebnis(QStringLiteral("Note Ausführung ="), mal(zahl(QStringLiteral("AUSF_FAKTOR"))));
    ergebnis(QStringLiteral("Summe ="), QStringLiteral(": ") + zahlText(zahl(QStringLiteral("END_FAKTOR"))));
    ergebnis(QStringLiteral("Techniknote ="));
}

void VordruckSeite::TechnikEA()
{
    m_mitKatalog = true;
    kopf(QStringLiteral("Technik"));
    hinweis(schwierigkeitsgrad(zahl(QStringLiteral("SCHWNOTEN"))));
    // The SCHWHS column is shared: it holds the points of the P elements here and in KuerEA(), of
    // HS exercises in Technik() and of R exercises in FeiTechnik().
    anzahl(QStringLiteral("(P)flicht-Kürelemente"), punkte(zahl(QStringLiteral("SCHWHS"))));
    anzahl(QStringLiteral("Sonstige Übungen"), {});
    // Neither part result shows a factor on this page, unlike in Technik() and KuerEA(); only the
    // sum carries its divisor.
    ergebnis(QStringLiteral("Note Schwierigkeit ="));
    note(QStringLiteral("Abzüge für Stürze"));
    kopf(QStringLiteral("Ausführung"));
    note(QStringLiteral("10 - Summe Abzüge"));
    ergebnis(QStringLiteral("Note Ausführung ="));
    ergebnis(QStringLiteral("Summe ="), QStringLiteral(": ") + zahlText(zahl(QStringLiteral("END_FAKTOR"))));
    ergebnis(QStringLiteral("Techniknote ="));
}

// Puts composition and technique on one page for a judge who gives both, each part with its own
// factor, and closes with the common divisor from END_FAKTOR.
void VordruckSeite::KuerEA()
{
    m_mitKatalog = true;
    kopf(QStringLiteral("Gestaltung"));
    note(QStringLiteral("Vorläufige Gestaltung"));
    note(QStringLiteral("- Abzüge"));
    ergebnis(QStringLiteral("Gestaltung ="), mal(zahl(QStringLiteral("GEST_FAKTOR"))));
    kopf(QStringLiteral("Technik"));
    hinweis(schwierigkeitsgrad(zahl(QStringLiteral("SCHWNOTEN"))));
    anzahl(QStringLiteral("(P)flicht-Kürelemente"), punkte(zahl(QStringLiteral("SCHWHS"))));
    anzahl(QStringLiteral("Sonstige Übungen"), {});
    ergebnis(QStringLiteral("Note Schwierigkeit ="), mal(zahl(QStringLiteral("SCHW_FAKTOR"))));
    kopf(QStringLiteral("Ausführung"));
    note(QStringLiteral("10 - Summe Abzüge"));
    note(QStringLiteral("Abzüge für Stürze"));
    ergebnis(QStringLiteral("Note Ausführung ="), mal(zahl(QStringLiteral("AUSF_FAKTOR"))));
    ergebnis(QStringLiteral("Summe ="), QStringLiteral(": ") + zahlText(zahl(QStringLiteral("END_FAKTOR"))));
    ergebnis(QStringLiteral("Kürnote ="));
}

void VordruckSeite::Technikprogramm()
{
    // The five technical exercises and the execution of the additional ones, in the language of
    // the rule set's score entry.
    struct Texte {
        // Both text sets below are filled by position. All members have the same type, so a
        // swapped or missing entry would compile and print under the wrong row.
        const char *kopf, *zusatz, *abzuege, *anzahl, *von10, *stuerze, *note, *summe, *ende;
    };
    static const Texte national{"Technikprogramm",
                                "Ausführung der zusätzlichen Übungen",
                                "Summe Abzüge",
                                "/ Anzahl Übungen",
                                "von 10 abziehen =",
                                "Abzüge für Stürze",
                                "Note =",
                                "Summe =",
                                "Note Technikprogramm ="};
    static const Texte fei{"Technical Exercises",
                           "Perfomance of additional Exercises",
                           "Sum of Deductions",
                           "/ Number of exercises",
                           "from 10 =",
                           "Deduction for Falls",
                           "Score =",
                           "Sum =",
                           "Score Exercises ="};
    const Texte& t = m_fei ? fei : national;
    kopf(QString::fromUtf8(t.kopf));
    // The titles are read directly, not through Pflicht(), so they become score rows and add
    // nothing to m_uebungen. An empty title leaves a row without text.
    for (int e = 1; e <= 5; ++e)
        note(text(QStringLiteral("PFLICHT%1").arg(e)));
    kopf(QString::fromUtf8(t.zusatz));
    note(QString::fromUtf8(t.abzuege));
    anzahl(QString::fromUtf8(t.anzahl), {});
    ergebnis(QString::fromUtf8(t.von10));
    note(QString::fromUtf8(t.stuerze));
    ergebnis(QString::fromUtf8(t.note));
    // The divisor text loses its last two characters before it goes into the factor field.
    // chopped() requires at least that many, so FeiTechnikDivisor() must not return a shorter text
    // for any sheet that reaches this point, national ones included.
    ergebnis(QString::fromUtf8(t.summe), FeiTechnikDivisor(m_bogen).chopped(2));
    ergebnis(QString::fromUtf8(t.ende));
}

void VordruckSeite::FeiPflicht()
{
    // Fills m_uebungen, whose size is the divisor below, and suppresses the German sum rows.
    Pflicht(false);
    ergebnis(QStringLiteral("Sum compulsories ="));
    // Several vaulters: the sum is divided by their number, as in "/ 6 Vaulters =", and the score
    // row has no divisor. A single vaulter with eight exercises gets no such row, and the score
    // row shows ": 8".
    if (m_voltigierer.size() > 1)
        ergebnis(QStringLiteral("/ %1 Vaulters =").arg(m_voltigierer.size()));
    ergebnis(QStringLiteral("Compulsory Score ="),
             m_voltigierer.size() > 1 ? QString() : QStringLiteral(": %1").arg(m_uebungen.size()));
}

void VordruckSeite::FeiTechnik()
{
    m_mitKatalog = true;
    kopf(QStringLiteral("Technique Score"));
    const double schw = zahl(QStringLiteral("SCHW_FAKTOR"));
    // The difficulty block depends on the factor, through the same adjustment the score entry
    // uses. When it is dropped, the performance rows still follow and the catalogue flag set above
    // stays on.
    if (FeiTechnikAnpassen(schw).pnlDoD) {
        hinweis(QStringLiteral("Degree of Difficulty: %1 exercises count")
                    .arg(zahlText(zahl(QStringLiteral("SCHWNOTEN")))));
        anzahl(QStringLiteral("D-Exercises"), punkte(zahl(QStringLiteral("SCHWS"))));
        anzahl(QStringLiteral("M-Exercises"), punkte(zahl(QStringLiteral("SCHWM"))));
        anzahl(QStringLiteral("E-Exercises"), punkte(zahl(QStringLiteral("SCHWL"))));
        // Only individuals have R exercises, matching the HS row of the national page.
        if (m_art == 2)
            anzahl(QStringLiteral("R-Exercises"), punkte(zahl(QStringLiteral("SCHWHS"))));
        ergebnis(QStringLiteral("Score DoD ="), mal(schw));
    }
    kopf(QStringLiteral("Performance Score"));
    note(QStringLiteral("10 - sum of deductions"));
    note(QStringLiteral("Deduction for Falls"));
    ergebnis(QStringLiteral("Score Performance ="), mal(zahl(QStringLiteral("AUSF_FAKTOR"))));
    ergebnis(QStringLiteral("Technique Score ="));
}

void VordruckSeite::FeiTechnikArtistik()
{
    kopf(QStringLiteral("Artistic Score"));
    note(QStringLiteral("Consideration of the Horse (CoH)"), prozent(zahl(QStringLiteral("ART1_FAKTOR"))));
    const FeiTechArtisticAnzeige a = FeiTechArtisticAnpassen(m_bogen);
    // Four or six S rows, depending on the sheet. They carry no weight of their own, because
    // ART2_FAKTOR applies to their sum in the next row.
    for (int i = 1; i <= (a.s5s6 ? 6 : 4); ++i)
        note(QStringLiteral("S%1").arg(i));
    ergebnis(QStringLiteral("Sum ") + a.lblT1, prozent(zahl(QStringLiteral("ART2_FAKTOR"))));
    note(QStringLiteral("Unity of Composition & Complexity (T2)"),
         prozent(zahl(QStringLiteral("ART3_FAKTOR"))));
    note(QStringLiteral("Music Interpretation (T3)"), prozent(zahl(QStringLiteral("ART4_FAKTOR"))));
    note(QStringLiteral("- Deductions"));
    ergebnis(QStringLiteral("Artistic Score ="));
}

VordruckSeite::Tabelle VordruckSeite::UebungenTabelle() const
{
    Tabelle t{{QStringLiteral("NR"), QStringLiteral("UEBUNG"), QStringLiteral("BLOCKENDE")},
              {},
              {QStringLiteral("BLOCKENDE")}};
    // The block mark goes on the last exercise of the first block, but not on the final exercise,
    // where nothing follows to separate. Block 4 of 7 exercises marks row 4; the new-sheet default
    // of block 7 with 7 exercises marks none.
    for (int e = 1; e <= m_uebungen.size(); ++e)
        t.zeilen << QStringList{QString::number(e), m_uebungen[e - 1],
                                e == m_block && e < m_uebungen.size() ? QStringLiteral("1")
                                                                      : QStringLiteral("0")};
    return t;
}

VordruckSeite::Tabelle VordruckSeite::VoltisTabelle() const
{
    Tabelle t{{QStringLiteral("POS"), QStringLiteral("VOLTIGIERER")}, {}, {}};
    // Without exercises there is nothing to score per vaulter; the table keeps its columns but has
    // no rows.
    if (m_uebungen.isEmpty())
        return t;
    for (int i = 0; i < m_voltigierer.size(); ++i)
        t.zeilen << QStringList{QString::number(i + 1), m_voltigierer[i]};
    return t;
}

VordruckSeite::Tabelle VordruckSeite::ZeilenTabelle() const
{
    // The position in this list is compared with the numeric value of Zeilenart, so both must keep
    // the same order, and a new kind of row needs an entry in each.
    static const QStringList arten = {QStringLiteral("KOPF"),     QStringLiteral("NOTE"),
                                      QStringLiteral("ABZUEGE"),  QStringLiteral("ANZAHL"),
                                      QStringLiteral("ERGEBNIS"), QStringLiteral("HINWEIS")};
    Tabelle t{QStringList{QStringLiteral("TEXT"), QStringLiteral("FAKTOR"), QStringLiteral("MAX")} + arten,
              {},
              arten};
    for (const Zeile& z : m_zeilen) {
        QStringList row{z.text, z.faktor, z.max};
        // Exactly one kind column per row is "1": a row whose kind has the value 1 sets NOTE and
        // leaves the other five at "0". The template can then choose a layout by flag.
        for (int a = 0; a < arten.size(); ++a)
            row << (a == static_cast<int>(z.art) ? QStringLiteral("1") : QStringLiteral("0"));
        t.zeilen << row;
    }
    return t;
}

VordruckSeite::Tabelle VordruckSeite::AufstellungTabelle() const
{
    return Tabelle{
        {QStringLiteral("POS"), QStringLiteral("NAME"), QStringLiteral("JAHRGANG")}, m_aufstellung, {}};
}

QList<QPair<QString, QString>> VordruckSeite::Zusatzfelder() const
{
    // MITPFLICHT and PFLICHTLISTE exclude each other: several vaulters get the table of vaulters
    // by exercises, a single one gets the plain list, and without exercises both are "0".
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    const bool pflicht = !m_uebungen.isEmpty();
    return {{QStringLiteral("ROLLE"), m_rolle},
            {QStringLiteral("PFLICHT"), m_pflicht},
            {QStringLiteral("MITPFLICHT"), flag(pflicht && m_voltigierer.size() > 1)},
            {QStringLiteral("PFLICHTLISTE"), flag(pflicht && m_voltigierer.size() <= 1)},
            // The compulsory table names the vaulters already.
            {QStringLiteral("MITAUFSTELLUNG"),
             flag(!m_aufstellung.isEmpty() && !(pflicht && m_voltigierer.size() > 1))},
            {QStringLiteral("MITKATALOG"), flag(m_mitKatalog)}};
}

QStringList VordruckSeite::Zusatzflags()
{
    // Names the fields of Zusatzfelder() that hold "1" or "0"; ROLLE and PFLICHT are left out
    // because they hold text. A flag added there belongs here too.
    return {QStringLiteral("MITPFLICHT"), QStringLiteral("PFLICHTLISTE"), QStringLiteral("MITAUFSTELLUNG"),
            QStringLiteral("MITKATALOG")};
}

QList<QPair<QString, VordruckSeite::Tabelle>> VordruckSeite::Datenquellen() const
{
    // The tables are built anew on each call, and empty ones are passed along with their columns,
    // so all four names are present for every page.
    return {{QStringLiteral("plUebungen"), UebungenTabelle()},
            {QStringLiteral("plVoltis"), VoltisTabelle()},
            {QStringLiteral("plZeilen"), ZeilenTabelle()},
            {QStringLiteral("plAufstellung"), AufstellungTabelle()}};
}

QStringList VordruckSeite::Eintragsfelder()
{
    // One list serves all kinds, so it holds DRUCKNAME, which individuals use, next to DRUCKNAME1
    // and DRUCKNAME2 of the pairs.
    return {QStringLiteral("NUMMER"),     QStringLiteral("DURCHGANG"),    QStringLiteral("VERANSTALTER"),
            QStringLiteral("DATUM"),      QStringLiteral("RICHTERTISCH"), QStringLiteral("RICHTERNAME"),
            QStringLiteral("STARTNR"),    QStringLiteral("STARTPLATZ"),   QStringLiteral("GRUPPE"),
            QStringLiteral("DRUCKNAME"),  QStringLiteral("DRUCKNAME1"),   QStringLiteral("DRUCKNAME2"),
            QStringLiteral("VEREIN"),     QStringLiteral("VEREIN2"),      QStringLiteral("PFERD"),
            QStringLiteral("KOPFNUMMER"), QStringLiteral("LONGE"),        QStringLiteral("LK")};
}
