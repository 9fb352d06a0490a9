// Judge rows scored per second: a large generated batch of entries on every sheet family, judge role
// and entry kind, first through RichterNotenRechnen as the rankings call it, then through the single
// formulas with display values as the score-entry windows call them.
#include "SampleEntries.h"
#include "scoring/JudgeFormulas.h"
#include "scoring/JudgeScores.h"
#include "scoring/ScoreCalculationError.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

// Takes a start point from the steady clock, so setting the system time during a run can't distort
// the result; 250 ms comes back as 0.25.
double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 500;
    // The fixed seed gives equal round counts the same batch, so their checksums can be compared.
    // Entries draw from it in turn, so reordering the loops below changes the batch.
    std::mt19937 random(4711);
    // Filled before any clock starts; 500 rounds give 2500 entries per sheet id.
    std::vector<SampleEntry> batch;
    for (int round = 0; round < rounds; ++round)
        for (int sheetId : sampleSheetIds())
            for (int art = 1; art <= 5; ++art)
                batch.push_back(randomEntry(random, sheetId, art));
    long judgeRows = 0;
    for (const SampleEntry& sample : batch)
        judgeRows += static_cast<long>(sample.input.judges.size());

    try {
        // Both passes add their scores here and the sum is printed, so the compiler can't drop the
        // timed calls as unused.
        double checksum = 0;
        auto start = Clock::now();
        for (const SampleEntry& sample : batch) {
            const JudgeScoresResult r = RichterNotenRechnen(sample.voltis, sample.input, sample.voltiPosition,
                                                            sample.art, sample.input.entry.RICHTERANZAHL, 0);
            checksum += r.finalScore;
        }
        const double rankingSeconds = seconds(start);

        // Counted separately because this pass leaves out kinds 4 and 5; dividing judgeRows by its
        // time would overstate the rate.
        long windowRows = 0;
        start = Clock::now();
        for (const SampleEntry& sample : batch) {
            if (sample.art > 3)
                continue;
            for (const JudgeRow& judge : sample.input.judges) {
                // Fresh for every judge row, so its construction is part of the measured time.
                DisplayValues shown;
                checksum += JudgeScoreByRole(sample.input.entry, judge, sample.art, sample.voltis, &shown);
                ++windowRows;
            }
        }
        const double windowSeconds = seconds(start);

        std::printf("entries: %zu, judge rows: %ld (%zu sheets, kinds 1 to 5)\n", batch.size(), judgeRows,
                    sampleSheetIds().size());
        std::printf("RichterNotenRechnen:          %.0f judge rows/s (%.1f ms)\n", judgeRows / rankingSeconds,
                    rankingSeconds * 1000);
        std::printf("formulas with display values: %.0f judge rows/s (%.1f ms)\n", windowRows / windowSeconds,
                    windowSeconds * 1000);
        std::printf("checksum: %.3f\n", checksum);
    }
    catch (const ScoreCalculationError& e) {
        // An error in either pass ends the run before any rate is printed.
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
