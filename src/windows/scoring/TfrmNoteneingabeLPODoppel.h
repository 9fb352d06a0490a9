#pragma once

#include "windows/scoring/TfrmNoteneingabeLPOBasis.h"

// "Noteneingabe - Doppel": the scores of the pas de deux under national rules (job 75).
class TfrmNoteneingabeLPODoppel : public TfrmNoteneingabeLPOBasis {
    Q_OBJECT
public:
    static const QString Caption;
    TfrmNoteneingabeLPODoppel(QWidget* parent, NoteneingabeUmgebung umgebung,
                              std::unique_ptr<QuerySource> transaction = {});

protected:
    void RichterPanelsZeigen(bool pferd, bool artistic) override;
};
