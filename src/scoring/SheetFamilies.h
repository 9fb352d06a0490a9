#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

// The judging-sheet identifier families. A competition's sheet identifier alone decides which score
// formula applies, how judges are combined, whether results round or truncate and which panels the
// score-entry windows show. The families are fixed here on purpose: no table or setting changes them.

// A fixed set of sheet identifiers within 0..151; anything outside that range is never a member.
class SheetIdSet {
public:
    struct Range {
        int first;
        int last;
    };

    constexpr SheetIdSet(std::initializer_list<Range> ranges)
    {
        for (const Range& r : ranges)
            for (int id = r.first; id <= r.last; ++id)
                bits_[static_cast<std::size_t>(id / 64)] |= std::uint64_t{1} << (id % 64);
    }

    constexpr bool contains(int id) const
    {
        if (id < 0 || id > maxId)
            return false;
        return (bits_[static_cast<std::size_t>(id / 64)] >> (id % 64)) & 1u;
    }

    static constexpr int maxId = 151;

private:
    std::array<std::uint64_t, 3> bits_{};
};

// Results round half away from zero; every other sheet truncates. Own combination rules.
inline constexpr SheetIdSet BoegenMitRundung{{110, 127}, {130, 130}, {146, 146}};
// Freestyle sheets of the rounding family (difficulty and execution).
inline constexpr SheetIdSet KuerBoegenMitRundung{{117, 123}, {125, 125}, {127, 127}, {130, 130}, {146, 146}};
// Compulsory-only sheets of the rounding family.
inline constexpr SheetIdSet PflichtBoegenMitRundung{{110, 116}};
// Technique sheets of the rounding family.
inline constexpr SheetIdSet TechnikBoegenMitRundung{{124, 124}, {126, 126}};
// Sheets whose artistic judges are set up under FEI rules.
inline constexpr SheetIdSet ArtisticBoegenFEI{{117, 127}, {130, 130}, {146, 146}};

bool IstTechnikBogen(int id);
bool IstTechnikBogenVier(int id);
bool IstKuerBogen(int id);
bool IstBereichOhneTechnikprogramm(int id);
bool IstTechnikprogramm(int id);
bool IstBereich250(int id);
bool IstTechnikBogenBereich250(int id);
bool IstKuerBereich250(int id);
bool IstKuerBereich250OhneTechnikprogramm(int id);
bool IstTechnikprogrammBereich250(int id);
bool IstKuerMitHSGrenze(int id);
bool IstArtisticEinzelnote(int id);
bool IstArtisticMax2(int id);
bool IstBereich350(int id);
bool IstBereich350OhneTechnikprogramm(int id);
bool IstTechnikprogrammBereich350(int id);
bool IstBereich250bis449(int id);
bool IstAllgemeinerBogen(int id);
