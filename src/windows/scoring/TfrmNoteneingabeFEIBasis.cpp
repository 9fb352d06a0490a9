/*
 * Builds the four English score panels of the FEI sheets and shows those that fit the judge. A
 * derived constructor calls the Baue methods and then NoteneingabeErstellen. LayoutAnwenden later
 * runs the base layout, lets RichterPanelsZeigen pick panels by sheet number and role, and then
 * adjusts the technique panel. Widgets are found again by object name through Control, so a name
 * used while building has to match the one used in the lookup.
 */
#include "windows/scoring/TfrmNoteneingabeFEIBasis.h"

#include "scoring/FeiLayout.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfrmNoteneingabeFEIBasis::TfrmNoteneingabeFEIBasis(QWidget* parent, int art, int maxVoltis, int maxUebungen,
                                                   NoteneingabeUmgebung umgebung,
                                                   std::unique_ptr<QuerySource> transaction)
    : TfrmBasisFensterNoteneingabe(parent, art, true, maxVoltis, maxUebungen, std::move(umgebung),
                                   std::move(transaction))
{
    // Name stem of the inputs in BaueCompScore, which append exercise and vaulter: dbedN32 is
    // exercise 3 of vaulter 2.
    PflichtFieldName = QStringLiteral("dbedN");
    Prot.CountS = false;
    Prot.CountL = false;
}

// Sheet number of the current entry. An empty or non-numeric value becomes 0, because toInt falls
// back to 0.
int TfrmNoteneingabeFEIBasis::Bogen() const
{
    return Eintrag(QStringLiteral("BEWERTUNGSBOGEN_ID")).toInt();
}

void TfrmNoteneingabeFEIBasis::LayoutAnwenden(bool pferd, bool artistic)
{
    TfrmBasisFensterNoteneingabe::LayoutAnwenden(pferd, artistic);
    // In the individuals' window RichterPanelsZeigen runs the technique check. The flag makes that
    // check return at once, so rearranging panels brings up no warning.
    blNoExitCheck = true;
    RichterPanelsZeigen(pferd, artistic);
    blNoExitCheck = false;
    // Has to follow RichterPanelsZeigen, because it asks SichtbarePanels whether the technique
    // panel is showing.
    TechnikAnpassen();
}

// FeiPanelWahl picks the panels from kind, sheet number and role. The individuals' window replaces
// this method without calling it, so a change here does not reach that window.
void TfrmNoteneingabeFEIBasis::RichterPanelsZeigen(bool pferd, bool artistic)
{
    PanelsZeigen(FeiPanelNamen(FeiPanelWahl(iArtID, Bogen(), pferd, artistic)));
    // Both names must match the ones BaueTechniqueScore gives its panel and its protocol.
    Prot.PanelName = QStringLiteral("pnlTechniqueScore");
    Prot.FieldName = QStringLiteral("edProt");
}

// The vaulter columns' headings go with their columns.
void TfrmNoteneingabeFEIBasis::VoltisZeigenSpezial()
{
    TfrmBasisFensterNoteneingabe::VoltisZeigenSpezial();
    const int voltis = Eintrag(QStringLiteral("VOLTIS")).toInt();
    // Starts at 2, so the first heading stays whatever VOLTIS says. In a pas de deux, VOLTIS 1
    // hides heading 2 and VOLTIS 2 shows it.
    for (int v = 2; v <= MaxVoltis; ++v)
        if (QWidget* h = Control(QStringLiteral("lblCompVolti%1").arg(v)))
            h->setVisible(v <= voltis);
}

void TfrmNoteneingabeFEIBasis::TechnikAnpassen()
{
    if (!SichtbarePanels().contains(QStringLiteral("pnlTechniqueScore")))
        return;
    const FeiTechnikAnzeige a = FeiTechnikAnpassen(Eintrag(QStringLiteral("SCHW_FAKTOR")).toDouble());
    if (QWidget* dod = Control(QStringLiteral("pnlDoD")))
        dod->setVisible(a.pnlDoD);
    // lblMaxDoD lies in the outer grid, not inside pnlDoD, so hiding that block alone would leave
    // it standing.
    if (QWidget* max = Control(QStringLiteral("lblMaxDoD")))
        max->setVisible(a.pnlDoD);
    if (auto* l = qobject_cast<QLabel*>(Control(QStringLiteral("lblDoDScore"))))
        l->setText(a.lblDoDScore);
}

// --- Building blocks ---

void TfrmNoteneingabeFEIBasis::Zeile(QGridLayout* g, int row, QWidget* panel, const QString& titel,
                                     const QString& eingabe, const QString& editName, const QString& anteil,
                                     const QString& ergebnis)
{
    // Teilzeile gets no share; it is added here as plain text in column 2. With an empty anteil
    // that column stays free for the caller, as BaueArtisticScore uses it for a factor from the
    // sheet.
    Teilzeile(g, row, panel, titel, eingabe, editName, {}, ergebnis);
    if (!anteil.isEmpty())
        g->addWidget(Beschriftung(anteil, panel), row, 2);
}

// Five deduction inputs side by side. spalte is the second digit of the field: 2 gives NOTE12 to
// NOTE52, 3 gives NOTE13 to NOTE53. The box is owned by panel; the caller just places it.
QWidget* TfrmNoteneingabeFEIBasis::Abzuege(QWidget* panel, int spalte)
{
    auto* box = new QWidget(panel);
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(Beschriftung(QStringLiteral("Deductions:"), box));
    for (int a = 1; a <= 5; ++a)
        h->addWidget(NotenEdit(QStringLiteral("dbedHN%1%2").arg(a).arg(spalte),
                               QStringLiteral("NOTE%1%2").arg(a).arg(spalte), box));
    return box;
}

// --- The panels ---

void TfrmNoteneingabeFEIBasis::BaueHorseScore()
{
    // The panel reads downwards like the calculation: A1, A2 and A3 with 60%, 25% and 15%,
    // together 100%. These shares are fixed label text, so changing one alters no result. Column 1
    // takes inputs and subtotals, column 3 the results.
    QWidget* p = NeuesPanel(QStringLiteral("pnlHorseScore"));
    auto* g = new QGridLayout(p);
    g->addWidget(Kopf(QStringLiteral("Horse Score"), p), 0, 0, 1, 5);
    const char* gaits[] = {"Rhythm", "Relaxation", "Connection", "Impulsion", "Straightness", "Collection"};
    int r = 1;
    // The second digit of a NOTE field separates the groups: 1 for these marks and for lunging, 2
    // and 3 for deductions, 4 for the ability marks. Here i = 5 gives NOTE61 in row 6, and r ends
    // as 7.
    for (int i = 0; i < 6; ++i, ++r)
        Zeile(g, r, p, QString::fromLatin1(gaits[i]), QStringLiteral("NOTE%1%2").arg(i + 1).arg(1),
              QStringLiteral("dbedHN%1%2").arg(i + 1).arg(1), QStringLiteral("10%"),
              QStringLiteral("Div%1").arg(i + 1));
    // r stays put because the SummeTechnik label that follows belongs in column 1 of the same row;
    // that call moves r on.
    Zeile(g, r, p, QStringLiteral("Quality of Canter and Quality of Training (A1)"), {}, {},
          QStringLiteral("60% ="), QStringLiteral("SummePflicht"));
    g->addWidget(RichterWert(QStringLiteral("SummeTechnik"), p, QStringLiteral("lblHorseSummeTechnik")), r++,
                 1);
    g->addWidget(Kopf(QStringLiteral("Vault Ability of the Horse (A2)"), p), r++, 0, 1, 4);
    const std::pair<const char*, const char*> ability[] = {
        {"Willingness/obedience", "50%"}, {"Balance in tempo", "25%"}, {"Balance in circling", "25%"}};
    for (int i = 0; i < 3; ++i, ++r)
        Zeile(g, r, p, QString::fromLatin1(ability[i].first), QStringLiteral("NOTE%1%2").arg(i + 1).arg(4),
              QStringLiteral("dbedHN%1%2").arg(i + 1).arg(4), QString::fromLatin1(ability[i].second),
              QStringLiteral("DivPflicht%1").arg(i + 1));
    g->addWidget(RichterWert(QStringLiteral("SummePflichtKuer"), p), r++, 3);
    g->addWidget(Abzuege(p, 2), r, 0, 1, 2);
    g->addWidget(RichterWert(QStringLiteral("Summe1"), p, QStringLiteral("lblHorseSumme1")), r++, 3);
    g->addWidget(RichterWert(QStringLiteral("Technik"), p, QStringLiteral("lblHorseTechnik")), r, 1);
    g->addWidget(Beschriftung(QStringLiteral("25% ="), p), r, 2);
    g->addWidget(RichterWert(QStringLiteral("Div7"), p, QStringLiteral("lblHorseDiv7")), r++, 3);
    Zeile(g, r++, p, QStringLiteral("Lunging (A3)"), QStringLiteral("NOTE81"), QStringLiteral("dbedHN81"), {},
          {});
    g->addWidget(Abzuege(p, 3), r, 0, 1, 2);
    g->addWidget(RichterWert(QStringLiteral("Summe3"), p, QStringLiteral("lblHorseSumme3")), r++, 3);
    g->addWidget(RichterWert(QStringLiteral("Summe4"), p, QStringLiteral("lblHorseSumme4")), r, 1);
    g->addWidget(Beschriftung(QStringLiteral("15% ="), p), r, 2);
    g->addWidget(RichterWert(QStringLiteral("Div8"), p, QStringLiteral("lblHorseDiv8")), r++, 3);
    g->addWidget(Kopf(QStringLiteral("Horse Score ="), p), r, 0);
    g->addWidget(RichterWert(QStringLiteral("Endnote"), p, QStringLiteral("lblHorseEndnote")), r, 3);
    g->setColumnStretch(4, 1);
}

void TfrmNoteneingabeFEIBasis::BaueArtisticScore()
{
    QWidget* p = NeuesPanel(QStringLiteral("pnlArtisticScore"));
    auto* g = new QGridLayout(p);
    g->addWidget(Kopf(QStringLiteral("Artistic Score"), p), 0, 0, 1, 5);
    const char* criteria[] = {"Consideration of the Horse (CoH)", "Variety of Exercises (C1)",
                              "Variety of Position (C2)", "Unity of Composition (C3)",
                              "Music Interpretation (C4)"};
    for (int i = 0; i < 5; ++i) {
        // The share is passed empty because column 2 is filled below with the weight from the
        // sheet. For i = 0 this is row 1 with NOTE11, dbedAN11, Div1 and ART1_FAKTOR.
        Zeile(g, i + 1, p, QString::fromLatin1(criteria[i]), QStringLiteral("NOTE%1%2").arg(i + 1).arg(1),
              QStringLiteral("dbedAN%1%2").arg(i + 1).arg(1), {}, QStringLiteral("Div%1").arg(i + 1));
        g->addWidget(FaktorWert(QStringLiteral("ART%1_FAKTOR").arg(i + 1), p), i + 1, 2);
        // The parts' weights are percentages of the score.
        SetFaktorFormat(QStringLiteral("ART%1_FAKTOR").arg(i + 1), QString(), 0, false, QStringLiteral("%"));
    }
    g->addWidget(RichterWert(QStringLiteral("VorlEnd"), p, QStringLiteral("lblArtVorlEnd")), 6, 3);
    Zeile(g, 7, p, QStringLiteral("- Deductions ="), QStringLiteral("ABZUG"), QStringLiteral("dbedArtAbzug"),
          {}, {});
    g->addWidget(Kopf(QStringLiteral("Artistic Score ="), p), 8, 0);
    g->addWidget(RichterWert(QStringLiteral("Endnote"), p, QStringLiteral("lblArtEndnote")), 8, 3);
    g->setColumnStretch(4, 1);
}

void TfrmNoteneingabeFEIBasis::BaueCompScore()
{
    // Grid of MaxUebungen rows by MaxVoltis score columns. Column 0 holds the exercise names from
    // the sheet, column MaxVoltis + 1 the sums.
    QWidget* p = NeuesPanel(QStringLiteral("pnlCompScore"));
    auto* g = new QGridLayout(p);
    g->setHorizontalSpacing(3);
    g->addWidget(BogenWert(QStringLiteral("ANZ_UEB_PFLICHT"), p, QStringLiteral("dblblAnzUebPflicht")), 0, 0);
    for (int v = 1; v <= MaxVoltis; ++v) {
        QLabel* h = Beschriftung(MaxVoltis == 1 ? QStringLiteral("Score") : QString::number(v), p,
                                 QStringLiteral("lblCompVolti%1").arg(v));
        h->setAlignment(Qt::AlignCenter);
        g->addWidget(h, 0, v);
    }
    for (int e = 1; e <= MaxUebungen; ++e) {
        g->addWidget(
            BogenWert(QStringLiteral("PFLICHT%1").arg(e), p, QStringLiteral("dblblPflicht%1").arg(e)), e, 0);
        // Exercise and vaulter are joined without a separator, so exercise 3 of vaulter 2 is
        // NOTE32. Exercise 1 of vaulter 11 would collide with exercise 11 of vaulter 1.
        for (int v = 1; v <= MaxVoltis; ++v)
            g->addWidget(NotenEdit(QStringLiteral("dbedN%1%2").arg(e).arg(v),
                                   QStringLiteral("NOTE%1%2").arg(e).arg(v), p),
                         e, v);
        // With one vaulter the row sum would merely repeat the score beside it.
        if (MaxVoltis > 1)
            g->addWidget(
                RichterWert(QStringLiteral("Summe%1").arg(e), p, QStringLiteral("dblblSumme%1").arg(e)), e,
                MaxVoltis + 1);
    }
    const int erg = MaxVoltis + 1;
    int r = MaxUebungen + 1;
    g->addWidget(Kopf(QStringLiteral("Sum compulsories ="), p), r, 0);
    g->addWidget(RichterWert(QStringLiteral("SummePflicht"), p, QStringLiteral("lblCompSummePflicht")), r++,
                 erg);
    // Kind 1 shows SummeGesamt and a divisor of 6 vaulters, kind 3 shows VorlEnd and a divisor of
    // 2, and kind 2 goes straight to Endnote. The divisor label does not advance r, so it shares
    // the row of Endnote: row 11 with eight exercises.
    if (iArtID == 1) {
        g->addWidget(RichterWert(QStringLiteral("SummeGesamt"), p, QStringLiteral("lblCompSummeGesamt")), r++,
                     erg);
        g->addWidget(Beschriftung(QStringLiteral("/ 6 Vaulters ="), p), r, 0);
    }
    else if (iArtID == 3) {
        g->addWidget(RichterWert(QStringLiteral("VorlEnd"), p, QStringLiteral("lblCompVorlEnd")), r++, erg);
        g->addWidget(Beschriftung(QStringLiteral("/ 2 Vaulters ="), p), r, 0);
    }
    g->addWidget(RichterWert(QStringLiteral("Endnote"), p, QStringLiteral("lblCompEndnote")), r, erg);
    g->setColumnStretch(erg + 1, 1);
}

void TfrmNoteneingabeFEIBasis::BaueTechniqueScore()
{
    // Difficulty and performance get separate containers, so that TechnikAnpassen can hide the
    // difficulty block as a whole while the performance stays.
    QWidget* p = NeuesPanel(QStringLiteral("pnlTechniqueScore"));
    auto* g = new QGridLayout(p);
    g->addWidget(Kopf(QStringLiteral("Technique Score"), p), 0, 0, 1, 5);
    g->addWidget(Beschriftung(QStringLiteral("Record"), p), 1, 0);
    BaueProtokoll(p, g, 2, QStringLiteral("edProt"));
    g->addWidget(Beschriftung(QStringLiteral("Degree of Difficulty"), p), 3, 0);
    g->addWidget(BogenWert(QStringLiteral("SCHWNOTEN"), p, QStringLiteral("lblMaxDoD")), 3, 1);
    g->addWidget(Beschriftung(QStringLiteral("Score"), p, QStringLiteral("lblDoDScore")), 3, 2);

    auto* dod = new QWidget(p);
    dod->setObjectName(QStringLiteral("pnlDoD"));
    auto* gd = new QGridLayout(dod);
    gd->setContentsMargins(0, 0, 0, 0);
    int r = 0;
    Anzahlzeile(gd, r++, dod, QStringLiteral("D-Exercises"), QStringLiteral("ANZAHLS"),
                QStringLiteral("MaxAnzahlS"), QStringLiteral("SCHWS"), QStringLiteral("MultiS"), {});
    Anzahlzeile(gd, r++, dod, QStringLiteral("M-Exercises"), QStringLiteral("ANZAHLM"),
                QStringLiteral("MaxAnzahlM"), QStringLiteral("SCHWM"), QStringLiteral("MultiM"), {});
    Anzahlzeile(gd, r++, dod, QStringLiteral("E-Exercises"), QStringLiteral("ANZAHLL"),
                QStringLiteral("MaxAnzahlL"), QStringLiteral("SCHWL"), QStringLiteral("MultiL"), {});
    // Extra row for the individuals (kind 2). Since r counts the rows actually added, Elements
    // lands in row 4 here and in row 3 for the other kinds.
    if (iArtID == 2)
        Anzahlzeile(gd, r++, dod, QStringLiteral("R-Exercises"), QStringLiteral("ANZAHLHS"),
                    QStringLiteral("MaxAnzahlHS"), QStringLiteral("SCHWHS"), QStringLiteral("MultiHS"), {});
    gd->addWidget(RichterWert(QStringLiteral("Elements"), dod, QStringLiteral("lblDoDElements")), r++, 1);
    gd->addWidget(Kopf(QStringLiteral("Score DoD ="), dod), r, 0);
    gd->addWidget(BogenWert(QStringLiteral("PSchwFaktor"), dod), r, 2);
    gd->addWidget(RichterWert(QStringLiteral("CalcSchw"), dod, QStringLiteral("lblDoDCalcSchw")), r, 4);
    g->addWidget(dod, 4, 0, 1, 5);

    auto* perf = new QWidget(p);
    perf->setObjectName(QStringLiteral("pnlPerformance"));
    auto* gp = new QGridLayout(perf);
    gp->setContentsMargins(0, 0, 0, 0);
    gp->addWidget(Kopf(QStringLiteral("Performance Score"), perf), 0, 0);
    gp->addWidget(Beschriftung(QStringLiteral("10 - sum of deductions"), perf), 1, 0);
    gp->addWidget(NotenEdit(QStringLiteral("edTechAusf"), QStringLiteral("AUSF"), perf), 1, 1);
    gp->addWidget(Beschriftung(QStringLiteral("/ by elements"), perf), 2, 0);
    // A second label for Elements, which stays in view when the difficulty block with the first
    // one is hidden.
    gp->addWidget(RichterWert(QStringLiteral("Elements"), perf, QStringLiteral("lblPerfElements")), 2, 1);
    gp->addWidget(RichterWert(QStringLiteral("CalcAusf"), perf, QStringLiteral("lblPerfCalcAusf")), 2, 4);
    gp->addWidget(Beschriftung(QStringLiteral("Deduction for Falls ="), perf), 3, 0);
    gp->addWidget(NotenEdit(QStringLiteral("edTechAbzug"), QStringLiteral("ABZUG"), perf), 3, 1);
    gp->addWidget(Kopf(QStringLiteral("Score Performance ="), perf), 4, 0);
    gp->addWidget(BogenWert(QStringLiteral("PAusfFaktor"), perf), 4, 2);
    gp->addWidget(RichterWert(QStringLiteral("CalcAusfKuer"), perf, QStringLiteral("lblPerfCalcAusfKuer")), 4,
                  4);
    gp->addWidget(AbzugButton(perf), 5, 0);
    g->addWidget(perf, 5, 0, 1, 5);
    g->addWidget(Kopf(QStringLiteral("Technique Score ="), p), 6, 0);
    g->addWidget(RichterWert(QStringLiteral("Endnote"), p, QStringLiteral("lblTechniqueEndnote")), 6, 4);
    g->setColumnStretch(5, 1);
}
