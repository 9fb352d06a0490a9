#pragma once

#include <QString>
#include <QStringList>

#include <array>

// How many judges a competition may have on its judging sheet, and which of them judge the
// horse or the artistic side, by rule set ("0" other, "1" national, "2" FEI), sheet and count.
namespace JudgeSetup {

// The judge counts a sheet offers, whether the user may choose among them, and the count a
// competition takes when its count is not among them.
struct Counts {
    QStringList offered;
    bool choosable = true;
    int fallback = 3;
};
Counts RichteranzahlFuer(int sheetId);

// The horse-judge and artistic-judge columns of a competition, positions A to F.
struct Roles {
    int pferdeRichter = 0;
    std::array<bool, 6> pferd{};
    int artisticRichter = 0;
    std::array<bool, 6> artistic{};
};
Roles SpezialRichter(const QString& istLpo, int sheetId, int richterAnzahl);

// The position labels "bei A" ... or "Nr. 1" ... of the rule set.
QString PositionLabel(const QString& istLpo, int position);
// "bzw. Artistik" (FEI) or "bzw. Gestaltung".
QString ArtisticCountLabel(const QString& istLpo);
// The vertical label over the artistic-judge boxes.
QString ArtisticColumnLabel(const QString& istLpo);

} // namespace JudgeSetup
