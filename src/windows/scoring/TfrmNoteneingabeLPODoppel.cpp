/*
 * Sets up score entry for pas de deux: the constructor names the fields and grid columns in pairs,
 * one for each of the two vaulters, and builds three judging panels besides the standard one.
 * RichterPanelsZeigen then shows those that fit the judge's role and the current sheet. Panels are
 * built before NoteneingabeErstellen runs, because only a panel that exists can be shown or
 * filled.
 */
#include "windows/scoring/TfrmNoteneingabeLPODoppel.h"

#include "forms/DataGrid.h"
#include "forms/RecordSet.h"
#include "scoring/NoteneingabeLayout.h"

const QString TfrmNoteneingabeLPODoppel::Caption = QStringLiteral("Noteneingabe - Doppel");

// The base gets kind 3, at most 2 vaulters and at most 9 exercises.
TfrmNoteneingabeLPODoppel::TfrmNoteneingabeLPODoppel(QWidget* parent, NoteneingabeUmgebung umgebung,
                                                     std::unique_ptr<QuerySource> transaction)
    : TfrmNoteneingabeLPOBasis(parent, 3, 2, 9, std::move(umgebung), std::move(transaction))
{
    setObjectName(QStringLiteral("frmNoteneingabeLPODoppel"));
    setWindowTitle(Caption);
    Prot.CountX = true;
    qry()->fieldDef(QStringLiteral("Druckname1")).setDisplayLabel(QStringLiteral("Voltigierer 1"));
    qry()->fieldDef(QStringLiteral("Druckname2")).setDisplayLabel(QStringLiteral("Voltigierer 2"));
    qry()->fieldDef(QStringLiteral("STARTNR"), QMetaType::Int).setDisplayLabel(QStringLiteral("Startnr. 1"));
    qry()->fieldDef(QStringLiteral("STARTNR2"), QMetaType::Int).setDisplayLabel(QStringLiteral("Startnr. 2"));
    qry()->fieldDef(QStringLiteral("VEREIN")).setDisplayLabel(QStringLiteral("Verein 1"));
    qry()->fieldDef(QStringLiteral("VEREIN2")).setDisplayLabel(QStringLiteral("Verein 2"));
    grd()->setColumns({QStringLiteral("PRUEFUNG"), QStringLiteral("DURCHGANG"), QStringLiteral("LK"),
                       QStringLiteral("STARTPLATZ"), QStringLiteral("Druckname1"),
                       QStringLiteral("Druckname2"), QStringLiteral("STARTNR"), QStringLiteral("STARTNR2"),
                       QStringLiteral("VEREIN"), QStringLiteral("VEREIN2"), QStringLiteral("LONGE"),
                       QStringLiteral("PFERD"), QStringLiteral("KOPFNUMMER")});
    BaueStandardPanel({QStringLiteral("Druckname1"), QStringLiteral("Druckname2")});
    BaueHorseScore();
    BaueArtisticScore();
    BaueTechniqueScore(false);
    // Called here and not in the base constructor, so virtual calls made from it already reach
    // this class's overrides.
    NoteneingabeErstellen();
}

void TfrmNoteneingabeLPODoppel::RichterPanelsZeigen(bool pferd, bool artistic)
{
    const int s = Eintrag(QStringLiteral("BEWERTUNGSBOGEN_ID")).toInt();
    PanelsZeigen(NoteneingabeLayout::PanelsDoppel(pferd, artistic, s));
    // The protocol target is the same for every sheet, so it does not depend on the panels chosen
    // above.
    Prot.PanelName = QStringLiteral("pnlTechniqueScore");
    Prot.FieldName = QStringLiteral("edProt");
}
