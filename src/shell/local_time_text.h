#pragma once

#include <optional>
#include <string_view>

#include "generator/local_clock.h"

namespace kelvodrum {

// "YYYY-MM-DD HH:MM:SS" with an optional ".mmm" (three digits of
// milliseconds), read as a local date and time. Nothing for any other form or
// for a date or time that cannot be (February 30, 24:00:00, a year 0).
std::optional<LocalDateTime> parseLocalTime(std::string_view text);

}  // namespace kelvodrum
