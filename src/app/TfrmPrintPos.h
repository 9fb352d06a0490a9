#pragma once

#include <QDialog>

class QPushButton;

// How one result is printed from score entry: small at one of twelve positions of an A4 page
// (six rows of two, counted row by row) or large over a whole page. The choice is kept between
// uses; the caller reads it after OK.
class TfrmPrintPos : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPrintPos(QWidget* parent = nullptr);

    int AuswahlArt = 1;  // 1 small at PositionX, 2 large
    short PositionX = 0; // 0..11

    QPushButton* positionButton(int position) const { return m_positions[position]; }
    QPushButton* btnGross = nullptr;
    QPushButton* btnAbbrechen = nullptr;

private:
    QPushButton* m_positions[12] = {};
};
