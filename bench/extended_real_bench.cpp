// The cost of one operation of the extended arithmetic, beside two floors that
// give the same correctly rounded 64-bit-significand results: MPFR at 64-bit
// precision and, where the machine has it, the x87 unit's long double. Each
// operation takes the next of 1024 operand pairs with random significands and
// exponents up to 70 places apart; "ClockSeconds" divides a millisecond count
// by 1000 as the clock seed does. The ratios of the median rates close the
// run (below 1: ours is slower).

#include <benchmark/benchmark.h>
#include <mpfr.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "median_ratio.h"
#include "services/extended_real.h"

namespace kelvodrum {
namespace {

constexpr std::size_t pairCount = 1024;  // a power of two, so the index wraps with a mask

struct Operands {
    std::vector<ExtendedReal> a;
    std::vector<ExtendedReal> b;
};

ExtendedReal randomOperand(std::mt19937_64& engine) {
    const std::uint64_t significand = engine() | (std::uint64_t{1} << 63);
    const int exponent = static_cast<int>(engine() % 141) - 70 - 63;
    const ExtendedReal magnitude =
        (ExtendedReal(static_cast<std::int64_t>(significand >> 1)) * ExtendedReal(2) +
         ExtendedReal(static_cast<std::int64_t>(significand & 1))) *
        ExtendedReal::fromDouble(std::ldexp(1.0, exponent));
    return (engine() & 1) != 0 ? -magnitude : magnitude;
}

const Operands& operands() {
    static const Operands pairs = [] {
        std::mt19937_64 engine(20261214);
        Operands made;
        for (std::size_t i = 0; i < pairCount; ++i) {
            made.a.push_back(randomOperand(engine));
            made.b.push_back(randomOperand(engine));
        }
        return made;
    }();
    return pairs;
}

template <typename Operation>
void ourOperation(benchmark::State& state, Operation operation) {
    const Operands& pairs = operands();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(operation(pairs.a[i], pairs.b[i]));
        i = (i + 1) & (pairCount - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

void ExtendedRealAdd(benchmark::State& state) {
    ourOperation(state, [](const ExtendedReal& a, const ExtendedReal& b) { return a + b; });
}
void ExtendedRealMultiply(benchmark::State& state) {
    ourOperation(state, [](const ExtendedReal& a, const ExtendedReal& b) { return a * b; });
}
void ExtendedRealDivide(benchmark::State& state) {
    ourOperation(state, [](const ExtendedReal& a, const ExtendedReal& b) { return a / b; });
}

void ExtendedRealClockSeconds(benchmark::State& state) {
    const ExtendedReal thousand(1000);
    std::int64_t milliseconds = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ExtendedReal(milliseconds) / thousand);
        milliseconds = milliseconds == 86399999 ? 0 : milliseconds + 4099;
    }
    state.SetItemsProcessed(state.iterations());
}

// The operands as MPFR numbers of 64-bit precision.
class MpfrOperands {
public:
    MpfrOperands() {
        const Operands& pairs = operands();
        a_.resize(pairCount);
        b_.resize(pairCount);
        for (std::size_t i = 0; i < pairCount; ++i) {
            set(a_[i], pairs.a[i]);
            set(b_[i], pairs.b[i]);
        }
    }
    ~MpfrOperands() {
        for (std::size_t i = 0; i < pairCount; ++i) {
            mpfr_clear(a_[i].value);
            mpfr_clear(b_[i].value);
        }
    }
    MpfrOperands(const MpfrOperands&) = delete;
    MpfrOperands& operator=(const MpfrOperands&) = delete;

    mpfr_srcptr a(std::size_t i) const { return a_[i].value; }
    mpfr_srcptr b(std::size_t i) const { return b_[i].value; }

private:
    struct Number {
        mpfr_t value;
    };
    static void set(Number& number, const ExtendedReal& x) {
        mpfr_init2(number.value, 64);
        mpfr_set_ui_2exp(number.value, x.significand(), x.exponent(), MPFR_RNDN);
        if (x.negative()) mpfr_neg(number.value, number.value, MPFR_RNDN);
    }

    std::vector<Number> a_;
    std::vector<Number> b_;
};

template <typename Operation>
void mpfrOperation(benchmark::State& state, Operation operation) {
    const MpfrOperands pairs;
    mpfr_t result;
    mpfr_init2(result, 64);
    std::size_t i = 0;
    for (auto _ : state) {
        operation(result, pairs.a(i), pairs.b(i), MPFR_RNDN);
        benchmark::ClobberMemory();
        i = (i + 1) & (pairCount - 1);
    }
    mpfr_clear(result);
    state.SetItemsProcessed(state.iterations());
}

void MpfrAdd(benchmark::State& state) { mpfrOperation(state, mpfr_add); }
void MpfrMultiply(benchmark::State& state) { mpfrOperation(state, mpfr_mul); }
void MpfrDivide(benchmark::State& state) { mpfrOperation(state, mpfr_div); }

// Nine repetitions each: the median and the spread (stddev, cv) come out of
// one run, whatever else the machine is doing.
#define KELVODRUM_OPERATION_BENCHMARK(name) BENCHMARK(name)->Repetitions(9)->ReportAggregatesOnly(true)

KELVODRUM_OPERATION_BENCHMARK(ExtendedRealAdd);
KELVODRUM_OPERATION_BENCHMARK(MpfrAdd);
KELVODRUM_OPERATION_BENCHMARK(ExtendedRealMultiply);
KELVODRUM_OPERATION_BENCHMARK(MpfrMultiply);
KELVODRUM_OPERATION_BENCHMARK(ExtendedRealDivide);
KELVODRUM_OPERATION_BENCHMARK(MpfrDivide);
KELVODRUM_OPERATION_BENCHMARK(ExtendedRealClockSeconds);

#if LDBL_MANT_DIG == 64 && (defined(__x86_64__) || defined(__i386__))
void X87Divide(benchmark::State& state) {
    const Operands& pairs = operands();
    std::vector<long double> a;
    std::vector<long double> b;
    for (std::size_t i = 0; i < pairCount; ++i) {
        const auto value = [](const ExtendedReal& x) {
            const long double magnitude = std::ldexp(static_cast<long double>(x.significand()), x.exponent());
            return x.negative() ? -magnitude : magnitude;
        };
        a.push_back(value(pairs.a[i]));
        b.push_back(value(pairs.b[i]));
    }
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a[i] / b[i]);
        i = (i + 1) & (pairCount - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
KELVODRUM_OPERATION_BENCHMARK(X87Divide);
#endif

}  // namespace
}  // namespace kelvodrum

int main(int argc, char** argv) {
    const char* what = "operations per second";
    return kelvodrum::runWithMedianRatios(argc, argv, "items_per_second",
                                          {{"ExtendedRealAdd", "MpfrAdd", what},
                                           {"ExtendedRealMultiply", "MpfrMultiply", what},
                                           {"ExtendedRealDivide", "MpfrDivide", what},
                                           {"ExtendedRealDivide", "X87Divide", what}});
}
