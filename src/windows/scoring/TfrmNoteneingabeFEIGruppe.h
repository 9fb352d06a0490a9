#pragma once

#include "windows/scoring/TfrmNoteneingabeFEIBasis.h"

// "Noteneingabe - Squad": the scores of the squads under FEI rules (job 73).
class TfrmNoteneingabeFEIGruppe : public TfrmNoteneingabeFEIBasis {
    Q_OBJECT
public:
    static const QString Caption;
    TfrmNoteneingabeFEIGruppe(QWidget* parent, NoteneingabeUmgebung umgebung,
                              std::unique_ptr<QuerySource> transaction = {});
};
