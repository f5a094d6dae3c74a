#pragma once

#include <string_view>

namespace kelvodrum {

class FileChannels;
class RandomSource;

// The channel GENERATE writes its output file on.
inline constexpr int generatedFileChannel = 1;

// One output line on the output channel: the day label, two blanks, three
// drawn digits and the line end, each piece one write. A failing write raises
// its error and the rest of the line is still attempted.
void writeOutputLine(FileChannels& channels, RandomSource& random, std::string_view dayLabel);

}  // namespace kelvodrum
