/*
 * Builds the README's screens section and splices it into a README. screensSection writes the
 * begin marker, each capture as a level-three heading followed by a fenced text block, then the
 * end marker. withScreensSection replaces everything from the begin marker through the end marker
 * with that section and keeps the rest of the README byte for byte.
 */
#include "readme_screens.h"

namespace kelvodrum::tools {

std::string screensSection(const std::vector<HeadedText>& captures) {
    std::string section(screensBeginMarker);
    section += "\n";
    for (const auto& [heading, text] : captures) {
        section += "\n### " + heading + "\n\n```text\n" + text;
        // Closes a capture's last line so the closing fence sits on its own line; an empty capture
        // gives an empty block.
        if (!text.empty() && text.back() != '\n') section += "\n";
        section += "```\n";
    }
    section += "\n";
    section += screensEndMarker;
    return section;
}

std::optional<std::string> withScreensSection(std::string_view readme, std::string_view section) {
    const std::size_t begin = readme.find(screensBeginMarker);
    if (begin == std::string_view::npos) return std::nullopt;
    // The end marker is searched for only after the begin marker, so a README with the end marker
    // first is refused.
    const std::size_t end = readme.find(screensEndMarker, begin + screensBeginMarker.size());
    if (end == std::string_view::npos) return std::nullopt;
    std::string out(readme.substr(0, begin));
    out += section;
    out += readme.substr(end + screensEndMarker.size());
    return out;
}

}  // namespace kelvodrum::tools
