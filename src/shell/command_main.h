#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace kelvodrum {

class ErrorTrap;
class FileChannels;

// The program started with arguments: --help, --version, or one of the
// commands that run without a screen. Gives the exit status: 0 done, 1 a file
// error, 2 a usage error. A generate stopped by Ctrl+C ends by SIGINT.
int runCommandLine(int argc, char** argv);

// How a command of the command line ended.
enum class CommandOutcome {
    done,
    failed,       // a file error, reported on standard error
    interrupted,  // Ctrl+C, after the year being written
};

// The one line a failed command prints on standard error:
// "kelvodrum: NAME: what went wrong (error N)".
std::string failureLine(std::string_view name, std::uint8_t number);

// Prints the text on `out` and flushes it. When that fails (a full disk, a
// closed pipe), says so on `err` in the form of a file error and gives false.
bool printLine(std::string_view text, std::FILE* out, std::FILE* err);

// Arms the trap so that the first error ends the command: its number is kept
// and every channel is closed, so the files keep what was written before it.
// The statement that raised it finishes first, as in the screen runs.
class CommandFailure {
public:
    CommandFailure(ErrorTrap& trap, FileChannels& channels);
    ~CommandFailure();
    CommandFailure(const CommandFailure&) = delete;
    CommandFailure& operator=(const CommandFailure&) = delete;

    // The number of the error that ended the command; 0 while none has.
    std::uint8_t number() const { return number_; }

private:
    ErrorTrap& trap_;
    std::uint8_t number_ = 0;
};

// Whether Ctrl+C has asked generate to stop; generate looks after each year.
bool interruptRequested();

}  // namespace kelvodrum
