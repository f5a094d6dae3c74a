/*
 * Parses the program's arguments with getopt_long into a CommandLine in two passes. The first pass
 * reads only the options before the command name, where help and version are the only ones
 * allowed. The second pass hands the argv slice that starts at the command name to that command's
 * parser, which reads its own options and operands. Each pass restarts getopt's global scan state
 * first. Any problem returns at once as a usageError line that carries its message. Hand-written
 * helpers check whole numbers and local date-times, and the help, version and usage-error texts
 * are built here.
 */
#include "shell/command_line.h"

#include <getopt.h>

#include <charconv>
#include <limits>
#include <string_view>

#include "generator/output_file.h"
#include "shell/shown_name.h"

namespace kelvodrum {

namespace {

// Exactly `count` decimal digits from `at`, or -1.
int digitsAt(std::string_view text, std::size_t at, std::size_t count) {
    // This guards the reads against a text too short for the field. The value -1 also stands for
    // any non-digit, so callers reject both cases through their range checks.
    if (at + count > text.size()) return -1;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        // The value is built from the left: "2024" becomes 2, 20, 202, 2024. The shown callers
        // read at most four digits, so the value stays far inside int.
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// Every fourth year is a leap year, except centuries not divisible by 400: year 100 is not a leap
// year, year 400 is.
bool leapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
    constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be 1 to 12 here. parseLocalTime tests the month before it calls this, so the
    // table index is always 0 to 11.
    return month == 2 && leapYear(year) ? 29 : days[month - 1];
}

// The most years whose lines all fit in the signed 32-bit line count.
constexpr std::int64_t maxYears = std::numeric_limits<std::int32_t>::max() / dayTable::dayCount;

// Long options without a short form.
constexpr int atOption = 256;
// These values continue from 256, past every char a short option can return, so each long-only
// option gets a case label that cannot collide.
constexpr int seedOption = 257;
constexpr int dateColumnOption = 258;
constexpr int drawColumnOption = 259;
constexpr int csvOption = 260;

// Only command and problem are set; every options struct stays at its defaults.
CommandLine usageError(std::string problem) {
    CommandLine line;
    line.command = Command::usageError;
    line.problem = std::move(problem);
    return line;
}

CommandLine helpAsked() {
    CommandLine line;
    line.command = Command::help;
    return line;
}

// getopt_long's '?' or ':' as a message, after it has looked at argv[optind - 1].
CommandLine optionError(int result, char** argv, const option* longOptions) {
    // This is the argument getopt_long consumed last, the word as it was typed, such as
    // "--years=x" or "-y".
    const std::string given = argv[optind - 1];
    // Because the optstring starts with ':', a missing value comes back as ':' instead of '?'. A
    // word starting with "--" is named by the long option whose val matches optopt; any other word
    // is named by the short letter.
    if (result == ':') {
        for (const option* entry = longOptions; entry->name != nullptr; ++entry) {
            if (entry->val == optopt && given.rfind("--", 0) == 0)
                return usageError("option '--" + std::string(entry->name) + "' needs a value");
        }
        return usageError("option '-" + std::string(1, static_cast<char>(optopt)) + "' needs a value");
    }
    // For '?', optopt holds the unknown short letter, or the val of a long option that was given a
    // value it does not take, or 0 for a long name that was not found.
    const bool longOption = given.rfind("--", 0) == 0;
    if (optopt != 0 && !longOption)
        return usageError("unknown option '-" + std::string(1, static_cast<char>(optopt)) + "'");
    // A long option known by its value but given one it does not take
    // (--help=x, --he=x).
    for (const option* entry = longOptions; optopt != 0 && entry->name != nullptr; ++entry) {
        if (entry->val == optopt)
            return usageError("option '--" + std::string(entry->name) + "' takes no value");
    }
    // What is left is an unknown long name. The part from '=' on is dropped, so "--colour=red" is
    // quoted as "--colour".
    return usageError("unknown option " + quotedText(given.substr(0, given.find('='))));
}

// What is wrong with the value of --at, which parseLocalTime refused.
std::string atProblem(std::string_view text) {
    // Position 19 is where the '.' of .mmm sits. A dot there with a length other than 23 means the
    // milliseconds had the wrong number of digits; for example ":05.5" at the end makes 21
    // characters.
    constexpr std::size_t fractionAt = 19;
    if (text.size() > fractionAt && text[fractionAt] == '.' && text.size() != fractionAt + 4) {
        return "--at takes the milliseconds as three digits ('.500' for half a second), not " +
               quotedText(text);
    }
    return "--at needs a date and time that exist, as 'YYYY-MM-DD HH:MM:SS[.mmm]', not " + quotedText(text);
}

// Starts a fresh scan of an argument list, with the messages left to us.
void restartOptionScan() {
    // glibc re-initialises its scan when optind is 0, which a second parse over another argv slice
    // needs. With opterr at 0, getopt prints no messages of its own.
    optind = 0;
    opterr = 0;
}

CommandLine parseGenerate(int argc, char** argv) {
    static const option longOptions[] = {
        {"years", required_argument, nullptr, 'y'},
        {"at", required_argument, nullptr, atOption},
        {"seed", required_argument, nullptr, seedOption},
        {"quiet", no_argument, nullptr, 'q'},
        {"help", no_argument, nullptr, 'h'},
        {nullptr, 0, nullptr, 0},
    };
    CommandLine line;
    line.command = Command::generate;
    GenerateOptions& options = line.generate;
    restartOptionScan();
    // Each result is handled as it comes, so a repeated -y keeps the last value, and the first bad
    // option ends the parse.
    for (int result; (result = getopt_long(argc, argv, ":y:qh", longOptions, nullptr)) != -1;) {
        switch (result) {
            case 'y': {
                const auto years = parseWholeNumber(optarg);
                // The allowed range is 1 to maxYears, which keeps the years times the day table's
                // day count within the signed 32-bit line count. Text that does not fit in 64 bits
                // has already come back empty from parseWholeNumber.
                if (!years || *years < 1 || *years > maxYears) {
                    return usageError("the number of years must be a whole number from 1 to " +
                                      std::to_string(maxYears) + ", not " + quotedText(optarg));
                }
                // The range check above means the narrowing keeps the value.
                options.years = static_cast<std::int32_t>(*years);
                break;
            }
            case atOption:
                // The result is stored before it is checked; a refusal returns at once, so the
                // empty value is never used.
                options.at = parseLocalTime(optarg);
                if (!options.at) return usageError(atProblem(optarg));
                break;
            case seedOption: {
                const auto seed = parseWholeNumber(optarg);
                // Parsing into 64 bits lets text such as 2147483648 be caught here instead of
                // wrapping.
                if (!seed || *seed < std::numeric_limits<std::int32_t>::min() ||
                    *seed > std::numeric_limits<std::int32_t>::max()) {
                    return usageError("the seed must be a whole number from -2147483648 to 2147483647, not " +
                                      quotedText(optarg));
                }
                options.seed = static_cast<std::int32_t>(*seed);
                break;
            }
            case 'q':
                options.quiet = true;
                break;
            case 'h':
                return helpAsked();
            default:
                return optionError(result, argv, longOptions);
        }
    }
    // This is checked after the loop, so the order of the two options on the command line makes no
    // difference.
    if (options.at && options.seed) return usageError("--at and --seed cannot be used together");
    // After the scan, getopt_long has moved the operands to argv[optind] onward. One operand is
    // FILE; a second one is quoted in the message.
    if (argc - optind > 1)
        return usageError("generate takes one FILE at most, not also " + quotedText(argv[optind + 1]));
    // With no operand, outputFile stays empty, which means the default name.
    if (optind < argc) options.outputFile = argv[optind];
    return line;
}

CommandLine parseCheck(int argc, char** argv) {
    static const option longOptions[] = {
        {"quiet", no_argument, nullptr, 'q'},
        {"help", no_argument, nullptr, 'h'},
        {nullptr, 0, nullptr, 0},
    };
    CommandLine line;
    line.command = Command::check;
    restartOptionScan();
    for (int result; (result = getopt_long(argc, argv, ":qh", longOptions, nullptr)) != -1;) {
        if (result == 'q') {
            line.check.quiet = true;
        } else if (result == 'h') {
            return helpAsked();
        } else {
            return optionError(result, argv, longOptions);
        }
    }
    // The first operand is the file to check and the second is the report. A third operand is
    // named in the error; with fewer, the missing names stay empty and the defaults apply.
    if (argc - optind > 2)
        return usageError("check takes FILE and REPORT at most, not also " + quotedText(argv[optind + 2]));
    if (optind < argc) line.check.fileToCheck = argv[optind];
    if (optind + 1 < argc) line.check.reportFile = argv[optind + 1];
    return line;
}

CommandLine parseHistory(int argc, char** argv) {
    static const option longOptions[] = {
        {"date-column", required_argument, nullptr, dateColumnOption},
        {"draw-column", required_argument, nullptr, drawColumnOption},
        {"csv", no_argument, nullptr, csvOption},
        {"quiet", no_argument, nullptr, 'q'},
        {"help", no_argument, nullptr, 'h'},
        {nullptr, 0, nullptr, 0},
    };
    CommandLine line;
    line.command = Command::history;
    HistoryOptions& options = line.history;
    restartOptionScan();
    // Only -q and -h have short forms; the column options and --csv are long only.
    for (int result; (result = getopt_long(argc, argv, ":qh", longOptions, nullptr)) != -1;) {
        switch (result) {
            case dateColumnOption:
            case drawColumnOption: {
                const std::string name = optarg;
                const bool date = result == dateColumnOption;
                // An empty value, as in "--draw-column=", is refused.
                if (name.empty())
                    return usageError(std::string(date ? "--date-column" : "--draw-column") +
                                      " needs a column's name");
                // --date-column keeps the last value given, while each --draw-column adds one more
                // column, in the order given.
                if (date) {
                    options.dateColumn = name;
                } else {
                    options.drawColumns.push_back(name);
                }
                break;
            }
            case csvOption:
                options.csv = true;
                break;
            case 'q':
                options.quiet = true;
                break;
            case 'h':
                return helpAsked();
            default:
                return optionError(result, argv, longOptions);
        }
    }
    // Unlike generate and check, history has no default file, so at least one operand is required.
    if (optind >= argc) return usageError("history needs a FILE to read (- for standard input)");
    // Every operand left after the scan is kept, in order, repeats of "-" included.
    options.files.assign(argv + optind, argv + argc);
    return line;
}

}  // namespace

CommandLine parseCommandLine(int argc, char** argv) {
    // With no argument beyond the program name, the default CommandLine selects the full-screen
    // program.
    if (argc <= 1) return CommandLine{};

    static const option longOptions[] = {
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, 'V'},
        {nullptr, 0, nullptr, 0},
    };
    // "+": the options before the command only; the command's own come after it.
    restartOptionScan();
    // Any option here other than help or version is a usage error. The first option decides, so
    // "kelvodrum -V -x" prints the version.
    for (int result; (result = getopt_long(argc, argv, "+:hV", longOptions, nullptr)) != -1;) {
        if (result == 'h') return helpAsked();
        if (result == 'V') {
            CommandLine line;
            line.command = Command::version;
            return line;
        }
        return optionError(result, argv, longOptions);
    }
    // For example, "kelvodrum --" or "kelvodrum -- " with nothing after it ends the scan with no
    // command word left.
    if (optind >= argc) return usageError("no command given");

    const std::string_view command = argv[optind];
    const int commandArgc = argc - optind;
    // The slice starts at the command name, which plays argv[0] for the sub-parser, so its scan
    // begins after it. For "kelvodrum check -q a.dat", commandArgc is 3 and commandArgv is
    // {"check", "-q", "a.dat"}.
    char** commandArgv = argv + optind;
    if (command == "generate") return parseGenerate(commandArgc, commandArgv);
    if (command == "check") return parseCheck(commandArgc, commandArgv);
    if (command == "history") return parseHistory(commandArgc, commandArgv);
    // The command names are compared exactly, so "Check" is unknown.
    return usageError("unknown command " + quotedText(command));
}

std::optional<std::int64_t> parseWholeNumber(std::string_view text) {
    // from_chars takes a minus sign only; a plus sign is the number itself.
    if (text.size() > 1 && text[0] == '+' && text[1] >= '0' && text[1] <= '9') text.remove_prefix(1);
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, failure] = std::from_chars(text.data(), end, value);
    // Empty text fails, as do trailing characters ("12x" stops before the end) and a number beyond
    // int64, which from_chars reports as result_out_of_range.
    if (text.empty() || failure != std::errc{} || stop != end) return std::nullopt;
    return value;
}

std::optional<LocalDateTime> parseLocalTime(std::string_view text) {
    // YYYY-MM-DD HH:MM:SS is 19 characters; .mmm makes 23.
    if (text.size() != 19 && text.size() != 23) return std::nullopt;
    const auto separatorAt = [&](std::size_t at, char wanted) { return text[at] == wanted; };
    // The separators are checked before any digit is read, so a date written with '/' fails here.
    if (!separatorAt(4, '-') || !separatorAt(7, '-') || !separatorAt(10, ' ') || !separatorAt(13, ':') ||
        !separatorAt(16, ':') || (text.size() == 23 && !separatorAt(19, '.'))) {
        return std::nullopt;
    }
    LocalDateTime time;
    // digitsAt gives -1 for any non-digit in a field, and the range checks below reject it.
    time.year = digitsAt(text, 0, 4);
    time.month = digitsAt(text, 5, 2);
    time.day = digitsAt(text, 8, 2);
    time.hour = digitsAt(text, 11, 2);
    time.minute = digitsAt(text, 14, 2);
    time.second = digitsAt(text, 17, 2);
    // Without .mmm, the time falls on a whole second.
    time.millisecond = text.size() == 23 ? digitsAt(text, 20, 3) : 0;
    // The month is tested before daysInMonth is called, so its table index is valid. Day 29 of
    // month 2 passes only in a leap year. The milliseconds need only the lower bound, because
    // three digits cannot exceed 999.
    if (time.year < 1 || time.month < 1 || time.month > 12 || time.day < 1 ||
        time.day > daysInMonth(time.year, time.month) || time.hour < 0 || time.hour > 23 || time.minute < 0 ||
        time.minute > 59 || time.second < 0 || time.second > 59 || time.millisecond < 0) {
        return std::nullopt;
    }
    return time;
}

std::string_view usageText() {
    // The text is a view of a string literal, so it stays valid for the whole program.
    return "Usage: kelvodrum                        the full-screen program\n"
           "       kelvodrum generate [-q] [-y N]\n"
           "                          [--at 'YYYY-MM-DD HH:MM:SS[.mmm]' | --seed N] [FILE]\n"
           "       kelvodrum check [-q] [FILE [REPORT]]\n"
           "       kelvodrum history [-q] [--csv] [--date-column NAME]\n"
           "                         [--draw-column NAME]... FILE...\n"
           "       kelvodrum -h | --help\n"
           "       kelvodrum -V | --version\n"
           "\n"
           "generate writes whole years of pick-3 draws to FILE (default Kelvodrum.DAT):\n"
           "  -y, --years N                       how many years (default 1; at least 1)\n"
           "      --at 'YYYY-MM-DD HH:MM:SS[.mmm]' seed from this local date and time\n"
           "                                      instead of the clock\n"
           "      --seed N                        use this seed (a 32-bit signed integer)\n"
           "check reads FILE (default Kelvodrum.DAT) and writes its report of the draws\n"
           "equal to their date to REPORT (default Kelvodrum.CHK), never over FILE.\n"
           "Both take:\n"
           "  -q, --quiet                         no summary line and no progress line;\n"
           "                                      errors are still reported\n"
           "\n"
           "FILE and REPORT are used exactly as given. A FILE of - is standard output for\n"
           "generate and standard input for check, a REPORT of - standard output; the\n"
           "summary then goes to standard error.\n"
           "\n"
           "history reads published pick-3 draw histories (New York's CSV export, Texas's\n"
           "rows, lines of a date and a draw; - is standard input) and reports by draw\n"
           "time the draws that equal their date, the hits a fair draw gives on average\n"
           "and the chance of at least as many, then every hit:\n"
           "      --csv                           the hits alone, as CSV\n"
           "      --date-column NAME              the date column of another header\n"
           "      --draw-column NAME              a draw column of another header, once\n"
           "                                      for each draw time\n"
           "  -q, --quiet                         no progress line and no note of\n"
           "                                      repeated draws\n"
           "\n"
           "Exit status: 0 done, 1 a file error, 2 a usage error. Ctrl+C, SIGTERM and\n"
           "SIGHUP stop generate once the year being written is complete; it then ends\n"
           "by that signal (130 for Ctrl+C). See kelvodrum(6).\n";
}

std::string versionText() {
    return std::string("kelvodrum ") + KELVODRUM_VERSION +
           "\n"
           "Copyright (C) 2026 The Kelvodrum developers\n"
           "License MIT: <https://opensource.org/license/mit>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

// The problem is printed as given, followed by a second line that points to --help; runCommandLine
// writes both on standard error.
std::string usageErrorText(std::string_view problem) {
    return "kelvodrum: " + std::string(problem) + "\nTry 'kelvodrum --help' for more information.\n";
}

}  // namespace kelvodrum
