#include "services/number_text.h"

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

}  // namespace kelvodrum
