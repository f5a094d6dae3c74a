#pragma once

#include <cstdio>

#include "shell/command_main.h"

namespace kelvodrum {

struct CheckOptions;

// `kelvodrum check`: reads the output file and writes the check report as the
// CHECK screen does (the same default names, the report's own name
// upper-cased, no report for a file that cannot be read to its end), and
// prints how many entries were checked, how many hits, and the report's name.
// A file error is one line on `err`.
CommandOutcome runCheckCommand(const CheckOptions& options, std::FILE* out, std::FILE* err);

}  // namespace kelvodrum
