// `kelvodrum generate -y 100000` as a whole command (374 MB) beside the floor
// of writing as many bytes in 1 MB blocks (block_writer, a bare C loop built
// here), each a process started the same way and timed from the fork to its
// exit, repetitions interleaved; the file of the round before is removed,
// untimed, before each round. After the run, the ratio of the rates as the
// ratio of the medians and the smallest and largest ratio of repetition k to
// repetition k.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "generated_file.h"
#include "process_timing.h"
#include "repetition_ratios.h"

namespace kelvodrum {
namespace {

using bench::RepetitionRatioReporter;

constexpr std::int64_t years = 100'000;
constexpr std::int64_t yearBytes = 3742;
constexpr std::int64_t fileBytes = years * yearBytes;

const bench::BenchFolder& folder() {
    static const bench::BenchFolder instance{"kelvodrum-generate-command-bench"};
    return instance;
}

// Each round writes a new file, as a user's first run does.
void timeWriting(benchmark::State& state, const std::string& file, const std::vector<std::string>& command) {
    for (auto _ : state) {
        std::remove(file.c_str());
        const double seconds = bench::timeProcess(command, false);
        if (seconds < 0) {
            state.SkipWithError("the command failed");
            return;
        }
        state.SetIterationTime(seconds);
    }
    std::remove(file.c_str());
    state.SetBytesProcessed(state.iterations() * fileBytes);
}

void GenerateCommand(benchmark::State& state) {
    const std::string file = folder().path("generated.DAT");
    timeWriting(state, file,
                {KELVODRUM_BINARY, "generate", "--seed", "911", "--years", std::to_string(years), file});
}

void BlockWriter(benchmark::State& state) {
    const std::string file = folder().path("blocks.DAT");
    timeWriting(state, file, {BLOCK_WRITER_BINARY, std::to_string(fileBytes), file});
}

void rounds(benchmark::internal::Benchmark* bench) {
    bench->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(11);
}

BENCHMARK(GenerateCommand)->Apply(rounds);
BENCHMARK(BlockWriter)->Apply(rounds);

void printRatios(const RepetitionRatioReporter& reporter) {
    const std::vector<double>* ours = reporter.ratesOf("GenerateCommand");
    const std::vector<double>* floor = reporter.ratesOf("BlockWriter");
    if (ours == nullptr || floor == nullptr) return;
    std::printf("\nThe command's rate / the 1 MB-block writer's (%s):\n",
                "ratio of medians [smallest, largest ratio of repetition k to repetition k]");
    RepetitionRatioReporter::printRatio("generate -y 100000 / block_writer", *ours, *floor, true);
}

}  // namespace
}  // namespace kelvodrum

int main(int argc, char** argv) {
    return kelvodrum::bench::runInterleaved(argc, argv, kelvodrum::printRatios);
}
