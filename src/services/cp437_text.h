#pragma once

#include <string>
#include <string_view>

namespace kelvodrum {

// Text rules of code page 437, the character set of every text the program
// shows and writes.

// Upper-cases a to z and seven code page 437 letters: a, o and u with
// diaeresis, e with acute, n with tilde, a with ring and c with cedilla. Every
// other byte is kept, the second byte of an extended key included.
std::string toUpper(std::string_view text);

}  // namespace kelvodrum
