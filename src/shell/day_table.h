#pragma once

#include <array>
#include <string_view>

namespace kelvodrum {

// The labels of the 365 days of a year without February 29, day 1 ("101")
// to day 365 ("1231"): month * 100 + day of month, without leading zeros.
class DayTable {
public:
    static constexpr int dayCount = 365;

    // Reads the built-in list into entries 1 to 365.
    void fill();
    // The label of day 1 to 365.
    std::string_view label(int day) const { return labels_[static_cast<std::size_t>(day)]; }

private:
    std::array<std::string_view, dayCount + 1> labels_{};
};

}  // namespace kelvodrum
