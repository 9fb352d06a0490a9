#include "DialogFrame.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPalette>
#include <QPushButton>

QColor DialogFrame::storedColor(int value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

void DialogFrame::setBackground(QWidget& w, int storedColour)
{
    QPalette p = w.palette();
    p.setColor(QPalette::Window, storedColor(storedColour));
    w.setPalette(p);
    w.setAutoFillBackground(true);
}

QHBoxLayout* DialogFrame::okAbbruch(QDialog& dialog, QPushButton** ok, QPushButton** abbruch)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* okButton = new QPushButton(QStringLiteral("&OK"), &dialog);
    okButton->setObjectName(QStringLiteral("btnOK"));
    okButton->setDefault(true);
    auto* cancelButton = new QPushButton(QStringLiteral("&Abbruch"), &dialog);
    cancelButton->setObjectName(QStringLiteral("btnAbbruch"));
    QObject::connect(okButton, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancelButton, &QPushButton::clicked, &dialog, &QDialog::reject);
    row->addWidget(okButton);
    row->addWidget(cancelButton);
    if (ok)
        *ok = okButton;
    if (abbruch)
        *abbruch = cancelButton;
    return row;
}
