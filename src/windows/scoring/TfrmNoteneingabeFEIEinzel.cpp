/*
 * Runs score entry for individuals, adding a technical exercise panel and a technical artistic
 * panel to the four shared ones. RichterPanelsZeigen replaces the base choice and points Prot at
 * the protocol of the matching technique panel. On sheets that IstTechnikVierBogen accepts,
 * TechnikPruefen runs after a technique mark is entered and when the current record changes; it
 * colours the five inputs red and warns during editing. m_technikRot remembers the colour between
 * those calls.
 */
#include "windows/scoring/TfrmNoteneingabeFEIEinzel.h"

#include "common/CommonRoutines.h"
#include "forms/DataGrid.h"
#include "forms/RecordSet.h"
#include "scoring/FeiLayout.h"
#include "scoring/NoteneingabeLayout.h"
#include "windows/scoring/TfrmNoteneingabeLPOEinzel.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

const QString TfrmNoteneingabeFEIEinzel::Caption = QStringLiteral("Noteneingabe - Individual");

namespace {
// Inputs of the five technical exercises, in the order of NOTE11 to NOTE51. BaueTechScore creates
// them under these names by index, and TechnikPruefen finds them again by name.
const char* const technikZellen[] = {"dbedTNZ", "dbedTNO", "dbedTNP", "dbedTNA", "dbedTNN"};
}

TfrmNoteneingabeFEIEinzel::TfrmNoteneingabeFEIEinzel(QWidget* parent, NoteneingabeUmgebung umgebung,
                                                     std::unique_ptr<QuerySource> transaction)
    : TfrmNoteneingabeFEIBasis(parent, 2, 1, 8, std::move(umgebung), std::move(transaction))
{
    setObjectName(QStringLiteral("frmNoteneingabeFEIEinzel"));
    setWindowTitle(Caption);
    Prot.CountR = true;
    qry()->fieldDef(QStringLiteral("NAME")).setDisplayLabel(QStringLiteral("Name"));
    qry()->fieldDef(QStringLiteral("VORNAME")).setDisplayLabel(QStringLiteral("Vorname"));
    qry()->fieldDef(QStringLiteral("STARTNR"), QMetaType::Int).setDisplayLabel(QStringLiteral("Armnr. 1"));
    qry()->fieldDef(QStringLiteral("GEBJAHR")).setDisplayLabel(QStringLiteral("Jg."));
    qry()->fieldDef(QStringLiteral("GESCHLECHT")).setDisplayLabel(QStringLiteral("m/w"));
    grd()->setColumns({QStringLiteral("PRUEFUNG"), QStringLiteral("DURCHGANG"), QStringLiteral("LK"),
                       QStringLiteral("STARTPLATZ"), QStringLiteral("NAME"), QStringLiteral("VORNAME"),
                       QStringLiteral("STARTNR"), QStringLiteral("GEBJAHR"), QStringLiteral("GESCHLECHT"),
                       QStringLiteral("VEREIN"), QStringLiteral("LONGE"), QStringLiteral("PFERD"),
                       QStringLiteral("KOPFNUMMER")});
    BaueHorseScore();
    BaueTechArtisticScore();
    BaueArtisticScore();
    BaueCompScore();
    BaueTechniqueScore();
    BaueTechScore();
    // Runs after the panels are built, and from this constructor rather than the base one, where
    // virtual calls would not yet reach overrides such as RichterPanelsZeigen.
    NoteneingabeErstellen();
    // Another record can bring other marks, so the red marking is checked again.
    connect(qry(), &RecordSet::currentChanged, this, [this] {
        if (IstTechnikMitVierUebungen())
            TechnikPruefen();
    });
}

void TfrmNoteneingabeFEIEinzel::BaueTechScore()
{
    QWidget* p = NeuesPanel(QStringLiteral("pnlTechScore"));
    auto* g = new QGridLayout(p);
    g->addWidget(Beschriftung(QStringLiteral("Technical Exercises"), p), 0, 0);
    g->addWidget(Beschriftung(QStringLiteral("Score"), p), 0, 1);
    // Row i + 1 pairs the exercise name from the sheet with its mark: i = 3 gives PFLICHT4, NOTE41
    // and dbedTNA in row 4.
    for (int i = 0; i < 5; ++i) {
        g->addWidget(BogenWert(QStringLiteral("PFLICHT%1").arg(i + 1), p,
                               QStringLiteral("dblblTechPflicht%1").arg(i + 1)),
                     1 + i, 0);
        g->addWidget(
            NotenEdit(QString::fromLatin1(technikZellen[i]), QStringLiteral("NOTE%1%2").arg(i + 1).arg(1), p),
            1 + i, 1);
    }
    g->addWidget(Beschriftung(QStringLiteral("Perfomance of additional Exercises"), p), 6, 0, 1, 4);
    g->addWidget(Beschriftung(QStringLiteral("Remarks"), p), 7, 0);
    // RichterPanelsZeigen puts this name into Prot.FieldName when the panel is shown.
    BaueProtokoll(p, g, 8, QStringLiteral("edTProt"));
    Zeile(g, 9, p, QStringLiteral("Sum of Deductions"), QStringLiteral("AUSF"), QStringLiteral("edTAusf"), {},
          {});
    Zeile(g, 10, p, QStringLiteral("/ Number of exercises"), QStringLiteral("ANZAHLL"),
          QStringLiteral("edTAnzahlL"), {}, QStringLiteral("CalcAusf"));
    Zeile(g, 11, p, QStringLiteral("from 10 ="), {}, {}, {}, QStringLiteral("VorlEndKuer"));
    Zeile(g, 12, p, QStringLiteral("Deduction for Falls"), QStringLiteral("ABZUG"),
          QStringLiteral("edTAbzug"), {}, {});
    Zeile(g, 13, p, QStringLiteral("Score ="), {}, {}, {}, QStringLiteral("VorlEnd"));
    g->addWidget(AbzugButton(p), 13, 4);
    Zeile(g, 14, p, QStringLiteral("Sum ="), {}, {}, {}, QStringLiteral("SummePflicht"));
    // Starting text; RichterPanelsZeigen replaces it with the divisor for the sheet.
    g->addWidget(Beschriftung(QStringLiteral("/ 6"), p, QStringLiteral("lblTechDivisor")), 15, 2);
    Zeile(g, 16, p, QStringLiteral("Score Exercises"), {}, {}, {}, QStringLiteral("Endnote"));
    g->setColumnStretch(5, 1);
}

void TfrmNoteneingabeFEIEinzel::BaueTechArtisticScore()
{
    // The shares of 20%, 40%, 10% and 30% add up to 100%. S1 to S6 use NOTE11 to NOTE61, while
    // CoH, T2 and T3 use NOTE12, NOTE22 and NOTE32, so the second digit keeps the two groups
    // apart.
    QWidget* p = NeuesPanel(QStringLiteral("pnlTechArtisticScore"));
    auto* g = new QGridLayout(p);
    g->addWidget(Beschriftung(QStringLiteral("Artistic Score"), p), 0, 0, 1, 4);
    Zeile(g, 1, p, QStringLiteral("Consideration of the Horse (CoH)"), QStringLiteral("NOTE12"),
          QStringLiteral("dbedTACoH"), QStringLiteral("20%"), QStringLiteral("Div1"));
    // S1 sits in row 2 and S6 in row 7, so the sum follows in row 8 even when S5 and S6 are
    // hidden.
    for (int i = 1; i <= 6; ++i) {
        g->addWidget(Beschriftung(QStringLiteral("S%1").arg(i), p, QStringLiteral("lblS%1").arg(i)), 1 + i,
                     0);
        g->addWidget(NotenEdit(QStringLiteral("dbedS%1").arg(i), QStringLiteral("NOTE%1%2").arg(i).arg(1), p),
                     1 + i, 1);
    }
    Zeile(g, 8, p, QStringLiteral("Sum"), {}, {}, {}, QStringLiteral("SummePflicht"));
    g->addWidget(Beschriftung(QStringLiteral("/ 6 ="), p, QStringLiteral("lblT1")), 9, 0);
    g->addWidget(RichterWert(QStringLiteral("DivPflicht1"), p, QStringLiteral("lblTADivPflicht1")), 9, 1);
    g->addWidget(Beschriftung(QStringLiteral("40%"), p), 9, 2);
    g->addWidget(RichterWert(QStringLiteral("Div2"), p, QStringLiteral("lblTADiv2")), 9, 3);
    Zeile(g, 10, p, QStringLiteral("Unity of Composition & Complexity (T2) ="), QStringLiteral("NOTE22"),
          QStringLiteral("dbedTAT2"), QStringLiteral("10%"), QStringLiteral("Div3"));
    Zeile(g, 11, p, QStringLiteral("Music Interpretation (T3) ="), QStringLiteral("NOTE32"),
          QStringLiteral("dbedTAT3"), QStringLiteral("30%"), QStringLiteral("Div4"));
    Zeile(g, 12, p, {}, {}, {}, {}, QStringLiteral("VorlEnd"));
    Zeile(g, 13, p, QStringLiteral("- Deductions ="), QStringLiteral("ABZUG"), QStringLiteral("dbedTAAbzug"),
          {}, {});
    Zeile(g, 14, p, QStringLiteral("Artistic Score ="), {}, {}, {}, QStringLiteral("Endnote"));
    g->setColumnStretch(4, 1);
}

// Both branches set the same four Prot members, because Prot outlives the call and would otherwise
// keep the values of the previous sheet or role.
void TfrmNoteneingabeFEIEinzel::RichterPanelsZeigen(bool pferd, bool artistic)
{
    const int s = Bogen();
    const FeiPanels p = FeiPanelWahl(iArtID, s, pferd, artistic);
    PanelsZeigen(FeiPanelNamen(p));
    if (p.pnlTechScore) {
        Prot.PanelName = QStringLiteral("pnlTechScore");
        Prot.FieldName = QStringLiteral("edTProt");
        Prot.CountX = true;
        Prot.Total = true;
        if (auto* l = qobject_cast<QLabel*>(Control(QStringLiteral("lblTechDivisor"))))
            l->setText(FeiTechnikDivisor(s));
        // Returns at once when reached through LayoutAnwenden, which sets blNoExitCheck around
        // this method.
        if (NoteneingabeLayout::IstTechnikVierBogen(s))
            TechnikPruefen();
    }
    else {
        Prot.PanelName = QStringLiteral("pnlTechniqueScore");
        Prot.FieldName = QStringLiteral("edProt");
        Prot.CountX = false;
        Prot.Total = false;
    }
    if (p.pnlTechArtisticScore) {
        const FeiTechArtisticAnzeige a = FeiTechArtisticAnpassen(s);
        // Labels and inputs of S5 and S6 go together, and the divisor text in lblT1 comes from the
        // same result for the sheet.
        for (const char* name : {"lblS5", "lblS6", "dbedS5", "dbedS6"})
            if (QWidget* w = Control(QString::fromLatin1(name)))
                w->setVisible(a.s5s6);
        if (auto* l = qobject_cast<QLabel*>(Control(QStringLiteral("lblT1"))))
            l->setText(a.lblT1);
    }
}

// The sheet number alone does not settle it, since FeiPanelWahl also goes by the judge's role.
bool TfrmNoteneingabeFEIEinzel::IstTechnikMitVierUebungen()
{
    return SichtbarePanels().contains(QStringLiteral("pnlTechScore")) &&
           NoteneingabeLayout::IstTechnikVierBogen(Bogen());
}

// Turns the five inputs red while ZuVieleTechnikNoten objects to the current judge's row, and
// clears the colour once it no longer does.
void TfrmNoteneingabeFEIEinzel::TechnikPruefen()
{
    if (blNoExitCheck)
        return;
    const bool zuViele = NoteneingabeLayout::IstTechnikVierBogen(Bogen()) &&
                         NoteneingabeLayout::ZuVieleTechnikNoten(AktuelleRichterZeile());
    // Style sheets are touched when the state flips, not at each mark entered.
    if (zuViele != m_technikRot) {
        m_technikRot = zuViele;
        for (const char* name : technikZellen)
            if (QWidget* e = Control(QString::fromLatin1(name)))
                e->setStyleSheet(zuViele ? QStringLiteral("color: red;") : QString());
    }
    // Merely browsing to a row with too many marks colours the inputs without a message; the
    // warning needs a row being edited. The first test keeps a null dsRNoten() from being
    // dereferenced.
    if (zuViele && dsRNoten() && dsRNoten()->isEditing())
        ShowWarning(TfrmNoteneingabeLPOEinzel::msgTechnikUebungen);
}

void TfrmNoteneingabeFEIEinzel::NachEingabe(const QString& field)
{
    static const QStringList technik = {QStringLiteral("NOTE11"), QStringLiteral("NOTE21"),
                                        QStringLiteral("NOTE31"), QStringLiteral("NOTE41"),
                                        QStringLiteral("NOTE51")};
    // The compulsory panel binds the same NOTE fields, so the field name alone is not enough and
    // the visible panel and sheet are tested too. A change to ABZUG, for example, starts no check.
    if (IstTechnikMitVierUebungen() && technik.contains(field))
        TechnikPruefen();
}
