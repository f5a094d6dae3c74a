#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "services/error_numbers.h"

namespace kelvodrum {

class Channel;
class FileChannels;

// A file error as a run meets it: the error number with the errno behind it,
// and the file it concerns, by its channel and the name that file was opened
// by (or was to be opened by). A channel of 0 and no name: the error belongs
// to no open channel.
struct RunError {
    FileError failure;
    int channel = 0;
    std::string fileName;

    explicit operator bool() const { return static_cast<bool>(failure); }
};

// What a file error does to a run. A failing channel operation raises its
// error on the trap and returns normally, so the rest of the statement it
// belongs to still runs: a failed write of an output line is followed by the
// writes of the rest of that line. After the statement the run's pass tests
// the trap (see RunPass); a pending error abandons the pass, and the core
// function that runs it returns what it has with the error. The front end
// that called it then acts: the screens show the file-error screen, close
// every channel and start over; the command line closes every channel and
// reports the error. The files keep every byte written before the error.
class ErrorTrap {
public:
    // Records the error as the last one raised and leaves it pending.
    void raiseError(const FileError& failure, int channel, std::string_view fileName);
    void raiseError(const FileError& failure, const Channel& channel);
    void raiseError(std::uint8_t number, const Channel& channel) {
        raiseError(FileError{number, 0}, channel);
    }
    // After a statement: whether an error was pending. The flag goes off and
    // the error stays recorded until clearError.
    bool testError() {
        const bool wasPending = pending_;
        pending_ = false;
        return wasPending;
    }
    void clearError();

    // The last error raised; no error when clear.
    const RunError& error() const { return error_; }
    bool pending() const { return pending_; }

private:
    RunError error_;
    bool pending_ = false;
};

// One pass of a run over the file channels, inside a core function: each
// statement that works on a channel or on what the run keeps runs, then the
// trap is tested; once a test finds an error pending, the pass is abandoned,
// its later statements are skipped and the core function returns. Drawing on
// the screen raises no error and needs no test.
//
//     RunPass pass(channels);
//     pass([&] { pass.channels().openOutput(generatedFileChannel, name); });
//     if (pass.abandoned()) return {0, pass.error()};
class RunPass {
public:
    // A pass starts clear: nothing raised before it reaches it.
    explicit RunPass(FileChannels& channels);

    template <typename Statement>
    RunPass& operator()(Statement&& statement) {
        if (!abandoned()) {
            statement();
            if (trap_.testError()) error_ = trap_.error();
        }
        return *this;
    }
    // The test that follows a look which may itself have raised an error (the
    // end-of-file test reads the next block of the file), with no statement
    // of its own.
    RunPass& test() {
        return (*this)([] {});
    }
    // Whether a test has found an error: the rest of the pass is skipped.
    bool abandoned() const { return static_cast<bool>(error_); }
    // The error the pass was abandoned on; no error while it goes on.
    const RunError& error() const { return error_; }

    FileChannels& channels() { return channels_; }
    ErrorTrap& trap() { return trap_; }

private:
    FileChannels& channels_;
    ErrorTrap& trap_;
    RunError error_;
};

}  // namespace kelvodrum
