// `kelvodrum history` as a whole command on a synthetic history of 10
// million rows in New York's form (the export's 13 columns, CR LF), warm in
// the page cache, beside `wc -l` of the same file, each a process started
// the same way and timed from the fork to the exit, repetitions
// interleaved. The rows are every day from 1900-01-01 to 2199-12-31 with a
// midday and an evening draw, over and over: the history's whole span of
// years, which is the most memory the tally can take, with each draw given
// again about 90 times (no real history has 10 million distinct draws).
// Each row's peak_rss_MB is the largest peak resident memory of its runs.
// After the run: the command's rate / wc's rate, as the ratio of the medians
// and the smallest and largest ratio of repetition k to repetition k.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "generated_file.h"
#include "process_timing.h"
#include "repetition_ratios.h"

namespace kelvodrum {
namespace {

using bench::BenchFolder;
using bench::RepetitionRatioReporter;
using bench::timeCommand;

constexpr std::int64_t rowCount = 10'000'000;

struct HistoryFile {
    std::string path;
    std::int64_t bytes = 0;
};

bool leapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Every day from 1900 to 2199 as a row of New York's export.
std::string spanOfRows() {
    const int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    const auto next = [&state](int below) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<int>((state >> 20) % static_cast<std::uint64_t>(below));
    };
    std::string rows;
    for (int year = 1900; year <= 2199; ++year) {
        for (int month = 1; month <= 12; ++month) {
            const int days = monthDays[month - 1] + (month == 2 && leapYear(year) ? 1 : 0);
            for (int day = 1; day <= days; ++day) {
                const int midday = next(1000);
                const int evening = next(1000);
                char row[96];
                const int length = std::snprintf(
                    row, sizeof row, "%02d/%02d/%04d,%03d,%d,%03d,%d,%04d,,%04d,,  ,  ,05,05\r\n", month, day,
                    year, midday, midday % 28, evening, evening % 28, next(10000), next(10000));
                rows.append(row, static_cast<std::size_t>(length));
            }
        }
    }
    return rows;
}

HistoryFile writeHistory(const std::string& path) {
    HistoryFile file{path};
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return file;
    const std::string header =
        "Draw Date,Midday Daily #,Midday Daily Sum,Evening Daily #,Evening Daily Sum,Midday Win 4 #,Midday "
        "Win "
        "4 Sum,Evening Win 4 #,Evening Win 4 Sum,Midday Daily Booster,Evening Daily Booster,Midday Win 4 "
        "Booster,Evening Win 4 Booster\r\n";
    std::fwrite(header.data(), 1, header.size(), out);
    file.bytes = static_cast<std::int64_t>(header.size());
    // The whole span as often as it fits, then its first rows to make up
    // the count.
    const std::string span = spanOfRows();
    const auto spanRows = static_cast<std::int64_t>(std::count(span.begin(), span.end(), '\n'));
    for (std::int64_t copy = 0; copy < rowCount / spanRows; ++copy)
        std::fwrite(span.data(), 1, span.size(), out);
    std::size_t restEnd = 0;
    for (std::int64_t row = 0; row < rowCount % spanRows; ++row) restEnd = span.find('\n', restEnd) + 1;
    std::fwrite(span.data(), 1, restEnd, out);
    file.bytes +=
        rowCount / spanRows * static_cast<std::int64_t>(span.size()) + static_cast<std::int64_t>(restEnd);
    if (std::fclose(out) != 0) file.bytes = 0;
    return file;
}

struct Files {
    BenchFolder folder{"kelvodrum-history-bench"};
    HistoryFile history = writeHistory(folder.path("history.csv"));
};

const Files& files() {
    static const Files instance;
    return instance;
}

std::vector<std::string> historyCommand() {
    return {KELVODRUM_BINARY, "history", "-q", files().history.path};
}
std::vector<std::string> wcCommand() { return {"wc", "-l", files().history.path}; }

void History(benchmark::State& state) { timeCommand(state, files().history.bytes, historyCommand(), false); }
void WcLines(benchmark::State& state) { timeCommand(state, files().history.bytes, wcCommand(), false); }

void rounds(benchmark::internal::Benchmark* bench) {
    bench->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9);
}

BENCHMARK(History)->Apply(rounds);
BENCHMARK(WcLines)->Apply(rounds);

void printRatios(const RepetitionRatioReporter& reporter) {
    std::printf(
        "\n`kelvodrum history` on %lld rows of New York's form (%.0f MB) / `wc -l` of the same file:\n",
        static_cast<long long>(rowCount), static_cast<double>(files().history.bytes) / 1e6);
    std::printf("rate ratio of medians [smallest, largest ratio of repetition k to repetition k]\n");
    reporter.printRatioOf("History / WcLines", "History", "WcLines");
}

}  // namespace
}  // namespace kelvodrum

int main(int argc, char** argv) {
    return kelvodrum::bench::runInterleaved(argc, argv, kelvodrum::printRatios);
}
