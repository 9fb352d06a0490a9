/*
 * Builds the squad score window entirely in its constructor: it sets the window's names, labels
 * and orders the grid's columns, then adds the horse, artistic, compulsory and technique panels.
 * NoteneingabeErstellen comes last, when these four panels already exist. Everything else the
 * window does is inherited from the FEI base class.
 */
#include "windows/scoring/TfrmNoteneingabeFEIGruppe.h"

#include "forms/DataGrid.h"
#include "forms/RecordSet.h"

const QString TfrmNoteneingabeFEIGruppe::Caption = QStringLiteral("Noteneingabe - Squad");

TfrmNoteneingabeFEIGruppe::TfrmNoteneingabeFEIGruppe(QWidget* parent, NoteneingabeUmgebung umgebung,
                                                     std::unique_ptr<QuerySource> transaction)
    : TfrmNoteneingabeFEIBasis(parent, 1, 6, 8, std::move(umgebung), std::move(transaction))
{
    setObjectName(QStringLiteral("frmNoteneingabeFEIGruppe"));
    setWindowTitle(Caption);
    qry()->fieldDef(QStringLiteral("GRUPPE")).setDisplayLabel(QStringLiteral("Gruppe"));
    grd()->setColumns({QStringLiteral("PRUEFUNG"), QStringLiteral("DURCHGANG"), QStringLiteral("LK"),
                       QStringLiteral("STARTPLATZ"), QStringLiteral("GRUPPE"), QStringLiteral("VEREIN"),
                       QStringLiteral("LONGE"), QStringLiteral("PFERD"), QStringLiteral("KOPFNUMMER")});
    BaueHorseScore();
    BaueArtisticScore();
    BaueCompScore();
    BaueTechniqueScore();
    NoteneingabeErstellen();
}
