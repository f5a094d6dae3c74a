#pragma once

#include <cstddef>
#include <cstdint>

#include "console/key_decoder.h"
#include "generator/random_source.h"

namespace kelvodrum::testing {

// A random source whose state can be read, to check it to the bit.
class InspectedRandomSource final : public RandomSource {
public:
    std::uint32_t state() const { return state_; }
};

// A key decoder that tells how many bytes of an unfinished sequence it holds.
class InspectedKeyDecoder final : public KeyDecoder {
public:
    std::size_t pendingLength() const { return pending_.size(); }
};

}  // namespace kelvodrum::testing
