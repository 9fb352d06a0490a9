#pragma once

#include <QString>

#include <array>

// Which input panels the FEI score-entry windows show for a judging sheet and a judge's role, and
// how the technique panels are labelled. The windows only apply what these decide.

struct FeiPanels {
    bool pnlHorseScore = false;
    bool pnlArtisticScore = false;
    bool pnlCompScore = false;
    bool pnlTechniqueScore = false;
    bool pnlTechScore = false;         // individuals: technical exercises
    bool pnlTechArtisticScore = false; // individuals: artistic score of the technical test
};

// artId 1 squads, 2 individuals, 3 pas de deux; horse and artistic: the judge's role flags.
FeiPanels FeiPanelWahl(int artId, int sheetId, bool horse, bool artistic);

// The technique panel: the difficulty part shows only with a difficulty factor.
struct FeiTechnikAnzeige {
    bool pnlDoD = false;
    QString lblDoDScore; // "Score" or "No Score"
};
FeiTechnikAnzeige FeiTechnikAnpassen(double schwFaktor);

// Technique sheets of individuals judged on four technique exercises instead of six.
bool FeiTechnikMitVierUebungen(int sheetId);
// The divisor label of the technique exercises: "/ 4 =" or "/ 6 =".
QString FeiTechnikDivisor(int sheetId);
// The artistic panel of the technical test: S5 and S6 shown, and the label under S1..S6.
struct FeiTechArtisticAnzeige {
    bool s5s6 = true;
    QString lblT1;
};
FeiTechArtisticAnzeige FeiTechArtisticAnpassen(int sheetId);

// The technique check of individuals: on four-exercise sheets, marks in more than three of the five
// technique cells (NOTE11, NOTE21, NOTE31, NOTE41, NOTE51) are too many.
bool FeiTechnikZuVieleNoten(int sheetId, const std::array<double, 5>& noten);
extern const QString FeiTechnikWarnung;
