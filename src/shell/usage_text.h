#pragma once

#include <string>
#include <string_view>

namespace kelvodrum {

// What --help prints: the manual's synopsis in brief.
std::string_view usageText();

// What --version prints: the program's name and version, then its copyright
// and licence in the lines GNU programs print.
std::string versionText();

// The two lines after a usage error: what is wrong, then where to look.
std::string usageErrorText(std::string_view problem);

}  // namespace kelvodrum
