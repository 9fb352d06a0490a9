#pragma once

#include <QString>
#include <QStringList>

#include <array>

// What the score-entry windows give out of an entry's result: the lines for the chat, the name of
// the entry on print-outs, the spoken score files and which judge swaps are offered.

// The entry as the score-entry window shows it.
struct ErgebnisEintrag {
    int artId = 2;       // 1 groups, 2 individuals, 3 pas de deux
    bool istFEI = false; // ISTLPO = 2
    QString GRUPPE, VORNAME, NAME, VORNAME2, NAME2;
    int richterAnzahl = 0;
    std::array<double, 6> endnote{}; // the judges' Endnote, position A .. F
    double ergebnis = 0;             // the combined result
};

// A score as the result lines show it: fixed, three decimals, the user's decimal separator.
QString ErgebnisZahl(double value);

// The entry's name on the result print-out: the group, the vaulter or both vaulters of the pair.
QString ErgebnisName(const ErgebnisEintrag& e);

// The lines written into the chat input: the entry, one line per judge position, the total.
QStringList ErgebnisChatZeilen(const ErgebnisEintrag& e);

// The wave file that speaks a score: "85.wav" for 8.5. The value is rounded to tenths first,
// because a tenth has no exact binary value (0.3 × 10 is slightly below 3).
QString SoundDateiName(double value);

// Which swap commands are offered: "Noten tauschen mit ..." and "... Richter A" .. "F" (index 0..5).
struct TauschenZustand {
    bool notenTauschen = false;
    std::array<bool, 6> richter{};
};
// selectedPosition: the position 1..6 of the judge tab shown; normalerArbeitsplatz: the role button
// "Normaler Arbeitsplatz" is down.
TauschenZustand TauschenAktualisieren(int richterAnzahl, int selectedPosition, bool normalerArbeitsplatz);
