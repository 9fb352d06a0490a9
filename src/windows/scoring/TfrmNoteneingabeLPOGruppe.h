#pragma once

#include "windows/scoring/TfrmNoteneingabeLPOBasis.h"

// "Noteneingabe - Gruppen": the scores of the groups under national rules (job 73).
class TfrmNoteneingabeLPOGruppe : public TfrmNoteneingabeLPOBasis {
    Q_OBJECT
public:
    static const QString Caption;
    TfrmNoteneingabeLPOGruppe(QWidget* parent, NoteneingabeUmgebung umgebung,
                              std::unique_ptr<QuerySource> transaction = {});

protected:
    void RichterPanelsZeigen(bool pferd, bool artistic) override;
};
