#pragma once

#include <string>
#include <string_view>

namespace kelvodrum {

// How the command line shows a name or any text it was given in a message.
// A file name can come from a script, a download or another user's folder
// and hold any byte but "/" and NUL; printed raw, an ESC or a BEL in it would
// act on the terminal (set its title, move the cursor, clear the screen).
// Text that is printable UTF-8 is shown as it is. Any other text is shown as
// a shell would have to type it: runs of printable characters between single
// quotes, every other byte as a $'...' escape (\a, \b, \t, \n, \v, \f, \r,
// else three octal digits), so `a ESC ]0;x BEL b` reads
// 'a'$'\033'']0;x'$'\a''b' and pasting it into bash names the same file.
std::string shownName(std::string_view text);

// The text between single quotes, as usage messages quote what was typed:
// 'text' for printable UTF-8 (a quote inside written '\''), otherwise the
// shell form of shownName.
std::string quotedText(std::string_view text);

}  // namespace kelvodrum
