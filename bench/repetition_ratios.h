#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "generated_file.h"

namespace kelvodrum::bench {

// Prints the runs as usual and keeps each repetition's rate (bytes per
// second), so that two loops run with interleaved repetitions can be compared
// repetition by repetition: the ratio of their medians and the smallest and
// largest ratio of repetition k to repetition k.
class RepetitionRatioReporter : public benchmark::ConsoleReporter {
public:
    RepetitionRatioReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const auto rate = run.counters.find("bytes_per_second");
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && rate != run.counters.end()) {
                rates_[run.run_name.function_name][run.run_name.args].push_back(rate->second.value);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The rates of one benchmark's repetitions; nullptr when it did not run.
    const std::vector<double>* ratesOf(const std::string& function, const std::string& args = "") const {
        const auto byFunction = rates_.find(function);
        if (byFunction == rates_.end()) return nullptr;
        const auto byArgs = byFunction->second.find(args);
        return byArgs == byFunction->second.end() ? nullptr : &byArgs->second;
    }

    // "what  ratio [low, high]", optionally with both medians in MB/s.
    static void printRatio(const char* what, const std::vector<double>& ours,
                           const std::vector<double>& theirs, bool showRates) {
        std::vector<double> ratios;
        for (std::size_t k = 0; k < std::min(ours.size(), theirs.size()); ++k)
            ratios.push_back(ours[k] / theirs[k]);
        if (ratios.empty()) return;
        const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
        std::printf("  %s %7.3f [%.3f, %.3f]", what, median(ours) / median(theirs), *low, *high);
        if (showRates) {
            const double oursMb = median(ours) / 1e6;
            const double theirsMb = median(theirs) / 1e6;
            // Rates of a few MB/s (six writes a line) keep two decimals.
            const int places = std::min(oursMb, theirsMb) < 100 ? 2 : 0;
            std::printf("  (%.*f vs %.*f MB/s)", places, oursMb, places, theirsMb);
        }
        std::printf("\n");
    }

    // printRatio of two benchmarks run on the same arguments, with both
    // medians; nothing when either did not run.
    void printRatioOf(const char* what, const std::string& ours, const std::string& theirs,
                      const std::string& args = "") const {
        const std::vector<double>* a = ratesOf(ours, args);
        const std::vector<double>* b = ratesOf(theirs, args);
        if (a != nullptr && b != nullptr) printRatio(what, *a, *b, true);
    }

private:
    std::map<std::string, std::map<std::string, std::vector<double>>> rates_;
};

// Runs the registered benchmarks with their repetitions interleaved, so that
// a slower moment of the machine falls on all of them alike, and then calls
// `printRatios` with the reporter.
template <typename PrintRatios>
int runInterleaved(int argc, char** argv, PrintRatios printRatios) {
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    RepetitionRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printRatios(reporter);
    return 0;
}

}  // namespace kelvodrum::bench
