/*
 * Asks for one of three entry kinds by radio button and ends with OK or Abbruch. The ids in the
 * button group are the kind numbers themselves, so reading the choice back needs no translation.
 * The first kind is checked from the start, which both the result and the focus on showing rely
 * on.
 */
#include "windows/scoring/TfrmMeisterschaftVorauswahl.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

TfrmMeisterschaftVorauswahl::TfrmMeisterschaftVorauswahl(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_rgArt(new QButtonGroup(this)), m_btnOK(new QPushButton(QStringLiteral("&OK"))),
      m_btnAbbruch(new QPushButton(QStringLiteral("&Abbruch")))
{
    setObjectName(QStringLiteral("frmMeisterschaftVorauswahl"));
    setWindowTitle(QStringLiteral("Art der Meisterschaft"));
    auto* box = new QGroupBox(QStringLiteral("Meisterschaft für ... "));
    box->setObjectName(QStringLiteral("rgArt"));
    auto* boxLayout = new QVBoxLayout(box);
    // The order of the texts fixes the kind numbers: Gruppe gets id 1 and the name rbArt1, Einzel
    // 2, Doppel 3.
    int art = 1;
    for (const QString& text :
         {QStringLiteral("&Gruppe"), QStringLiteral("&Einzel"), QStringLiteral("&Doppel")}) {
        auto* rb = new QRadioButton(text);
        rb->setObjectName(QStringLiteral("rbArt%1").arg(art));
        m_rgArt->addButton(rb, art++);
        boxLayout->addWidget(rb);
    }
    // showEvent uses the checked button without a null test, so one must be checked from the
    // beginning.
    m_rgArt->button(1)->setChecked(true);

    m_btnOK->setObjectName(QStringLiteral("btnOK"));
    m_btnAbbruch->setObjectName(QStringLiteral("btnAbbruch"));
    m_btnOK->setDefault(true);
    connect(m_btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btnAbbruch, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnAbbruch);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// checkedId() is -1 when no button is checked; that is read as kind 1.
int TfrmMeisterschaftVorauswahl::Art() const
{
    const int id = m_rgArt->checkedId();
    return id < 1 ? 1 : id;
}

// Gives null for a number outside 1 to 3, as the group has no such button.
QRadioButton* TfrmMeisterschaftVorauswahl::rbArt(int art) const
{
    return qobject_cast<QRadioButton*>(m_rgArt->button(art));
}

void TfrmMeisterschaftVorauswahl::showEvent(QShowEvent* event)
{
    // Centres by moving the top left corner: with a free area of 1920 x 1040 from the origin and a
    // dialog of 200 x 100, (959, 519) minus (99, 49) gives (860, 470).
    QDialog::showEvent(event);
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    m_rgArt->checkedButton()->setFocus();
}
