#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <array>
#include <functional>
#include <utility>

// What the judging-sheet editor knows about a sheet without a window: the values of a new
// sheet per entry kind, what a copied sheet must lose, the suggestions beside the divisor,
// which sheets are locked, which templates a user sheet prints with, and which sample judge
// set-up its preview uses.
namespace SheetRules {

// Built-in sheets lie below this identifier; the office's own sheets start here.
inline constexpr int FirstUserSheet = 1000;

// The column values of a new sheet of the kind (1 group, 2 individual, 3 pas de deux) that is
// not a copy; the always-values of CopyResets() are included.
QVariantMap NewSheetValues(int art);
// The values every new sheet gets, copied or not: it is neither a national nor an FEI sheet,
// not deleted, no technical programme, and carries no judge-table weights.
QVariantMap CopyResets();
// The columns a copy takes over from its pattern: all but the key.
bool IsCopiedColumn(const QString& column);
// A sheet is offered as the pattern of a new one unless it is special, has separate horse
// judges or is an FEI sheet.
bool OfferedAsPattern(const QString& vordruck, const QVariant& extraPferdenote, const QVariant& fei);

// The seven scored parts of a sheet in the sheet's order: factor, highest-score and title
// columns, and the caption of the part's row in the sheet editor.
struct PartRow {
    const char* faktor;
    const char* max;
    const char* titel;
    const char* caption;
};
inline constexpr std::array<PartRow, 7> PartRows{{
    {"SCHW_FAKTOR", "MAX_SCHW", "SCHW_TITEL", "Schwierigkeit"},
    {"GEST_FAKTOR", "MAX_GEST", "GEST_TITEL", "Gestaltung"},
    {"AUSF_FAKTOR", "MAX_AUSF", "AUSF_TITEL", "Ausführung"},
    {"EIND_FAKTOR", "MAX_EIND", "EIND_TITEL", "Eindruck"},
    {"ZUSATZNOTE_FAKTOR", "MAX_ZUSATZNOTE", "ZUSATZNOTE_TITEL", "Benutzerdef."},
    {"ZUSATZNOTE2_FAKTOR", "MAX_ZUSATZNOTE2", "ZUSATZNOTE2_TITEL", "Benutzerdef."},
    {"PFERDENOTE_FAKTOR", "MAX_PFERDENOTE", "PFERDENOTE_TITEL", "Pferdenote"},
}};

// Reads a column of the sheet; a value that is no number counts as 0.
using ColumnReader = std::function<QVariant(const QString& column)>;
double Number(const QVariant& value);
// The suggested divisor: compulsory exercises times their factor plus the seven part factors.
double EndFaktorCalc(const ColumnReader& column);
// The suggested compulsory share: the compulsory exercises plus every part titled exactly
// "Pferdenote Pflicht".
double PflichtAnteilCalc(const ColumnReader& column);
// 1 when separate judges give the horse score and a composition weight exists.
int ExtraGestaltung(const ColumnReader& column);
// The text the printed sheet shows between the compulsory sum and its result.
QString CalcFaktorAbzug(double pflichtAnteil, double endFaktor);

// Built-in sheets cannot be edited or deleted.
bool IsLocked(int id);
// Built-in FEI sheets keep their compulsory titles and difficulty description editable.
bool MemosEditable(int id, const QString& name);

// The pre-printed and filled-in templates of a user sheet of the kind ("VdgBasis", "BwgBasis").
std::pair<QString, QString> BasisTemplates(int art);
// The sample judge set-up (`ART` of `BeweVerwaltung`) that previews the sheet.
int PreviewArt(int sheetId);
// The judge-table weights shown: horse and technique, and composition.
bool ShowsWeights(int sheetId);
bool ShowsCompositionWeight(int sheetId);

} // namespace SheetRules
