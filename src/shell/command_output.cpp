/*
 * Writes a line to standard output and flushes it. If the write or the flush fails, it reports the
 * failure on err as a file error, using errno mapped to an error number, or EIO when errno was not
 * set.
 */
#include "shell/command_output.h"

#include <cerrno>
#include <string>

#include "services/errno_mapping.h"
#include "shell/command_failure.h"

namespace kelvodrum {

bool printLine(std::string_view text, std::FILE* out, std::FILE* err) {
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (std::fflush(out) == 0 && written) return true;
    const int cause = errno != 0 ? errno : EIO;
    std::fputs(failureLine("standard output", errorNumberForErrno(cause)).c_str(), err);
    return false;
}

}  // namespace kelvodrum
