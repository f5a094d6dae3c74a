#pragma once

#include <cstdint>
#include <string>

namespace kelvodrum {

// The text of a number, the same in files and on the screen: the sign position
// (a blank, or "-" for a negative number), the digits without leading zeros,
// and one blank: 365 gives " 365 ". The blank after the digits is part of every
// number, not a separator added by the caller: the report's columns and the
// summaries' counts are laid out with it ("Total Hits:" is followed by " 2 ",
// the odds line reads " 730 / 2 = 365 to 1" without a blank of its own), so
// dropping it changes every report.
std::string numberText(std::int32_t value);
// The number text without its final blank: 7 gives " 7".
std::string numberString(std::int32_t value);

}  // namespace kelvodrum
