#pragma once

#include "console/ending_signals.h"

namespace kelvodrum::testing {

// The signals that end the program, as a test sends them: none, or one that
// comes once the run has looked for it a number of times while it held them.
// Releasing them after one came ends the run as the program's end would, by
// throwing ProgramEnded.
class ScriptedEndingSignals final : public EndingSignals {
public:
    struct ProgramEnded {};

    void arriveAfterLooks(int looks) { looksBeforeArrival_ = looks; }

    void hold() override { holding = true; }
    bool arrived() override {
        if (!holding || looksBeforeArrival_ < 0) return false;
        if (looksBeforeArrival_ > 0) --looksBeforeArrival_;
        return looksBeforeArrival_ == 0;
    }
    void release() override {
        const bool ends = holding && looksBeforeArrival_ == 0;
        holding = false;
        if (ends) throw ProgramEnded{};
    }

    bool holding = false;

private:
    int looksBeforeArrival_ = -1;
};

}  // namespace kelvodrum::testing
