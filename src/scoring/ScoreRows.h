#pragma once

#include <QString>

#include <array>
#include <vector>

// Plain rows of the score calculation. Their fields carry the names of the database columns they hold,
// so a reader of NOTEN, NOTENRICHTER, PRUEFUNGEN and BEWERTUNGSBOEGEN fills them field by field; a NULL
// column is left at 0 ("a missing number reads as 0"). Flags hold 1 when set.

// One judge position's NOTENRICHTER row: that judge's marks for one entry in one competition.
struct JudgeRow {
    static constexpr int maxRow = 9;     // NOTE + e + v: e = 1 .. 9
    static constexpr int maxColumn = 12; // v = 1 .. 12

    int RICHTER = 0; // judge position 1 .. 6 (A .. F)

    // NOTE11 .. NOTE912. Raises ScoreCalculationError for a cell that does not exist.
    double NOTE(int e, int v) const;
    void setNOTE(int e, int v, double value);

    double SCHW = 0;
    double GEST = 0;
    double AUSF = 0;
    double EIND = 0;
    double PFERDENOTE = 0;
    double ZUSATZNOTE = 0;
    double ZUSATZNOTE2 = 0;
    double ABZUG = 0;
    double ABZUGKUER = 0;
    int ANZAHLHS = 0;
    int ANZAHLS = 0;
    int ANZAHLM = 0;
    int ANZAHLL = 0;
    int ANZAHLX = 0;

private:
    std::array<double, maxRow * maxColumn> notes_{};
};

// The entry, competition and judging-sheet columns the formulas read (the NOTEN, PRUEFUNGEN and
// BEWERTUNGSBOEGEN part of the judge-row join); the score-entry window has them in its main query.
struct CompetitionSheetRow {
    // NOTEN
    int VOLTIS = 0;
    int STATUS_ID = 0;

    // PRUEFUNGEN
    int BEWERTUNGSBOGEN_ID = 0;
    int RICHTERANZAHL = 0;
    int PFERDERICHTERA = 0, PFERDERICHTERB = 0, PFERDERICHTERC = 0;
    int PFERDERICHTERD = 0, PFERDERICHTERE = 0, PFERDERICHTERF = 0;
    int ARTISTICRICHTERA = 0, ARTISTICRICHTERB = 0, ARTISTICRICHTERC = 0;
    int ARTISTICRICHTERD = 0, ARTISTICRICHTERE = 0, ARTISTICRICHTERF = 0;

    // BEWERTUNGSBOEGEN
    int ANZ_UEB_PFLICHT = 0;
    double PFLICHT_FAKTOR = 0;
    double SCHW_FAKTOR = 0;
    double GEST_FAKTOR = 0;
    double AUSF_FAKTOR = 0;
    double EIND_FAKTOR = 0;
    double ZUSATZNOTE_FAKTOR = 0;
    double ZUSATZNOTE2_FAKTOR = 0;
    double PFERDENOTE_FAKTOR = 0;
    QString SCHW_TITEL;
    QString GEST_TITEL;
    QString AUSF_TITEL;
    QString EIND_TITEL;
    QString PFERDENOTE_TITEL;
    QString ZUSATZNOTE_TITEL;
    QString ZUSATZNOTE2_TITEL;
    double END_FAKTOR = 0;
    double PFLICHT_ANTEIL = 0;
    int MITABZUG = 0;
    double ART1_FAKTOR = 0, ART2_FAKTOR = 0, ART3_FAKTOR = 0, ART4_FAKTOR = 0, ART5_FAKTOR = 0;
    double SCHWHS = 0;
    double SCHWS = 0;
    double SCHWM = 0;
    double SCHWL = 0;
    int SCHWNOTEN = 0;
    double KUERAUSF_FAKTOR = 0; // judge-table weight "Pferdenote"
    double KUEREND_FAKTOR = 0;  // judge-table weight "Technik"
    double KUERSCHW_FAKTOR = 0; // judge-table weight "Gestaltung"
};

// What the ranking and championship calculations hand in for one entry in one competition: the entry's
// competition-and-sheet columns and the NOTENRICHTER rows that exist for it (any order; a position
// without a row is simply absent).
struct EntryScoreInput {
    CompetitionSheetRow entry;
    std::vector<JudgeRow> judges;
};

// Final score and compulsory total of the combination of judges.
struct CombinationResult {
    double finalScore = 0;
    double compulsoryTotal = 0;
};

// The result record of RichterNotenRechnen. Index 0 .. 5 is judge position A .. F.
struct JudgeScoresResult {
    std::array<double, 6> judgeScore{};      // after RundenNachBogen to 3 decimals
    std::array<double, 6> compulsoryValue{}; // non-horse judges on sheets 350 .. 449, else 0
    double finalScore = 0;
    double compulsoryTotal = 0;
    double horseScore = 0; // unrounded, of the last horse judge in position order (kinds 1 to 3)
};
