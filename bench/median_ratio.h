#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kelvodrum {

// Runs the registered benchmarks, printed as usual, then prints the ratio of
// two benchmarks' median rates (the counter named `counter`), so a figure like
// "our writer / a bare write() loop" comes out of one run.
class MedianRatioReporter : public benchmark::ConsoleReporter {
public:
    explicit MedianRatioReporter(std::string counter) : counter_(std::move(counter)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const auto rate = run.counters.find(counter_);
            if (run.aggregate_name == "median" && rate != run.counters.end()) {
                medians_[run.run_name.function_name] = rate->second.value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatio(const std::string& ours, const std::string& bare, const char* what) const {
        const auto a = medians_.find(ours);
        const auto b = medians_.find(bare);
        if (a == medians_.end() || b == medians_.end() || b->second <= 0) return;
        std::printf("%s / %s, median %s: %.0f / %.0f = %.3f\n", ours.c_str(), bare.c_str(), what, a->second,
                    b->second, a->second / b->second);
    }

private:
    std::string counter_;
    std::map<std::string, double> medians_;
};

// Two benchmarks whose median rates are compared: `ours` / `bare`, in `what`.
struct MedianRatio {
    const char* ours;
    const char* bare;
    const char* what;
};

// The main of a benchmark that closes its run with the given ratios of the
// median rates (the counter named `counter`).
inline int runWithMedianRatios(int argc, char** argv, const char* counter,
                               std::initializer_list<MedianRatio> ratios) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    MedianRatioReporter reporter(counter);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const MedianRatio& ratio : ratios) reporter.printRatio(ratio.ours, ratio.bare, ratio.what);
    return 0;
}

}  // namespace kelvodrum
