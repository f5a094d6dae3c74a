// ExtendedReal against the x87 extended format, bit for bit, over millions of
// random operands. Only machines whose long double has a 64-bit significand
// (amd64, i386) have that reference; elsewhere the tests are skipped.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "services/extended_real.h"
#include "services/x87_reference.h"

namespace kelvodrum {
namespace {

#ifdef KELVODRUM_X87_REFERENCE

using testing::sameBits;
using testing::toLongDouble;
using testing::x87Rounds;

// Operands that hit the rounding cases often: besides random significands,
// ones whose low bits are all zeros or all ones and sparse ones (a few bits
// set or clear), which put results exactly on, or a far-off bit beside, a
// halfway point; signs and exponents spread so that operands lie both side by
// side and further apart than 64 places.
class OperandSource {
public:
    explicit OperandSource(std::uint64_t seed) : engine_(seed) {}

    ExtendedReal next(int exponentSpread) {
        std::uint64_t significand = engine_();
        const std::uint64_t lowBits = (std::uint64_t{1} << (engine_() % 64)) - 1;
        const auto sparseBits = [&] {
            std::uint64_t bits = 0;
            for (int i = 0; i < 2; ++i) bits |= (engine_() & 1) << (engine_() % 64);
            return bits;
        };
        switch (engine_() % 5) {
            case 0:
                significand &= ~lowBits;
                break;
            case 1:
                significand |= lowBits;
                break;
            case 2:
                significand = sparseBits();
                break;
            case 3:
                significand = ~sparseBits();
                break;
            default:
                break;
        }
        significand |= std::uint64_t{1} << 63;
        const int exponent =
            static_cast<int>(engine_() % static_cast<std::uint64_t>(2 * exponentSpread + 1)) -
            exponentSpread - 63;
        // Each step is exact: the halves fit in 63 bits, their sum in 64, and
        // the power of two in a double.
        const ExtendedReal magnitude =
            (ExtendedReal(static_cast<std::int64_t>(significand >> 1)) * ExtendedReal(2) +
             ExtendedReal(static_cast<std::int64_t>(significand & 1))) *
            ExtendedReal::fromDouble(std::ldexp(1.0, exponent));
        return (engine_() & 1) != 0 ? -magnitude : magnitude;
    }

    std::uint64_t bits() { return engine_(); }

private:
    std::mt19937_64 engine_;
};

TEST(ExtendedRealAgainstX87, ArithmeticRoundsLikeTheX87Unit) {
    OperandSource source(20261122);
    for (int i = 0; i < x87Rounds; ++i) {
        const ExtendedReal a = source.next(70);
        const ExtendedReal b = source.next(70);
        const long double x = toLongDouble(a);
        const long double y = toLongDouble(b);
        ASSERT_TRUE(sameBits(a + b, x + y)) << "a=" << x << " b=" << y;
        ASSERT_TRUE(sameBits(a - b, x - y)) << "a=" << x << " b=" << y;
        ASSERT_TRUE(sameBits(a * b, x * y)) << "a=" << x << " b=" << y;
        ASSERT_TRUE(sameBits(a / b, x / y)) << "a=" << x << " b=" << y;
        ASSERT_EQ(a <=> b, x < y   ? std::weak_ordering::less
                           : x > y ? std::weak_ordering::greater
                                   : std::weak_ordering::equivalent);
    }
}

TEST(ExtendedRealAgainstX87, ConversionsRoundLikeTheX87Unit) {
    OperandSource source(769943292);
    for (int i = 0; i < x87Rounds; ++i) {
        // Exponents around the integers, where rounding to a whole number acts.
        const ExtendedReal x = source.next(40);
        const long double reference = toLongDouble(x);
        ASSERT_EQ(x.toDouble(), static_cast<double>(reference)) << reference;
        ASSERT_EQ(x.toFloat(), static_cast<float>(reference)) << reference;
        if (std::fabs(reference) < 0x1p62L) {
            ASSERT_EQ(x.nearestInteger(), static_cast<std::int64_t>(std::nearbyint(reference))) << reference;
        } else if (std::fabs(reference) >= 0x1p63L) {
            ASSERT_FALSE(x.nearestInteger().has_value()) << reference;
        }

        const auto integer = static_cast<std::int64_t>(source.bits()) >> (source.bits() % 64);
        ASSERT_TRUE(sameBits(ExtendedReal(integer), static_cast<long double>(integer))) << integer;
        const double wide = std::bit_cast<double>(source.bits());
        if (std::isfinite(wide)) {
            ASSERT_TRUE(sameBits(ExtendedReal::fromDouble(wide), wide)) << wide;
        }
    }
}

#else

TEST(ExtendedRealAgainstX87, ArithmeticRoundsLikeTheX87Unit) { GTEST_SKIP() << testing::noX87Reference; }

#endif

}  // namespace
}  // namespace kelvodrum
