/*
 * Makes random but plausible entries for tests that need many different inputs. Everything is
 * drawn from the caller's generator, so the same seed gives the same entries with the same
 * standard library. The order of the draws is part of that: a draw added, removed or moved changes
 * all values after it. Factors and counts used as divisors are kept above 0, while roles, missing
 * rows and marks vary freely.
 */
#include "SampleEntries.h"

#include "scoring/SheetFamilies.h"

#include <array>

namespace {

// Draws whole tenths, so a mark has at most one decimal, as in 0.0 .. 10.0 for the default limit.
double mark(std::mt19937& random, int maxTenths = 100)
{
    return std::uniform_int_distribution<int>(0, maxTenths)(random) / 10.0;
}

// Both ends are included, and low must not be above high.
int between(std::mt19937& random, int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(random);
}

// count percentages in whole numbers that add up to 100.
template <std::size_t count> std::array<double, count> percentages(std::mt19937& random)
{
    // Each share is drawn from what is left, and the last one takes the rest. For three shares,
    // draws of 30 and 50 leave 20, giving 30, 50 and 20. Once a draw uses up everything, the later
    // shares are 0.
    std::array<double, count> result{};
    int left = 100;
    for (std::size_t i = 0; i + 1 < count; ++i) {
        const int share = between(random, 0, left);
        result[i] = share;
        left -= share;
    }
    result[count - 1] = left;
    return result;
}

} // namespace

const std::vector<int>& sampleSheetIds()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<int> ids{1,   128, 450, 1000, 1042, 110, 112, 116, 117, 118, 123, 124, 125, 126,
                                      127, 130, 146, 250,  258,  260, 261, 299, 300, 301, 302, 303, 319, 320,
                                      343, 344, 345, 346,  347,  349, 350, 399, 400, 419, 420, 449};
    return ids;
}

SampleEntry randomEntry(std::mt19937& random, int sheetId, int art)
{
    SampleEntry sample;
    sample.art = art;
    CompetitionSheetRow& row = sample.input.entry;
    row.BEWERTUNGSBOGEN_ID = sheetId;
    // No 0 among the counts, since the number of judges divides the final score.
    static constexpr std::array<int, 5> judgeCounts{1, 2, 3, 4, 6};
    row.RICHTERANZAHL = judgeCounts[static_cast<std::size_t>(between(random, 0, 4))];
    // Groups get 1 to 12 vaulters, pairs always 2 and every other kind 1.
    row.VOLTIS = art == 1 ? between(random, 1, 12) : art == 3 ? 2 : 1;
    row.STATUS_ID = 0;
    sample.voltis = row.VOLTIS;
    // Stays within the vaulters of this entry, as a position beyond them would be refused.
    sample.voltiPosition = between(random, 1, row.VOLTIS);

    // Judge roles: one horse judge at A and sometimes at D, artistic judges now and then.
    row.PFERDERICHTERA = between(random, 0, 1);
    // D is a horse judge in one of four entries. The artistic roles below come up in one of three.
    row.PFERDERICHTERD = between(random, 0, 3) == 0 ? 1 : 0;
    row.ARTISTICRICHTERB = between(random, 0, 2) == 0 ? 1 : 0;
    row.ARTISTICRICHTERE = between(random, 0, 2) == 0 ? 1 : 0;

    // At least one exercise, because this number divides the compulsory marks.
    row.ANZ_UEB_PFLICHT = between(random, 1, art == 1 ? 9 : 8);
    row.PFLICHT_FAKTOR = between(random, 5, 20) / 10.0;
    row.SCHW_FAKTOR = between(random, 1, 30) / 10.0;
    row.GEST_FAKTOR = between(random, 1, 30) / 10.0;
    row.AUSF_FAKTOR = between(random, 1, 30) / 10.0;
    row.EIND_FAKTOR = between(random, 0, 10) / 10.0;
    row.ZUSATZNOTE_FAKTOR = between(random, 0, 10) / 10.0;
    row.ZUSATZNOTE2_FAKTOR = between(random, 0, 10) / 10.0;
    row.PFERDENOTE_FAKTOR = between(random, 0, 10) / 10.0;
    // The sum of all weights, with the compulsory weight counted once per exercise. Even the
    // smallest draws keep it above 0: 1 * 0.5 + 0.1 + 0.1 + 0.1 = 0.8.
    row.END_FAKTOR = row.ANZ_UEB_PFLICHT * row.PFLICHT_FAKTOR + row.SCHW_FAKTOR + row.GEST_FAKTOR +
                     row.AUSF_FAKTOR + row.EIND_FAKTOR + row.ZUSATZNOTE_FAKTOR + row.ZUSATZNOTE2_FAKTOR +
                     row.PFERDENOTE_FAKTOR;
    row.PFLICHT_ANTEIL = row.ANZ_UEB_PFLICHT * row.PFLICHT_FAKTOR;
    row.MITABZUG = between(random, 0, 1);
    row.SCHW_TITEL = QStringLiteral("Schwierigkeit");
    row.GEST_TITEL = QStringLiteral("Gestaltung");
    row.AUSF_TITEL = QStringLiteral("Ausführung");
    // This title and the next both begin with Pferdenote, so the best-horse ranking finds marks to
    // collect.
    row.PFERDENOTE_TITEL = QStringLiteral("Pferdenote Kür");
    row.ZUSATZNOTE_TITEL = QStringLiteral("Pferdenote Pflicht");
    const auto art5 = percentages<5>(random);
    row.ART1_FAKTOR = art5[0];
    row.ART2_FAKTOR = art5[1];
    row.ART3_FAKTOR = art5[2];
    row.ART4_FAKTOR = art5[3];
    row.ART5_FAKTOR = art5[4];
    row.SCHWHS = between(random, 0, 20) / 10.0;
    row.SCHWS = between(random, 0, 20) / 10.0;
    row.SCHWM = between(random, 0, 10) / 10.0;
    row.SCHWL = between(random, 0, 5) / 10.0;
    row.SCHWNOTEN = between(random, 0, 12);
    // Only these sheets split the freestyle into three weights. On all others two weights make up
    // the 100 and KUERSCHW_FAKTOR keeps its default.
    if (IstBereich250(sheetId) && IstBereichOhneTechnikprogramm(sheetId)) {
        const auto weights = percentages<3>(random);
        row.KUERAUSF_FAKTOR = weights[0];
        row.KUEREND_FAKTOR = weights[1];
        row.KUERSCHW_FAKTOR = weights[2];
    }
    else {
        const auto two = percentages<2>(random);
        row.KUERAUSF_FAKTOR = two[0];
        row.KUEREND_FAKTOR = two[1];
    }

    // Rows are drawn for all six positions whatever RICHTERANZAHL says, so an entry can also hold
    // rows beyond its judge count.
    for (int position = 1; position <= 6; ++position) {
        // One position in ten is skipped before any of its marks are drawn. In rare cases an entry
        // ends up without a single row.
        if (between(random, 0, 9) == 0)
            continue; // now and then a position without a score row
        JudgeRow judge;
        judge.RICHTER = position;
        for (int e = 1; e <= JudgeRow::maxRow; ++e)
            for (int v = 1; v <= JudgeRow::maxColumn; ++v)
                judge.setNOTE(e, v, mark(random));
        // The horse judge's deductions stay small; technique sheets of four take three of five marks.
        for (int e = 1; e <= 5; ++e) {
            // Overwrites the marks just drawn with values of 0.0 to 1.0. This happens for every
            // judge, whatever the role, so it has to come after the general fill.
            judge.setNOTE(e, 2, mark(random, 10));
            judge.setNOTE(e, 3, mark(random, 10));
        }
        if (IstTechnikBogenVier(sheetId)) {
            // Leaves rows 1 to 3 of the first column as the marks that count. Set before the fill,
            // these zeros would be lost.
            judge.setNOTE(4, 1, 0);
            judge.setNOTE(5, 1, 0);
        }
        judge.SCHW = mark(random);
        judge.GEST = mark(random);
        judge.AUSF = mark(random);
        judge.EIND = mark(random);
        judge.PFERDENOTE = mark(random);
        judge.ZUSATZNOTE = mark(random);
        judge.ZUSATZNOTE2 = mark(random);
        // Deductions stay between 0.0 and 3.0, well below the range of the marks.
        judge.ABZUG = mark(random, 30);
        judge.ABZUGKUER = mark(random, 30);
        judge.ANZAHLHS = between(random, 0, 12);
        judge.ANZAHLS = between(random, 0, 10);
        judge.ANZAHLM = between(random, 0, 10);
        judge.ANZAHLL = between(random, 0, 10);
        judge.ANZAHLX = between(random, 0, 5);
        sample.input.judges.push_back(judge);
    }
    return sample;
}
