// CHECK's output file reader in the process, with its hit list, on files in
// GENERATE's line format of 10 and 100 million entries (about 100 MB and
// 1 GB) that the benchmark writes into a temporary folder of its own, warm in
// the page cache. Side by side in one run, repetitions interleaved:
// - ReaderOneThread: readOutputFile with regular lines in bulk on this thread
//   alone (as on a machine of one processor);
// - ReaderAllCores: the plan CHECK uses, on every processor it may use;
// - ReaderExact: every entry field by field, the reader's general path;
// - PlainParser: a plain C loop that reads 1 MB blocks with read() and parses
//   the pairs of integers, counting entries and equal pairs;
// - WcLines and CatToNull: `wc -l FILE` and `cat FILE > /dev/null`, each a
//   process of its own (a process start is about a millisecond).
// After the run each file's ratios of the readers' rates to the others are
// printed: the ratio of the medians and the smallest and largest ratio of
// repetition k to repetition k.
//
// OddInput reads files of 100 MB that are not GENERATE's (one run of digits,
// commas only, decimals, exponents, &H forms, tabs, signs, 20-digit labels,
// random bytes without Ctrl+Z) with the plan CHECK uses, beside a GENERATE file of the same
// size; after the run each one's time is printed as a multiple of the
// GENERATE file's, read with the same plan and field by field.
//
// PeakMemory reads each file in a forked child, one thread and all cores,
// and reports the child's peak resident memory (ru_maxrss) and the part of it
// the child had at its start; also for a file of 10 million entries that are
// all hits.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "checker/check_report.h"
#include "checker/output_file_reader.h"
#include "generated_file.h"
#include "plain_pair_parser.h"
#include "repetition_ratios.h"
#include "services/error_trap.h"
#include "services/file_channels.h"
#include "services/system_files.h"

namespace kelvodrum {
namespace {

using bench::BenchFolder;
using bench::Draws;
using bench::GeneratedFile;

// Whole years: the first with at least 10 million entries, the first with at
// least 100 million, and again 10 million that are all hits.
constexpr std::array<std::int64_t, 3> yearsPerFile = {27'398, 273'973, 27'398};
const char* const fileNames[] = {"10M", "100M", "10M-all-hits"};
constexpr std::size_t allHitsFile = 2;

constexpr std::int64_t oddFileBytes = 100'000'000;
// The odd inputs: a name and a piece repeated to the file's size (or made
// otherwise: the random bytes). Commas alone make entries (0, 0), every one a
// hit, so that file also weighs the hit list; the others have few hits.
struct OddKind {
    const char* name;
    const char* piece;
};
const OddKind oddKinds[] = {
    {"generate", nullptr},
    {"digit-run", "1"},
    {"commas", ","},
    {"decimals", "911.5  741.25\r\n"},
    {"exponents", "9.11E2  1.5e-3\r\n"},
    {"hex-forms", "&H38F  &HFFFF\r\n"},
    {"tabs", "911\t741\r\n101\t203\r\n"},
    {"signs", "-5  +7\r\n"},
    {"20-digit-labels", "12345678901234567890  911\r\n"},
    {"random-bytes", nullptr},
};
constexpr std::size_t oddKindCount = std::size(oddKinds);

BenchFolder& folder() {
    static BenchFolder instance("kelvodrum-check-bench");
    return instance;
}

const GeneratedFile* generatedFile(std::size_t which) {
    static std::array<GeneratedFile, 3> files;
    if (!folder().ready()) return nullptr;
    if (files[which].entries == 0) {
        files[which] = bench::writeGeneratedFile(folder().path(std::string(fileNames[which]) + ".DAT"),
                                                 yearsPerFile[which],
                                                 which == allHitsFile ? Draws::allHits : Draws::random);
    }
    return files[which].entries > 0 ? &files[which] : nullptr;
}

const GeneratedFile* oddFile(std::size_t kind) {
    static std::array<GeneratedFile, oddKindCount> files;
    if (!folder().ready()) return nullptr;
    GeneratedFile& file = files[kind];
    if (file.entries != 0) return &file;
    const std::string path = folder().path(std::string(oddKinds[kind].name) + ".DAT");
    if (kind == 0) {
        file = bench::writeGeneratedFile(path, oddFileBytes / 3742, Draws::random);
        return file.entries > 0 ? &file : nullptr;
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(oddFileBytes) + 64);
    if (oddKinds[kind].piece == nullptr) {
        std::mt19937 random(911);
        // No Ctrl+Z, which would end the reading at once.
        while (bytes.size() < static_cast<std::size_t>(oddFileBytes)) {
            const auto byte = static_cast<char>(random() & 0xFF);
            if (byte != '\x1A') bytes += byte;
        }
    } else {
        while (bytes.size() < static_cast<std::size_t>(oddFileBytes)) bytes += oddKinds[kind].piece;
    }
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return nullptr;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (std::fclose(out) != 0 || !written) return nullptr;
    file = GeneratedFile{path, static_cast<std::int64_t>(bytes.size()), 1, 0};
    return &file;
}

// What one reading by the program's reader gave.
struct ReadResult {
    std::int32_t entryCount = 0;
    std::size_t hits = 0;
    bool failed = false;
};

ReadResult checkFile(const std::string& path, const ReadingPlan& plan) {
    ReadResult result;
    ErrorTrap trap;
    SystemFiles systemFiles;
    FileChannels channels(trap, systemFiles);
    HitList hits;
    RunPass pass(channels);
    result.entryCount = readOutputFile(pass, path, hits, plan);
    result.hits = hits.size();
    result.failed = pass.abandoned();
    return result;
}

bool gaveEntriesAndHits(const ReadResult& result, const GeneratedFile& file) {
    return !result.failed && result.entryCount == file.entries &&
           static_cast<std::int64_t>(result.hits) == file.hits;
}

void reportRate(benchmark::State& state, const GeneratedFile& file) {
    state.SetBytesProcessed(state.iterations() * file.bytes);
    state.counters["MB"] = static_cast<double>(file.bytes) / 1e6;
}

const GeneratedFile* fileFor(benchmark::State& state) {
    const GeneratedFile* file = generatedFile(static_cast<std::size_t>(state.range(0)));
    if (file == nullptr) state.SkipWithError("cannot write the output file");
    return file;
}

// Runs `round` once per iteration, each a reading of the whole file that
// says whether it went right; the first that did not ends the run with
// `failure`.
template <typename Round>
void readRounds(benchmark::State& state, const GeneratedFile& file, const char* failure, Round round) {
    for (auto _ : state) {
        if (!round()) {
            state.SkipWithError(failure);
            return;
        }
    }
    reportRate(state, file);
}

void readWith(benchmark::State& state, const ReadingPlan& plan) {
    const GeneratedFile* file = fileFor(state);
    if (file == nullptr) return;
    readRounds(state, *file, "the reader did not give the file's entries and hits",
               [&] { return gaveEntriesAndHits(checkFile(file->path, plan), *file); });
}

void ReaderOneThread(benchmark::State& state) { readWith(state, ReadingPlan()); }
void ReaderAllCores(benchmark::State& state) { readWith(state, ReadingPlan::forThisMachine()); }
void ReaderExact(benchmark::State& state) { readWith(state, ReadingPlan::exact()); }

void PlainParser(benchmark::State& state) {
    const GeneratedFile* file = fileFor(state);
    if (file == nullptr) return;
    std::vector<unsigned char> block(1u << 20);
    for (auto _ : state) {
        const int fd = ::open(file->path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            state.SkipWithError("cannot open the file");
            return;
        }
        const bench::PairCounts counts = bench::countPairs(fd, block);
        ::close(fd);
        if (counts.pairs != file->entries || counts.equal != file->hits) {
            state.SkipWithError("the plain parser miscounted");
            return;
        }
    }
    reportRate(state, *file);
}

void WcLines(benchmark::State& state) {
    const GeneratedFile* file = fileFor(state);
    if (file == nullptr) return;
    const std::string command = "wc -l '" + file->path + "'";
    readRounds(state, *file, "wc -l miscounted", [&] {
        std::FILE* pipe = ::popen(command.c_str(), "r");
        long long lines = -1;
        if (pipe == nullptr || std::fscanf(pipe, "%lld", &lines) != 1) lines = -1;
        if (pipe != nullptr) ::pclose(pipe);
        return lines == file->entries;
    });
}

void CatToNull(benchmark::State& state) {
    const GeneratedFile* file = fileFor(state);
    if (file == nullptr) return;
    const std::string command = "cat '" + file->path + "' > /dev/null";
    readRounds(state, *file, "cat failed", [&] { return std::system(command.c_str()) == 0; });
}

// How a file of the odd-input table is read: as CHECK reads it (regular
// lines in bulk on every core), as CHECK reads it on one thread, or every
// entry field by field.
enum OddReading : std::int64_t { asCheckDoes, oneThread, fieldByField };

void OddInput(benchmark::State& state) {
    const auto kind = static_cast<std::size_t>(state.range(0));
    const auto reading = static_cast<OddReading>(state.range(1));
    const GeneratedFile* file = oddFile(kind);
    if (file == nullptr) {
        state.SkipWithError("cannot write the file");
        return;
    }
    ReadingPlan plan = reading == fieldByField ? ReadingPlan::exact() : ReadingPlan::forThisMachine();
    if (reading == oneThread) plan.ranges.threads = 1;
    for (auto _ : state) benchmark::DoNotOptimize(checkFile(file->path, plan));
    reportRate(state, *file);
    state.SetLabel(oddKinds[kind].name);
}

// Reads the file in a forked child, so that the child's peak resident memory
// is the reading's; also reports what the child held at its start.
void PeakMemory(benchmark::State& state) {
    const GeneratedFile* file = fileFor(state);
    if (file == nullptr) return;
    const ReadingPlan plan = state.range(1) != 0 ? ReadingPlan::forThisMachine() : ReadingPlan();
    long peakKb = 0;
    long startKb = 0;
    for (auto _ : state) {
        int report[2];
        if (::pipe(report) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        const pid_t child = ::fork();
        if (child == 0) {
            rusage usage{};
            ::getrusage(RUSAGE_SELF, &usage);
            const long atStart = usage.ru_maxrss;
            const bool whole = gaveEntriesAndHits(checkFile(file->path, plan), *file);
            (void)!::write(report[1], &atStart, sizeof atStart);
            ::_exit(whole ? 0 : 1);
        }
        ::close(report[1]);
        int status = 0;
        rusage usage{};
        const bool reaped = child > 0 && ::wait4(child, &status, 0, &usage) == child;
        const bool reported = ::read(report[0], &startKb, sizeof startKb) == sizeof startKb;
        ::close(report[0]);
        if (!reaped || !reported || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the child did not read the file whole");
            return;
        }
        peakKb = usage.ru_maxrss;
    }
    state.counters["threads"] = plan.ranges.threads;
    state.counters["hits"] = static_cast<double>(file->hits);
    state.counters["peak_rss_MB"] = static_cast<double>(peakKb) / 1024.0;
    state.counters["rss_at_start_MB"] = static_cast<double>(startKb) / 1024.0;
    state.counters["limit_MB"] = 32.0 + 8.0 * static_cast<double>(file->hits) / (1024.0 * 1024.0);
}

void sizes(benchmark::internal::Benchmark* bench) {
    bench->ArgName("file")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
}

BENCHMARK(ReaderOneThread)->Apply(sizes)->Repetitions(7);
BENCHMARK(ReaderAllCores)->Apply(sizes)->Repetitions(7);
BENCHMARK(ReaderExact)->Apply(sizes)->Repetitions(5);
BENCHMARK(PlainParser)->Apply(sizes)->Repetitions(7);
BENCHMARK(WcLines)->Apply(sizes)->Repetitions(7);
BENCHMARK(CatToNull)->Apply(sizes)->Repetitions(7);
BENCHMARK(OddInput)
    ->Apply([](benchmark::internal::Benchmark* bench) {
        // The GENERATE file read each way; every odd input as CHECK reads it.
        for (const std::int64_t reading : {asCheckDoes, oneThread, fieldByField}) bench->Args({0, reading});
        for (std::int64_t kind = 1; kind < static_cast<std::int64_t>(oddKindCount); ++kind) {
            bench->Args({kind, asCheckDoes});
        }
    })
    ->ArgNames({"kind", "reading"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5);
BENCHMARK(PeakMemory)
    ->ArgsProduct({{0, 1, static_cast<std::int64_t>(allHitsFile)}, {0, 1}})
    ->ArgNames({"file", "allcores"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(1);

using bench::RepetitionRatioReporter;

void printRatios(const RepetitionRatioReporter& reporter) {
    std::printf("\nThe reader's rate / the other loop's rate on the same file (%s):\n",
                "ratio of medians [smallest, largest ratio of repetition k to repetition k]");
    for (const char* ours : {"ReaderOneThread", "ReaderAllCores", "ReaderExact"}) {
        for (const std::size_t file : {0u, 1u}) {
            const std::string args = "file:" + std::to_string(file);
            for (const char* other : {"PlainParser", "WcLines", "CatToNull"}) {
                char what[96];
                std::snprintf(what, sizeof what, "%-15s %-5s %-11s", ours, fileNames[file], other);
                reporter.printRatioOf(what, ours, other, args);
            }
        }
    }
    std::printf("\nOdd inputs of 100 MB: time / the time of a GENERATE file of the same size (%s):\n",
                "ratio of medians [smallest, largest]");
    for (std::size_t kind = 1; kind < oddKindCount; ++kind) {
        for (const int reading : {asCheckDoes, oneThread, fieldByField}) {
            const std::vector<double>* odd =
                reporter.ratesOf("OddInput", "kind:" + std::to_string(kind) + "/reading:0");
            const std::vector<double>* generated =
                reporter.ratesOf("OddInput", "kind:0/reading:" + std::to_string(reading));
            if (odd == nullptr || generated == nullptr) continue;
            char what[96];
            const char* how[] = {"as CHECK does", "on one thread", "field by field"};
            std::snprintf(what, sizeof what, "%-16s against a GENERATE file read %-14s", oddKinds[kind].name,
                          how[reading]);
            // Files of the same size: the time ratio is the inverse of the
            // rate ratio.
            RepetitionRatioReporter::printRatio(what, *generated, *odd, false);
        }
    }
}

}  // namespace
}  // namespace kelvodrum

int main(int argc, char** argv) {
    return kelvodrum::bench::runInterleaved(argc, argv, kelvodrum::printRatios);
}
