// The binomial tail against MPFR: the same probability summed another way
// (the upper tail always, term by term from an exact binomial coefficient)
// at 256 bits, then printed by MPFR's own correctly rounded conversion.

#include "checker/binomial_tail.h"

#include <gtest/gtest.h>

#include <cstdint>
// After <cstdint>, so that mpfr.h declares its intmax_t functions.
#include <gmp.h>
#include <mpfr.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace kelvodrum {
namespace {

constexpr mpfr_prec_t referenceBits = 256;

// An MPFR number of 256 bits, with the widest exponent range MPFR has (the
// range is global, and other tests in this program narrow it).
class Reference {
public:
    Reference() {
        mpfr_set_emin(mpfr_get_emin_min());
        mpfr_set_emax(mpfr_get_emax_max());
        mpfr_init2(value_, referenceBits);
        mpfr_set_zero(value_, 1);
    }
    ~Reference() { mpfr_clear(value_); }
    Reference(const Reference&) = delete;
    Reference& operator=(const Reference&) = delete;
    mpfr_ptr get() { return value_; }
    mpfr_srcptr get() const { return value_; }

private:
    mpfr_t value_;
};

// P(X >= hits), X ~ Binomial(trials, 1/1000): the terms from P(X = hits) up,
// until they are too small to matter past the mean.
// The counts are MPFR's own unsigned long, 32 bits on 32-bit ARM: every count
// of the table and its products with 999 fit.
void referenceTail(unsigned long trials, unsigned long hits, Reference& sum) {
    if (hits == 0) {
        mpfr_set_ui(sum.get(), 1, MPFR_RNDN);
        return;
    }
    if (hits > trials) return;
    mpz_t coefficient;
    mpz_init(coefficient);
    mpz_bin_uiui(coefficient, trials, hits);
    Reference term;
    Reference power;
    mpfr_set_z(term.get(), coefficient, MPFR_RNDN);
    mpz_clear(coefficient);
    mpfr_ui_pow_ui(power.get(), 999, trials - hits, MPFR_RNDN);
    mpfr_mul(term.get(), term.get(), power.get(), MPFR_RNDN);
    mpfr_ui_pow_ui(power.get(), 1000, trials, MPFR_RNDN);
    mpfr_div(term.get(), term.get(), power.get(), MPFR_RNDN);
    mpfr_set(sum.get(), term.get(), MPFR_RNDN);
    for (unsigned long j = hits; j < trials; ++j) {
        mpfr_mul_ui(term.get(), term.get(), trials - j, MPFR_RNDN);
        mpfr_div_ui(term.get(), term.get(), (j + 1) * 999, MPFR_RNDN);
        mpfr_add(sum.get(), sum.get(), term.get(), MPFR_RNDN);
        const bool pastTheMean = j * 1000 > trials + 1000;
        if (pastTheMean && (mpfr_zero_p(term.get()) ||
                            mpfr_get_exp(term.get()) < mpfr_get_exp(sum.get()) - 2 * referenceBits)) {
            break;
        }
    }
}

// The reference printed by the rule of probabilityText: six significant
// digits, fixed from 1e-4 up, scientific below.
std::string referenceText(unsigned long trials, unsigned long hits) {
    if (hits == 0) return "1";
    if (hits > trials) return "0";
    Reference sum;
    referenceTail(trials, hits, sum);
    char text[128];
    mpfr_snprintf(text, sizeof text, "%.5Re", sum.get());
    const long decimalExponent = std::strtol(std::strchr(text, 'e') + 1, nullptr, 10);
    if (decimalExponent >= -4)
        mpfr_snprintf(text, sizeof text, "%.*Rf", static_cast<int>(5 - decimalExponent), sum.get());
    return text;
}

// |ours - reference| / reference.
double relativeError(const WideProbability& ours, unsigned long trials, unsigned long hits) {
    Reference sum;
    referenceTail(trials, hits, sum);
    Reference mine;
    mpfr_set_ld(mine.get(), ours.significand, MPFR_RNDN);
    mpfr_mul_2si(mine.get(), mine.get(), static_cast<long>(ours.exponent), MPFR_RNDN);
    if (mpfr_zero_p(sum.get())) return mpfr_zero_p(mine.get()) ? 0 : 1;
    mpfr_sub(mine.get(), mine.get(), sum.get(), MPFR_RNDN);
    mpfr_div(mine.get(), mine.get(), sum.get(), MPFR_RNDN);
    return std::fabs(mpfr_get_d(mine.get(), MPFR_RNDN));
}

TEST(BinomialTailTest, AgreesWithMpfrToThePrintedDigitsAndFarBeyond) {
    const struct {
        std::int64_t trials;
        std::int64_t hits;
    } cases[] = {
        {0, 0},
        {12300, 0},
        {1, 1},
        {3, 3},
        {273, 1},
        {546, 2},
        {1000, 1},
        {1000, 2},
        {2730, 10},
        {12300, 1},
        {12300, 12},
        {12300, 13},
        {12300, 25},
        {12300, 60},
        {12300, 400},
        // Every draw a hit: about 10^-36900, beyond the range of any long
        // double.
        {12300, 12300},
        {20000, 5000},
        {100000, 100},
        {100000, 150},
        {1000000, 1000},
        {1000000, 1001},
        {1000000, 1150},
        // As many eligible draws as 32 draw times over three centuries.
        {3500000, 1},
        {3500000, 3400},
        {3500000, 3500},
        {3500000, 3700},
        {3500000, 10000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.trials) + " draws, " + std::to_string(c.hits) + " hits");
        const WideProbability tail = binomialTailAtLeast(c.trials, c.hits);
        const auto trials = static_cast<unsigned long>(c.trials);
        const auto hits = static_cast<unsigned long>(c.hits);
        EXPECT_EQ(probabilityText(tail), referenceText(trials, hits));
        // The steps' roundings add up to far less with x87's 64 bits or a
        // quad's 113 than with the 53 of 32-bit ARM's long double.
        const bool wide = std::numeric_limits<long double>::digits >= 64;
        EXPECT_LT(relativeError(tail, trials, hits), wide ? 1e-12 : 1e-9);
    }
}

TEST(BinomialTailTest, WorkedValuesAndCertainties) {
    // 0.1043886949... and 0.0005405080886... (exact rationals), rounded.
    EXPECT_EQ(probabilityText(binomialTailAtLeast(546, 2)), "0.104389");
    EXPECT_EQ(probabilityText(binomialTailAtLeast(2730, 10)), "0.000540508");
    // Certain only when no hit is asked for; impossible past the draws.
    EXPECT_EQ(probabilityText(binomialTailAtLeast(0, 0)), "1");
    EXPECT_EQ(probabilityText(binomialTailAtLeast(12300, 0)), "1");
    EXPECT_EQ(probabilityText(binomialTailAtLeast(0, 1)), "0");
    EXPECT_EQ(probabilityText(binomialTailAtLeast(5, 6)), "0");
    // One hit among millions of draws is all but certain, yet not certain.
    EXPECT_EQ(probabilityText(binomialTailAtLeast(3500000, 1)), "1.00000");
    // One in a billion exactly: 1000^-3.
    EXPECT_EQ(probabilityText(binomialTailAtLeast(3, 3)), "1.00000e-09");
}

TEST(BinomialTailTest, FixedNotationDownTo1e4ScientificBelow) {
    const auto text = [](long double value) {
        int exponent = 0;
        const long double significand = std::frexp(value, &exponent);
        return probabilityText({significand, exponent});
    };
    EXPECT_EQ(text(0.5L), "0.500000");
    EXPECT_EQ(text(0.00012345678L), "0.000123457");
    EXPECT_EQ(text(0.0000999999996L), "0.000100000");
    EXPECT_EQ(text(0.0000999994L), "9.99994e-05");
    EXPECT_EQ(text(0.99999996L), "1.00000");
    EXPECT_EQ(probabilityText({0.5L, -40000}), "3.15605e-12042");
}

}  // namespace
}  // namespace kelvodrum
