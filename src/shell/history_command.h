#pragma once

#include <cstdio>

#include "shell/command_main.h"

namespace kelvodrum {

struct HistoryOptions;

// `kelvodrum history`: reads the published draw histories named, one after
// another (names as given, "-" standard input), into one tally, and prints
// on `out` the report of the draws equal to their date (historyReport), or
// the hits as CSV (historyHitsCsv). A draw given again in the same or
// another file counts once, and one line on `err` says how many were given
// again (not with quiet). Bad input is one line on `err`,
// "kelvodrum: NAME:LINE: what was found, expected what", a file error the
// command line's line for it; either fails the command with nothing on
// `out`. A progress line shows on a terminal while a large history is read.
CommandOutcome runHistoryCommand(const HistoryOptions& options, std::FILE* out, std::FILE* err);

}  // namespace kelvodrum
