#pragma once

#include <string>
#include <string_view>

namespace kelvodrum {

// The report CHECK writes when the user names none; not upper-cased.
inline constexpr std::string_view defaultReportFileName = "Kelvodrum.CHK";

// The report name as typed, with the file's own name (the part after the last
// "/") upper-cased and any folder part kept as typed: on a case-sensitive file
// system, upper-casing the folders would name other folders.
// "results/report.chk" gives "results/REPORT.CHK".
std::string upperCaseFileName(std::string_view typed);

}  // namespace kelvodrum
