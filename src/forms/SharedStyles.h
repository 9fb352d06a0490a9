#pragma once

#include <QColor>
#include <QFont>

class QTableView;

// The grid styles the data module shares with every window. The options dialog sets the
// colours of the changed-row and odd-row styles; these are the defaults.
struct SharedStyles {
    QColor cxStyleUngerade{240, 251, 255};  // odd rows of almost every grid
    QColor cxStyleGeaendert{240, 202, 166}; // rows with the changed flag (rankings, championships)
    QFont cxStyleGestrichen;                // struck results: Tahoma 8 pt, struck out
    QFont cxStyleInaktiv;                   // inactive rows: Segoe UI 9 pt italic, grey
    QColor cxStyleInaktivText{Qt::gray};
    QColor cxStyleUnfertigeRichter{240, 202, 166}; // time-out cells of the network table

    SharedStyles();
    static SharedStyles& instance();

    // Odd rows of the view in cxStyleUngerade.
    void ApplyOddRows(QTableView* view) const;
};

// Background colour of the dialogs and windows (the system's 16579838).
inline QColor FormBackground()
{
    return QColor(254, 252, 252);
}
