/*
 * Checks that the GENERATE command writes the same file as the interactive screen run. The fixture
 * first drives runGenerate with typed keys to get the screen's bytes, then runs runGenerateCommand
 * with options, a scripted clock and a stop callback, and compares files and messages. The seed
 * comes from an --at time, from a given seed, or from the clock; the tests also cover several
 * years, a stop request, and write failures.
 */
#include "shell/generate_command.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <string>

#include "generator/generate_run.h"
#include "generator/random_source.h"
#include "generator/scripted_clock.h"
#include "shell/command_line.h"
#include "support/child_process.h"
#include "support/expected_output.h"
#include "support/run_fixture.h"

namespace kelvodrum {
namespace {

using testing::yearBytes;
// Noon on this date must yield noonSeed, so the --at, seed and clock runs below all reach seed
// 41209926.
const LocalDateTime noon{2002, 10, 5, 12, 0, 0, 0};
constexpr std::int32_t noonSeed = testing::frozenNoonSeed;

// Runs share the fixture's folder and its out and err streams, so messages from several runs in
// one test add up.
class GenerateCommandTest : public testing::RunFixture {
protected:
    // The screen run, one year, with the clock giving these readings; its file.
    std::string screenRunBytes(std::vector<LocalDateTime> readings) {
        // A fresh random source and a clock that gives the listed readings; the keys typed at the
        // two times name the file screen.DAT and answer the screen, whose file is then read back.
        RandomSource random;
        ScriptedClock clock(std::move(readings));
        typeAt(1, "screen.DAT\rx");
        typeAt(500, "n");
        runGenerate(context, random, clock);
        return folder.read("screen.DAT");
    }

    // Runs the command with a scripted clock (one noon reading by default) and a stop callback
    // that never asks to stop by default.
    CommandOutcome generate(
        const GenerateOptions& options, std::vector<LocalDateTime> readings = {noon},
        std::function<bool()> stop = [] { return false; }) {
        ScriptedClock clock(std::move(readings));
        const CommandOutcome outcome = runGenerateCommand(options, clock, out, err, stop);
        // The clock's reading count is saved before the clock goes out of scope, so a test can
        // tell whether, and how often, the command read it.
        clockReadings = clock.calls();
        return outcome;
    }

    std::size_t clockReadings = 0;
};

TEST_F(GenerateCommandTest, AtSeedAndClockWriteTheScreenRunsBytes) {
    const std::string screenBytes = screenRunBytes({noon});
    ASSERT_EQ(screenBytes.size(), yearBytes);

    GenerateOptions at;
    // The clock would say 2030 here; the same bytes as the noon screen run and no reading show
    // that --at replaces the clock.
    at.at = noon;
    at.outputFile = "at.DAT";
    EXPECT_EQ(generate(at, {{2030, 1, 1, 0, 0, 0, 0}}), CommandOutcome::done);
    EXPECT_EQ(clockReadings, 0u) << "--at stands for the clock";
    EXPECT_EQ(folder.read("at.DAT"), screenBytes);

    GenerateOptions seed;
    seed.seed = noonSeed;
    seed.outputFile = "seed.DAT";
    EXPECT_EQ(generate(seed), CommandOutcome::done);
    EXPECT_EQ(folder.read("seed.DAT"), screenBytes);

    GenerateOptions clock;
    // With no options the command reads the clock and writes Kelvodrum.DAT.
    EXPECT_EQ(generate(clock), CommandOutcome::done);
    EXPECT_EQ(clockReadings, 2u) << "the clock is read twice, as the screen run reads it";
    EXPECT_EQ(folder.read("Kelvodrum.DAT"), screenBytes);

    // The three runs add one line each to the same captured output.
    EXPECT_EQ(standardOutput(),
              "365 combinations written to at.DAT from seed 41209926\n"
              "365 combinations written to seed.DAT from seed 41209926\n"
              "365 combinations written to Kelvodrum.DAT from seed 41209926\n");
    EXPECT_EQ(standardError(), "");
}

TEST_F(GenerateCommandTest, TwoDifferentClockReadingsSeedAsOnTheScreen) {
    // Two readings that differ only in the last field; the command must combine them into a seed
    // as the screen run does.
    const std::vector<LocalDateTime> readings = {{2002, 9, 11, 9, 11, 0, 0}, {2002, 9, 11, 9, 11, 0, 7}};
    const std::string screenBytes = screenRunBytes(readings);
    EXPECT_EQ(generate(GenerateOptions{}, readings), CommandOutcome::done);
    EXPECT_EQ(folder.read("Kelvodrum.DAT"), screenBytes);
}

TEST_F(GenerateCommandTest, YearsFollowOneAnotherFromOneSeed) {
    GenerateOptions options;
    // Three years are 3 × 365 = 1095 combinations, drawn on from one seed rather than reseeded
    // each year.
    options.seed = -7;
    options.years = 3;
    EXPECT_EQ(generate(options), CommandOutcome::done);
    EXPECT_EQ(folder.read("Kelvodrum.DAT"), testing::expectedYears(-7, 3));
    EXPECT_EQ(standardOutput(), "1095 combinations written to Kelvodrum.DAT from seed -7\n");
}

TEST_F(GenerateCommandTest, AStopRequestEndsAfterTheYearBeingWritten) {
    GenerateOptions options;
    options.seed = noonSeed;
    options.years = 5;
    int asked = 0;
    // The callback is asked once per finished year and answers yes on its second call, so two
    // years (730 combinations) stay and the outcome is interrupted.
    EXPECT_EQ(generate(options, {noon}, [&] { return ++asked == 2; }), CommandOutcome::interrupted);
    EXPECT_EQ(folder.read("Kelvodrum.DAT"), testing::expectedYears(noonSeed, 2));
    EXPECT_EQ(standardOutput(), "730 combinations written to Kelvodrum.DAT from seed 41209926\n");

    // A request that comes with the last year asked for changes nothing.
    options.years = 1;
    // With one year asked for, a stop request after it leaves the outcome done.
    EXPECT_EQ(generate(options, {noon}, [] { return true; }), CommandOutcome::done);
}

TEST_F(GenerateCommandTest, FileErrorsAreOneLineWithTheScreensNumber) {
    // Each failure is one line on standard error, and nothing is written to standard output.
    GenerateOptions missingFolder;
    missingFolder.seed = 1;
    missingFolder.outputFile = "no-such/x.DAT";
    EXPECT_EQ(generate(missingFolder), CommandOutcome::failed);
    EXPECT_EQ(standardError(), "kelvodrum: no-such/x.DAT: path not found (error 76)\n");

    GenerateOptions fullDevice;
    fullDevice.seed = 1;
    fullDevice.outputFile = "/dev/full";
    EXPECT_EQ(generate(fullDevice), CommandOutcome::failed);
    // The error capture is shared, so the first run's line still comes first.
    EXPECT_EQ(standardError(),
              "kelvodrum: no-such/x.DAT: path not found (error 76)\n"
              "kelvodrum: /dev/full: disk full (error 61)\n");
    EXPECT_EQ(standardOutput(), "");
}

TEST_F(GenerateCommandTest, AFileAtItsSizeLimitKeepsEveryByteThatFit) {
    // Written in blocks, three years land in one write; the file-size limit
    // stops it part of the way, where every byte that fit must stay.
    constexpr rlim_t limit = 5000;
    // The limit is set in a child so that it does not hold for the test process; 100 means
    // setrlimit failed, 101 the wrong outcome.
    const int status = testing::runInChild([&] {
        // As the command line sets it up: past the limit a write fails.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit fileSize{limit, limit};
        if (::setrlimit(RLIMIT_FSIZE, &fileSize) != 0) return 100;
        GenerateOptions options;
        options.seed = noonSeed;
        options.years = 3;
        options.outputFile = "full.DAT";
        const CommandOutcome outcome = generate(options);
        // The child ends with _exit, which flushes no stdio buffers, so the message is flushed
        // here or it would be lost.
        std::fflush(err);
        return outcome == CommandOutcome::failed ? 0 : 101;
    });
    EXPECT_EQ(status, 0);
    // Three years are 3 × 3742 = 11226 bytes; the limit cuts the write at byte 5000, inside the
    // second year, and those 5000 bytes must match.
    EXPECT_EQ(folder.read("full.DAT"), testing::expectedYears(noonSeed, 3).substr(0, limit));
    EXPECT_EQ(standardError(), "kelvodrum: full.DAT: file too large (error 61)\n");
    EXPECT_EQ(standardOutput(), "");
}

}  // namespace
}  // namespace kelvodrum
