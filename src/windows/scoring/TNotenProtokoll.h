#pragma once

#include "windows/scoring/ProtokollZellen.h"
#include "windows/scoring/TfrmBasisFensterNoteneingabe.h"

#include <QPointer>

// The freestyle difficulty protocol of a score-entry window: takes the panel, the cells and the
// letters from the window's protocol settings, counts the cells into the judge row shown and
// checks them before saving and before the judge tab changes.
class TNotenProtokoll : public QObject, public NotenProtokoll {
    Q_OBJECT
public:
    explicit TNotenProtokoll(TfrmBasisFensterNoteneingabe* window);

    void Zuruecksetzen() override;
    void AusstehendZaehlen() override;
    bool PruefenVorSpeichern() override;
    bool PruefenVorWechsel() override;
    void Konfigurieren() override;
    void AbzuegePruefen() override;

    ProtokollZellen& zellen() { return m_zellen; }

private:
    bool panelSichtbar() const;
    ProtokollLage lage() const;
    void schreiben(const ProtokollErgebnis& r);

    TfrmBasisFensterNoteneingabe* m_window;
    ProtokollZellen m_zellen;
    QString m_panel;
    QString m_prefix;
};
