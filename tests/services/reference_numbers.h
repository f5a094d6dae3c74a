#pragma once

// The references that the extended arithmetic and the computations built on
// it are compared with, for typed tests: MPFR everywhere, and the x87 unit
// where the machine has one.

#include <gtest/gtest.h>

#include <string>

#include "services/mpfr_reference.h"
#include "services/x87_reference.h"

namespace kelvodrum::testing {

#ifdef KELVODRUM_X87_REFERENCE
using ReferenceNumbers = ::testing::Types<MpfrNumber, X87Number>;
#else
using ReferenceNumbers = ::testing::Types<MpfrNumber>;
#endif

// Names the typed tests after their reference: "MPFR" or "x87".
struct ReferenceName {
    template <typename Number>
    static std::string GetName(int) {
        return Number::name;
    }
};

// Random operands per comparison: millions, in about a second, in an
// optimised build; an unoptimised (sanitizer) build checks fewer.
#ifdef __OPTIMIZE__
inline constexpr int comparisonRounds = 1 << 20;
#else
inline constexpr int comparisonRounds = 1 << 17;
#endif

}  // namespace kelvodrum::testing
