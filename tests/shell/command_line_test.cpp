/*
 * Tests parseCommandLine and the texts the command line prints. Arguments go in as main would
 * receive them and come back as a CommandLine: a command, its options for generate, check or
 * history, and on a usage error a problem text. The cases follow GNU option rules: clustered and
 * attached short options, long options with = or a separate value, abbreviated long options,
 * options after operands, and -- to end them. parseLocalTime, the usage text and the version text
 * are checked too.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace kelvodrum {
namespace {

// Puts the program's name first, then points argv into the strings only after that insert, so no
// reallocation moves them. argv ends with a null pointer that argc does not count.
CommandLine parse(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "kelvodrum");
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    return parseCommandLine(static_cast<int>(arguments.size()), argv.data());
}

// No arguments at all start the full-screen program rather than giving a usage error.
TEST(CommandLineTest, NoArgumentsIsTheFullScreenProgram) {
    EXPECT_EQ(parse({}).command, Command::fullScreen);
}

// Help wins wherever it stands: before or after a command, after an operand, abbreviated as --he,
// or clustered with -V.
TEST(CommandLineTest, HelpAndVersionWhereverTheyStand) {
    const std::vector<std::vector<std::string>> helps = {{"-h"},
                                                         {"--help"},
                                                         {"--he"},
                                                         {"-h", "generate"},
                                                         {"generate", "--help"},
                                                         {"generate", "x", "-h"},
                                                         {"check", "-h"},
                                                         {"-hV"}};
    for (const auto& arguments : helps) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        EXPECT_EQ(parse(arguments).command, Command::help);
    }
    EXPECT_EQ(parse({"-V"}).command, Command::version);
    EXPECT_EQ(parse({"--version"}).command, Command::version);
}

// Each row gives the years, file and seed expected. Years default to 1, and file and seed stay
// empty unless given.
TEST(CommandLineTest, GenerateOptionsInEveryGnuForm) {
    struct Case {
        std::vector<std::string> arguments;
        std::int32_t years;
        std::optional<std::string> file;
        std::optional<std::int32_t> seed;
    };
    // Rows cover a leading plus, a seed starting with a minus taken as the option's value, - and
    // an empty string as files, and the last of two -y options winning.
    const std::vector<Case> cases = {
        {{"generate"}, 1, {}, {}},
        {{"generate", "out.dat"}, 1, "out.dat", {}},
        {{"generate", "-y", "3"}, 3, {}, {}},
        {{"generate", "-y", "+3", "-"}, 3, "-", {}},  // "-" is standard output
        {{"generate", ""}, 1, "", {}},                // given, so not the default
        {{"generate", "-y3", "f"}, 3, "f", {}},
        {{"generate", "--years", "12", "f"}, 12, "f", {}},
        {{"generate", "--years=12"}, 12, {}, {}},
        {{"generate", "f", "--years=2"}, 2, "f", {}},  // options after the file too
        {{"generate", "--seed", "-5"}, 1, {}, -5},
        {{"generate", "--seed", "+5"}, 1, {}, 5},
        {{"generate", "--seed=2147483647", "-y", "5883516"}, 5883516, {}, 2147483647},
        {{"generate", "--seed", "-2147483648"}, 1, {}, std::numeric_limits<std::int32_t>::min()},
        {{"generate", "--", "-y"}, 1, "-y", {}},          // "--" ends the options
        {{"generate", "-y", "1", "-y", "4"}, 4, {}, {}},  // the last one counts
        {{"--", "generate", "f"}, 1, "f", {}},
    };
    // ASSERT stops a row at a wrong command and prints its problem, so the field checks never read
    // a failed parse.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const CommandLine line = parse(c.arguments);
        ASSERT_EQ(line.command, Command::generate) << line.problem;
        EXPECT_EQ(line.generate.years, c.years);
        EXPECT_EQ(line.generate.outputFile, c.file);
        EXPECT_EQ(line.generate.seed, c.seed);
        // Without --at, the date and time stay empty.
        EXPECT_FALSE(line.generate.at);
    }
}

// The --at value keeps its blank, so it arrives as one argument. Three digits after the point are
// milliseconds, and with no fraction they are 0.
TEST(CommandLineTest, AtGivesTheLocalDateAndTime) {
    const CommandLine line = parse({"generate", "--at", "2002-10-05 12:00:00.250", "-y", "2"});
    ASSERT_EQ(line.command, Command::generate) << line.problem;
    ASSERT_TRUE(line.generate.at);
    const LocalDateTime& at = *line.generate.at;
    EXPECT_EQ(at.year, 2002);
    EXPECT_EQ(at.month, 10);
    EXPECT_EQ(at.day, 5);
    EXPECT_EQ(at.hour, 12);
    EXPECT_EQ(at.minute, 0);
    EXPECT_EQ(at.second, 0);
    EXPECT_EQ(at.millisecond, 250);
    EXPECT_EQ(line.generate.years, 2);
    EXPECT_EQ(parse({"generate", "--at=2025-12-31 23:59:59"}).generate.at->millisecond, 0);
}

// Check's two optional names fill the file to check and then the report. After --, a name may
// start with a minus, and - is kept as given for both.
TEST(CommandLineTest, CheckTakesUpToTwoNames) {
    const CommandLine none = parse({"check"});
    ASSERT_EQ(none.command, Command::check);
    EXPECT_FALSE(none.check.fileToCheck);
    EXPECT_FALSE(none.check.reportFile);
    const CommandLine both = parse({"check", "in.dat", "out.chk"});
    ASSERT_EQ(both.command, Command::check);
    EXPECT_EQ(both.check.fileToCheck, "in.dat");
    EXPECT_EQ(both.check.reportFile, "out.chk");
    EXPECT_EQ(parse({"check", "--", "-odd.dat"}).check.fileToCheck, "-odd.dat");
    const CommandLine streams = parse({"check", "-", "-"});
    EXPECT_EQ(streams.check.fileToCheck, "-");
    EXPECT_EQ(streams.check.reportFile, "-");
}

// Files, - and a name after -- collect in order. --draw-column repeats and adds to a list, while
// -q and --csv are flags that may stand between files.
TEST(CommandLineTest, HistoryTakesFilesAndTheColumnsOfAnotherHeader) {
    const CommandLine line = parse({"history", "ny.csv", "--draw-column", "Midday", "-", "--date-column=When",
                                    "-q", "--csv", "--draw-column=Evening", "--", "--odd.csv"});
    ASSERT_EQ(line.command, Command::history);
    EXPECT_EQ(line.history.files, (std::vector<std::string>{"ny.csv", "-", "--odd.csv"}));
    EXPECT_EQ(line.history.dateColumn, "When");
    EXPECT_EQ(line.history.drawColumns, (std::vector<std::string>{"Midday", "Evening"}));
    EXPECT_TRUE(line.history.quiet);
    EXPECT_TRUE(line.history.csv);
    const CommandLine plain = parse({"history", "a.csv"});
    // Without options the flags are off and no date column is set.
    EXPECT_FALSE(plain.history.quiet || plain.history.csv || plain.history.dateColumn);
    EXPECT_TRUE(plain.history.drawColumns.empty());

    // An empty column name is refused whether it is given after = or as its own argument, and the
    // options of other commands are unknown here.
    const struct {
        std::vector<std::string> arguments;
        std::string problem;
    } errors[] = {
        {{"history"}, "history needs a FILE to read (- for standard input)"},
        {{"history", "-q"}, "history needs a FILE to read (- for standard input)"},
        {{"history", "--date-column="}, "--date-column needs a column's name"},
        {{"history", "--draw-column", "", "a"}, "--draw-column needs a column's name"},
        {{"history", "--draw-column"}, "option '--draw-column' needs a value"},
        {{"history", "--csv=yes", "a"}, "option '--csv' takes no value"},
        {{"history", "--years", "2", "a"}, "unknown option '--years'"},
    };
    for (const auto& c : errors) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const CommandLine error = parse(c.arguments);
        EXPECT_EQ(error.command, Command::usageError);
        EXPECT_EQ(error.problem, c.problem);
    }
    // Help needs no file, even for history.
    EXPECT_EQ(parse({"history", "-h"}).command, Command::help);
}

// -qy2 is a cluster: the flag q, then y with 2 attached. --quiet between the two check names does
// not shift them, so b is still the report.
TEST(CommandLineTest, QuietInEitherFormForBothCommands) {
    EXPECT_FALSE(parse({"generate"}).generate.quiet);
    EXPECT_FALSE(parse({"check"}).check.quiet);
    EXPECT_TRUE(parse({"generate", "-q", "-y", "2"}).generate.quiet);
    EXPECT_TRUE(parse({"generate", "-qy2"}).generate.quiet);
    EXPECT_TRUE(parse({"generate", "f", "--quiet"}).generate.quiet);
    EXPECT_TRUE(parse({"check", "-q", "a", "b"}).check.quiet);
    const CommandLine check = parse({"check", "a", "--quiet", "b"});
    EXPECT_TRUE(check.check.quiet);
    EXPECT_EQ(check.check.reportFile, "b");
    // A flag given a value with = is refused.
    EXPECT_EQ(parse({"check", "--quiet=1"}).problem, "option '--quiet' takes no value");
}

// Only part of each problem is matched, with find, so each case names the words that set it apart.
// Abbreviations are reported under the full option name, as --vers shows.
TEST(CommandLineTest, UsageErrorsSayWhatIsWrong) {
    struct Case {
        std::vector<std::string> arguments;
        std::string problem;
    };
    // Years run from 1 to 5883516 and the seed over the whole 32-bit range. A number takes at most
    // one sign and no other text, an empty value is refused, and so is a value of twenty digits.
    const std::vector<Case> cases = {
        {{"frob"}, "unknown command 'frob'"},
        {{"--"}, "no command given"},
        {{"--frob"}, "unknown option '--frob'"},
        {{"-x"}, "unknown option '-x'"},
        {{"generate", "--frob=1"}, "unknown option '--frob'"},
        {{"generate", "-z"}, "unknown option '-z'"},
        {{"check", "--years", "2"}, "unknown option '--years'"},
        {{"--help=x"}, "option '--help' takes no value"},
        {{"--vers=1"}, "option '--version' takes no value"},
        {{"generate", "--he=x"}, "option '--help' takes no value"},
        {{"check", "--help="}, "option '--help' takes no value"},
        {{"generate", "-y"}, "option '-y' needs a value"},
        {{"generate", "--years"}, "option '--years' needs a value"},
        {{"generate", "--at"}, "option '--at' needs a value"},
        {{"generate", "--seed"}, "option '--seed' needs a value"},
        {{"generate", "-y", "0"}, "from 1 to 5883516, not '0'"},
        {{"generate", "-y", "-3"}, "not '-3'"},
        {{"generate", "-y", "2x"}, "not '2x'"},
        {{"generate", "--years="}, "not ''"},
        {{"generate", "-y", "5883517"}, "not '5883517'"},
        {{"generate", "-y", "99999999999999999999"}, "not '99999999999999999999'"},
        {{"generate", "--seed", "2147483648"}, "from -2147483648 to 2147483647, not '2147483648'"},
        {{"generate", "--seed", "12.5"}, "not '12.5'"},
        {{"generate", "--seed", "+-5"}, "not '+-5'"},
        {{"generate", "--seed", "++5"}, "not '++5'"},
        {{"generate", "-y", "+"}, "not '+'"},
        {{"generate", "--at", "2002-02-29 12:00:00"}, "not '2002-02-29 12:00:00'"},
        {{"generate", "--at", "2002-10-05"}, "'YYYY-MM-DD HH:MM:SS[.mmm]'"},
        {{"generate", "--at", "2002-10-05 00:00:00.5"},
         "--at takes the milliseconds as three digits ('.500' for half a second), not '2002-10-05 "
         "00:00:00.5'"},
        {{"generate", "--at", "2002-10-05 00:00:00.1234"}, "milliseconds as three digits"},
        {{"generate", "--at", "2002-10-05 12:00:00", "--seed", "1"},
         "--at and --seed cannot be used together"},
        {{"generate", "a", "b"}, "one FILE at most, not also 'b'"},
        {{"check", "a", "b", "c"}, "FILE and REPORT at most, not also 'c'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const CommandLine line = parse(c.arguments);
        EXPECT_EQ(line.command, Command::usageError);
        EXPECT_NE(line.problem.find(c.problem), std::string::npos) << line.problem;
    }
}

// Only real calendar times pass. 2000 and 2004 have 29 February but 1900 does not, years run from
// 0001 to 9999, hours from 00 to 23, and minutes and seconds from 00 to 59. Fields are zero-padded
// to their width, with a blank between date and time, and a fraction has exactly three digits.
TEST(LocalTimeTextTest, OnlyDatesAndTimesThatExist) {
    const std::vector<std::string> good = {"2004-02-29 00:00:00", "2000-02-29 23:59:59.999",
                                           "0001-01-01 00:00:00", "9999-12-31 12:30:15.001"};
    for (const std::string& text : good) EXPECT_TRUE(parseLocalTime(text)) << text;
    const std::vector<std::string> bad = {
        "1900-02-29 00:00:00",      "2002-04-31 00:00:00", "2002-13-01 00:00:00",
        "2002-00-10 00:00:00",      "0000-01-01 00:00:00", "2002-10-05 24:00:00",
        "2002-10-05 12:60:00",      "2002-10-05 12:00:60", "2002-10-05 12:00:00.5",
        "2002-10-05 12:00:00.1234", "2002-10-05T12:00:00", "2002-1-05 12:00:00",
        "2002-10-05 12:00:0a",      "+002-10-05 12:00:00", ""};
    for (const std::string& text : bad) EXPECT_FALSE(parseLocalTime(text)) << text;
}

TEST(UsageTextTest, EveryLineFitsAnEightyColumnTerminal) {
    // A line of 80 columns or more wraps, or leaves the cursor in the last
    // column, on the narrowest common terminal.
    for (const std::string& text : {std::string(usageText()), versionText()}) {
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_LT(line.size(), 80U) << line;
            // Printable ASCII only, so each character takes one column and the length in bytes is
            // the width.
            for (const char c : line) EXPECT_TRUE(c >= ' ' && c <= '~') << "not one column: " << line;
        }
    }
}

TEST(VersionTextTest, CopyrightAndLicenceAsGnuProgramsPrintThem) {
    const std::string text = versionText();
    std::smatch parts;
    ASSERT_TRUE(
        std::regex_match(text, parts,
                         std::regex("kelvodrum [0-9]+\\.[0-9]+\\.[0-9]+\n"
                                    "Copyright \\(C\\) ([0-9]{4} [^\n]+)\n"
                                    "License MIT: <https://[^\n]+>\\.\n"
                                    "This is free software: you are free to change and redistribute it\\.\n"
                                    "There is NO WARRANTY, to the extent permitted by law\\.\n")))
        << text;

    // The year and the holders are those of the licence the sources carry.
    std::ifstream licence(KELVODRUM_SOURCE_DIR "/LICENSE");
    std::stringstream licenceText;
    licenceText << licence.rdbuf();
    EXPECT_NE(licenceText.str().find("\nCopyright (c) " + parts[1].str() + "\n"), std::string::npos)
        << "LICENSE does not say: Copyright (c) " << parts[1];
}

}  // namespace
}  // namespace kelvodrum
