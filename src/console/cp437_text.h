#pragma once

#include <string>
#include <string_view>

namespace kelvodrum {

// Text rules of code page 437, the character set of every text the program
// shows and writes.

// Upper-cases a to z and the seven code page 437 letters that have capitals.
std::string toUpper(std::string_view text);

}  // namespace kelvodrum
