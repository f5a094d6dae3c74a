/*
 * Upper-cases only the file name after the last slash, through toUpper, and copies any folder part
 * unchanged.
 */
#include "checker/report_file_name.h"

#include "console/cp437_text.h"

namespace kelvodrum {

std::string upperCaseFileName(std::string_view typed) {
    const std::size_t slash = typed.rfind('/');
    // With no slash the whole text is the name; a trailing slash leaves an empty name.
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    std::string result(typed.substr(0, nameStart));
    result += toUpper(typed.substr(nameStart));
    return result;
}

}  // namespace kelvodrum
