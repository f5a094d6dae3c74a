#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kelvodrum {

// Sign position (blank or "-"), the digits, one blank: 365 gives " 365 ".
std::string numberText(std::int32_t value);
// The number text without its final blank: 7 gives " 7".
std::string numberString(std::int32_t value);
// The number laid out by a mask; the program uses "* ######" (8 places,
// blank-filled on the left, never cut).
std::string formatUsing(std::string_view mask, std::int32_t value);

}  // namespace kelvodrum
