#pragma once

// The x87 extended format as a reference for ExtendedReal. Only machines
// whose long double has a 64-bit significand (amd64, i386) have it; there
// KELVODRUM_X87_REFERENCE is defined. MPFR (mpfr_reference.h) is the
// reference that every machine has.

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "services/extended_real.h"

#if LDBL_MANT_DIG == 64 && (defined(__x86_64__) || defined(__i386__))
#define KELVODRUM_X87_REFERENCE 1
#endif

namespace kelvodrum::testing {

#ifdef KELVODRUM_X87_REFERENCE

inline long double toLongDouble(const ExtendedReal& x) {
    if (x.isNaN()) return NAN;
    const long double magnitude =
        x.isInfinite() ? INFINITY : std::ldexp(static_cast<long double>(x.significand()), x.exponent());
    return x.negative() ? -magnitude : magnitude;
}

// Same value and same sign, so that -0 and +0 differ too; any NaN matches a NaN.
inline bool sameBits(const ExtendedReal& ours, long double reference) {
    if (std::isnan(reference)) return ours.isNaN();
    const long double value = toLongDouble(ours);
    return value == reference && std::signbit(value) == std::signbit(reference);
}

// A long double with the operations and conversions MpfrNumber has, so that
// one test compares ExtendedReal with either reference.
class X87Number {
public:
    static constexpr const char* name = "x87";

    explicit X87Number(const ExtendedReal& x) : value_(toLongDouble(x)) {}
    static X87Number fromInteger(std::int64_t value) { return X87Number(static_cast<long double>(value)); }
    static X87Number fromDouble(double value) { return X87Number(static_cast<long double>(value)); }
    static X87Number fromDecimal(const std::string& text) {
        return X87Number(std::strtold(text.c_str(), nullptr));
    }

    friend X87Number operator+(X87Number a, X87Number b) { return X87Number(a.value_ + b.value_); }
    friend X87Number operator-(X87Number a, X87Number b) { return X87Number(a.value_ - b.value_); }
    friend X87Number operator*(X87Number a, X87Number b) { return X87Number(a.value_ * b.value_); }
    friend X87Number operator/(X87Number a, X87Number b) { return X87Number(a.value_ / b.value_); }
    friend bool operator<(X87Number a, X87Number b) { return a.value_ < b.value_; }
    friend bool operator>(X87Number a, X87Number b) { return a.value_ > b.value_; }
    friend bool operator==(X87Number a, X87Number b) { return a.value_ == b.value_; }

    double toDouble() const { return static_cast<double>(value_); }
    float toFloat() const { return static_cast<float>(value_); }
    // The nearest integer, halves to the even one (the rounding mode in
    // force), when it is a signed 64-bit integer.
    std::optional<std::int64_t> nearestInteger() const {
        const long double whole = std::nearbyint(value_);
        if (!(whole >= -0x1p63L && whole < 0x1p63L)) return std::nullopt;
        return static_cast<std::int64_t>(whole);
    }
    bool sameBitsAs(const ExtendedReal& ours) const { return sameBits(ours, value_); }
    std::string text() const {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%La", value_);
        return buffer;
    }

private:
    explicit X87Number(long double value) : value_(value) {}
    long double value_;
};

#endif

}  // namespace kelvodrum::testing
