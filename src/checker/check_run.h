#pragma once

namespace kelvodrum {

struct RunContext;

// The main menu's C: explanation and two prompts, the output file read, the
// check report written, the summary and the repeat question. Returns when the
// user answers "n" or "N".
void runCheck(RunContext& context);

}  // namespace kelvodrum
