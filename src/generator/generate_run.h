#pragma once

namespace kelvodrum {

struct RunContext;
class RandomSource;
class LocalClock;

// The main menu's G: explanation and name prompt, cycles of output lines until
// a key is pressed, the summary and the again-question. Returns when the user
// answers "n" or "N".
void runGenerate(RunContext& context, RandomSource& random, LocalClock& clock);

}  // namespace kelvodrum
