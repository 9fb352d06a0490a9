/*
 * Derives the judge set-up of a competition from fixed ranges of sheet numbers, the sheet families
 * and the rule set. RichteranzahlFuer gives the counts on offer; SpezialRichter then takes the
 * chosen count and marks who judges horse or artistic. The functions keep no state.
 */
#include "administration/JudgeSetup.h"

#include "scoring/SheetFamilies.h"

namespace JudgeSetup {

namespace {
bool between(int id, int first, int last)
{
    return id >= first && id <= last;
}
} // namespace

Counts RichteranzahlFuer(int sheetId)
{
    // The four-judge family: exactly four, always.
    if (BoegenMitRundung.contains(sheetId))
        return {{QStringLiteral("4")}, false, 4};
    // These ranges must be tested before the wider one below, which includes 300 to 319: sheet 310
    // gets a fixed 2, sheet 350 a choice of 3, 4 or 6.
    if (between(sheetId, 300, 319) || between(sheetId, 400, 419))
        return {{QStringLiteral("2")}, false, 2};
    if (between(sheetId, 250, 399))
        return {{QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("6")}, true, 3};
    return {{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}, true, 3};
}

// Any rule set other than "1" and "2" leaves the counts at 0 and all marks false.
Roles SpezialRichter(const QString& istLpo, int sheetId, int richterAnzahl)
{
    Roles r;
    const bool sechs = richterAnzahl == 6;
    constexpr int A = 0, C = 2, D = 3, F = 5;
    if (istLpo == QStringLiteral("1")) {
        if (between(sheetId, 250, 449)) {
            r.pferdeRichter = sechs ? 2 : 1;
            r.pferd[A] = true;
            r.pferd[D] = sechs;
        }
        // Leaves 250 to 299 and 320 to 349. Sheet 310 thus has a horse judge at A but no artistic
        // judge; sheet 260 with six judges has horse at A and D, artistic at C and F.
        if (between(sheetId, 250, 349) && !between(sheetId, 300, 319)) {
            r.artisticRichter = sechs ? 2 : 1;
            r.artistic[C] = true;
            r.artistic[F] = sechs;
        }
    }
    else if (istLpo == QStringLiteral("2")) {
        r.pferdeRichter = richterAnzahl == 4 ? 1 : 2;
        r.pferd[A] = true;
        r.pferd[D] = sechs;
        if (ArtisticBoegenFEI.contains(sheetId)) {
            r.artisticRichter = richterAnzahl == 4 ? 1 : 2;
            r.artistic[C] = true;
            r.artistic[F] = sechs;
        }
    }
    return r;
}

QString PositionLabel(const QString& istLpo, int position)
{
    if (istLpo == QStringLiteral("2"))
        return QStringLiteral("Nr. %1").arg(position + 1);
    // position counts from 0: 0 gives "bei A", and "Nr. 1" in the branch above.
    return QStringLiteral("bei ") + QChar(u'A' + position);
}

QString ArtisticCountLabel(const QString& istLpo)
{
    return istLpo == QStringLiteral("2") ? QStringLiteral("bzw. Artistik")
                                         : QStringLiteral("bzw. Gestaltung");
}

QString ArtisticColumnLabel(const QString& istLpo)
{
    return istLpo == QStringLiteral("2") ? QStringLiteral("Artistik-Richter")
                                         : QStringLiteral("Gest.-Richter");
}

} // namespace JudgeSetup
