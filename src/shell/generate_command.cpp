#include "shell/generate_command.h"

#include <cstdint>
#include <string>

#include "generator/clock_seed.h"
#include "generator/output_file.h"
#include "generator/random_source.h"
#include "services/error_trap.h"
#include "services/file_channels.h"
#include "services/file_names.h"
#include "shell/command_line.h"
#include "shell/progress_line.h"

namespace kelvodrum {

namespace {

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

    bool anotherYear(std::int32_t) override {
        ++yearsWritten_;
        progress_.update(ProgressLine::Clock::now(), [&] {
            return "generate: " + progressText(static_cast<unsigned long long>(yearsWritten_),
                                               static_cast<unsigned long long>(years_), "years written");
        });
        if (yearsWritten_ >= years_) return false;
        stopped_ = stopRequested_();
        return !stopped_;
    }

    bool stopped() const { return stopped_; }

private:
    std::int32_t years_;
    ProgressLine& progress_;
    const std::function<bool()>& stopRequested_;
    std::int32_t yearsWritten_ = 0;
    bool stopped_ = false;
};

}  // namespace

CommandOutcome runGenerateCommand(const GenerateOptions& options, LocalClock& clock, std::FILE* out,
                                  std::FILE* err, const std::function<bool()>& stopRequested) {
    const std::string outputFileName =
        options.outputFile.empty() ? std::string(defaultOutputFileName) : options.outputFile;
    RandomSource random;
    ErrorTrap trap;
    FileChannels channels(trap);
    const CommandFailure failure(trap, channels);
    RunPass pass(channels);

    const std::int32_t seed = seedFor(options, random, clock);
    random.seed(seed);
    ProgressLine progress(err, ProgressLine::isTerminal(err), ProgressLine::Clock::now());
    CommandGenerateStatus status(options.years, progress, stopRequested);
    const std::int32_t lineCount = generateOutputFile(pass, outputFileName, random, status);
    progress.clear();

    if (pass.abandoned()) {
        std::fputs(failureLine(outputFileName, failure.number()).c_str(), err);
        return CommandOutcome::failed;
    }
    const std::string summary = std::to_string(lineCount) + " combinations written to " + outputFileName +
                                " from seed " + std::to_string(seed) + "\n";
    if (!printLine(summary, out, err)) return CommandOutcome::failed;
    return status.stopped() ? CommandOutcome::interrupted : CommandOutcome::done;
}

}  // namespace kelvodrum
