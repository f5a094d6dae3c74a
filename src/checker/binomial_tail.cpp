#include "checker/binomial_tail.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace kelvodrum {

namespace {

// 53 significant bits at least (x87 extended on amd64, quad precision on
// arm64 and s390x, a double on 32-bit ARM): every count of draws and its
// product with 999 is exact. The rounding of each step adds up over the
// steps, to about a billionth for millions of draws with a double's 53 bits
// and far less with 64 or 113, in every case far below the printed digits.
static_assert(std::numeric_limits<long double>::digits >= 53, "long double needs a double's significand");

// Below this many binary places under the sum, a term adds nothing the
// printed digits could show.
constexpr int negligibleBits = 80;

// A non-negative number as significand x 2^exponent with a 64-bit exponent:
// each operation rounds once in long double and never overflows or
// underflows.
class Wide {
public:
    Wide() = default;
    static Wide of(long double x) {
        int exponent = 0;
        Wide wide;
        wide.significand_ = std::frexp(x, &exponent);
        wide.exponent_ = wide.significand_ == 0 ? 0 : exponent;
        return wide;
    }

    Wide operator*(const Wide& other) const {
        return scaled(significand_ * other.significand_, other.exponent_);
    }
    Wide operator/(const Wide& other) const {
        return scaled(significand_ / other.significand_, -other.exponent_);
    }
    Wide operator+(const Wide& other) const {
        if (other.significand_ == 0) return *this;
        if (significand_ == 0) return other;
        const Wide& larger = exponent_ >= other.exponent_ ? *this : other;
        const Wide& smaller = exponent_ >= other.exponent_ ? other : *this;
        const std::int64_t apart = larger.exponent_ - smaller.exponent_;
        if (apart > 2 * std::numeric_limits<long double>::digits) return larger;
        return larger.scaled(larger.significand_ + std::ldexp(smaller.significand_, -static_cast<int>(apart)),
                             0);
    }
    // Whether this is below `other` x 2^-bits (to within a factor of 2).
    bool negligibleBeside(const Wide& other, int bits) const {
        return significand_ == 0 || exponent_ < other.exponent_ - bits;
    }

    WideProbability probability() const { return {significand_, exponent_}; }

private:
    // The product of two significands, or their quotient, with this number's
    // exponent and `extra` added.
    Wide scaled(long double significand, std::int64_t extra) const {
        Wide result = of(significand);
        if (result.significand_ != 0) result.exponent_ += exponent_ + extra;
        return result;
    }

    long double significand_ = 0;
    std::int64_t exponent_ = 0;
};

Wide power(Wide base, std::uint64_t exponent) {
    Wide result = Wide::of(1);
    while (exponent != 0) {
        if ((exponent & 1) != 0) result = result * base;
        base = base * base;
        exponent >>= 1;
    }
    return result;
}

long double asReal(std::int64_t count) { return static_cast<long double>(count); }

// P(X = hits) = C(trials, hits) 999^(trials - hits) / 1000^trials, from
// exact integers: the binomial coefficient as the product of fewer than
// min(hits, trials - hits) + 1 exact quotients, the powers by squaring.
Wide probabilityOfExactly(std::int64_t trials, std::int64_t hits) {
    const std::int64_t fewer = std::min(hits, trials - hits);
    Wide coefficient = Wide::of(1);
    for (std::int64_t i = 1; i <= fewer; ++i)
        coefficient = coefficient * Wide::of(asReal(trials - fewer + i)) / Wide::of(asReal(i));
    const Wide misses = power(Wide::of(drawOutcomes - 1), static_cast<std::uint64_t>(trials - hits));
    return coefficient * misses / power(Wide::of(drawOutcomes), static_cast<std::uint64_t>(trials));
}

}  // namespace

long double WideProbability::value() const {
    if (significand == 0 || exponent < INT_MIN / 2) return 0;
    return std::ldexp(significand, static_cast<int>(exponent));
}

WideProbability binomialTailAtLeast(std::int64_t trials, std::int64_t hits) {
    if (hits <= 0) return Wide::of(1).probability();
    if (hits > trials) return {};
    const long double n = asReal(trials);
    if (hits * drawOutcomes > trials) {
        // Above the mean every term is smaller than the one before:
        // P(X = j + 1) = P(X = j) (n - j) / ((j + 1) 999).
        Wide term = probabilityOfExactly(trials, hits);
        Wide sum = term;
        for (std::int64_t j = hits; j < trials && !term.negligibleBeside(sum, negligibleBits); ++j) {
            term = term * Wide::of(n - asReal(j)) / Wide::of(asReal(j + 1) * (drawOutcomes - 1));
            sum = sum + term;
        }
        return sum.probability();
    }
    // At or below the mean the tail is at least one half: 1 - P(X < hits),
    // that sum taken downwards, where P(X = j - 1) = P(X = j) j 999 / (n - j + 1).
    Wide term = probabilityOfExactly(trials, hits - 1);
    Wide sum = term;
    for (std::int64_t j = hits - 1; j > 0 && !term.negligibleBeside(sum, negligibleBits); --j) {
        term = term * Wide::of(asReal(j) * (drawOutcomes - 1)) / Wide::of(n - asReal(j) + 1);
        sum = sum + term;
    }
    const long double tail = 1 - sum.probability().value();
    // Below 1 whenever a hit is asked for, even where the lower sum is too
    // small to move a long double off 1: "1" is printed only for a certainty.
    return Wide::of(tail < 1 ? tail : std::nextafter(1.0L, 0.0L)).probability();
}

std::string probabilityText(const WideProbability& probability) {
    if (probability.significand == 0) return "0";
    if (probability.significand == 0.5L && probability.exponent == 1) return "1";
    constexpr int significantDigits = 6;
    constexpr int smallestFixedExponent = -4;
    char text[64];
    // Within the normal range of long double the conversion rounds correctly.
    if (probability.exponent > std::numeric_limits<long double>::min_exponent) {
        const long double value = probability.value();
        std::snprintf(text, sizeof text, "%.*Le", significantDigits - 1, value);
        const long decimalExponent = std::strtol(std::strchr(text, 'e') + 1, nullptr, 10);
        if (decimalExponent >= smallestFixedExponent) {
            std::snprintf(text, sizeof text, "%.*Lf",
                          static_cast<int>(significantDigits - 1 - decimalExponent), value);
        }
        return text;
    }
    // Far below: the decimal exponent and digits from the logarithm, whose
    // absolute error (about 1e-19 times the exponent) leaves the six digits
    // alone.
    constexpr long double log10Of2 = 0.301029995663981195213738894724493027L;
    const long double logarithm =
        std::log10(probability.significand) + static_cast<long double>(probability.exponent) * log10Of2;
    long double decimalExponent = std::floor(logarithm);
    std::snprintf(text, sizeof text, "%.*Lf", significantDigits - 1,
                  std::pow(10.0L, logarithm - decimalExponent));
    std::string digits = text;
    if (digits.rfind("10.", 0) == 0) {
        digits = "1." + std::string(significantDigits - 1, '0');
        decimalExponent += 1;
    }
    std::snprintf(text, sizeof text, "e-%lld", static_cast<long long>(-decimalExponent));
    return digits + text;
}

}  // namespace kelvodrum
