#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelvodrum {

// How many colours the terminal can show. The Linux console (TERM=linux) has
// eight: it shows a bright foreground as bold and a bright background as blink,
// which it draws as a bright background.
enum class ColourDepth { sixteen, eight };

ColourDepth colourDepthForTerminalType(std::string_view term);

// Appends the SGR sequence that brings the terminal's pen from the attribute
// `from` (foreground + 16 * background; nullopt when the pen is not known) to
// `to`, naming only the fields that change. Appends nothing when they are equal.
void appendSgr(std::string& out, std::optional<std::uint8_t> from, std::uint8_t to, ColourDepth depth);

}  // namespace kelvodrum
