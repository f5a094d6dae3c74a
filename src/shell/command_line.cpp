#include "shell/command_line.h"

#include <getopt.h>

#include <charconv>
#include <limits>
#include <string_view>

#include "generator/day_table.h"
#include "shell/local_time_text.h"

namespace kelvodrum {

namespace {

// The most years whose lines all fit in the signed 32-bit line count.
constexpr std::int64_t maxYears = std::numeric_limits<std::int32_t>::max() / dayTable::dayCount;

// Long options without a short form.
constexpr int atOption = 256;
constexpr int seedOption = 257;

// A whole decimal number, all of the text, or nothing.
std::optional<std::int64_t> wholeNumber(std::string_view text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, failure] = std::from_chars(text.data(), end, value);
    if (text.empty() || failure != std::errc{} || stop != end) return std::nullopt;
    return value;
}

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

std::string quoted(std::string_view text) {
    std::string result(1, '\'');
    result += text;
    result += '\'';
    return result;
}

// getopt_long's '?' or ':' as a message, after it has looked at argv[optind - 1].
CommandLine optionError(int result, char** argv, const option* longOptions) {
    const std::string given = argv[optind - 1];
    if (result == ':') {
        for (const option* entry = longOptions; entry->name != nullptr; ++entry) {
            if (entry->val == optopt && given.rfind("--", 0) == 0)
                return usageError("option '--" + std::string(entry->name) + "' needs a value");
        }
        return usageError("option '-" + std::string(1, static_cast<char>(optopt)) + "' needs a value");
    }
    if (optopt != 0 && given.rfind("--", 0) != 0)
        return usageError("unknown option '-" + std::string(1, static_cast<char>(optopt)) + "'");
    return usageError("unknown option " + quoted(given.substr(0, given.find('='))));
}

// Starts a fresh scan of an argument list, with the messages left to us.
void restartOptionScan() {
    optind = 0;
    opterr = 0;
}

CommandLine parseGenerate(int argc, char** argv) {
    static const option longOptions[] = {
        {"years", required_argument, nullptr, 'y'},
        {"at", required_argument, nullptr, atOption},
        {"seed", required_argument, nullptr, seedOption},
        {"help", no_argument, nullptr, 'h'},
        {nullptr, 0, nullptr, 0},
    };
    CommandLine line;
    line.command = Command::generate;
    GenerateOptions& options = line.generate;
    restartOptionScan();
    for (int result; (result = getopt_long(argc, argv, ":y:h", longOptions, nullptr)) != -1;) {
        switch (result) {
            case 'y': {
                const auto years = wholeNumber(optarg);
                if (!years || *years < 1 || *years > maxYears) {
                    return usageError("the number of years must be a whole number from 1 to " +
                                      std::to_string(maxYears) + ", not " + quoted(optarg));
                }
                options.years = static_cast<std::int32_t>(*years);
                break;
            }
            case atOption:
                options.at = parseLocalTime(optarg);
                if (!options.at) {
                    return usageError(
                        "--at needs a date and time that exist, as 'YYYY-MM-DD HH:MM:SS[.mmm]', not " +
                        quoted(optarg));
                }
                break;
            case seedOption: {
                const auto seed = wholeNumber(optarg);
                if (!seed || *seed < std::numeric_limits<std::int32_t>::min() ||
                    *seed > std::numeric_limits<std::int32_t>::max()) {
                    return usageError("the seed must be a whole number from -2147483648 to 2147483647, not " +
                                      quoted(optarg));
                }
                options.seed = static_cast<std::int32_t>(*seed);
                break;
            }
            case 'h':
                return helpAsked();
            default:
                return optionError(result, argv, longOptions);
        }
    }
    if (options.at && options.seed) return usageError("--at and --seed cannot be used together");
    if (argc - optind > 1)
        return usageError("generate takes one FILE at most, not also " + quoted(argv[optind + 1]));
    if (optind < argc) options.outputFile = argv[optind];
    return line;
}

CommandLine parseCheck(int argc, char** argv) {
    static const option longOptions[] = {
        {"help", no_argument, nullptr, 'h'},
        {nullptr, 0, nullptr, 0},
    };
    CommandLine line;
    line.command = Command::check;
    restartOptionScan();
    for (int result; (result = getopt_long(argc, argv, ":h", longOptions, nullptr)) != -1;) {
        if (result == 'h') return helpAsked();
        return optionError(result, argv, longOptions);
    }
    if (argc - optind > 2)
        return usageError("check takes FILE and REPORT at most, not also " + quoted(argv[optind + 2]));
    if (optind < argc) line.check.fileToCheck = argv[optind];
    if (optind + 1 < argc) line.check.reportFile = argv[optind + 1];
    return line;
}

}  // namespace

CommandLine parseCommandLine(int argc, char** argv) {
    if (argc <= 1) return CommandLine{};

    static const option longOptions[] = {
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, 'V'},
        {nullptr, 0, nullptr, 0},
    };
    // "+": the options before the command only; the command's own come after it.
    restartOptionScan();
    for (int result; (result = getopt_long(argc, argv, "+:hV", longOptions, nullptr)) != -1;) {
        if (result == 'h') return helpAsked();
        if (result == 'V') {
            CommandLine line;
            line.command = Command::version;
            return line;
        }
        return optionError(result, argv, longOptions);
    }
    if (optind >= argc) return usageError("no command given");

    const std::string_view command = argv[optind];
    const int commandArgc = argc - optind;
    char** commandArgv = argv + optind;
    if (command == "generate") return parseGenerate(commandArgc, commandArgv);
    if (command == "check") return parseCheck(commandArgc, commandArgv);
    return usageError("unknown command " + quoted(command));
}

}  // namespace kelvodrum
