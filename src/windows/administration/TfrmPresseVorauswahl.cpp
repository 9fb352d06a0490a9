/*
 * Lets the user choose how many places the press overview prints. The three radio buttons hold the
 * choice, and rbClick keeps the number box in step with them. The caller reads the result through
 * PlatzBis, which combines the chosen button with the number.
 */
#include "windows/administration/TfrmPresseVorauswahl.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

using PresseUebersicht::Plaetze;

TfrmPresseVorauswahl::TfrmPresseVorauswahl(QWidget* parent)
    : TfrmBasisDialog(parent), m_rbAlle(new QRadioButton(QStringLiteral("&Alle Plätze"))),
      m_rbErstenDrei(new QRadioButton(QStringLiteral("Plätze 1 bis &3"))),
      m_rbManuell(new QRadioButton(QStringLiteral("Plätze 1 &bis"))), m_spedPlatzManuell(new QSpinBox)
{
    setObjectName(QStringLiteral("frmPresseVorauswahl"));
    setWindowTitle(QStringLiteral("Ergebnis-Übersicht drucken"));
    m_rbAlle->setObjectName(QStringLiteral("rbAlle"));
    m_rbErstenDrei->setObjectName(QStringLiteral("rbErstenDrei"));
    m_rbManuell->setObjectName(QStringLiteral("rbManuell"));
    m_spedPlatzManuell->setObjectName(QStringLiteral("spedPlatzManuell"));
    m_spedPlatzManuell->setRange(PresseUebersicht::PlatzManuellMin, PresseUebersicht::PlatzManuellMax);
    m_spedPlatzManuell->setValue(PresseUebersicht::PlatzManuellStandard);

    auto* gruppe = new QGroupBox(QStringLiteral("Welche Plätze sollen gedruckt werden?"));
    gruppe->setObjectName(QStringLiteral("gbPlaetze"));
    auto* g = new QVBoxLayout(gruppe);
    g->addWidget(m_rbAlle);
    g->addWidget(m_rbErstenDrei);
    auto* manuell = new QHBoxLayout;
    // The nested layout does not change the parent: this button becomes a child of the group box
    // like the other two, so Qt keeps the three mutually exclusive.
    manuell->addWidget(m_rbManuell);
    manuell->addWidget(m_spedPlatzManuell);
    manuell->addStretch(1);
    g->addLayout(manuell);
    auto* layout = new QVBoxLayout(Body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(gruppe);
    setMinimumWidth(340); // room for the caption

    // toggled fires for the button switched off as well as for the one switched on, so rbClick can
    // run twice for one choice. It only reads the present state, which makes that harmless.
    for (QRadioButton* rb : {m_rbAlle, m_rbErstenDrei, m_rbManuell})
        connect(rb, &QRadioButton::toggled, this, [this] { rbClick(); });
    m_rbErstenDrei->setChecked(true);
    rbClick();
    m_rbErstenDrei->setFocus();
}

void TfrmPresseVorauswahl::rbClick()
{
    m_spedPlatzManuell->setEnabled(m_rbManuell->isChecked());
    // Chosen from the keyboard, the number is typed next.
    if (m_rbManuell->isChecked() && m_rbManuell->hasFocus()) {
        m_spedPlatzManuell->setFocus();
        m_spedPlatzManuell->selectAll();
    }
}

Plaetze TfrmPresseVorauswahl::Wahl() const
{
    if (m_rbAlle->isChecked())
        return Plaetze::Alle;
    if (m_rbManuell->isChecked())
        return Plaetze::Manuell;
    // Also the answer if no button were checked.
    return Plaetze::ErstenDrei;
}

std::optional<int> TfrmPresseVorauswahl::PlatzBis() const
{
    // The number is handed over whatever the choice is; PlatzGrenze decides by the choice whether
    // it counts.
    return PresseUebersicht::PlatzGrenze(Wahl(), m_spedPlatzManuell->value());
}

void TfrmPresseVorauswahl::btnOKClick()
{
    m_spedPlatzManuell->interpretText(); // a number typed but not yet taken counts
    accept();
}
