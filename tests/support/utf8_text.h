#pragma once

// UTF-8 as a terminal sends and shows it: one code point's bytes, a text's
// code points, and where a stream of bytes ends on a whole character.

#include <cstddef>
#include <string>
#include <string_view>

namespace kelvodrum::testing {

// The UTF-8 form of one code point.
std::string utf8(char32_t codePoint);

// The code points of a UTF-8 text.
std::u32string decodeUtf8(std::string_view text);

// How many leading bytes of the data end on a whole UTF-8 sequence.
std::size_t wholeUtf8Prefix(std::string_view data);

}  // namespace kelvodrum::testing
