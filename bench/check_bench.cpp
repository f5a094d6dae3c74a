// CHECK's output file reader with its hit collection, on files of 10 and 100
// million entries (about 100 MB and 1 GB) in GENERATE's line format that the
// benchmark writes into a temporary folder of its own and deletes at the end.
// Side by side in one run, on the same file, warm in the page cache:
// - CheckReader: readOutputFile through real channels into the run's hit list;
// - PlainParser: a plain C loop that reads 1 MB blocks with read() and parses
//   the pairs of integers, counting entries and equal pairs (the practical
//   limit for this job);
// - WcLines: `wc -l` on the file;
// - Bare128Pread: a bare loop of 128-byte pread() calls that counts line ends.
// Benchmark argument file:0 is the file of 10 million entries, file:1 that of
// 100 million, file:2 (only for PeakMemory) 10 million that are all hits.
// The repetitions (7, and 5 of the slow 128-byte loop) run interleaved; after the run each size's ratios of
// CheckReader's rate to the others are printed: the ratio of the medians and
// the smallest and largest ratio of one repetition to the same repetition of
// the other.
// PeakMemory reads each file in a forked child and reports the child's peak
// resident memory (ru_maxrss), and the part of it the child had at the start;
// also for a third file of 10 million entries that are all hits.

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
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "checker/check_report.h"
#include "checker/output_file_reader.h"
#include "services/error_trap.h"
#include "services/file_channels.h"

namespace kelvodrum {
namespace {

constexpr int daysPerYear = 365;
// Whole years of lines, as GENERATE writes them: the first with at least 10
// million entries, the first with at least 100 million, and again 10 million
// where every entry is a hit (every line "911  911"), the hit list's worst case.
constexpr std::array<std::int64_t, 3> yearsPerFile = {27'398, 273'973, 27'398};
const char* const fileNames[] = {"10M", "100M", "10M-all-hits"};
constexpr std::size_t allHitsFile = 2;

// The 365 day labels, month * 100 + day.
std::vector<std::string> dayLabels() {
    const int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    std::vector<std::string> labels;
    for (int month = 1; month <= 12; ++month) {
        for (int day = 1; day <= monthDays[month - 1]; ++day)
            labels.push_back(std::to_string(month * 100 + day));
    }
    return labels;
}

// One output file in GENERATE's format: "label  ddd" CR LF per line, the draws
// from a fixed pseudo-random sequence. Knows its entries and hits.
struct OutputFile {
    std::string path;
    std::int64_t bytes = 0;
    std::int64_t entries = 0;
    std::int64_t hits = 0;
};

OutputFile writeOutputFile(const std::string& path, std::int64_t years, bool everyEntryAHit) {
    OutputFile file{path};
    const std::vector<std::string> labels = dayLabels();
    std::vector<int> labelValues;
    for (const std::string& label : labels) labelValues.push_back(std::stoi(label));
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return file;
    std::string chunk;
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    for (std::int64_t year = 0; year < years; ++year) {
        for (std::size_t day = 0; day < labels.size(); ++day) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            const int draw = everyEntryAHit ? 911 : static_cast<int>((state >> 20) % 1000);
            const char digits[3] = {static_cast<char>('0' + draw / 100),
                                    static_cast<char>('0' + draw / 10 % 10),
                                    static_cast<char>('0' + draw % 10)};
            chunk += everyEntryAHit ? "911" : labels[day];
            chunk += "  ";
            chunk.append(digits, 3);
            chunk += "\r\n";
            if (everyEntryAHit || draw == labelValues[day]) ++file.hits;
        }
        if (chunk.size() >= (1u << 20)) {
            std::fwrite(chunk.data(), 1, chunk.size(), out);
            file.bytes += static_cast<std::int64_t>(chunk.size());
            chunk.clear();
        }
    }
    std::fwrite(chunk.data(), 1, chunk.size(), out);
    file.bytes += static_cast<std::int64_t>(chunk.size());
    file.entries = years * daysPerYear;
    if (std::fclose(out) != 0) file.entries = -1;
    return file;
}

// The temporary folder and the two files in it, made on first use and deleted
// when the benchmark ends.
class BenchFiles {
public:
    BenchFiles() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kelvodrum-check-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
    }
    ~BenchFiles() {
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }
    BenchFiles(const BenchFiles&) = delete;
    BenchFiles& operator=(const BenchFiles&) = delete;

    const OutputFile* file(std::size_t which) {
        if (folder_.empty()) return nullptr;
        if (files_[which].entries == 0) {
            files_[which] = writeOutputFile(folder_ + "/" + fileNames[which] + ".DAT", yearsPerFile[which],
                                            which == allHitsFile);
        }
        return files_[which].entries > 0 ? &files_[which] : nullptr;
    }

private:
    std::string folder_;
    std::array<OutputFile, 3> files_;
};

BenchFiles& benchFiles() {
    static BenchFiles files;
    return files;
}

const OutputFile* fileFor(benchmark::State& state) {
    const OutputFile* file = benchFiles().file(static_cast<std::size_t>(state.range(0)));
    if (file == nullptr) state.SkipWithError("cannot write the output file");
    return file;
}

void reportRate(benchmark::State& state, const OutputFile& file) {
    state.SetBytesProcessed(state.iterations() * file.bytes);
    state.SetItemsProcessed(state.iterations() * file.entries);
    state.counters["MB"] = static_cast<double>(file.bytes) / 1e6;
}

// The entry count and hits of one reading by the program's reader.
struct ReadResult {
    std::int32_t entryCount = 0;
    std::size_t hits = 0;
    bool failed = false;
};

ReadResult checkFile(const std::string& path) {
    ReadResult result;
    ErrorTrap trap;
    trap.arm([&] { result.failed = true; });
    FileChannels channels(trap);
    HitList hits;
    RunPass pass(channels);
    result.entryCount = readOutputFile(pass, path, hits);
    result.hits = hits.size();
    return result;
}

void CheckReader(benchmark::State& state) {
    const OutputFile* file = fileFor(state);
    if (file == nullptr) return;
    for (auto _ : state) {
        const ReadResult result = checkFile(file->path);
        if (result.failed || result.entryCount != file->entries ||
            static_cast<std::int64_t>(result.hits) != file->hits) {
            state.SkipWithError("the reader did not give the file's entries and hits");
            return;
        }
    }
    reportRate(state, *file);
    state.counters["hits"] = static_cast<double>(file->hits);
}

void PlainParser(benchmark::State& state) {
    const OutputFile* file = fileFor(state);
    if (file == nullptr) return;
    std::vector<unsigned char> block(1u << 20);
    for (auto _ : state) {
        const int fd = ::open(file->path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            state.SkipWithError("cannot open the file");
            return;
        }
        std::int64_t pairs = 0;
        std::int64_t equal = 0;
        std::uint32_t number = 0;
        std::uint32_t first = 0;
        bool inNumber = false;
        bool haveFirst = false;
        for (ssize_t got; (got = ::read(fd, block.data(), block.size())) > 0;) {
            for (ssize_t i = 0; i < got; ++i) {
                const unsigned digit = block[static_cast<std::size_t>(i)] - '0';
                if (digit <= 9) {
                    number = number * 10 + digit;
                    inNumber = true;
                } else if (inNumber) {
                    if (haveFirst) {
                        ++pairs;
                        equal += first == number;
                    } else {
                        first = number;
                    }
                    haveFirst = !haveFirst;
                    number = 0;
                    inNumber = false;
                }
            }
        }
        ::close(fd);
        if (pairs != file->entries || equal != file->hits) {
            state.SkipWithError("the plain parser miscounted");
            return;
        }
    }
    reportRate(state, *file);
}

void WcLines(benchmark::State& state) {
    const OutputFile* file = fileFor(state);
    if (file == nullptr) return;
    const std::string command = "wc -l < '" + file->path + "'";
    for (auto _ : state) {
        std::FILE* pipe = ::popen(command.c_str(), "r");
        long long lines = -1;
        if (pipe == nullptr || std::fscanf(pipe, "%lld", &lines) != 1) lines = -1;
        if (pipe != nullptr) ::pclose(pipe);
        if (lines != file->entries) {
            state.SkipWithError("wc -l miscounted");
            return;
        }
    }
    reportRate(state, *file);
}

void Bare128Pread(benchmark::State& state) {
    const OutputFile* file = fileFor(state);
    if (file == nullptr) return;
    for (auto _ : state) {
        const int fd = ::open(file->path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            state.SkipWithError("cannot open the file");
            return;
        }
        unsigned char block[128];
        off_t position = 0;
        std::int64_t lineEnds = 0;
        for (ssize_t got; (got = ::pread(fd, block, sizeof block, position)) > 0; position += got) {
            for (ssize_t i = 0; i < got; ++i) lineEnds += block[i] == '\n';
        }
        ::close(fd);
        if (lineEnds != file->entries) {
            state.SkipWithError("line ends miscounted");
            return;
        }
    }
    reportRate(state, *file);
}

// Reads the file in a forked child, so that the child's peak resident memory
// is the reading's; also reports what the child held at its start.
void PeakMemory(benchmark::State& state) {
    const OutputFile* file = fileFor(state);
    if (file == nullptr) return;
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
            const ReadResult result = checkFile(file->path);
            const bool whole = !result.failed && result.entryCount == file->entries &&
                               static_cast<std::int64_t>(result.hits) == file->hits;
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
    state.counters["entries"] = static_cast<double>(file->entries);
    state.counters["hits"] = static_cast<double>(file->hits);
    state.counters["peak_rss_MB"] = static_cast<double>(peakKb) / 1024.0;
    state.counters["rss_at_start_MB"] = static_cast<double>(startKb) / 1024.0;
}

void sizes(benchmark::internal::Benchmark* bench) {
    bench->ArgName("file")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
}

BENCHMARK(CheckReader)->Apply(sizes)->Repetitions(7);
BENCHMARK(PlainParser)->Apply(sizes)->Repetitions(7);
BENCHMARK(WcLines)->Apply(sizes)->Repetitions(7);
BENCHMARK(Bare128Pread)->Apply(sizes)->Repetitions(5);
BENCHMARK(PeakMemory)->Apply(sizes)->Arg(allHitsFile)->Repetitions(1);

// Prints the runs as usual and keeps each repetition's rate, then the ratios
// of CheckReader to each other loop, per file.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const auto rate = run.counters.find("bytes_per_second");
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && rate != run.counters.end()) {
                rates_[run.run_name.function_name][run.run_name.args].push_back(rate->second.value);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    RatioReporter() : ConsoleReporter(OO_Tabular) {}

    void printRatios() const {
        const auto ours = rates_.find("CheckReader");
        if (ours == rates_.end()) return;
        std::printf("\nCheckReader's rate / the other loop's rate on the same file (%s):\n",
                    "ratio of medians [smallest, largest ratio of repetition k to repetition k]");
        for (const auto& [args, ourRates] : ours->second) {
            for (const char* other : {"PlainParser", "WcLines", "Bare128Pread"}) {
                const auto found = rates_.find(other);
                if (found == rates_.end() || found->second.count(args) == 0) continue;
                const std::vector<double>& theirs = found->second.at(args);
                std::vector<double> ratios;
                for (std::size_t k = 0; k < std::min(ourRates.size(), theirs.size()); ++k) {
                    ratios.push_back(ourRates[k] / theirs[k]);
                }
                if (ratios.empty()) continue;
                const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
                const std::size_t which = std::stoul(args.substr(args.find(':') + 1));
                std::printf("  %-12s %-13s %.3f [%.3f, %.3f]  (%.0f vs %.0f MB/s, %zu repetitions)\n",
                            fileNames[which], other, median(ourRates) / median(theirs), *low, *high,
                            median(ourRates) / 1e6, median(theirs) / 1e6, ratios.size());
            }
        }
    }

private:
    static double median(std::vector<double> values) {
        std::sort(values.begin(), values.end());
        const std::size_t n = values.size();
        return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    }

    std::map<std::string, std::map<std::string, std::vector<double>>> rates_;
};

}  // namespace
}  // namespace kelvodrum

int main(int argc, char** argv) {
    // Repetitions of the loops take turns, so that a slower moment of the
    // machine falls on all of them alike.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    kelvodrum::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.printRatios();
    return 0;
}
