// Start-up as the user sees it: the real program in a pseudo-terminal, from
// launch until the whole main menu is on the screen, what that costs in bytes,
// and in how many write() calls the menu reaches the terminal.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/pty_session.h"
#include "support/temp_folder.h"

namespace kelvodrum {
namespace {

using namespace std::chrono_literals;
using testing::kelvodrumBinary;
using testing::PtySession;
using testing::PtySessionOptions;
using testing::TempFolder;

// The frame's bottom row. The menu only counts as whole once this row is on the screen.
constexpr const char* menuLastRow = "╘═════════════════════════════════╛";

// Checks text at three fixed screen positions: near the top, on the Exit line and on the frame's
// last row. A menu that is only partly drawn therefore fails at least one check.
bool menuComplete(const PtySession& session) {
    return session.showsText(2, 5, "°°") && session.showsText(22, 16, "│  <X> Exit Program") &&
           session.showsText(23, 16, menuLastRow);
}

// Sends x, then requires exit status 0. Otherwise the run is marked with an error but not stopped.
void endSession(PtySession& session, benchmark::State& state) {
    session.send("x");
    if (!session.waitExit().exitedWith(0)) state.SkipWithError("the program did not end on x");
}

// Only the time from before the session starts until the whole menu shows is reported, through
// manual time. The quiet wait and the exit are left out of the timing.
void BM_StartupToWholeMenu(benchmark::State& state) {
    std::size_t bytes = 0;
    std::size_t reads = 0;
    for (auto _ : state) {
        auto started = std::chrono::steady_clock::now();
        PtySession session;
        // Google Benchmark expects the loop to be left after SkipWithError, hence the break.
        if (!session.waitFor([&] { return menuComplete(session); }, "the whole menu")) {
            state.SkipWithError("the menu never appeared");
            break;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        // Whatever start-up still sends after the menu counts towards its cost.
        session.waitForQuiet(100ms);
        // Overwritten on each pass, so the counters report the last iteration, not a sum or a
        // mean.
        bytes = session.bytesReceived();
        reads = session.readCount();
        endSession(session, state);
    }
    state.counters["menu_bytes"] = static_cast<double>(bytes);
    state.counters["reads_on_master"] = static_cast<double>(reads);
}
// UseManualTime makes the reported time the SetIterationTime values. The run count is fixed at 50.
BENCHMARK(BM_StartupToWholeMenu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

// One traced write(): its file descriptor and the bytes written.
struct TracedWrite {
    int fd = -1;
    std::string bytes;
};

// The bytes of a string as strace prints it: \xNN, octal and C escapes.
std::string unescapeTraced(std::string_view quoted) {
    std::string bytes;
    for (std::size_t i = 0; i < quoted.size(); ++i) {
        // A lone backslash at the very end is kept as a plain byte.
        if (quoted[i] != '\\' || i + 1 == quoted.size()) {
            bytes += quoted[i];
            continue;
        }
        char kind = quoted[++i];
        if (kind == 'x') {
            // Takes exactly two hex digits after x, so "\x1b" gives byte 27.
            bytes += static_cast<char>(std::stoi(std::string(quoted.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else if (kind >= '0' && kind <= '7') {
            // Reads up to three octal digits: "\033" gives 27, and "\0" followed by a non-digit
            // gives a NUL.
            std::size_t digits = 1;
            while (digits < 3 && i + digits < quoted.size() && quoted[i + digits] >= '0' &&
                   quoted[i + digits] <= '7') {
                ++digits;
            }
            bytes += static_cast<char>(std::stoi(std::string(quoted.substr(i, digits)), nullptr, 8));
            // Leaves i on the last digit; the loop's ++i then moves past it.
            i += digits - 1;
        } else {
            // Paired by position. Any escape not listed, such as \" or \\, yields the character
            // itself.
            static constexpr std::string_view from = "ntrvfab";
            static constexpr std::string_view to = "\n\t\r\v\f\a\b";
            std::size_t at = from.find(kind);
            bytes += at == std::string_view::npos ? kind : to[at];
        }
    }
    return bytes;
}

// Lines of `strace -x -s 65536 -e trace=write`: PID write(FD, "...", N) = N.
std::vector<TracedWrite> readTrace(const std::string& path) {
    std::vector<TracedWrite> writes;
    std::ifstream trace(path);
    std::string line;
    while (std::getline(trace, line)) {
        std::size_t call = line.find("write(");
        std::size_t open = line.find('"', call);
        // The last `", ` on the line closes the string. Lines without write( or without a quoted
        // string are skipped.
        std::size_t close = line.rfind("\", ");
        if (call == std::string::npos || open == std::string::npos || close == std::string::npos ||
            close <= open) {
            continue;
        }
        TracedWrite write;
        // Parses the descriptor digits that follow the six characters of "write(".
        write.fd = std::atoi(line.c_str() + call + 6);
        write.bytes = unescapeTraced(std::string_view(line).substr(open + 1, close - open - 1));
        writes.push_back(write);
    }
    return writes;
}

void BM_MenuWriteCalls(benchmark::State& state) {
    // Looks only at this fixed path. If strace is not executable there, the whole benchmark is
    // skipped.
    if (access("/usr/bin/strace", X_OK) != 0) {
        state.SkipWithError("strace is not installed");
        return;
    }
    TempFolder folder("startup_bench", TempFolder::Access::owner);
    const std::string tracePath = folder.path("writes.trace");
    for (auto _ : state) {
        PtySessionOptions options;
        options.program = "/usr/bin/strace";
        // -f follows child processes, -x prints non-printing bytes as \xNN, and -s 65536 keeps
        // long writes from being cut short in the trace. -o sends the trace to a file, so the
        // terminal sees only the program's output.
        options.arguments = {"-f", "-qq",   "-e", "trace=write", "-x",
                             "-s", "65536", "-o", tracePath,     kelvodrumBinary()};
        PtySession session(options);
        // Allows longer than the untraced run, because tracing slows start-up.
        if (!session.waitFor([&] { return menuComplete(session); }, "the whole menu", 20s)) {
            state.SkipWithError("the menu never appeared under strace");
            break;
        }
        session.waitForQuiet(200ms);
        endSession(session, state);
    }
    // Read once after the loop. With one iteration, it holds that run's writes.
    std::vector<TracedWrite> writes = readTrace(tracePath);

    // Writes up to and including the one that draws the frame's last corner.
    int callsUntilMenu = 0;
    bool menuInOneWrite = false;
    std::size_t menuWriteBytes = 0;
    for (const TracedWrite& write : writes) {
        // Counts writes to every descriptor, including the one that holds the last corner. If no
        // write holds ╛, the count is all writes and menuInOneWrite stays false.
        ++callsUntilMenu;
        if (write.bytes.find("╛") != std::string::npos) {
            // The write with the bottom corner must also carry the top corner, the title and Exit
            // for the menu to count as one write.
            menuInOneWrite = write.bytes.find("╒") != std::string::npos &&
                             write.bytes.find("Kelvodrum.EXE") != std::string::npos &&
                             write.bytes.find("Exit") != std::string::npos;
            menuWriteBytes = write.bytes.size();
            break;
        }
    }
    state.counters["write_calls_until_menu"] = callsUntilMenu;
    state.counters["menu_in_one_write"] = menuInOneWrite ? 1 : 0;
    state.counters["menu_write_bytes"] = static_cast<double>(menuWriteBytes);
    // Marks the run as failed after the counters are set, so they are still reported.
    if (!menuInOneWrite) state.SkipWithError("the menu reached the terminal in more than one write()");
}
BENCHMARK(BM_MenuWriteCalls)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvodrum

// Supplies main, which runs every registered benchmark.
BENCHMARK_MAIN();
