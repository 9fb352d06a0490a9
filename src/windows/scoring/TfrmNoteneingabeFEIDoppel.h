#pragma once

#include "windows/scoring/TfrmNoteneingabeFEIBasis.h"

// "Noteneingabe - Pas-de-Deux": the scores of the pas de deux under FEI rules (job 75).
class TfrmNoteneingabeFEIDoppel : public TfrmNoteneingabeFEIBasis {
    Q_OBJECT
public:
    static const QString Caption;
    TfrmNoteneingabeFEIDoppel(QWidget* parent, NoteneingabeUmgebung umgebung,
                              std::unique_ptr<QuerySource> transaction = {});
};
