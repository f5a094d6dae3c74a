#include "shell/generate_command.h"

#include <cstdint>
#include <string>

#include "generator/clock_seed.h"
#include "generator/output_lines.h"
#include "generator/output_years.h"
#include "generator/random_source.h"
#include "services/default_file_names.h"
#include "services/error_trap.h"
#include "services/file_channels.h"
#include "shell/command_failure.h"
#include "shell/command_line.h"
#include "shell/command_output.h"
#include "shell/frozen_clock.h"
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

}  // namespace

CommandOutcome runGenerateCommand(const GenerateOptions& options, LocalClock& clock, std::FILE* out,
                                  std::FILE* err, const std::function<bool()>& stopRequested) {
    const std::string outputFileName =
        options.outputFile.empty() ? std::string(defaultOutputFileName) : options.outputFile;
    RandomSource random;
    ErrorTrap trap;
    FileChannels channels(trap);
    const CommandFailure failure(trap, channels);
    RunPass pass(trap);

    const std::int32_t seed = seedFor(options, random, clock);
    pass([&] { random.seed(seed); });
    std::int32_t combinationCount = 0;
    pass([&] { channels.openOutput(generatedFileChannel, outputFileName); });

    ProgressLine progress(err, ProgressLine::isTerminal(err), ProgressLine::Clock::now());
    std::int32_t yearsWritten = 0;
    bool stopped = false;
    if (!pass.restart()) {
        writeOutputYears(pass, channels, random, combinationCount, [&] {
            ++yearsWritten;
            progress.update(ProgressLine::Clock::now(), [&] {
                return "generate: " + progressText(static_cast<unsigned long long>(yearsWritten),
                                                   static_cast<unsigned long long>(options.years),
                                                   "years written");
            });
            if (yearsWritten >= options.years) return false;
            stopped = stopRequested();
            return !stopped;
        });
    }
    pass([&] { channels.closeAll(); });
    progress.clear();

    if (pass.restart()) {
        std::fputs(failureLine(outputFileName, failure.number()).c_str(), err);
        return CommandOutcome::failed;
    }
    const std::string summary = std::to_string(combinationCount) + " combinations written to " +
                                outputFileName + " from seed " + std::to_string(seed) + "\n";
    if (!printLine(summary, out, err)) return CommandOutcome::failed;
    return stopped ? CommandOutcome::interrupted : CommandOutcome::done;
}

}  // namespace kelvodrum
