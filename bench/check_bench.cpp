// Entries per second of CHECK's output file reader on a file of over 100 MB in
// GENERATE's line format, beside a bare loop that reads the same file in the
// same 128-byte pread() blocks and only counts line ends; also the memory the
// entry lists hold per entry, as the lists count it and as the growth of the
// process's resident memory shows it.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "checker/hit_list.h"
#include "checker/output_file_reader.h"
#include "median_ratio.h"
#include "services/error_trap.h"
#include "services/file_channels.h"

namespace kelvodrum {
namespace {

constexpr std::size_t fileBytesWanted = 100u << 20;

// The labels of a 365-day year, month * 100 + day.
std::vector<std::string> yearLabels() {
    const int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    std::vector<std::string> labels;
    for (int month = 1; month <= 12; ++month) {
        for (int day = 1; day <= monthDays[month - 1]; ++day)
            labels.push_back(std::to_string(month * 100 + day));
    }
    return labels;
}

// Whole cycles of "label  ddd" CR LF lines until the file passes 100 MB.
class LargeOutputFile {
public:
    LargeOutputFile() : name_("/tmp/kelvodrum-check-bench-" + std::to_string(getpid()) + ".DAT") {
        std::FILE* file = std::fopen(name_.c_str(), "wb");
        if (file == nullptr) return;
        const std::vector<std::string> labels = yearLabels();
        std::uint32_t state = 12345;
        while (bytes_ < fileBytesWanted) {
            for (const std::string& label : labels) {
                state = state * 1103515245u + 12345u;
                char line[16];
                const int length =
                    std::snprintf(line, sizeof line, "%s  %03u\r\n", label.c_str(), (state >> 16) % 1000u);
                std::fwrite(line, 1, static_cast<std::size_t>(length), file);
                bytes_ += static_cast<std::size_t>(length);
                ++lines_;
            }
        }
        std::fclose(file);
    }
    ~LargeOutputFile() { std::remove(name_.c_str()); }

    const std::string& name() const { return name_; }
    std::size_t bytes() const { return bytes_; }
    std::int64_t lines() const { return lines_; }

private:
    std::string name_;
    std::size_t bytes_ = 0;
    std::int64_t lines_ = 0;
};

const LargeOutputFile& largeFile() {
    static const LargeOutputFile file;
    return file;
}

// The process's resident memory, from /proc/self/statm.
std::size_t residentBytes() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    unsigned long sizePages = 0;
    unsigned long residentPages = 0;
    if (statm == nullptr) return 0;
    if (std::fscanf(statm, "%lu %lu", &sizePages, &residentPages) != 2) residentPages = 0;
    std::fclose(statm);
    return residentPages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

void readerEntries(benchmark::State& state) {
    const LargeOutputFile& file = largeFile();
    std::int32_t entryCount = 0;
    double listBytesPerEntry = 0;
    double residentBytesPerEntry = 0;
    for (auto _ : state) {
        ErrorTrap trap;
        bool failed = false;
        trap.arm([&] { failed = true; });
        FileChannels channels(trap);
        const std::size_t residentBefore = residentBytes();
        HitList hits;
        entryCount = 0;
        RunPass pass(trap);
        readOutputFile(pass, channels, file.name(), entryCount, hits);
        if (failed || entryCount != file.lines()) {
            state.SkipWithError("the file did not read back whole");
            return;
        }
        listBytesPerEntry = static_cast<double>(hits.bytesReserved()) / entryCount;
        residentBytesPerEntry = static_cast<double>(residentBytes() - residentBefore) / entryCount;
    }
    state.SetItemsProcessed(state.iterations() * entryCount);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.bytes()));
    state.counters["list_bytes_per_entry"] = listBytesPerEntry;
    state.counters["resident_bytes_per_entry"] = residentBytesPerEntry;
}

void bareLineEndCount(benchmark::State& state) {
    const LargeOutputFile& file = largeFile();
    std::int64_t lineEnds = 0;
    for (auto _ : state) {
        const int fd = open(file.name().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            state.SkipWithError("cannot open the file");
            return;
        }
        unsigned char block[128];
        off_t position = 0;
        lineEnds = 0;
        for (ssize_t got; (got = pread(fd, block, sizeof block, position)) > 0; position += got) {
            for (ssize_t i = 0; i < got; ++i) lineEnds += block[i] == '\n';
        }
        close(fd);
        benchmark::DoNotOptimize(lineEnds);
    }
    if (lineEnds != file.lines()) state.SkipWithError("line ends miscounted");
    state.SetItemsProcessed(state.iterations() * lineEnds);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.bytes()));
}

BENCHMARK(readerEntries)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(bareLineEndCount)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace kelvodrum

int main(int argc, char** argv) {
    return kelvodrum::runWithMedianRatio(argc, argv, "bytes_per_second", "readerEntries", "bareLineEndCount",
                                         "bytes per second");
}
