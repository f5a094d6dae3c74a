#include "shell/command_main.h"

#include <cstdio>

#include "generator/local_clock.h"
#include "shell/check_command.h"
#include "shell/command_line.h"
#include "shell/command_output.h"
#include "shell/command_signals.h"
#include "shell/generate_command.h"
#include "shell/usage_text.h"

namespace kelvodrum {

namespace {

constexpr int exitDone = 0;
constexpr int exitFailed = 1;
constexpr int exitUsage = 2;

int exitStatus(CommandOutcome outcome) {
    switch (outcome) {
        case CommandOutcome::done:
            return exitDone;
        case CommandOutcome::interrupted:
            endByInterrupt();
        case CommandOutcome::failed:
            break;
    }
    return exitFailed;
}

}  // namespace

int runCommandLine(int argc, char** argv) {
    const CommandLine line = parseCommandLine(argc, argv);
    switch (line.command) {
        case Command::help:
            return printLine(usageText(), stdout, stderr) ? exitDone : exitFailed;
        case Command::version:
            return printLine(versionText(), stdout, stderr) ? exitDone : exitFailed;
        case Command::generate: {
            ignoreFileSignals();
            catchInterrupt();
            SystemClock clock;
            return exitStatus(runGenerateCommand(line.generate, clock, stdout, stderr, interruptRequested));
        }
        case Command::check:
            ignoreFileSignals();
            return exitStatus(runCheckCommand(line.check, stdout, stderr));
        case Command::fullScreen:
        case Command::usageError:
            break;
    }
    std::fputs(usageErrorText(line.problem).c_str(), stderr);
    return exitUsage;
}

}  // namespace kelvodrum
