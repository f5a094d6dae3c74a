#include "services/number_text.h"

#include <algorithm>
#include <cstdint>


namespace kelvodrum {

namespace {

// The decimal digits of the value's magnitude, without leading zeros. The
// magnitude is taken in 64 bits so that -2147483648 has one.
std::string magnitudeDigits(std::int32_t value) {
    const std::int64_t wide = value;
    return std::to_string(wide < 0 ? -wide : wide);
}

}  // namespace

std::string numberText(std::int32_t value) {
    std::string text(1, value < 0 ? '-' : ' ');
    text += magnitudeDigits(value);
    text += ' ';
    return text;
}

std::string numberString(std::int32_t value) {
    std::string text = numberText(value);
    text.pop_back();
    return text;
}

// The field of a mask is "*" with its fill character (two places) and the
// "#" places after it, or a run of "#" places filled with blanks. Text before
// and after the field is copied as it is. The number is right-aligned in the
// field with its sign right before the digits, and is never cut.
std::string formatUsing(std::string_view mask, std::int32_t value) {
    const std::size_t fieldStart = std::min(mask.find_first_of("*#"), mask.size());
    std::size_t fieldEnd = fieldStart;
    std::size_t places = 0;
    char fill = ' ';
    if (fieldEnd + 1 < mask.size() && mask[fieldEnd] == '*') {
        fill = mask[fieldEnd + 1];
        places = 2;
        fieldEnd += 2;
    }
    while (fieldEnd < mask.size() && mask[fieldEnd] == '#') {
        ++places;
        ++fieldEnd;
    }

    std::string number = value < 0 ? "-" : "";
    number += magnitudeDigits(value);

    std::string text(mask.substr(0, fieldStart));
    if (number.size() < places) text.append(places - number.size(), fill);
    text += number;
    text += mask.substr(fieldEnd);
    return text;
}

}  // namespace kelvodrum
