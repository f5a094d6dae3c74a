#pragma once

#include <cstdio>

#include "shell/command_main.h"

namespace kelvodrum {

struct CheckOptions;

// `kelvodrum check`: reads the output file and writes the check report as the
// CHECK screen does (the same default names and bytes, no report for a file
// that cannot be read to its end), with the names as given, "-" standing for
// standard input and output. Refuses a report that would replace the file
// being checked before anything is read or written. Prints how many entries
// were checked, how many hits, and the report's name: on `out`, or on `err`
// when the report went to standard output. A file error is one line on
// `err`.
CommandOutcome runCheckCommand(const CheckOptions& options, std::FILE* out, std::FILE* err);

}  // namespace kelvodrum
