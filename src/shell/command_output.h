#pragma once

#include <cstdio>
#include <string_view>

namespace kelvodrum {

// Prints the text on `out` and flushes it. When that fails (a full disk, a
// closed pipe), says so on `err` in the form of a file error and gives false.
bool printLine(std::string_view text, std::FILE* out, std::FILE* err);

}  // namespace kelvodrum
