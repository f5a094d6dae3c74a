#pragma once

#include <string>
#include <string_view>

namespace kelvodrum {

// How the program names its files.

// The file GENERATE writes and CHECK reads when the user names none.
inline constexpr std::string_view defaultOutputFileName = "Kelvodrum.DAT";
// The report CHECK writes when the user names none. Not upper-cased: the
// default keeps its mixed case.
inline constexpr std::string_view defaultReportFileName = "Kelvodrum.CHK";

// The report name the CHECK screen uses for what was typed: the file's own
// name (the part after the last "/") upper-cased, any folder part kept as
// typed, and the default for an empty answer. Only the file's own name: on a
// case-sensitive file system, upper-casing the folders would name other
// folders. "results/report.chk" gives "results/REPORT.CHK"; an answer of
// blanks is not empty and is used as it is.
std::string screenReportFileName(std::string_view typed);

}  // namespace kelvodrum
