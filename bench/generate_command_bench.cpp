// `kelvodrum generate -y 100000` as a whole command (374 MB) beside the floor
// of writing as many bytes again and again from one buffer of 1 MB in blocks
// of 1 MB (block_writer, a bare C loop built here), each a process started
// the same way and timed from the fork to its exit, repetitions interleaved;
// the file of the round before is removed and everything written is synced
// to the disk, untimed, before each round, so that every round writes a new
// file into a page cache with nothing left to write back. With KELVODRUM_BASELINE_BINARY set to
// another build of the program, that build's generate runs beside them too
// (GenerateBaseline), so that a change is measured against the program before
// it in the same run; run the benchmark under `taskset -c 0,1` for a machine
// of two processors. After the run, the ratios of the rates as the ratio of
// the medians and the smallest and largest ratio of repetition k to
// repetition k. Each row's peak_rss_MB is the largest peak resident memory
// of its runs.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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

// Each round writes a new file, as a user's first run does, with nothing of
// the rounds before left to write back: otherwise the kernel holds up,
// unpredictably, whichever writer passes its limit of dirty pages.
void timeWriting(benchmark::State& state, const std::string& file, const std::vector<std::string>& command) {
    bench::timeCommand(state, fileBytes, command, false, [&] {
        std::remove(file.c_str());
        ::sync();
    });
    std::remove(file.c_str());
}

std::vector<std::string> generateCommand(const std::string& binary, const std::string& file) {
    return {binary, "generate", "--seed", "911", "--years", std::to_string(years), file};
}

void GenerateCommand(benchmark::State& state) {
    const std::string file = folder().path("generated.DAT");
    timeWriting(state, file, generateCommand(KELVODRUM_BINARY, file));
}

void GenerateBaseline(benchmark::State& state, const std::string& binary) {
    const std::string file = folder().path("baseline.DAT");
    timeWriting(state, file, generateCommand(binary, file));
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
    const std::vector<double>* baseline = reporter.ratesOf("GenerateBaseline");
    std::printf("\nThe command's rate / the other's (%s):\n",
                "ratio of medians [smallest, largest ratio of repetition k to repetition k]");
    if (ours != nullptr && floor != nullptr) {
        RepetitionRatioReporter::printRatio("generate -y 100000 / block_writer     ", *ours, *floor, true);
    }
    if (ours != nullptr && baseline != nullptr) {
        RepetitionRatioReporter::printRatio("generate -y 100000 / the baseline build", *ours, *baseline,
                                            true);
    }
}

}  // namespace
}  // namespace kelvodrum

int main(int argc, char** argv) {
    if (const char* baseline = std::getenv("KELVODRUM_BASELINE_BINARY");
        baseline != nullptr && *baseline != 0) {
        benchmark::RegisterBenchmark("GenerateBaseline", kelvodrum::GenerateBaseline, std::string(baseline))
            ->Apply(kelvodrum::rounds);
    }
    return kelvodrum::bench::runInterleaved(argc, argv, kelvodrum::printRatios);
}
