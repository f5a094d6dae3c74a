#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "generator/clock_seed.h"

namespace kelvodrum {

// What `kelvodrum generate` was asked to do.
struct GenerateOptions {
    std::int32_t years = 1;
    // Seed from this local date and time, read as both clock readings.
    std::optional<LocalDateTime> at;
    // Seed with this number directly.
    std::optional<std::int32_t> seed;
    // As given, "-" for standard output; nothing: the default name.
    std::optional<std::string> outputFile;
    // No summary and no progress line; errors are still reported.
    bool quiet = false;
};

// What `kelvodrum check` was asked to do.
struct CheckOptions {
    // As given, "-" for standard input and standard output; nothing: the
    // default names.
    std::optional<std::string> fileToCheck;
    std::optional<std::string> reportFile;
    // No summary and no progress line; errors are still reported.
    bool quiet = false;
};

// What `kelvodrum history` was asked to do.
struct HistoryOptions {
    // The files as given, "-" for standard input; at least one.
    std::vector<std::string> files;
    // The columns of a header the program does not know: the date's and
    // one for each draw time.
    std::optional<std::string> dateColumn;
    std::vector<std::string> drawColumns;
    // The hits alone, as CSV, instead of the report.
    bool csv = false;
    // No progress line and no note of repeated draws; errors are still
    // reported.
    bool quiet = false;
};

enum class Command { fullScreen, help, version, generate, check, history, usageError };

// The parsed command line. For usageError, `problem` says what is wrong.
struct CommandLine {
    Command command = Command::fullScreen;
    GenerateOptions generate;
    CheckOptions check;
    HistoryOptions history;
    std::string problem;
};

// Reads the arguments by the GNU conventions (--opt=value or --opt value,
// options and operands in any order, "--" ends the options). No arguments at
// all means the full-screen program. getopt_long may reorder argv.
CommandLine parseCommandLine(int argc, char** argv);

// "YYYY-MM-DD HH:MM:SS" with an optional ".mmm" (three digits of
// milliseconds), read as a local date and time. Nothing for any other form or
// for a date or time that cannot be (February 30, 24:00:00, a year 0).
std::optional<LocalDateTime> parseLocalTime(std::string_view text);

// A whole decimal number, all of the text, with an optional sign ("+5",
// "-5"), or nothing.
std::optional<std::int64_t> parseWholeNumber(std::string_view text);

// What --help prints: the manual's synopsis in brief.
std::string_view usageText();

// What --version prints: the program's name and version, then its copyright
// and licence in the lines GNU programs print.
std::string versionText();

// The two lines after a usage error: what is wrong, then where to look.
std::string usageErrorText(std::string_view problem);

}  // namespace kelvodrum
