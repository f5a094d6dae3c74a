#pragma once

#include <cstdint>
#include <string>

namespace kelvodrum {

// A probability from 0 to 1 as significand x 2^exponent, the significand 0 or
// in [0.5, 1). The exponent is a 64-bit integer of its own, so that a chance
// far smaller than the smallest long double (1e-4951) is still a number with
// all its digits: three hits in each of three thousand draws is about
// 10^-9000.
struct WideProbability {
    long double significand = 0;
    std::int64_t exponent = 0;

    // The value itself, 0 once it is below the smallest long double.
    long double value() const;
    friend bool operator==(const WideProbability&, const WideProbability&) = default;
};

// The chance of a pick-3 draw equalling a given number when the draw is fair.
inline constexpr int drawOutcomes = 1000;

// P(X >= hits) for X ~ Binomial(trials, 1/1000): the chance that a fair draw
// gives at least that many hits in that many eligible draws. 1 for no hits,
// 0 for more hits than draws. The relative error is below 1e-12 for every
// count up to several million draws, far into the tail: the probability of
// the hits count is built from exact integers in long double arithmetic with
// its own exponent, and the tail is summed term by term from it (the upper
// tail directly above the mean, the complement of the lower one below it).
WideProbability binomialTailAtLeast(std::int64_t trials, std::int64_t hits);

// Six significant digits: fixed notation from 1e-4 up ("0.104388",
// "0.000540472"), scientific notation below ("2.27358e-07", "1.00000e-36900"),
// "1" and "0" for the exact certainties.
std::string probabilityText(const WideProbability& probability);

}  // namespace kelvodrum
