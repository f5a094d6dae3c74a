#pragma once

#include <cstdint>
#include <string>

namespace kelvodrum {

// Sign position (blank or "-"), the digits, one blank: 365 gives " 365 ".
std::string numberText(std::int32_t value);
// The number text without its final blank: 7 gives " 7".
std::string numberString(std::int32_t value);

}  // namespace kelvodrum
