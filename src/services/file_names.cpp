/*
 * Builds the CHECK screen's report name from the typed answer, upper-casing only the part after
 * the last slash.
 */
#include "services/file_names.h"

#include "services/cp437_text.h"

namespace kelvodrum {

std::string screenReportFileName(std::string_view typed) {
    if (typed.empty()) return std::string(defaultReportFileName);
    const std::size_t slash = typed.rfind('/');
    // With no slash the whole answer is the name, so "r.chk" gives "R.CHK".
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    std::string result(typed.substr(0, nameStart));
    result += toUpper(typed.substr(nameStart));
    return result;
}

}  // namespace kelvodrum
