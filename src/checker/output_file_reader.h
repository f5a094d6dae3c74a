#pragma once

#include <cstdint>
#include <string_view>

#include "services/extended_real.h"

namespace kelvodrum {

class EntrySink;
class ErrorTrap;
class InputChannel;
class FileChannels;
class RunPass;

// The channel CHECK reads the file to check on.
inline constexpr int fileToCheckChannel = 5;
// The most characters one field collects.
inline constexpr int fieldCharacterLimit = 255;

// The end-of-file test: true when no byte is left or the next byte is a
// Ctrl+Z (0x1A). Consumes nothing.
bool atEnd(InputChannel& channel, ErrorTrap& trap);

// Reads the next numeric field and the delimiter after it, and gives the
// field's value. Raises 62 (input past end of file) when the field would begin
// where no byte is left or at a Ctrl+Z; the value is then 0.
ExtendedReal readNumberField(InputChannel& channel, ErrorTrap& trap);

// Opens fileToCheck on channel 5, reads its fields two at a time into entries
// until the end-of-file test is true, and closes the channel. Each entry adds 1
// to entryCount and goes to the sink with its index; the count stops at
// 2147483647 with error 7, out of memory, and so does a sink that has no memory
// left. The trap is tested after the open, after each end-of-file test that is
// false, after the count grows, after both fields of an entry and after the
// close; once a test has run the handler, pass.restart() is true and the
// reader has returned.
void readOutputFile(RunPass& pass, FileChannels& channels, std::string_view fileToCheck,
                    std::int32_t& entryCount, EntrySink& sink);

}  // namespace kelvodrum
