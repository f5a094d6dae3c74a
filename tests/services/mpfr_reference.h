#pragma once

// MPFR as the reference for ExtendedReal on every machine: numbers of 64-bit
// precision in the x87 extended format's exponent range, subnormals
// emulated, every operation rounded once to nearest with ties to even. MPFR
// computes with integers only, so it gives the same bits on amd64, arm64 and
// s390x, and it shares no code with ExtendedReal.

#include <cstdint>
// After <cstdint>, so that mpfr.h declares its intmax_t functions.
#include <mpfr.h>

#include <optional>
#include <string>

#include "services/extended_real.h"

namespace kelvodrum::testing {

class MpfrNumber {
public:
    static constexpr const char* name = "MPFR";

    // Exactly the value of x.
    explicit MpfrNumber(const ExtendedReal& x) : MpfrNumber() {
        if (x.isNaN()) {
            mpfr_set_nan(value_);
        } else if (x.isInfinite()) {
            mpfr_set_inf(value_, x.negative() ? -1 : 1);
        } else {
            mpfr_set_uj_2exp(value_, x.significand(), x.exponent(), MPFR_RNDN);
            if (x.negative()) mpfr_neg(value_, value_, MPFR_RNDN);
        }
    }
    static MpfrNumber fromInteger(std::int64_t value) {
        MpfrNumber number;
        mpfr_set_sj(number.value_, value, MPFR_RNDN);
        return number;
    }
    // Exactly the value of a double, infinities and NaN included.
    static MpfrNumber fromDouble(double value) {
        MpfrNumber number;
        mpfr_set_d(number.value_, value, MPFR_RNDN);
        return number;
    }
    // A decimal text rounded once, as strtold does on x87.
    static MpfrNumber fromDecimal(const std::string& text) {
        MpfrNumber number;
        number.round(mpfr_strtofr(number.value_, text.c_str(), nullptr, 10, MPFR_RNDN));
        return number;
    }

    MpfrNumber(const MpfrNumber& other) : MpfrNumber() { mpfr_set(value_, other.value_, MPFR_RNDN); }
    MpfrNumber& operator=(const MpfrNumber& other) {
        mpfr_set(value_, other.value_, MPFR_RNDN);
        return *this;
    }
    ~MpfrNumber() { mpfr_clear(value_); }

    friend MpfrNumber operator+(const MpfrNumber& a, const MpfrNumber& b) { return a.apply(mpfr_add, b); }
    friend MpfrNumber operator-(const MpfrNumber& a, const MpfrNumber& b) { return a.apply(mpfr_sub, b); }
    friend MpfrNumber operator*(const MpfrNumber& a, const MpfrNumber& b) { return a.apply(mpfr_mul, b); }
    friend MpfrNumber operator/(const MpfrNumber& a, const MpfrNumber& b) { return a.apply(mpfr_div, b); }
    friend bool operator<(const MpfrNumber& a, const MpfrNumber& b) {
        return mpfr_less_p(a.value_, b.value_);
    }
    friend bool operator>(const MpfrNumber& a, const MpfrNumber& b) {
        return mpfr_greater_p(a.value_, b.value_);
    }
    friend bool operator==(const MpfrNumber& a, const MpfrNumber& b) {
        return mpfr_equal_p(a.value_, b.value_);
    }

    double toDouble() const { return mpfr_get_d(value_, MPFR_RNDN); }
    float toFloat() const { return mpfr_get_flt(value_, MPFR_RNDN); }

    // The nearest integer, halves to the even one, when it is a signed
    // 64-bit integer.
    std::optional<std::int64_t> nearestInteger() const {
        MpfrNumber whole;
        mpfr_rint(whole.value_, value_, MPFR_RNDN);
        if (!mpfr_fits_intmax_p(whole.value_, MPFR_RNDN)) return std::nullopt;
        return static_cast<std::int64_t>(mpfr_get_sj(whole.value_, MPFR_RNDN));
    }

    std::string text() const {
        char* printed = nullptr;
        if (mpfr_asprintf(&printed, "%Ra", value_) < 0) return "?";
        std::string copy(printed);
        mpfr_free_str(printed);
        return copy;
    }

    // Same value and same sign, so that -0 and +0 differ too; any NaN
    // matches a NaN.
    bool sameBitsAs(const ExtendedReal& ours) const {
        if (mpfr_nan_p(value_)) return ours.isNaN();
        if (ours.isNaN()) return false;
        const MpfrNumber converted(ours);
        return mpfr_equal_p(converted.value_, value_) &&
               mpfr_signbit(converted.value_) == mpfr_signbit(value_) &&
               mpfr_inf_p(converted.value_) == mpfr_inf_p(value_);
    }

private:
    // +0 with 64 bits of precision. MPFR's exponent range is its own and
    // global, so every number sets it: m x 2^e with m in [1/2, 1), the x87
    // format's largest values just below 2^16384 and its smallest subnormal
    // 2^-16445.
    MpfrNumber() {
        mpfr_set_emin(-16444);
        mpfr_set_emax(16384);
        mpfr_init2(value_, 64);
        mpfr_set_zero(value_, 1);
    }

    template <typename Operation>
    MpfrNumber apply(Operation operation, const MpfrNumber& b) const {
        MpfrNumber result;
        result.round(operation(result.value_, value_, b.value_, MPFR_RNDN));
        return result;
    }

    // Below 2^-16382 the format has fewer significant bits: the result
    // rounded to 64 bits is rounded again to those, knowing from the first
    // rounding's direction (`ternary`) where the exact value lay.
    void round(int ternary) { mpfr_subnormalize(value_, ternary, MPFR_RNDN); }

    mpfr_t value_;
};

}  // namespace kelvodrum::testing
