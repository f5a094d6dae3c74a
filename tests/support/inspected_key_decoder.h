#pragma once

#include <cstddef>

#include "console/key_decoder.h"

namespace kelvodrum::testing {

// A key decoder that tells how many bytes of an unfinished sequence it holds.
class InspectedKeyDecoder final : public KeyDecoder {
public:
    std::size_t pendingLength() const { return pending_.size(); }
};

}  // namespace kelvodrum::testing
