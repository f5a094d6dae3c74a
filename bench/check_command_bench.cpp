// `kelvodrum check` as a whole command on files warm in the page cache,
// written by this benchmark just before (so freshly written: a file read
// back after its pages were evicted reads at about half the rate on this
// kernel), beside the loops it is measured against, each one a process
// started the same way (fork, standard output to /dev/null, exec) and timed
// from the fork to the exit, repetitions interleaved:
// - CheckAllCores: `kelvodrum check FILE REPORT` on a GENERATE file of 1 GB,
//   on every processor;
// - CheckOneThread: the same with the process bound to one processor, so it
//   reads on one thread;
// - CheckNoHits...: the same on a file of the same size without a hit, whose
//   report is a few lines: the reading alone;
// - PlainParser: a plain C loop reading 1 MB blocks (plain_check_parser);
// - PreadAllCores and PreadOneThread: a bare C loop that reads the file with
//   pread() on every processor, or on one thread bound to one processor, and
//   counts its line feeds (pread_line_counter): the rate at which the
//   machine brings the file's bytes in and looks at each;
// - WcLines: `wc -l FILE`;
// - Cat: `cat FILE` to /dev/null;
// - CheckAllHits and CheckCommas: the command on 100 MB of GENERATE lines
//   that are all hits (10 million hits, a report of 310 MB) and on 100 MB of
//   commas (50 million entries (0, 0), all hits, a report of 1.45 GB), the
//   report to a file that is removed, untimed, before each round, beside
//   the plain parser on the same file (PlainParserAllHits, PlainParserCommas).
// After the run, the ratios of the commands' rates to the loops', as medians
// and the smallest and largest ratio of repetition k to repetition k, and
// the hit-rich files' times as multiples of the plain parser's. Each row's
// peak_rss_MB is the largest peak resident memory of its runs.

#include <benchmark/benchmark.h>

#include <algorithm>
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

constexpr std::int64_t years = 287'000;           // 1.07 GB
constexpr std::int64_t allHitsYears = 27'398;     // 10 million entries, 100 MB
constexpr std::int64_t commaBytes = 100'000'000;  // 50 million entries

// A file of `bytes` commas: each two an entry (0, 0), a hit.
GeneratedFile writeCommas(const std::string& path) {
    GeneratedFile file{path};
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return file;
    const std::string block(std::size_t{1} << 20, ',');
    for (std::int64_t left = commaBytes; left > 0; left -= static_cast<std::int64_t>(block.size())) {
        const auto size =
            static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(block.size())));
        if (std::fwrite(block.data(), 1, size, out) != size) break;
        file.bytes += static_cast<std::int64_t>(size);
    }
    if (std::fclose(out) != 0 || file.bytes != commaBytes) file.bytes = 0;
    file.entries = file.hits = commaBytes / 2;
    return file;
}

struct Files {
    BenchFolder folder{"kelvodrum-check-command-bench"};
    GeneratedFile generated = bench::writeGeneratedFile(folder.path("generated.DAT"), years, Draws::random);
    GeneratedFile hitless = bench::writeGeneratedFile(folder.path("hitless.DAT"), years, Draws::noHits);
    GeneratedFile allHits =
        bench::writeGeneratedFile(folder.path("all-hits.DAT"), allHitsYears, Draws::allHits);
    GeneratedFile commas = writeCommas(folder.path("commas.DAT"));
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
void PreadAllCores(benchmark::State& state) {
    timeCommand(state, files().generated.bytes, {PREAD_LINE_COUNTER_BINARY, "0", files().generated.path},
                false);
}
void PreadOneThread(benchmark::State& state) {
    timeCommand(state, files().generated.bytes, {PREAD_LINE_COUNTER_BINARY, "1", files().generated.path},
                true);
}
// The command on a hit-rich file, its report removed before each round.
void checkHitRich(benchmark::State& state, const GeneratedFile& file) {
    const std::vector<std::string> command = check(file);
    timeCommand(state, file.bytes, command, false, [&] { std::remove(command.back().c_str()); });
}
void CheckAllHits(benchmark::State& state) { checkHitRich(state, files().allHits); }
void CheckCommas(benchmark::State& state) { checkHitRich(state, files().commas); }
void PlainParserAllHits(benchmark::State& state) {
    timeCommand(state, files().allHits.bytes, {PLAIN_CHECK_PARSER_BINARY, files().allHits.path}, false);
}
void PlainParserCommas(benchmark::State& state) {
    timeCommand(state, files().commas.bytes, {PLAIN_CHECK_PARSER_BINARY, files().commas.path}, false);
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
BENCHMARK(PreadAllCores)->Apply(rounds);
BENCHMARK(PreadOneThread)->Apply(rounds);
BENCHMARK(CheckAllHits)->Apply(rounds);
BENCHMARK(PlainParserAllHits)->Apply(rounds);
BENCHMARK(CheckCommas)->Apply(rounds);
BENCHMARK(PlainParserCommas)->Apply(rounds);
BENCHMARK(WcLines)->Apply(rounds);
BENCHMARK(Cat)->Apply(rounds);

void printRatios(const RepetitionRatioReporter& reporter) {
    std::printf("\nThe command's rate / the loop's rate (%s):\n",
                "ratio of medians [smallest, largest ratio of repetition k to repetition k]");
    const struct {
        const char* ours;
        const char* pread;
    } commands[] = {{"CheckAllCores", "PreadAllCores"},
                    {"CheckNoHitsAllCores", "PreadAllCores"},
                    {"CheckOneThread", "PreadOneThread"},
                    {"CheckNoHitsOneThread", "PreadOneThread"}};
    for (const auto& command : commands) {
        for (const char* loop : {"Cat", "WcLines", "PlainParser", command.pread}) {
            char what[64];
            std::snprintf(what, sizeof what, "%-20s %-14s", command.ours, loop);
            reporter.printRatioOf(what, command.ours, loop);
        }
    }
    std::printf(
        "\nHit-rich files of 100 MB, the report to a file: the command's time / the plain parser's (%s):\n",
        "ratio of medians [smallest, largest]");
    const struct {
        const char* what;
        const char* ours;
        const char* plain;
    } hitRich[] = {{"all hits (10 million)", "CheckAllHits", "PlainParserAllHits"},
                   {"commas (50 million hits)", "CheckCommas", "PlainParserCommas"}};
    for (const auto& file : hitRich) {
        const std::vector<double>* ours = reporter.ratesOf(file.ours);
        const std::vector<double>* plain = reporter.ratesOf(file.plain);
        // The same file on both sides: the time ratio is the inverse of the
        // rate ratio.
        if (ours != nullptr && plain != nullptr)
            RepetitionRatioReporter::printRatio(file.what, *plain, *ours, false);
    }
}

}  // namespace
}  // namespace kelvodrum

int main(int argc, char** argv) {
    return kelvodrum::bench::runInterleaved(argc, argv, kelvodrum::printRatios);
}
