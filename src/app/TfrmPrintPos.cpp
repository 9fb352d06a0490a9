/*
 * Lets the user choose where and how large a result is printed, with no separate OK step: a click
 * on a sheet is the choice. The constructor builds two page pictures side by side, a grid of small
 * positions and one large button, each with its hint below. Position buttons write AuswahlArt and
 * PositionX, the large one AuswahlArt alone, and both then close through accept(). Cancelling goes
 * through reject() and leaves the earlier choice standing.
 */
#include "app/TfrmPrintPos.h"

#include "app/DialogFrame.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// A white sheet with the proportions of A4.
QFrame* sheet(QWidget* parent)
{
    auto* page = new QFrame(parent);
    page->setFrameShape(QFrame::Box);
    // Set on the page, the rules also reach the buttons created as its children. The hint labels
    // are children of the dialog instead, so the QFrame border does not reach them.
    page->setStyleSheet(QStringLiteral("QFrame { background: white; border: 1px solid #808080; }"
                                       "QPushButton { background: #f4f4f4; border: 1px dashed #9a9a9a; }"
                                       "QPushButton:hover { background: #ffe9a8; }"));
    // One pixel per millimetre of the 210 x 297 mm page.
    page->setFixedSize(210, 297);
    return page;
}

QLabel* note(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    // Same width as the sheet, so the wrapped text stays under it; change both together.
    l->setFixedWidth(210);
    return l;
}
} // namespace

// CustomizeWindowHint drops the default title bar buttons and leaves the title.
TfrmPrintPos::TfrmPrintPos(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmPrintPos"));
    setWindowTitle(QStringLiteral("Position und Größe des Ausdrucks"));
    DialogFrame::setBackground(*this, 16579838);

    auto* left = sheet(this);
    auto* grid = new QGridLayout(left);
    grid->setContentsMargins(8, 8, 8, 8);
    for (int pos = 0; pos < 12; ++pos) {
        auto* b = new QPushButton(QStringLiteral("Hier klicken"), left);
        b->setObjectName(QStringLiteral("btnPos%1").arg(pos));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // Fills row by row: position 7 lands in row 3, column 1, both counted from 0.
        grid->addWidget(b, pos / 2, pos % 2);
        // pos is captured by value, so each button keeps its own number after the loop moves on.
        connect(b, &QPushButton::clicked, this, [this, pos] {
            AuswahlArt = 1;
            PositionX = static_cast<short>(pos);
            accept();
        });
        m_positions[pos] = b;
    }
    auto* right = sheet(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(8, 8, 8, 8);
    btnGross = new QPushButton(QStringLiteral("Hier klicken"), right);
    btnGross->setObjectName(QStringLiteral("btnGross"));
    btnGross->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    rightLayout->addWidget(btnGross);
    connect(btnGross, &QPushButton::clicked, this, [this] {
        // PositionX keeps the last small position, so it means something only while AuswahlArt is
        // 1.
        AuswahlArt = 2;
        accept();
    });

    auto* columns = new QHBoxLayout;
    auto* leftCol = new QVBoxLayout;
    leftCol->addWidget(left);
    leftCol->addWidget(
        note(QStringLiteral("Um einen Ausdruck in kleiner Schrift zu erhalten, wählen Sie bitte oben "
                            "eine Druckposition auf der DinA4 Seite."),
             this));
    auto* rightCol = new QVBoxLayout;
    rightCol->addWidget(right);
    rightCol->addWidget(
        note(QStringLiteral("Um einen Ausdruck in großer Schrift zu erhalten, klicken Sie bitte hier "
                            "oben. Das Ergebniss wird dann über eine ganze DinA4 Seite geschrieben."),
             this));
    columns->addLayout(leftCol);
    columns->addSpacing(16);
    columns->addLayout(rightCol);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnAbbrechen = new QPushButton(QStringLiteral("&Abbrechen"), this);
    btnAbbrechen->setObjectName(QStringLiteral("btnAbbrechen"));
    connect(btnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(btnAbbrechen);
    layout->addLayout(buttons);
}
