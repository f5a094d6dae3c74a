#pragma once

namespace kelvodrum {

// How a command of the command line ended.
enum class CommandOutcome {
    done,
    failed,       // a file error, reported on standard error
    interrupted,  // Ctrl+C, after the year being written
};

}  // namespace kelvodrum
