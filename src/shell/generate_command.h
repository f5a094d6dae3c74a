#pragma once

#include <cstdio>
#include <functional>

#include "shell/command_main.h"

namespace kelvodrum {

class LocalClock;
struct GenerateOptions;

// `kelvodrum generate`: seeds as the GENERATE screen does (from the clock,
// which --at replaces by a clock standing at that time, or the --seed number
// itself), writes the years asked for on the output channel, the file named
// as given or standard output, and prints how many combinations went to
// which file from which seed: on `out`, or on `err` when the draws went to
// standard output. stopRequested is asked after each year, where the screen
// looks for a key: true ends the years there. A file error is one line on
// `err`.
CommandOutcome runGenerateCommand(const GenerateOptions& options, LocalClock& clock, std::FILE* out,
                                  std::FILE* err, const std::function<bool()>& stopRequested);

}  // namespace kelvodrum
