// GENERATE's writers in process, each beside the bare loop that makes the same
// write() calls with the same bytes, repetitions interleaved, rates in bytes
// per second:
// - ScreenLineWriter / BareSixWrites: the screens' writer, six writes a line
//   (the day label, two blanks, each digit, the line end) through the file
//   channels, against a bare loop of the same six writes a line;
// - CommandYearWriter / BareBlockWrites: the command line's writer, whole
//   years drawn into blocks of about 1 MB and written through the channels,
//   against a bare loop that writes the very same bytes, drawn beforehand, in
//   the same blocks.
// After the run, each pair's ratio as the ratio of the medians and the
// smallest and largest ratio of repetition k to repetition k.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>

#include "generated_file.h"
#include "generator/output_file.h"
#include "generator/random_source.h"
#include "repetition_ratios.h"
#include "services/error_trap.h"
#include "services/file_channels.h"
#include "services/system_files.h"

namespace kelvodrum {
namespace {

using bench::RepetitionRatioReporter;

constexpr std::int32_t benchSeed = 41209926;
constexpr std::int32_t lineYears = 10;       // the six-write loops: 3650 lines a round
constexpr std::int32_t blockYears = 20'000;  // the block writers: 75 MB a round

const bench::BenchFolder& folder() {
    static const bench::BenchFolder instance{"kelvodrum-generate-bench"};
    return instance;
}

// The bytes of `years` years from the bench seed, as GENERATE writes them.
std::string drawnYears(std::int32_t years) {
    RandomSource random;
    random.seed(benchSeed);
    std::string bytes(static_cast<std::size_t>(years) * yearBytes, '\0');
    for (char* at = bytes.data(); at != bytes.data() + bytes.size();) at = formatOutputYear(at, random);
    return bytes;
}

// Asks for the given number of years, no more.
class CountedYears final : public GenerateStatus {
public:
    explicit CountedYears(std::int32_t years) : years_(years) {}
    bool anotherYear(std::int32_t lineCount) override { return lineCount < years_ * dayTable::dayCount; }

private:
    std::int32_t years_;
};

// Rounds of GENERATE's writer: each writes `years` years from the bench seed
// to the named file through the channels, in the given writes.
void writerRounds(benchmark::State& state, const char* fileName, std::int32_t years, LineWrites writes) {
    const std::string name = folder().path(fileName);
    for (auto _ : state) {
        RandomSource random;
        random.seed(benchSeed);
        ErrorTrap trap;
        SystemFiles systemFiles;
        FileChannels channels(trap, systemFiles);
        CountedYears status(years);
        if (generateOutputFile(channels, name, random, status, writes).error)
            state.SkipWithError("a write failed");
    }
    state.SetBytesProcessed(state.iterations() * years * static_cast<std::int64_t>(yearBytes));
}

// Rounds of a bare loop: each creates the named file afresh and writes the
// bytes of `years` years, drawn beforehand, with `writeAll(fd, bytes)`, which
// says whether every write was whole.
template <typename WriteAll>
void bareRounds(benchmark::State& state, const char* fileName, std::int32_t years, WriteAll writeAll) {
    const std::string bytes = drawnYears(years);
    const std::string name = folder().path(fileName);
    bool failed = false;
    for (auto _ : state) {
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        failed |= !writeAll(fd, bytes);
        failed |= ::close(fd) != 0;
    }
    if (failed) state.SkipWithError("a write failed");
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void ScreenLineWriter(benchmark::State& state) {
    writerRounds(state, "screen.DAT", lineYears, LineWrites::eachPiece);
}

void BareSixWrites(benchmark::State& state) {
    bareRounds(state, "bare-six.DAT", lineYears, [](int fd, const std::string& bytes) {
        bool whole = true;
        // Line by line: the label up to the two blanks, the blanks, the
        // digits one by one, the line end.
        for (std::size_t at = 0; at < bytes.size();) {
            const std::size_t blanks = bytes.find(' ', at);
            const std::array<std::pair<std::size_t, std::size_t>, 6> pieces{{{at, blanks - at},
                                                                             {blanks, 2},
                                                                             {blanks + 2, 1},
                                                                             {blanks + 3, 1},
                                                                             {blanks + 4, 1},
                                                                             {blanks + 5, 2}}};
            for (const auto& [from, size] : pieces) {
                whole &= ::write(fd, bytes.data() + from, size) == static_cast<ssize_t>(size);
            }
            at = blanks + 7;
        }
        return whole;
    });
}

void CommandYearWriter(benchmark::State& state) {
    writerRounds(state, "command.DAT", blockYears, LineWrites::wholeYearsInBlocks);
}

void BareBlockWrites(benchmark::State& state) {
    bareRounds(state, "bare-blocks.DAT", blockYears, [](int fd, const std::string& bytes) {
        // The command line's blocks: as many whole years as fit in 1 MB.
        constexpr std::size_t blockBytes = ((std::size_t{1} << 20) / yearBytes) * yearBytes;
        bool whole = true;
        for (std::size_t at = 0; at < bytes.size(); at += blockBytes) {
            const std::size_t size = std::min(blockBytes, bytes.size() - at);
            whole &= ::write(fd, bytes.data() + at, size) == static_cast<ssize_t>(size);
        }
        return whole;
    });
}

void rounds(benchmark::internal::Benchmark* bench) {
    bench->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(9)->MinTime(0.2);
}

BENCHMARK(ScreenLineWriter)->Apply(rounds);
BENCHMARK(BareSixWrites)->Apply(rounds);
BENCHMARK(CommandYearWriter)->Apply(rounds);
BENCHMARK(BareBlockWrites)->Apply(rounds);

void printRatios(const RepetitionRatioReporter& reporter) {
    std::printf("\nOur writer's rate / the bare loop's (%s):\n",
                "ratio of medians [smallest, largest ratio of repetition k to repetition k]");
    const std::pair<const char*, const char*> pairs[] = {{"ScreenLineWriter", "BareSixWrites"},
                                                         {"CommandYearWriter", "BareBlockWrites"}};
    for (const auto& [ours, bare] : pairs) {
        char what[64];
        std::snprintf(what, sizeof what, "%-17s / %-15s", ours, bare);
        reporter.printRatioOf(what, ours, bare);
    }
}

}  // namespace
}  // namespace kelvodrum

int main(int argc, char** argv) {
    return kelvodrum::bench::runInterleaved(argc, argv, kelvodrum::printRatios);
}
