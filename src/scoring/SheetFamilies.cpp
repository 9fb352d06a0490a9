/*
 * Sorts a sheet identifier into families by pure set and range tests, with no state and no
 * required order of calls. The rounding sheets are looked up in the SheetIdSet constants, the
 * sheets from 250 to 449 by inclusive ranges or short lists, and the combined tests subtract one
 * family from another. One identifier can belong to several families.
 */
#include "scoring/SheetFamilies.h"

namespace {
constexpr bool between(int id, int first, int last)
{
    return id >= first && id <= last;
}
} // namespace

bool IstTechnikBogen(int id)
{
    return TechnikBoegenMitRundung.contains(id) || IstTechnikBogenBereich250(id);
}

bool IstTechnikBogenVier(int id)
{
    return id == 126 || id == 344 || id == 346;
}

bool IstKuerBogen(int id)
{
    return KuerBoegenMitRundung.contains(id) || IstKuerBereich250OhneTechnikprogramm(id);
}

bool IstBereichOhneTechnikprogramm(int id)
{
    // Leaves 250..299, 320..399 and 420..449.
    return between(id, 250, 449) && !IstTechnikprogramm(id);
}

bool IstTechnikprogramm(int id)
{
    return between(id, 300, 319) || between(id, 400, 419);
}

bool IstBereich250(int id)
{
    return between(id, 250, 349);
}

bool IstTechnikBogenBereich250(int id)
{
    return id == 344 || id == 345 || id == 346 || id == 349;
}

bool IstKuerBereich250(int id)
{
    return IstBereich250(id) && !IstTechnikBogenBereich250(id);
}

bool IstKuerBereich250OhneTechnikprogramm(int id)
{
    return IstKuerBereich250(id) && !IstTechnikprogramm(id);
}

bool IstTechnikprogrammBereich250(int id)
{
    return IstKuerBereich250(id) && IstTechnikprogramm(id);
}

bool IstKuerMitHSGrenze(int id)
{
    // These six split without overlap into IstArtisticEinzelnote() (301, 302) and
    // IstArtisticMax2() (the other four).
    return id == 258 || id == 260 || id == 261 || id == 301 || id == 302 || id == 303;
}

bool IstArtisticEinzelnote(int id)
{
    return id == 301 || id == 302;
}

bool IstArtisticMax2(int id)
{
    return id == 258 || id == 260 || id == 261 || id == 303;
}

bool IstBereich350(int id)
{
    return between(id, 350, 449);
}

bool IstBereich350OhneTechnikprogramm(int id)
{
    return IstBereich350(id) && !IstTechnikprogramm(id);
}

bool IstTechnikprogrammBereich350(int id)
{
    return IstBereich350(id) && IstTechnikprogramm(id);
}

bool IstBereich250bis449(int id)
{
    return IstBereich250(id) || IstBereich350(id);
}

bool IstAllgemeinerBogen(int id)
{
    // Catches gaps such as 128 or 200 as well as identifiers from 450 up.
    return !BoegenMitRundung.contains(id) && !IstBereich250bis449(id);
}
