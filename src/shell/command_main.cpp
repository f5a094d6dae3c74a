#include "shell/command_main.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "services/command_line_files.h"
#include "services/error_trap.h"
#include "services/file_channels.h"
#include "shell/check_command.h"
#include "shell/command_line.h"
#include "shell/generate_command.h"

namespace kelvodrum {

namespace {

constexpr int exitDone = 0;
constexpr int exitFailed = 1;
constexpr int exitUsage = 2;

volatile std::sig_atomic_t interruptFlag = 0;

void noteInterrupt(int) { interruptFlag = 1; }

// A write to a closed pipe or past the file-size limit fails with an error
// (EPIPE, EFBIG) that the command reports, as the screen runs do, instead of
// ending the program.
void ignoreFileSignals() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

// Ctrl+C (SIGINT) becomes a request that the command looks at when it can
// stop cleanly. Left alone when SIGINT was ignored at start-up (a background
// job of a shell without job control).
void catchInterrupt() {
    struct sigaction previous {};
    if (sigaction(SIGINT, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = &noteInterrupt;
    sigemptyset(&action.sa_mask);
    // Interrupted writes go on where they stopped: the line being written is finished.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
}

// Ends the program by SIGINT itself, so that the shell that started it sees
// an interrupted command (status 130) and stops a script or loop too.
[[noreturn]] void endByInterrupt() {
    std::signal(SIGINT, SIG_DFL);
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    sigprocmask(SIG_UNBLOCK, &interrupt, nullptr);
    raise(SIGINT);
    // Only if the signal could not end the program.
    _exit(128 + SIGINT);
}

// Writes the text and flushes the stream: no error, or the error of the
// failed write.
FileError print(std::string_view text, std::FILE* stream) {
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    if (std::fflush(stream) == 0 && written) return {};
    return fileErrorForErrno(errno != 0 ? errno : EIO);
}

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

bool interruptRequested() { return interruptFlag != 0; }

std::string failureLine(std::string_view name, const FileError& failure) {
    return "kelvodrum: " + std::string(name) + ": " + std::string(failureDescription(failure)) + " (error " +
           std::to_string(failure.number) + ")\n";
}

std::string shownInputName(std::string_view name) {
    return name == standardStreamName ? "standard input" : std::string(name);
}

std::string shownOutputName(std::string_view name) {
    return name == standardStreamName ? "standard output" : std::string(name);
}

std::string countText(long long count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

CommandOutcome commandFailed(std::string_view name, const FileError& failure, std::FILE* err) {
    print(failureLine(name, failure), err);
    return CommandOutcome::failed;
}

CommandOutcome finishWith(std::string_view text, std::FILE* stream, std::FILE* err, CommandOutcome outcome) {
    const FileError failure = print(text, stream);
    if (!failure) return outcome;
    // A line that standard error cannot take cannot be reported there either.
    if (stream != err) print(failureLine("standard output", failure), err);
    return CommandOutcome::failed;
}

CommandFailure::CommandFailure(ErrorTrap& trap, FileChannels& channels) : trap_(trap) {
    trap_.arm([this, &channels] {
        if (!error_) error_ = trap_.error();
        trap_.clearError();
        channels.closeAll();
        // A failing close is not news once the command has failed.
        trap_.clearError();
    });
}

CommandFailure::~CommandFailure() { trap_.disarm(); }

int runCommandLine(int argc, char** argv) {
    const CommandLine line = parseCommandLine(argc, argv);
    switch (line.command) {
        case Command::help:
            return exitStatus(finishWith(usageText(), stdout, stderr, CommandOutcome::done));
        case Command::version:
            return exitStatus(finishWith(versionText(), stdout, stderr, CommandOutcome::done));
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
