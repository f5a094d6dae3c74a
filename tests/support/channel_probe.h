#pragma once

#include "services/file_channels.h"

namespace kelvodrum::testing {

// The open output channel with that number, or nullptr, for a test that looks
// at its column and position.
inline const OutputChannel* openOutputChannel(const FileChannels& channels, int number) {
    return dynamic_cast<const OutputChannel*>(channels.find(number));
}

}  // namespace kelvodrum::testing
