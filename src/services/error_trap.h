#pragma once

#include <cstdint>
#include <functional>

namespace kelvodrum {

// Carries an error raised by a file operation to the end of the statement
// that raised it; the run then tests the trap and, with a handler armed,
// leaves for the handler and starts over.
class ErrorTrap {
public:
    using Handler = std::function<void()>;

    // Sets the handler (an empty one means none) and clears the pending flag.
    void arm(Handler handler);
    void raiseError(std::uint8_t number);
    // After a statement: with an error pending, the flag goes off and the
    // handler runs. Returns true when the handler ran, so the run starts over;
    // with no handler the error is dropped and false is returned. Inline, as
    // a test with nothing pending runs after every statement of a run, three
    // times for each entry CHECK reads.
    bool testError() { return pending_ && handlePending(); }
    void clearError();

    std::uint8_t errorNumber() const { return errorNumber_; }
    bool pending() const { return pending_; }

private:
    bool handlePending();

    Handler handler_;
    std::uint8_t errorNumber_ = 0;
    bool pending_ = false;
};

// One pass of a run: each statement that works on a channel or the entry list
// runs, then the trap is tested; once the handler has run, the rest of the
// pass is skipped and the run starts over. Drawing raises no error and needs
// no test.
//
//     RunPass pass(trap);
//     pass([&] { channels.openOutput(generatedFileChannel, name); });
//     if (pass.restart()) continue;
class RunPass {
public:
    explicit RunPass(ErrorTrap& trap) : trap_(trap) {}

    template <typename Statement>
    RunPass& operator()(Statement&& statement) {
        if (!restart_) {
            statement();
            restart_ = trap_.testError();
        }
        return *this;
    }
    bool restart() const { return restart_; }

private:
    ErrorTrap& trap_;
    bool restart_ = false;
};

}  // namespace kelvodrum
