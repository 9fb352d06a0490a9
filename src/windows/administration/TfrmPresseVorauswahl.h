#pragma once

#include "administration/PresseUebersicht.h"
#include "forms/TfrmBasisDialog.h"

#include <optional>

class QRadioButton;
class QSpinBox;

// "Ergebnis-Übersicht drucken": which places the press overview prints: all, the first three
// (the default) or the first 1 to 100.
class TfrmPresseVorauswahl : public TfrmBasisDialog {
    Q_OBJECT
public:
    explicit TfrmPresseVorauswahl(QWidget* parent = nullptr);

    QRadioButton* rbAlle() const { return m_rbAlle; }
    QRadioButton* rbErstenDrei() const { return m_rbErstenDrei; }
    QRadioButton* rbManuell() const { return m_rbManuell; }
    QSpinBox* spedPlatzManuell() const { return m_spedPlatzManuell; }

    PresseUebersicht::Plaetze Wahl() const;
    // The last place to print; none for all places.
    std::optional<int> PlatzBis() const;

protected:
    void btnOKClick() override;

private:
    void rbClick();

    QRadioButton* m_rbAlle;
    QRadioButton* m_rbErstenDrei;
    QRadioButton* m_rbManuell;
    QSpinBox* m_spedPlatzManuell;
};
