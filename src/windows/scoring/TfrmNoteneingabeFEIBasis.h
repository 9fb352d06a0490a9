#pragma once

#include "windows/scoring/TfrmBasisFensterNoteneingabe.h"

class QGridLayout;

// The FEI branch of score entry (rule set "2"): the English input panels of the FEI judging sheets
// for the horse judge, the artistic judge, the compulsories and the technique with its protocol.
// The windows for squads, individuals and pas de deux choose the panels per judge role.
class TfrmNoteneingabeFEIBasis : public TfrmBasisFensterNoteneingabe {
    Q_OBJECT
public:
    TfrmNoteneingabeFEIBasis(QWidget* parent, int art, int maxVoltis, int maxUebungen,
                             NoteneingabeUmgebung umgebung, std::unique_ptr<QuerySource> transaction = {});

    // While on, the technique check of the individuals does nothing.
    bool blNoExitCheck = false;

protected:
    void LayoutAnwenden(bool pferd, bool artistic) override;
    void VoltisZeigenSpezial() override;
    // Chooses the visible panels and the protocol for the judge's role (horse, artistic).
    virtual void RichterPanelsZeigen(bool pferd, bool artistic);
    int Bogen() const;

    void BaueHorseScore();
    void BaueArtisticScore();
    void BaueCompScore();
    void BaueTechniqueScore();
    // A row "title input share result" with the share as a fixed text ("10%").
    void Zeile(QGridLayout* g, int row, QWidget* panel, const QString& titel, const QString& eingabe,
               const QString& editName, const QString& anteil, const QString& ergebnis);

private:
    void TechnikAnpassen();
    QWidget* Abzuege(QWidget* panel, int spalte);
};
