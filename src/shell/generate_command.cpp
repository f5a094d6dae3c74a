/*
 * Runs the generate command from start to finish: it picks a seed, seeds the random source with
 * it, writes the years through generateOutputFile, then reports either a failure or a summary.
 * seedFor chooses the seed. CommandGenerateStatus is handed to the generator, which calls
 * anotherYear after each year; that call redraws the progress line and asks whether to stop. The
 * progress line is erased before any error or summary reaches err, so the two never share a line.
 */
#include "shell/generate_command.h"

#include <unistd.h>

#include <cstdint>
#include <string>

#include "generator/clock_seed.h"
#include "generator/output_file.h"
#include "generator/random_source.h"
#include "services/command_line_files.h"
#include "services/error_trap.h"
#include "services/file_channels.h"
#include "services/file_names.h"
#include "shell/command_line.h"
#include "shell/progress_line.h"

namespace kelvodrum {

namespace {

// An explicit --seed wins outright; otherwise --at seeds from a clock frozen at that time; only
// then is the live clock read.
std::int32_t seedFor(const GenerateOptions& options, RandomSource& random, LocalClock& clock) {
    if (options.seed) return *options.seed;
    if (options.at) {
        FrozenClock frozen(*options.at);
        return clockSeed(random, frozen);
    }
    return clockSeed(random, clock);
}

// The command's part while the years are written: as many years as asked
// for, fewer when a stop is requested, with a progress line on a terminal.
class CommandGenerateStatus final : public GenerateStatus {
public:
    CommandGenerateStatus(std::int32_t years, ProgressLine& progress,
                          const std::function<bool()>& stopRequested)
        : years_(years), progress_(progress), stopRequested_(stopRequested) {}

    bool anotherYear(std::int32_t lineCount) override {
        // One line is written per day, so 730 lines give 2 whole years and 800 lines still give 2.
        const std::int32_t yearsWritten = lineCount / dayTable::dayCount;
        progress_.update(ProgressLine::Clock::now(), [&] {
            return "generate: " + progressText(static_cast<unsigned long long>(yearsWritten),
                                               static_cast<unsigned long long>(years_), "years written");
        });
        // Once the asked-for years are written, stopRequested is not consulted, so a stop that
        // comes on the last year still ends the run as done, not interrupted.
        if (yearsWritten >= years_) return false;
        // Kept so runGenerateCommand can tell a stopped run from a finished one after the
        // generator returns.
        stopped_ = stopRequested_();
        return !stopped_;
    }

    bool stopped() const { return stopped_; }

private:
    std::int32_t years_;
    ProgressLine& progress_;
    // A reference: the caller's function must outlive this object, which it does here because both
    // live only inside runGenerateCommand.
    const std::function<bool()>& stopRequested_;
    bool stopped_ = false;
};

}  // namespace

CommandOutcome runGenerateCommand(const GenerateOptions& options, LocalClock& clock, std::FILE* out,
                                  std::FILE* err, const std::function<bool()>& stopRequested) {
    const std::string outputFileName = options.outputFile.value_or(std::string(defaultOutputFileName));
    RandomSource random;
    ErrorTrap trap;
    CommandLineFiles files;
    FileChannels channels(trap, files, NameLength::whole);

    const std::int32_t seed = seedFor(options, random, clock);
    // Whatever clockSeed drew from random, the source is reseeded with the chosen seed, so the
    // seed printed in the summary is the one the draws came from.
    random.seed(seed);
    // Draws shown on a terminal need no progress line between them.
    const bool drawsOnTerminal = writesStandardOutput(outputFileName) && isatty(STDOUT_FILENO) == 1;
    // Shown only when not quiet, when err is a terminal, and when the draws are not appearing on a
    // terminal standard output.
    ProgressLine progress(err, !options.quiet && ProgressLine::isTerminal(err) && !drawsOnTerminal,
                          ProgressLine::Clock::now());
    CommandGenerateStatus status(options.years, progress, stopRequested);
    const GenerateResult result =
        generateOutputFile(channels, outputFileName, random, status, LineWrites::wholeYearsInBlocks);
    // Erased before anything else is written on err.
    progress.clear();

    if (result.error) {
        return commandFailed(channels, result.error, shownOutputName(result.error.fileName),
                             files.standardOutputWritten(), err);
    }
    // A stop requested between years still wrote whole years; the outcome only marks it as
    // interrupted.
    const CommandOutcome outcome = status.stopped() ? CommandOutcome::interrupted : CommandOutcome::done;
    if (options.quiet) return outcome;
    // For example "730 combinations written to NAME from seed 12345".
    const std::string summary = countText(result.lineCount, "combination", "combinations") + " written to " +
                                shownOutputName(outputFileName) + " from seed " + std::to_string(seed) + "\n";
    // Standard output that carries the draws carries nothing else.
    return finishWith(summary, files.standardOutputWritten() ? err : out, err, outcome);
}

}  // namespace kelvodrum
