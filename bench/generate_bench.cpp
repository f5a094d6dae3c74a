// Output lines per second of GENERATE's line writer to a real file, beside a
// bare loop that makes the same six write() calls per line with the same
// bytes. The ratio of the two shows what the channel layer costs on top of the
// system calls it cannot avoid.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "generator/output_file.h"
#include "generator/random_source.h"
#include "median_ratio.h"
#include "services/error_trap.h"
#include "services/file_channels.h"

namespace kelvodrum {
namespace {

constexpr std::int32_t benchSeed = 41209926;

std::string scratchFileName(const char* tag) {
    return std::string("/tmp/kelvodrum-generate-bench-") + tag + "-" + std::to_string(getpid()) + ".DAT";
}

void channelLineWriter(benchmark::State& state) {
    RandomSource random;
    random.seed(benchSeed);
    ErrorTrap trap;
    FileChannels channels(trap);
    const std::string name = scratchFileName("channel");
    channels.openOutput(generatedFileChannel, name);

    OutputChannel* channel = channels.outputChannel(generatedFileChannel);
    int day = 0;
    for (auto _ : state) {
        day = day % dayTable::dayCount + 1;
        writeOutputLine(channels, *channel, random, dayTable::label(day));
    }
    if (trap.pending()) state.SkipWithError("a write failed");
    channels.closeAll();
    std::remove(name.c_str());
    state.SetItemsProcessed(state.iterations());
}

// One cycle's pieces, drawn once, so the bare loop does nothing but write.
struct CyclePieces {
    std::vector<std::string> labels;
    std::vector<std::array<char, 3>> digits;
};

CyclePieces drawCycle() {
    RandomSource random;
    random.seed(benchSeed);
    CyclePieces pieces;
    for (int day = 1; day <= dayTable::dayCount; ++day) {
        pieces.labels.emplace_back(dayTable::label(day));
        std::array<char, 3> draw{};
        for (char& digit : draw) digit = static_cast<char>('0' + random.nextDigit());
        pieces.digits.push_back(draw);
    }
    return pieces;
}

void bareWriteLoop(benchmark::State& state) {
    const CyclePieces pieces = drawCycle();
    const std::string name = scratchFileName("bare");
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        state.SkipWithError("cannot create the scratch file");
        return;
    }
    bool failed = false;
    std::size_t line = 0;
    for (auto _ : state) {
        const std::string& label = pieces.labels[line];
        const std::array<char, 3>& draw = pieces.digits[line];
        failed |= write(fd, label.data(), label.size()) != static_cast<ssize_t>(label.size());
        failed |= write(fd, "  ", 2) != 2;
        failed |= write(fd, &draw[0], 1) != 1;
        failed |= write(fd, &draw[1], 1) != 1;
        failed |= write(fd, &draw[2], 1) != 1;
        failed |= write(fd, "\r\n", 2) != 2;
        line = (line + 1) % pieces.labels.size();
    }
    if (failed) state.SkipWithError("a write failed");
    close(fd);
    std::remove(name.c_str());
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(channelLineWriter)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(bareWriteLoop)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace kelvodrum

int main(int argc, char** argv) {
    return kelvodrum::runWithMedianRatio(argc, argv, "items_per_second", "channelLineWriter", "bareWriteLoop",
                                         "lines per second");
}
