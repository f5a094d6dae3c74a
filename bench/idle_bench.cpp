// What waiting for a key costs: the real program in a pseudo-terminal, left
// alone at each screen that waits for a key, and a bare loop blocked in read()
// on a pseudo-terminal as the floor.
//
// - Idle: CPU time (/proc/PID/schedstat, in nanoseconds) and wake-ups (context
//   switches, voluntary and not, from /proc/PID/status) over a few seconds,
//   also behind the notice of a terminal too small for the screens.
//   Targets: 0% CPU and under 1 wake-up per second.
// - Key to echo: from a key byte written to the terminal to the first byte of
//   its echo, at the menu and in the file-name field. Target: within 1.5 times
//   the bare loop.

#include <benchmark/benchmark.h>
#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/pty_session.h"
#include "support/temp_folder.h"

namespace kelvodrum {
namespace {

using namespace std::chrono_literals;
using testing::PtySession;
using testing::PtySessionOptions;
using testing::TempFolder;

using Clock = std::chrono::steady_clock;

constexpr auto idleWindow = 3s;

enum class Screen { menu, namePrompt, fileError, againQuestion, sizeNotice, bareLoop };

// Starts the program (or the floor) and brings it to the screen; nullptr when
// the screen never came.
std::unique_ptr<PtySession> startAt(Screen screen, const std::string& folder) {
    PtySessionOptions options;
    options.workingDirectory = folder;
    if (screen == Screen::bareLoop) {
        options.program = BLOCKING_ECHO_BINARY;
        auto session = std::make_unique<PtySession>(options);
        if (!session->waitForText(1, 1, "ready")) return nullptr;
        return session;
    }
    if (screen == Screen::sizeNotice) {
        // The menu behind the notice of a terminal too small for it.
        options.rows = 20;
        options.columns = 60;
        auto session = std::make_unique<PtySession>(options);
        if (!session->waitForText(10, 18, "This terminal is 60 x 20.")) return nullptr;
        return session;
    }
    auto session = std::make_unique<PtySession>(options);
    if (!session->waitForText(23, 16, "╘═════════════════════════════════╛")) return nullptr;
    if (screen == Screen::menu) return session;
    session->send("g");
    if (!session->waitForText(22, 15, " (Kelvodrum.DAT) ")) return nullptr;
    if (screen == Screen::namePrompt) return session;
    if (screen == Screen::fileError) {
        session->send("no-such-folder/out.DAT\r");
        if (!session->waitForText(16, 5, "... Press <Spacebar> to resume")) return nullptr;
        return session;
    }
    session->send("\rx");
    if (!session->waitForText(12, 16, "   Success! Run GENERATE again (Y/N)?   ", 20s)) return nullptr;
    return session;
}

struct ProcessCost {
    double cpuSeconds = 0;
    double contextSwitches = 0;
};

ProcessCost costOf(pid_t pid) {
    ProcessCost cost;
    std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
    double runNanoseconds = 0;
    if (schedstat >> runNanoseconds) cost.cpuSeconds = runNanoseconds / 1e9;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("voluntary_ctxt_switches:") || line.starts_with("nonvoluntary_ctxt_switches:")) {
            cost.contextSwitches += std::stod(line.substr(line.find(':') + 1));
        }
    }
    return cost;
}

void BM_Idle(benchmark::State& state, Screen screen) {
    const TempFolder folder("idle_bench");
    for (auto _ : state) {
        auto session = startAt(screen, folder.root().string());
        if (!session) {
            state.SkipWithError("the screen never came");
            return;
        }
        session->waitForQuiet(300ms);
        const ProcessCost before = costOf(session->pid());
        const auto started = Clock::now();
        session->pump(idleWindow);
        const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
        const ProcessCost after = costOf(session->pid());
        state.SetIterationTime(seconds);
        state.counters["cpu_percent"] = 100 * (after.cpuSeconds - before.cpuSeconds) / seconds;
        state.counters["wakeups_per_s"] = (after.contextSwitches - before.contextSwitches) / seconds;
    }
}

// The time from writing a key byte to the terminal until the read that brings
// the first bytes of the answer returns (the emulator's work on them is not
// counted: the menu's answer brings its redraw along); then whatever else the key brings (the menu's redraw)
// is let through. Negative when no answer came.
double keyToEcho(PtySession& session, const std::string& key, std::chrono::milliseconds settle) {
    const std::size_t before = session.bytesReceived();
    const auto sent = Clock::now();
    session.send(key);
    if (!session.waitFor([&] { return session.bytesReceived() > before; }, "the echo")) return -1;
    const double seconds = std::chrono::duration<double>(session.lastReadTime() - sent).count();
    session.waitForQuiet(settle);
    return seconds;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Each iteration types one key on the program and one on the bare loop, in
// turn first, so both meet the same load on the machine and the same quiet
// before the key; the ratio is of the medians.
void BM_KeyToEcho(benchmark::State& state, Screen screen) {
    const TempFolder folder("idle_bench");
    auto session = startAt(screen, folder.root().string());
    auto floor = startAt(Screen::bareLoop, folder.root().string());
    if (!session || !floor) {
        state.SkipWithError("the screen never came");
        return;
    }
    session->waitForQuiet(100ms);
    const std::string key = screen == Screen::menu ? "q" : "a";
    // Long enough for the menu's redraw after the echo.
    constexpr auto settle = 20ms;
    std::vector<double> ours;
    std::vector<double> bare;
    bool oursFirst = false;
    for (auto _ : state) {
        oursFirst = !oursFirst;
        if (!oursFirst) bare.push_back(keyToEcho(*floor, "a", settle));
        ours.push_back(keyToEcho(*session, key, settle));
        if (oursFirst) bare.push_back(keyToEcho(*floor, "a", settle));
        if (bare.back() < 0 || ours.back() < 0) {
            state.SkipWithError("no echo");
            return;
        }
        state.SetIterationTime(ours.back());
    }
    state.counters["ours_us"] = median(ours) * 1e6;
    state.counters["bare_loop_us"] = median(bare) * 1e6;
    state.counters["ratio"] = median(ours) / median(bare);
}

double minimum(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}
double maximum(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

void idle(benchmark::internal::Benchmark* bench) {
    bench->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
    bench->ComputeStatistics("min", minimum)->ComputeStatistics("max", maximum)->DisplayAggregatesOnly();
}
void latency(benchmark::internal::Benchmark* bench) {
    bench->UseManualTime()->Iterations(100)->Repetitions(5)->Unit(benchmark::kMicrosecond);
    bench->ComputeStatistics("min", minimum)->ComputeStatistics("max", maximum)->DisplayAggregatesOnly();
}

BENCHMARK_CAPTURE(BM_Idle, bare_loop, Screen::bareLoop)->Apply(idle);
BENCHMARK_CAPTURE(BM_Idle, menu, Screen::menu)->Apply(idle);
BENCHMARK_CAPTURE(BM_Idle, name_prompt, Screen::namePrompt)->Apply(idle);
BENCHMARK_CAPTURE(BM_Idle, file_error, Screen::fileError)->Apply(idle);
BENCHMARK_CAPTURE(BM_Idle, again_question, Screen::againQuestion)->Apply(idle);
BENCHMARK_CAPTURE(BM_Idle, size_notice, Screen::sizeNotice)->Apply(idle);
BENCHMARK_CAPTURE(BM_KeyToEcho, menu, Screen::menu)->Apply(latency);
BENCHMARK_CAPTURE(BM_KeyToEcho, name_prompt, Screen::namePrompt)->Apply(latency);

// Prints, after the usual table, each screen's idle cost beside the bare loop's
// and each latency with its ratio to the bare loop's, as the median over the
// repetitions and their spread.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Aggregate) continue;
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
            Figures& figures = figures_[name];
            for (const auto& [counter, value] : run.counters)
                figures.counters[counter][run.aggregate_name] = value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printSummary() {
        std::printf("\nIdle at each waiting screen (median over the repetitions, [min, max]):\n");
        for (const char* screen :
             {"bare_loop", "menu", "name_prompt", "file_error", "again_question", "size_notice"}) {
            const auto found = figures_.find(std::string("BM_Idle/") + screen);
            if (found == figures_.end()) continue;
            Figures& idle = found->second;
            auto& cpu = idle.counters["cpu_percent"];
            auto& wakeups = idle.counters["wakeups_per_s"];
            std::printf("  %-15s CPU %6.2f%% [%.2f, %.2f]   wake-ups %7.1f/s [%.1f, %.1f]\n", screen,
                        cpu["median"], cpu["min"], cpu["max"], wakeups["median"], wakeups["min"],
                        wakeups["max"]);
        }
        std::printf("Key to echo (medians of 100 keys; median over the repetitions, [min, max]):\n");
        for (const char* screen : {"menu", "name_prompt"}) {
            const auto found = figures_.find(std::string("BM_KeyToEcho/") + screen);
            if (found == figures_.end()) continue;
            auto& counters = found->second.counters;
            auto& ours = counters["ours_us"];
            auto& bare = counters["bare_loop_us"];
            auto& ratio = counters["ratio"];
            std::printf(
                "  %-15s %7.1f us [%.1f, %.1f]   bare loop %7.1f us [%.1f, %.1f]   ratio %.2f [%.2f, %.2f]\n",
                screen, ours["median"], ours["min"], ours["max"], bare["median"], bare["min"], bare["max"],
                ratio["median"], ratio["min"], ratio["max"]);
        }
    }

private:
    struct Figures {
        std::map<std::string, std::map<std::string, double>> counters;
    };
    std::map<std::string, Figures> figures_;
};

}  // namespace
}  // namespace kelvodrum

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    kelvodrum::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.printSummary();
    return 0;
}
