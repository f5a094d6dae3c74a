#pragma once

#include <cstdint>
#include <string_view>

#include "services/extended_real.h"

namespace kelvodrum {

// The numeric value of a field's text, as the output file reader collects it.
//
// Decimal form: an optional sign as the very first character, digits with at
// most one point, then optionally an exponent (E, e, D or d, an optional sign,
// digits). The number ends at the first character that does not fit; only the
// first 18 significant digits count, later mantissa digits as zeros.
//
// Radix form, for text that begins with "&": &H (hexadecimal), &B (binary),
// &O or &Q (octal), or "&" directly followed by octal digits. The digits end at
// the first character that is not a digit of the base; anything after them (a
// type mark such as "%" or "&") is ignored. Unless the first digit is 0, values
// 0x8000-0xFFFF and 0x80000000-0xFFFFFFFF wrap to the negative 16- and 32-bit
// values; larger values keep their plain value (which toInt32 then stores as
// -2147483648).
//
// Text that is not a number gives 0; the conversion never fails.
ExtendedReal fieldValue(std::string_view text);

// toInt32(fieldValue(text)), worked out with integers alone.
std::int32_t storedFieldValue(std::string_view text);

// The stored value of a decimal form taken apart: (negative ? -1 : 1) x
// mantissa x 10^exponent, for a mantissa of at most 18 significant digits,
// as storedFieldValue stores the text it was taken from.
std::int32_t storedDecimalValue(bool negative, std::uint64_t mantissa, long long exponent);

// A field value stored as a signed 32-bit integer: the nearest integer, halves
// to the even one; a result outside the 32-bit range becomes -2147483648.
std::int32_t toInt32(const ExtendedReal& value);

}  // namespace kelvodrum
