/*
 * Sets up score entry for groups of up to twelve vaulters. The constructor defines the group
 * columns, builds the standard panel with one field per vaulter and then the judging panels,
 * before NoteneingabeErstellen puts them to use. RichterPanelsZeigen shows the panels for the
 * judge's role and sheet and directs the protocol to the one among them that has a protocol field.
 */
#include "windows/scoring/TfrmNoteneingabeLPOGruppe.h"

#include "forms/DataGrid.h"
#include "forms/RecordSet.h"
#include "scoring/NoteneingabeLayout.h"

const QString TfrmNoteneingabeLPOGruppe::Caption = QStringLiteral("Noteneingabe - Gruppen");

TfrmNoteneingabeLPOGruppe::TfrmNoteneingabeLPOGruppe(QWidget* parent, NoteneingabeUmgebung umgebung,
                                                     std::unique_ptr<QuerySource> transaction)
    : TfrmNoteneingabeLPOBasis(parent, 1, 12, 9, std::move(umgebung), std::move(transaction))
{
    setObjectName(QStringLiteral("frmNoteneingabeLPOGruppe"));
    setWindowTitle(Caption);
    Prot.CountX = true;
    qry()->fieldDef(QStringLiteral("GRUPPE")).setDisplayLabel(QStringLiteral("Gruppe"));
    // Passes VOLTIS through under a second name, so the grid column has its own type and label and
    // the field itself stays as it is.
    qry()
        ->addCalculatedField(QStringLiteral("GridVoltis"), QMetaType::Int,
                             [](const RecordSet& s) { return s.value(QStringLiteral("VOLTIS")); })
        .setDisplayLabel(QStringLiteral("Voltis"));
    grd()->setColumns({QStringLiteral("PRUEFUNG"), QStringLiteral("DURCHGANG"), QStringLiteral("LK"),
                       QStringLiteral("STARTPLATZ"), QStringLiteral("GRUPPE"), QStringLiteral("VEREIN"),
                       QStringLiteral("GridVoltis"), QStringLiteral("LONGE"), QStringLiteral("PFERD"),
                       QStringLiteral("KOPFNUMMER")});
    // Gives N1 to N12, matching the limit of 12 vaulters handed to the base.
    QStringList voltis;
    for (int i = 1; i <= 12; ++i)
        voltis << QStringLiteral("N%1").arg(i);
    BaueStandardPanel(voltis);
    BaueHorseScore();
    BaueArtisticScorePunkte();
    BaueArtisticScore();
    BaueTechnikEA();
    BaueTechniqueScore(false);
    BaueKuerEA();
    BaueKuerL(false);
    NoteneingabeErstellen();
}

void TfrmNoteneingabeLPOGruppe::RichterPanelsZeigen(bool pferd, bool artistic)
{
    const int s = Eintrag(QStringLiteral("BEWERTUNGSBOGEN_ID")).toInt();
    const QStringList panels = NoteneingabeLayout::PanelsGruppe(pferd, artistic, s);
    PanelsZeigen(panels);
    // The protocol follows the panel shown.
    if (panels.contains(QStringLiteral("pnlTechniqueScore"))) {
        // The first panel found in this chain gets the protocol. When the list holds none of the
        // four, the panel and field names stay as they were set last.
        Prot.PanelName = QStringLiteral("pnlTechniqueScore");
        Prot.FieldName = QStringLiteral("edProt");
    }
    else if (panels.contains(QStringLiteral("pnlTechnikEA"))) {
        Prot.PanelName = QStringLiteral("pnlTechnikEA");
        Prot.FieldName = QStringLiteral("edEAProt");
    }
    else if (panels.contains(QStringLiteral("pnlKuerL"))) {
        Prot.PanelName = QStringLiteral("pnlKuerL");
        Prot.FieldName = QStringLiteral("edKuerLProt");
    }
    else if (panels.contains(QStringLiteral("pnlKuerEA"))) {
        Prot.PanelName = QStringLiteral("pnlKuerEA");
        Prot.FieldName = QStringLiteral("edKuerEAProt");
    }
    // Either EA panel switches both counters on. They are assigned on every call, so changing to
    // another sheet switches them off again.
    const bool ea =
        panels.contains(QStringLiteral("pnlTechnikEA")) || panels.contains(QStringLiteral("pnlKuerEA"));
    Prot.CountP = ea;
    Prot.CountXAll = ea;
}
