#pragma once

#include <string_view>

namespace kelvodrum::dayTable {

// The days of a year without February 29.
inline constexpr int dayCount = 365;

// The label of day 1 ("101") to day 365 ("1231"): month * 100 + day of month,
// without leading zeros.
std::string_view label(int day);

}  // namespace kelvodrum::dayTable
