#pragma once

#include <cstdint>
#include <functional>

namespace kelvodrum {

class FileChannels;
class RandomSource;
class RunPass;

// Writes whole years of output lines on the output channel, 365 lines each,
// raising combinationCount by 1 just before each line and testing the trap
// after each line. After every year anotherYear is asked whether one more
// follows; the years also end when another would not fit in the count, or
// once a test has run the handler (pass.restart() is then true).
void writeOutputYears(RunPass& pass, FileChannels& channels, RandomSource& random,
                      std::int32_t& combinationCount, const std::function<bool()>& anotherYear);

}  // namespace kelvodrum
