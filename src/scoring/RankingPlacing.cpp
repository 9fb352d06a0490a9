/*
 * Works out the places of one ranking in memory. PlaceRanking first settles each row's final
 * score, through ApplyDropRule where the row asks for it, then deals the placed rows to the
 * divisions and ranks each division by final score and by judge. The order matters: divisions and
 * places must see the score after the drop rule. Scores are compared as whole thousandths, so
 * differences beyond the third decimal count as ties.
 */
#include "scoring/RankingPlacing.h"

#include <algorithm>
#include <cstddef>

namespace {

// The server turns a double into a whole number of a given scale by multiplying, adding a half (and
// a hair more) away from zero and cutting.
std::int64_t serverRound(double x, double scale)
{
    // 7.1235 with scale 1000 becomes about 7123.5, then 7124. A 0 takes the else branch and is cut
    // back from -0.5 to 0.
    double d = x * scale;
    constexpr double Half = 0.5 + 1e-14;
    if (d > 0)
        d += Half;
    else
        d -= Half;
    return static_cast<std::int64_t>(d);
}

using Key = std::optional<std::int64_t>;

Key keyOf(const std::optional<double>& v)
{
    if (!v)
        return std::nullopt;
    return ThousandthsOf(*v);
}

// Higher first, no value last.
bool before(const Key& a, const Key& b)
{
    // Two missing values are equal, so neither comes before the other; std::sort needs this strict
    // order.
    if (!a || !b)
        return a.has_value() && !b.has_value();
    return *a > *b;
}

// Places by key among the rows given (1, 2, 2, 4).
template <typename KeyOf, typename Set> void rank(std::vector<std::size_t> rows, KeyOf key, Set set)
{
    std::sort(rows.begin(), rows.end(), [&](std::size_t a, std::size_t b) { return before(key(a), key(b)); });
    int place = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A new place takes the row's position, not the last place plus one: 8000, 7500, 7500,
        // 7000 give 1, 2, 2, 4. Rows without a score tie with each other.
        if (i == 0 || before(key(rows[i - 1]), key(rows[i])))
            place = static_cast<int>(i) + 1;
        set(rows[i], place);
    }
}

} // namespace

std::int64_t ThousandthsOf(double x)
{
    return serverRound(x, 1000.0);
}

DropResult ApplyDropRule(int judges, double endnote, const std::array<std::optional<double>, 6>& richter)
{
    DropResult r;
    r.Endnote = endnote;
    judges = std::min(judges, 6);
    // Two judges are struck, so with only two the divisor judges - 2 would be 0.
    if (judges < 3)
        return r;
    // A missing score counts as 0 here and can therefore be the lowest one struck.
    auto judge = [&](int i) { return richter[static_cast<std::size_t>(i - 1)].value_or(0.0); };
    double sum = 0;
    int iMax = 1, iMin = 1;
    std::optional<double> max, min;
    for (int i = 1; i <= judges; ++i) {
        const double v = judge(i);
        sum = sum + v;
        // The strict > keeps the first highest, the <= below moves on to the last lowest. With all
        // scores equal, the first and the last judge are struck.
        if (!max || v > *max) {
            max = v;
            iMax = i;
        }
        if (!min || v <= *min) {
            min = v;
            iMin = i;
        }
    }
    if (iMin == iMax)
        iMin = iMax == judges ? judges - 1 : judges;
    const double mean = (sum - *max - judge(iMin)) / static_cast<double>(judges - 2);
    // Cut to three decimals after rounding away the float noise at the ninth.
    const std::int64_t millionths = serverRound(mean * 1000, 1e6);
    // The integer division does the cutting: 7.5, 7.2 and 7.3 average 7.3333..., which gives
    // 7333333333, then 7333 and 7.333.
    r.Endnote = static_cast<double>(millionths / 1000000) / 1000e0;
    for (int i = 1; i <= 6; ++i)
        r.struck[static_cast<std::size_t>(i - 1)] = i == iMax || i == iMin;
    return r;
}

std::vector<PlacingResult> PlaceRanking(const std::vector<PlacingInput>& rows, int judges, int divisions)
{
    // Keeps the judge index within the six array slots and the modulus below from being 0.
    judges = std::clamp(judges, 0, 6);
    divisions = std::max(divisions, 1);
    std::vector<PlacingResult> result(rows.size());
    std::vector<Key> endKey(rows.size());
    std::vector<std::array<Key, 6>> judgeKey(rows.size());
    std::vector<std::size_t> placed;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const PlacingInput& in = rows[i];
        PlacingResult& out = result[i];
        out.Endnote = in.Endnote;
        out.Streichen = in.Streichen;
        if (in.dropRule && judges >= 3) {
            const DropResult d = ApplyDropRule(judges, in.Endnote.value_or(0.0), in.Richter);
            out.Endnote = d.Endnote;
            for (std::size_t j = 0; j < 6; ++j)
                out.Streichen[j] = QChar(d.struck[j] ? u'1' : u'0');
        }
        endKey[i] = keyOf(out.Endnote);
        // Taken from the scores as given, so a struck judge still gets places.
        for (std::size_t j = 0; j < 6; ++j)
            judgeKey[i][j] = keyOf(in.Richter[j]);
        if (in.placed)
            placed.push_back(i);
    }

    // The divisions take the placed rows in turn, best first, equal scores by row id.
    std::sort(placed.begin(), placed.end(), [&](std::size_t a, std::size_t b) {
        if (before(endKey[a], endKey[b]))
            return true;
        if (before(endKey[b], endKey[a]))
            return false;
        // std::sort does not keep equal elements in order; the row id makes the dealing
        // repeatable.
        return rows[a].RID < rows[b].RID;
    });
    std::vector<std::vector<std::size_t>> byDivision(static_cast<std::size_t>(divisions));
    for (std::size_t n = 0; n < placed.size(); ++n) {
        // With two divisions, ranks 1, 3 and 5 go to division 1, ranks 2 and 4 to division 2.
        const int division = static_cast<int>(n % static_cast<std::size_t>(divisions)) + 1;
        result[placed[n]].Abteilung = division;
        byDivision[static_cast<std::size_t>(division - 1)].push_back(placed[n]);
    }
    // Rows that are not placed belong to no division, so their division and places stay empty.
    for (const std::vector<std::size_t>& members : byDivision) {
        rank(
            members, [&](std::size_t i) { return endKey[i]; },
            [&](std::size_t i, int place) { result[i].Platz = place; });
        for (int j = 0; j < judges; ++j) {
            const auto s = static_cast<std::size_t>(j);
            rank(
                members, [&](std::size_t i) { return judgeKey[i][s]; },
                [&](std::size_t i, int place) { result[i].PlatzJe[s] = place; });
        }
    }
    return result;
}

bool GestrichenGedruckt(int position, int judges, const QString& streichen)
{
    if (streichen.trimmed() != QLatin1String("1"))
        return false;
    return position == 1 ? judges > 1 : position >= 2 && position <= judges;
}
