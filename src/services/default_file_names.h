#pragma once

#include <string_view>

namespace kelvodrum {

// The file GENERATE writes and CHECK reads when the user names none.
inline constexpr std::string_view defaultOutputFileName = "Kelvodrum.DAT";

}  // namespace kelvodrum
