/*
 * Sends a parsed command line to its command and turns the command's outcome into an exit status
 * or an ending signal. Shared helpers here build the failure line, the names shown for "-" and the
 * count texts. They also decide how a failed write is reported: a broken pipe on standard output
 * stays quiet and later ends the program by SIGPIPE. Every branch that runs a command or prints
 * help or the version first ignores the file signals; generate also catches the ending signals.
 */
#include "shell/command_main.h"

#include <signal.h>

#include <cerrno>

#include "services/command_line_files.h"
#include "services/error_trap.h"
#include "services/file_channels.h"
#include "shell/check_command.h"
#include "shell/command_line.h"
#include "shell/command_signals.h"
#include "shell/generate_command.h"
#include "shell/history_command.h"
#include "shell/shown_name.h"

namespace kelvodrum {

namespace {

constexpr int exitDone = 0;
constexpr int exitFailed = 1;
constexpr int exitUsage = 2;

int exitStatus(CommandOutcome outcome) {
    // endBySignal never returns normally: it raises the signal, or exits with 128 plus the
    // signal's number if the signal does not end the process.
    if (outcome == CommandOutcome::brokenPipe) endBySignal(SIGPIPE);
    // A signal asked the command to stop: it ends by that signal, whatever
    // came after it.
    if (outcome != CommandOutcome::done && stopSignal() != 0) endBySignal(stopSignal());
    return outcome == CommandOutcome::done ? exitDone : exitFailed;
}

// Writes the text and flushes the stream: no error, or the error of the
// failed write.
FileError print(std::string_view text, std::FILE* stream) {
    // errno is cleared so that a failure which sets no errno can be noticed and reported as EIO.
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    // The flush runs even after a short write, and a failure of either one gives the error.
    if (std::fflush(stream) == 0 && written) return {};
    return fileErrorForErrno(errno != 0 ? errno : EIO);
}

}  // namespace

std::string failureLine(std::string_view name, const FileError& failure) {
    return "kelvodrum: " + std::string(name) + ": " + std::string(failureDescription(failure)) + " (error " +
           std::to_string(failure.number) + ")\n";
}

std::string shownInputName(std::string_view name) {
    return name == standardStreamName ? "standard input" : shownName(name);
}

std::string shownOutputName(std::string_view name) {
    return name == standardStreamName ? "standard output" : shownName(name);
}

std::string countText(long long count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

CommandOutcome commandFailed(std::string_view name, const FileError& failure, bool onStandardOutput,
                             std::FILE* err) {
    // Only standard output is quiet about EPIPE; on a named file, a broken pipe is printed like
    // any other error.
    if (onStandardOutput && failure.systemError == EPIPE) return CommandOutcome::brokenPipe;
    print(failureLine(name, failure), err);
    return CommandOutcome::failed;
}

CommandOutcome finishWith(std::string_view text, std::FILE* stream, std::FILE* err, CommandOutcome outcome) {
    const FileError failure = print(text, stream);
    if (!failure) return outcome;
    if (failure.systemError == EPIPE) return CommandOutcome::brokenPipe;
    if (stopSignal() != 0) return outcome;
    // A line that standard error cannot take cannot be reported there either.
    if (stream != err) print(failureLine("standard output", failure), err);
    return CommandOutcome::failed;
}

CommandOutcome commandFailed(FileChannels& channels, const RunError& error, std::string_view shownName,
                             bool onStandardOutput, std::FILE* err) {
    // The channels are closed and the trap's error is cleared before the report, so a failing
    // close cannot add a second report.
    channels.closeAll();
    channels.trap().clearError();
    return commandFailed(shownName, error.failure, onStandardOutput, err);
}

int runCommandLine(int argc, char** argv) {
    const CommandLine line = parseCommandLine(argc, argv);
    switch (line.command) {
        case Command::help:
            prepareFileSignals();
            // Help and version end done unless their text cannot be written; a closed pipe then
            // ends the program by SIGPIPE through exitStatus.
            return exitStatus(finishWith(usageText(), stdout, stderr, CommandOutcome::done));
        case Command::version:
            prepareFileSignals();
            return exitStatus(finishWith(versionText(), stdout, stderr, CommandOutcome::done));
        case Command::generate: {
            prepareFileSignals();
            catchEndingSignals();
            SystemClock clock;
            return exitStatus(
                runGenerateCommand(line.generate, clock, stdout, stderr, [] { return stopSignal() != 0; }));
        }
        case Command::check:
            prepareFileSignals();
            return exitStatus(runCheckCommand(line.check, stdout, stderr));
        case Command::history:
            prepareFileSignals();
            return exitStatus(runHistoryCommand(line.history, stdout, stderr));
        case Command::fullScreen:
        case Command::usageError:
            break;
    }
    // Usage errors print the problem and the hint on standard error and exit with status 2.
    std::fputs(usageErrorText(line.problem).c_str(), stderr);
    return exitUsage;
}

}  // namespace kelvodrum
