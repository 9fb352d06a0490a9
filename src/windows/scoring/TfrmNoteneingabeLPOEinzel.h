#pragma once

#include "windows/scoring/TfrmNoteneingabeLPOBasis.h"

// "Noteneingabe - Einzel": the scores of the individual vaulters under national rules (job 74),
// with the check that technique sheets with four counted exercises get at most three scores.
class TfrmNoteneingabeLPOEinzel : public TfrmNoteneingabeLPOBasis {
    Q_OBJECT
public:
    static const QString Caption;
    static const QString msgTechnikUebungen;
    TfrmNoteneingabeLPOEinzel(QWidget* parent, NoteneingabeUmgebung umgebung,
                              std::unique_ptr<QuerySource> transaction = {});

    // The five technique cells are drawn red (too many scores).
    bool TechnikRot() const { return m_technikRot; }
    void TechnikPruefen();

protected:
    void RichterPanelsZeigen(bool pferd, bool artistic) override;
    bool IstTechnikMitVierUebungen() override;
    void NachEingabe(const QString& field) override;

private:
    bool m_technikRot = false;
};
