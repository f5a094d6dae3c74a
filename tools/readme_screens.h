#pragma once

// The README's screens section: every capture under a small heading in a text
// block, between two marker comments that keep the rest of the README apart.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvodrum::tools {

inline constexpr std::string_view screensBeginMarker = "<!-- screens:begin -->";
inline constexpr std::string_view screensEndMarker = "<!-- screens:end -->";

struct HeadedText {
    std::string heading;
    std::string text;  // whole lines, each ending in a line feed
};

// The markers and, between them, the captures in the order given.
std::string screensSection(const std::vector<HeadedText>& captures);

// The README with everything from the begin marker to the end marker replaced
// by the section; nothing when the markers are missing or out of order.
std::optional<std::string> withScreensSection(std::string_view readme, std::string_view section);

}  // namespace kelvodrum::tools
