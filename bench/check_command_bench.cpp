// `kelvodrum check` as a whole command on a file of 1 GB in GENERATE's line
// format, warm in the page cache, beside the loops it is measured against,
// each one a process started the same way (fork, standard output to
// /dev/null, exec) and timed from the fork to the exit, repetitions
// interleaved:
// - CheckAllCores: `kelvodrum check FILE REPORT` on every processor;
// - CheckOneThread: the same with the process bound to one processor, so it
//   reads on one thread;
// - CheckNoHits...: the same on a file of the same size without a hit, whose
//   report is a few lines: the reading alone, as long as the report is
//   written with a write() per piece (about one hit in 1337 entries, six
//   writes each);
// - PlainParser: a plain C loop reading 1 MB blocks (plain_check_parser);
// - WcLines: `wc -l FILE`;
// - Cat: `cat FILE` to /dev/null.
// After the run, the ratios of the commands' rates to the loops', as medians
// and the smallest and largest ratio of repetition k to repetition k.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "generated_file.h"
#include "process_timing.h"
#include "repetition_ratios.h"

namespace kelvodrum {
namespace {

using bench::BenchFolder;
using bench::Draws;
using bench::GeneratedFile;
using bench::RepetitionRatioReporter;
using bench::timeCommand;

constexpr std::int64_t years = 287'000;  // 1.07 GB

struct Files {
    BenchFolder folder{"kelvodrum-check-command-bench"};
    GeneratedFile generated = bench::writeGeneratedFile(folder.path("generated.DAT"), years, Draws::random);
    GeneratedFile hitless = bench::writeGeneratedFile(folder.path("hitless.DAT"), years, Draws::noHits);
};

const Files& files() {
    static const Files instance;
    return instance;
}

std::vector<std::string> check(const GeneratedFile& file) {
    return {KELVODRUM_BINARY, "check", file.path, file.path + ".chk"};
}

void CheckAllCores(benchmark::State& state) {
    timeCommand(state, files().generated.bytes, check(files().generated), false);
}
void CheckOneThread(benchmark::State& state) {
    timeCommand(state, files().generated.bytes, check(files().generated), true);
}
void CheckNoHitsAllCores(benchmark::State& state) {
    timeCommand(state, files().hitless.bytes, check(files().hitless), false);
}
void CheckNoHitsOneThread(benchmark::State& state) {
    timeCommand(state, files().hitless.bytes, check(files().hitless), true);
}
void PlainParser(benchmark::State& state) {
    timeCommand(state, files().generated.bytes, {PLAIN_CHECK_PARSER_BINARY, files().generated.path}, false);
}
void WcLines(benchmark::State& state) {
    timeCommand(state, files().generated.bytes, {"wc", "-l", files().generated.path}, false);
}
void Cat(benchmark::State& state) {
    timeCommand(state, files().generated.bytes, {"cat", files().generated.path}, false);
}

void rounds(benchmark::internal::Benchmark* bench) {
    bench->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9);
}

BENCHMARK(CheckAllCores)->Apply(rounds);
BENCHMARK(CheckOneThread)->Apply(rounds);
BENCHMARK(CheckNoHitsAllCores)->Apply(rounds);
BENCHMARK(CheckNoHitsOneThread)->Apply(rounds);
BENCHMARK(PlainParser)->Apply(rounds);
BENCHMARK(WcLines)->Apply(rounds);
BENCHMARK(Cat)->Apply(rounds);

void printRatios(const RepetitionRatioReporter& reporter) {
    std::printf("\nThe command's rate / the loop's rate (%s):\n",
                "ratio of medians [smallest, largest ratio of repetition k to repetition k]");
    for (const char* ours :
         {"CheckAllCores", "CheckNoHitsAllCores", "CheckOneThread", "CheckNoHitsOneThread"}) {
        for (const char* loop : {"Cat", "WcLines", "PlainParser"}) {
            char what[64];
            std::snprintf(what, sizeof what, "%-20s %-11s", ours, loop);
            reporter.printRatioOf(what, ours, loop);
        }
    }
}

}  // namespace
}  // namespace kelvodrum

int main(int argc, char** argv) {
    return kelvodrum::bench::runInterleaved(argc, argv, kelvodrum::printRatios);
}
