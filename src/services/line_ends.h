#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

#include "services/file_channels.h"

namespace kelvodrum {

// What the line ends of a file read so far are: whether it holds line feeds,
// and whether any of them comes after a carriage return. A file written on
// Linux by an editor has line feeds alone, where every entry of an output
// file ends at CR LF; a reader that knows it can say why such a file checks
// as it does. Reads on several threads may report at once.
class LineEnds {
public:
    // Takes note of bytes read from the file. Once a CR LF has been seen
    // nothing more needs looking at, and the bytes are not looked at.
    void look(std::span<const std::uint8_t> bytes);

    // The file holds line feeds, and not one of them ends a CR LF.
    bool lineFeedsAlone() const { return lineFeedSeen_ && !crLfSeen_; }

private:
    std::atomic<bool> lineFeedSeen_{false};
    std::atomic<bool> crLfSeen_{false};
};

// The file, its reads looked at by `ends` on their way to the reader.
std::unique_ptr<ChannelFile> watchLineEnds(std::unique_ptr<ChannelFile> file, std::shared_ptr<LineEnds> ends);

}  // namespace kelvodrum
