/*
 * Builds the shared dialog frame: a body that takes the spare height above a right-aligned button
 * row, with each button's click passed to a virtual method so that a derived dialog can change
 * what it does.
 */
#include "forms/TfrmBasisDialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmBasisDialog::TfrmBasisDialog(QWidget* parent)
    : TfrmBasisDlg(parent), m_body(new QWidget), m_buttonRow(new QHBoxLayout),
      m_btnOK(new QPushButton(QStringLiteral("&OK"))),
      m_btnAbbruch(new QPushButton(QStringLiteral("&Abbruch")))
{
    m_btnOK->setObjectName(QStringLiteral("btnOK"));
    m_btnAbbruch->setObjectName(QStringLiteral("btnAbbruch"));
    m_btnOK->setDefault(true);
    m_btnOK->setAutoDefault(true);
    // Without autoDefault a focused Abbruch does not take Enter over from OK.
    m_btnAbbruch->setAutoDefault(false);
    connect(m_btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(m_btnAbbruch, &QPushButton::clicked, this, [this] { btnAbbruchClick(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_body, 1);
    m_buttonRow->addStretch(1);
    m_buttonRow->addWidget(m_btnOK);
    m_buttonRow->addWidget(m_btnAbbruch);
    layout->addLayout(m_buttonRow);
}
