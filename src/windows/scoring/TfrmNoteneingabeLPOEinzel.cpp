/*
 * Sets up score entry for individual vaulters and watches the technique cells of certain sheets.
 * The constructor builds every panel an individual sheet can need, and RichterPanelsZeigen shows
 * some of them and points the protocol settings at the one in use. On technique sheets of the
 * four-exercise family, TechnikPruefen colours the cells red and warns when too many scores are
 * entered. It runs after construction, after each change of participant and after an entry in one
 * of the five technique fields.
 */
#include "windows/scoring/TfrmNoteneingabeLPOEinzel.h"

#include "common/CommonRoutines.h"
#include "forms/DataGrid.h"
#include "forms/RecordSet.h"
#include "scoring/NoteneingabeLayout.h"

#include <QLabel>
#include <QLineEdit>

const QString TfrmNoteneingabeLPOEinzel::Caption = QStringLiteral("Noteneingabe - Einzel");
const QString TfrmNoteneingabeLPOEinzel::msgTechnikUebungen =
    QStringLiteral("Es dürfen nur bei 3 der 5 Felder für die Technik-||Übungen Noten eingetragen werden!");

namespace {
// The line edits that TechnikPruefen colours, looked up by object name; a name that finds no
// widget is skipped.
const char* const technikZellen[] = {"dbedTNZ", "dbedTNO", "dbedTNP", "dbedTNA", "dbedTNN"};
}

TfrmNoteneingabeLPOEinzel::TfrmNoteneingabeLPOEinzel(QWidget* parent, NoteneingabeUmgebung umgebung,
                                                     std::unique_ptr<QuerySource> transaction)
    : TfrmNoteneingabeLPOBasis(parent, 2, 1, 9, std::move(umgebung), std::move(transaction))
{
    setObjectName(QStringLiteral("frmNoteneingabeLPOEinzel"));
    setWindowTitle(Caption);
    Prot.CountH = true;
    Prot.CountX = true;
    qry()->fieldDef(QStringLiteral("NAME")).setDisplayLabel(QStringLiteral("Name"));
    qry()->fieldDef(QStringLiteral("VORNAME")).setDisplayLabel(QStringLiteral("Vorname"));
    qry()->fieldDef(QStringLiteral("STARTNR"), QMetaType::Int).setDisplayLabel(QStringLiteral("Startnr."));
    qry()->fieldDef(QStringLiteral("GEBJAHR")).setDisplayLabel(QStringLiteral("Jg."));
    qry()->fieldDef(QStringLiteral("GESCHLECHT")).setDisplayLabel(QStringLiteral("m/w"));
    grd()->setColumns({QStringLiteral("PRUEFUNG"), QStringLiteral("DURCHGANG"), QStringLiteral("LK"),
                       QStringLiteral("STARTPLATZ"), QStringLiteral("NAME"), QStringLiteral("VORNAME"),
                       QStringLiteral("STARTNR"), QStringLiteral("GEBJAHR"), QStringLiteral("GESCHLECHT"),
                       QStringLiteral("VEREIN"), QStringLiteral("LONGE"), QStringLiteral("PFERD"),
                       QStringLiteral("KOPFNUMMER")});
    BaueStandardPanel({QStringLiteral("Druckname")});
    BaueHorseScore();
    BaueKuerL(true);
    BaueArtisticScorePunkte();
    BaueArtisticScore();
    BaueCompScore();
    BaueTechniqueScore(true);
    BaueTechScore();
    NoteneingabeErstellen();
    // After every change of participant, once the judge rows followed it.
    connect(qry(), &RecordSet::currentChanged, this, [this] {
        // The sheet can differ from one participant to the next, so it is asked again each time
        // and not remembered from construction.
        if (IstTechnikMitVierUebungen())
            TechnikPruefen();
    });
    // The signal was connected only after the panels were set up, so the first participant needs a
    // check of its own.
    if (IstTechnikMitVierUebungen())
        TechnikPruefen();
}

// The three branches set the same four protocol values, so nothing is left over from the sheet
// shown before. The technique panel is asked for first and therefore wins if the list holds
// several of them.
void TfrmNoteneingabeLPOEinzel::RichterPanelsZeigen(bool pferd, bool artistic)
{
    const int s = Eintrag(QStringLiteral("BEWERTUNGSBOGEN_ID")).toInt();
    const QStringList panels = NoteneingabeLayout::PanelsEinzel(pferd, artistic, s);
    PanelsZeigen(panels);
    if (panels.contains(QStringLiteral("pnlTechScore"))) {
        Prot.PanelName = QStringLiteral("pnlTechScore");
        Prot.FieldName = QStringLiteral("edTProt");
        Prot.Total = true;
        Prot.CountP = false;
    }
    else if (panels.contains(QStringLiteral("pnlKuerL"))) {
        Prot.PanelName = QStringLiteral("pnlKuerL");
        Prot.FieldName = QStringLiteral("edKuerLProt");
        Prot.Total = false;
        Prot.CountP = true;
    }
    else {
        Prot.PanelName = QStringLiteral("pnlTechniqueScore");
        Prot.FieldName = QStringLiteral("edProt");
        Prot.Total = false;
        // In this branch only sheet 258 counts P; the same sheet also changes the label of the HS
        // row below.
        Prot.CountP = s == 258;
    }
    if (panels.contains(QStringLiteral("pnlTechniqueScore")))
        if (auto* l = findChild<QLabel*>(QStringLiteral("lblHSUebungen")))
            l->setText(s == 258 ? QStringLiteral("(P)flicht-Übungen") : QStringLiteral("HS-Übungen"));
    // The divisor shown follows the sheet family: "/ 4 =" for the four-exercise sheets, "/ 6 ="
    // for the others that use this panel.
    if (panels.contains(QStringLiteral("pnlTechScore"))) {
        if (auto* l = findChild<QLabel*>(QStringLiteral("lblTechDivisor")))
            l->setText(NoteneingabeLayout::IstTechnikVierBogen(s) ? QStringLiteral("/ 4 =")
                                                                  : QStringLiteral("/ 6 ="));
    }
}

bool TfrmNoteneingabeLPOEinzel::IstTechnikMitVierUebungen()
{
    QWidget* p = Panel(QStringLiteral("pnlTechScore"));
    // isHidden tells whether the panel itself was hidden, while isVisible would also be false as
    // long as the window is not yet on screen, as in the constructor.
    return p && !p->isHidden() &&
           NoteneingabeLayout::IstTechnikVierBogen(Eintrag(QStringLiteral("BEWERTUNGSBOGEN_ID")).toInt());
}

// Judges the current judge row as a whole, so it can be called at any time and gives the same
// result whichever cell changed last.
void TfrmNoteneingabeLPOEinzel::TechnikPruefen()
{
    if (blNoExitCheck)
        return;
    const bool zuViele =
        NoteneingabeLayout::IstTechnikVierBogen(Eintrag(QStringLiteral("BEWERTUNGSBOGEN_ID")).toInt()) &&
        NoteneingabeLayout::ZuVieleTechnikNoten(AktuelleRichterZeile());
    // Style sheets are set only when the state flips, so repeated checks with the same result do
    // not restyle the five cells. An empty style sheet gives them back their normal colour.
    if (zuViele != m_technikRot) {
        m_technikRot = zuViele;
        for (const char* name : technikZellen)
            if (auto* e = findChild<QLineEdit*>(QString::fromLatin1(name)))
                e->setStyleSheet(zuViele ? QStringLiteral("color: red;") : QString());
    }
    // Saving is not blocked: the judge may still be correcting the cells.
    if (zuViele && dsRNoten() && dsRNoten()->isEditing())
        ShowWarning(msgTechnikUebungen);
}

// Scores outside these five fields cannot change the result of the check, so they do not start it.
void TfrmNoteneingabeLPOEinzel::NachEingabe(const QString& field)
{
    static const QStringList technik = {QStringLiteral("NOTE11"), QStringLiteral("NOTE21"),
                                        QStringLiteral("NOTE31"), QStringLiteral("NOTE41"),
                                        QStringLiteral("NOTE51")};
    if (IstTechnikMitVierUebungen() && technik.contains(field))
        TechnikPruefen();
}
