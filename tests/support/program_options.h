#pragma once

// How a test starts a real program: which one, with what arguments,
// environment, clock, limits and user, on a terminal of what size.

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kelvodrum::testing {

using namespace std::chrono_literals;

inline constexpr std::chrono::milliseconds defaultTimeout = 5s;

// The program under test, as built next to the tests.
std::string kelvodrumBinary();

struct PtySessionOptions {
    std::string program = kelvodrumBinary();
    std::vector<std::string> arguments;  // without argv[0]
    int rows = 25;
    int columns = 80;
    std::string workingDirectory;  // empty: the test's own
    // Added to a small fixed environment (PATH, HOME, TERM, TZ, the locale and the sanitizer
    // options of the test run); the test's own environment is not passed on.
    std::vector<std::pair<std::string, std::string>> environment;
    // A frozen clock through libfaketime, e.g. "2002-10-05 12:00:00.000".
    std::optional<std::string> faketime;
    // Shared libraries loaded into the program before its own (LD_PRELOAD),
    // after libfaketime: shims that make faults from the system's calls.
    std::vector<std::string> preloadLibraries;
    std::string timeZone = "UTC";
    // RLIMIT_FSIZE of the child. SIGXFSZ stays at its default action, as a
    // user's `ulimit -f` leaves it: whether a write past the limit fails or
    // ends the program is the program's own doing.
    std::optional<rlim_t> fileSizeLimit;
    // Run the program as this user and group (root ignores file permissions).
    std::optional<std::pair<uid_t, gid_t>> runAs;
    std::string term = "xterm-256color";
    // LANG and LC_ALL of the child: the locale decides whether the program
    // sends UTF-8 glyphs or 7-bit ones.
    std::string locale = "C.UTF-8";
};

}  // namespace kelvodrum::testing
