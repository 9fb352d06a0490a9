/*
 * Sets up score entry for the pas de deux on the shared FEI base: it labels the list columns for
 * both vaulters, builds the four shared panels and calls NoteneingabeErstellen once they exist.
 * Choosing panels and showing vaulter columns is left to the inherited methods.
 */
#include "windows/scoring/TfrmNoteneingabeFEIDoppel.h"

#include "forms/DataGrid.h"
#include "forms/RecordSet.h"

const QString TfrmNoteneingabeFEIDoppel::Caption = QStringLiteral("Noteneingabe - Pas-de-Deux");

// The base gets kind 3, two vaulters and eight exercises. BaueCompScore therefore puts scores in
// columns 1 and 2, row sums in column 3, and adds the line for 2 vaulters.
TfrmNoteneingabeFEIDoppel::TfrmNoteneingabeFEIDoppel(QWidget* parent, NoteneingabeUmgebung umgebung,
                                                     std::unique_ptr<QuerySource> transaction)
    : TfrmNoteneingabeFEIBasis(parent, 3, 2, 8, std::move(umgebung), std::move(transaction))
{
    setObjectName(QStringLiteral("frmNoteneingabeFEIDoppel"));
    setWindowTitle(Caption);
    qry()->fieldDef(QStringLiteral("Druckname1")).setDisplayLabel(QStringLiteral("1. Voltigierer"));
    qry()->fieldDef(QStringLiteral("Druckname2")).setDisplayLabel(QStringLiteral("2. Voltigierer"));
    qry()->fieldDef(QStringLiteral("STARTNR"), QMetaType::Int).setDisplayLabel(QStringLiteral("Armnr. 1"));
    qry()->fieldDef(QStringLiteral("STARTNR2"), QMetaType::Int).setDisplayLabel(QStringLiteral("Armnr. 2"));
    qry()->fieldDef(QStringLiteral("VEREIN2")).setDisplayLabel(QStringLiteral("Verein (2. Voltigierer)"));
    grd()->setColumns({QStringLiteral("PRUEFUNG"), QStringLiteral("DURCHGANG"), QStringLiteral("LK"),
                       QStringLiteral("STARTPLATZ"), QStringLiteral("Druckname1"),
                       QStringLiteral("Druckname2"), QStringLiteral("STARTNR"), QStringLiteral("STARTNR2"),
                       QStringLiteral("VEREIN"), QStringLiteral("VEREIN2"), QStringLiteral("LONGE"),
                       QStringLiteral("PFERD"), QStringLiteral("KOPFNUMMER")});
    BaueHorseScore();
    BaueArtisticScore();
    BaueCompScore();
    BaueTechniqueScore();
    NoteneingabeErstellen();
}
