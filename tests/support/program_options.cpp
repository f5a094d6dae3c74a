/*
 * Gives the path defined as KELVODRUM_BINARY, or empty without it.
 */
#include "support/program_options.h"

namespace kelvodrum::testing {

std::string kelvodrumBinary() {
#ifdef KELVODRUM_BINARY
    return KELVODRUM_BINARY;
#else
    return {};
#endif
}

}  // namespace kelvodrum::testing
