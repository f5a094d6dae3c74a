#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "services/error_numbers.h"

namespace kelvodrum {

class FileChannels;
struct RunError;

// The program started with arguments: --help, --version, or one of the
// commands that run without a screen. Gives the exit status: 0 done, 1 a file
// error, 2 a usage error. A generate stopped by SIGINT, SIGTERM or SIGHUP
// ends by that signal, a command whose standard output is a pipe its reader
// has left by SIGPIPE.
int runCommandLine(int argc, char** argv);

// How a command of the command line ended.
enum class CommandOutcome {
    done,
    failed,       // a file error, reported on standard error
    interrupted,  // an ending signal, after the year being written
    brokenPipe,   // the reader of standard output has left
};

// The one line a failed command prints on standard error:
// "kelvodrum: NAME: what went wrong (error N)".
std::string failureLine(std::string_view name, const FileError& failure);

// How a file named on the command line is called in messages and summaries:
// as shownName gives it, but "-" is "standard input" where it is read and
// "standard output" where it is written.
std::string shownInputName(std::string_view name);
std::string shownOutputName(std::string_view name);

// "1 entry", "2 entries".
std::string countText(long long count, std::string_view one, std::string_view many);

// A command that failed: a broken pipe on its standard output (onStandardOutput)
// ends it quietly; any other failure is one line on `err`.
CommandOutcome commandFailed(std::string_view name, const FileError& failure, bool onStandardOutput,
                             std::FILE* err);

// A command whose work came back with a file error: every channel is closed,
// so the files keep what was written before it (a failing close is not news
// once the command has failed), then the error is reported as commandFailed
// does, under the name the message shows for the error's file.
CommandOutcome commandFailed(FileChannels& channels, const RunError& error, std::string_view shownName,
                             bool onStandardOutput, std::FILE* err);

// Prints the command's last line on `stream` and flushes it; the outcome
// stays. When the line cannot be written, a broken pipe ends the command
// quietly, any other failure is reported on `err` and fails the command,
// unless an ending signal has asked it to stop: the terminal may be gone,
// and the line is dropped without a word.
CommandOutcome finishWith(std::string_view text, std::FILE* stream, std::FILE* err, CommandOutcome outcome);

}  // namespace kelvodrum
