#pragma once

#include <cstdint>
#include <functional>

#include "services/error_numbers.h"

namespace kelvodrum {

class FileChannels;

// What a file error does to a run. A failing channel operation raises its
// error number on the run's trap and returns normally, so the rest of the
// statement it belongs to still runs: a failed write of an output line is
// followed by the writes of the rest of that line. After the statement the
// run tests the trap. With a handler armed (the screens' file-error screen,
// the command line's failure report) the handler runs and the pass is
// abandoned: its later statements are skipped, and the run starts over from
// its first screen or the command ends. With no handler the error is dropped
// and the run goes on. Either way the files keep every byte written before
// the error.
class ErrorTrap {
public:
    using Handler = std::function<void()>;

    // Sets the handler and clears the pending flag.
    void arm(Handler handler);
    // No handler: a pending error is dropped at the next test.
    void disarm() { arm({}); }
    void raiseError(std::uint8_t number) { raiseError(FileError{number, 0}); }
    // The same, keeping the system's errno behind the number for the words
    // of a message.
    void raiseError(const FileError& failure);
    // After a statement: with an error pending, the flag goes off and the
    // handler runs. Returns true when the handler ran; with no handler the
    // error is dropped and false is returned. Inline, as a test with nothing
    // pending runs after every statement of a run, several for each entry
    // CHECK reads.
    bool testError() { return pending_ && handlePending(); }
    void clearError();

    std::uint8_t errorNumber() const { return error_.number; }
    // The last error raised, with its errno; a number of 0 when clear.
    const FileError& error() const { return error_; }
    bool pending() const { return pending_; }

private:
    bool handlePending();

    Handler handler_;
    FileError error_;
    bool pending_ = false;
};

// One pass of a run over the file channels: each statement that works on a
// channel or on what the run keeps runs, then the trap is tested; once the
// handler has run, the pass is abandoned and its later statements are skipped.
// Drawing on the screen raises no error and needs no test.
//
//     RunPass pass(channels);
//     pass([&] { pass.channels().openOutput(generatedFileChannel, name); });
//     if (pass.abandoned()) continue;  // the run starts over
class RunPass {
public:
    explicit RunPass(FileChannels& channels);

    template <typename Statement>
    RunPass& operator()(Statement&& statement) {
        if (!abandoned_) {
            statement();
            abandoned_ = trap_.testError();
        }
        return *this;
    }
    // The test that follows a look which may itself have raised an error (the
    // end-of-file test reads the next block of the file), with no statement
    // of its own.
    RunPass& test() {
        return (*this)([] {});
    }
    // Whether a test has run the handler: the rest of the pass is skipped.
    bool abandoned() const { return abandoned_; }

    FileChannels& channels() { return channels_; }
    ErrorTrap& trap() { return trap_; }

private:
    FileChannels& channels_;
    ErrorTrap& trap_;
    bool abandoned_ = false;
};

}  // namespace kelvodrum
