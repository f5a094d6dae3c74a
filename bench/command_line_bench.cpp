// The command line beside the full-screen runs, both through the real binary:
// lines per second of `kelvodrum generate --years` and of a GENERATE screen
// run in a pseudo-terminal, and entries per second of `kelvodrum check` and of
// a CHECK screen run on the same file, the command's net of its start-up. The
// command line must be no slower.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "median_ratio.h"
#include "support/detached_run.h"
#include "support/pty_session.h"

namespace kelvodrum {
namespace {

using testing::DetachedRun;
using testing::PtySession;
using testing::PtySessionOptions;
using testing::runWithoutTerminal;

using Clock = std::chrono::steady_clock;

// Bytes of one year of GENERATE output; sizes are turned into lines as size / 3742 * 365, so 300
// years (1,122,600 bytes) count as 109,500 lines.
constexpr std::uintmax_t yearBytes = 3742;
constexpr int generateYears = 300;
// Each CHECK iteration is credited with 4000 * 365 = 1,460,000 entries.
constexpr int checkYears = 4000;  // about 15 MB

// A folder of the benchmark's own, removed at exit, holding the file to check.
class BenchFolder {
public:
    // Makes a fresh folder with mkdtemp, then writes check.DAT into it with a fixed seed through
    // the real binary; ready_ is true only if that GENERATE exited with 0, and the CHECK
    // benchmarks skip otherwise.
    BenchFolder() {
        char pattern[] = "/tmp/kelvodrum-command-bench-XXXXXX";
        if (mkdtemp(pattern) != nullptr) path_ = pattern;
        DetachedRun made = runWithoutTerminal(
            options({"generate", "--seed", "911", "--years", std::to_string(checkYears), "check.DAT"}),
            std::chrono::minutes(5));
        ready_ = made.status.exitedWith(0);
    }
    // Removes the folder and everything written into it, the reports and bench.DAT and screen.DAT
    // included.
    ~BenchFolder() { std::filesystem::remove_all(path_); }

    // Every run, command or screen, starts in this folder, so the bare file names passed to the
    // binary resolve inside it.
    PtySessionOptions options(std::vector<std::string> arguments) const {
        PtySessionOptions options;
        options.arguments = std::move(arguments);
        options.workingDirectory = path_.string();
        return options;
    }
    // The error_code form does not throw for a missing file; it returns
    // static_cast<std::uintmax_t>(-1) instead.
    std::uintmax_t size(const std::string& name) const {
        std::error_code ignored;
        return std::filesystem::file_size(path_ / name, ignored);
    }
    bool ready() const { return ready_; }

private:
    std::filesystem::path path_;
    bool ready_ = false;
};

// Built once, on the first call, with its GENERATE run; destroyed at program exit, removing the
// folder.
const BenchFolder& folder() {
    static const BenchFolder instance;
    return instance;
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool menuShown(PtySession& session) {
    return session.waitForText(4, 10, "This program simulates random pick-3 combinations");
}

void commandGenerate(benchmark::State& state) {
    // Builds the folder before the loop, so its 4000-year GENERATE does not fall inside the first
    // timed iteration.
    folder();
    std::int64_t lines = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const DetachedRun run =
            runWithoutTerminal(folder().options({"generate", "--seed", "41209926", "-y",
                                                 std::to_string(generateYears), "bench.DAT"}),
                               std::chrono::minutes(5));
        state.SetIterationTime(secondsSince(start));
        if (!run.status.exitedWith(0)) state.SkipWithError("generate failed");
        // Integer division drops a partial year: a file of 3742 * 300 + 100 bytes still counts as
        // 109,500 lines.
        lines += static_cast<std::int64_t>(folder().size("bench.DAT") / yearBytes * 365);
    }
    state.SetItemsProcessed(lines);
}

void screenGenerate(benchmark::State& state) {
    folder();
    std::int64_t lines = 0;
    for (auto _ : state) {
        PtySession session(folder().options({}));
        if (!menuShown(session)) state.SkipWithError("no menu");
        session.send("g");
        if (!session.waitForText(22, 15, " (Kelvodrum.DAT) ")) state.SkipWithError("no prompt");
        // The clock starts at the Enter that names the file; the run then goes on for 1.5 s of
        // pumped output before "x" is sent, and the time ends when the summary shows, so the lines
        // are whatever screen.DAT holds by then.
        const auto start = Clock::now();
        session.send("screen.DAT\r");
        session.pump(std::chrono::milliseconds(1500));
        session.send("x");
        if (!session.waitForText(12, 16, "   Success! Run GENERATE again (Y/N)?   "))
            state.SkipWithError("no summary");
        state.SetIterationTime(secondsSince(start));
        lines += static_cast<std::int64_t>(folder().size("screen.DAT") / yearBytes * 365);
    }
    state.SetItemsProcessed(lines);
}

// The screen's CHECK is timed from the Enter that names the report, after
// its process has started; so the command's time is taken net of its start:
// less the time of `kelvodrum --version` started the same way just before.
void commandCheck(benchmark::State& state) {
    // Skipping before the loop means the loop body is never entered.
    if (!folder().ready()) state.SkipWithError("no file to check");
    for (auto _ : state) {
        const auto started = Clock::now();
        // Started the same way as the check just after it, so its time stands for the process
        // start alone.
        const DetachedRun version =
            runWithoutTerminal(folder().options({"--version"}), std::chrono::minutes(1));
        const double startUp = secondsSince(started);
        const auto start = Clock::now();
        const DetachedRun run = runWithoutTerminal(folder().options({"check", "check.DAT", "command.chk"}),
                                                   std::chrono::minutes(5));
        // Net of start-up, floored at 1 microsecond so the time stays positive: a check of 0.40 s
        // after a start of 0.01 s counts as 0.39 s.
        state.SetIterationTime(std::max(secondsSince(start) - startUp, 1e-6));
        if (!run.status.exitedWith(0) || !version.status.exitedWith(0)) state.SkipWithError("check failed");
    }
    state.SetItemsProcessed(state.iterations() * checkYears * 365);
}

void screenCheck(benchmark::State& state) {
    // Unlike commandCheck, this check only needs check.DAT; the screen's start is excluded by
    // starting the clock at the report's Enter.
    if (!folder().ready()) state.SkipWithError("no file to check");
    for (auto _ : state) {
        PtySession session(folder().options({}));
        if (!menuShown(session)) state.SkipWithError("no menu");
        session.send("c");
        if (!session.waitForText(14, 15, " Enter OUTPUT file to check -> ")) state.SkipWithError("no prompt");
        session.send("check.DAT\r");
        if (!session.waitForText(18, 15, " Name the CHECK report -> ")) state.SkipWithError("no prompt");
        const auto start = Clock::now();
        session.send("screen.chk\r");
        if (!session.waitForText(12, 16, "     Success! Run CHECK again (Y/N)?    ", std::chrono::minutes(5)))
            state.SkipWithError("no summary");
        state.SetIterationTime(secondsSince(start));
    }
    state.SetItemsProcessed(state.iterations() * checkYears * 365);
}

// One iteration per repetition, nine repetitions; only the aggregates across them are reported,
// from which the median rates are taken.
BENCHMARK(commandGenerate)->UseManualTime()->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(screenGenerate)->UseManualTime()->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(commandCheck)->UseManualTime()->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(screenCheck)->UseManualTime()->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace kelvodrum

int main(int argc, char** argv) {
    // Each triple names the command benchmark, the screen benchmark it is compared with, and the
    // label for the ratio of their items_per_second.
    return kelvodrum::runWithMedianRatios(argc, argv, "items_per_second",
                                          {{"commandGenerate", "screenGenerate", "lines per second"},
                                           {"commandCheck", "screenCheck", "entries per second"}});
}
