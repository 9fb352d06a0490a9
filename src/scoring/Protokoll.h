#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The freestyle difficulty protocol of a technique or freestyle panel: one small cell per element
// in which the judge notes the difficulty letter of the element and its execution deductions as
// digits, "F" marking a fall followed by the fall deduction. Counting, checking and the typing help
// work on the cell texts only; the panel of the window owns the cells.

// Which letters the protocol admits and counts, and where they count. The defaults are those of
// every window at creation; each window then changes what its panels need.
struct ProtokollEinstellungen {
    int maxFields = 140;
    bool countD = true;
    bool countE = true;
    bool countH = false;
    bool countL = true;
    bool countM = true;
    bool countP = false;
    bool countR = false;
    bool countS = true;
    bool countX = false;      // X counts in class X
    bool countXpnlDoD = true; // X counts in class L while the difficulty panel is hidden
    bool countXAll = false;   // every admitted letter counts in class X
    bool total = false;       // every counted element goes into ANZAHLL
};

// What the window knows about where the protocol sits when it counts or checks.
struct ProtokollLage {
    QString panelName; // "pnlTechniqueScore", "pnlKuerL", "pnlTechScore" ...
    bool pnlDoDVisible = true;
    int artId = 2; // 1 groups, 2 individuals, 3 pas de deux
};

// The result of a count, written into the judge row.
struct ProtokollErgebnis {
    int ANZAHLHS = 0, ANZAHLS = 0, ANZAHLM = 0, ANZAHLL = 0, ANZAHLX = 0;
    bool nurAnzahlL = false;       // with the total flag only ANZAHLL is written
    double AUSF = 0;               // sum of the execution deductions
    double sturz = 0;              // fall deductions, at most 10
    bool sturzInAbzugKuer = false; // ABZUGKUER instead of ABZUG
    // A cell "1x" before an empty cell was split: the cell (1-based) that received x; focus goes there.
    std::optional<int> geteilt;
};

// Counts the cells (cells[0] is cell 1). Splits "12" before an empty cell into "1" and "2" in
// place, as the judge meant two elements.
ProtokollErgebnis ProtokollZaehlen(QStringList& cells, const ProtokollEinstellungen& e,
                                   const ProtokollLage& lage);

// Checks every cell; true per admitted cell.
std::vector<bool> ProtokollPruefen(const QStringList& cells, const ProtokollEinstellungen& e,
                                   const ProtokollLage& lage);

// The typing help after a key was released in cell `index` (1-based), without Shift, Ctrl or Alt.
struct ProtokollTastenEingabe {
    int index = 1;
    QString text;   // the cell's text after the key
    QString vorher; // the previous cell's text (empty before cell 1)
    int key = 0;    // Qt::Key
    bool rowInEdit = false;
    bool panelVisible = true;
    bool einzelTechnikAmRichterTisch = false; // individuals, judge table, protocol of pnlTechScore
};
struct ProtokollTastenAktion {
    QString text;                      // the cell's new text
    std::optional<QString> vorherText; // the previous cell's new text
    bool weiter = false;               // focus moves on
    QString technikZelle;              // focus goes into this technique cell ("dbedTNA" ...)
};
ProtokollTastenAktion ProtokollTaste(const ProtokollTastenEingabe& in, const ProtokollEinstellungen& e,
                                     const ProtokollLage& lage);

// A letter the protocol admits as a single cell under these settings.
bool ProtokollBuchstabeZulaessig(QChar c, const ProtokollEinstellungen& e, bool pnlDoDVisible);
