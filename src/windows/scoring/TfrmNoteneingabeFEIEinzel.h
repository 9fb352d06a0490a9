#pragma once

#include "windows/scoring/TfrmNoteneingabeFEIBasis.h"

// "Noteneingabe - Individual": the scores of the individual vaulters under FEI rules (job 74), with
// the technical test's panels and the check that four-exercise sheets get at most three technique
// scores.
class TfrmNoteneingabeFEIEinzel : public TfrmNoteneingabeFEIBasis {
    Q_OBJECT
public:
    static const QString Caption;
    TfrmNoteneingabeFEIEinzel(QWidget* parent, NoteneingabeUmgebung umgebung,
                              std::unique_ptr<QuerySource> transaction = {});

    // The five technique cells are drawn red (too many scores).
    bool TechnikRot() const { return m_technikRot; }
    void TechnikPruefen();

protected:
    void RichterPanelsZeigen(bool pferd, bool artistic) override;
    bool IstTechnikMitVierUebungen() override;
    void NachEingabe(const QString& field) override;

private:
    void BaueTechScore();
    void BaueTechArtisticScore();
    bool m_technikRot = false;
};
