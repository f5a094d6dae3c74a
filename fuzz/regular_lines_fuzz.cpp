// Differential fuzzing of CHECK's reader: the same bytes read field by field
// (the exact reader) and with runs of regular lines counted in bulk, on one
// thread with every classifier and on several threads, the blocks and the
// ranges split anywhere, the file grown or shrunk since it was opened. Any
// difference in the entry count, the hits, the error or where the channel
// was left fails.
//
// The first four bytes choose the shape, the rest is the file:
// byte 0: the most bytes one read gives (0: as many as asked);
// byte 1: the bytes of a range (1 to 256);
// byte 2: worker threads (2 to 4) and how the size at opening is off;
// byte 3: the entry limit (255: none).
// The seeds in fuzz/regular_lines_corpus start it among regular lines.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "checker/hit_reading.h"
#include "checker/output_file_reader.h"
#include "checker/shaped_files.h"
#include "support/memory_files.h"

namespace {

using namespace kelvodrum;

constexpr const char* inputName = "input.DAT";

void expectSame(const testing::HitOutcome& exact, const testing::HitOutcome& fast, const char* plan,
                std::size_t piece) {
    if (exact == fast) return;
    std::fprintf(
        stderr,
        "%s with reads of %zu: %d entries, %zu hits, error %d; the exact reader: %d entries, %zu hits, "
        "error %d\n",
        plan, piece, fast.entryCount, fast.hits.size(), fast.handledError, exact.entryCount,
        exact.hits.size(), exact.handledError);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const std::size_t piece = data[0];
    const std::size_t rangeBytes = std::size_t{data[1]} + 1;
    const unsigned threads = 2 + data[2] % 3;
    const std::int64_t sizeChange = static_cast<std::int64_t>(data[2] / 3 % 5) * 7 - 14;
    const std::int32_t entryLimit = data[3] == 255 ? std::numeric_limits<std::int32_t>::max() : data[3];

    testing::MemoryFiles files;
    files.add(inputName, std::string(reinterpret_cast<const char*>(data + 4), size - 4));

    ReadingPlan exactPlan = ReadingPlan::exact();
    exactPlan.entryLimit = entryLimit;
    const testing::HitOutcome exact = testing::readHits(files, inputName, exactPlan);

    for (const NamedClassifier& way : availableClassifiers()) {
        ReadingPlan plan;
        plan.classify = way.classify;
        plan.entryLimit = entryLimit;
        testing::ShapedFiles whole(files, 0);
        expectSame(exact, testing::readHits(whole, inputName, plan), way.name, 0);
        testing::ShapedFiles split(files, piece);
        expectSame(exact, testing::readHits(split, inputName, plan), way.name, piece);
    }
    ReadingPlan plan;
    plan.entryLimit = entryLimit;
    plan.ranges = RangePlan{threads, rangeBytes};
    testing::ShapedFiles split(files, piece, sizeChange);
    expectSame(exact, testing::readHits(split, inputName, plan), "several threads", piece);
    return 0;
}
