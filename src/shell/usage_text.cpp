/*
 * Builds the fixed texts the command line prints for --help, for --version and after a usage
 * error; each function only returns text, and the caller chooses where it goes and which exit
 * status follows.
 */
#include "shell/usage_text.h"

namespace kelvodrum {

// The literal has static storage, so the returned view stays valid for the whole run and nothing
// is copied.
std::string_view usageText() {
    return "Usage: kelvodrum                        the full-screen program\n"
           "       kelvodrum generate [options] [FILE]\n"
           "       kelvodrum check [FILE [REPORT]]\n"
           "       kelvodrum -h | --help\n"
           "       kelvodrum -V | --version\n"
           "\n"
           "generate writes whole years of pick-3 draws to FILE (default Kelvodrum.DAT):\n"
           "  -y, --years N                       how many years (default 1; at least 1)\n"
           "      --at 'YYYY-MM-DD HH:MM:SS[.mmm]' seed from this local date and time\n"
           "                                      instead of the clock\n"
           "      --seed N                        use this seed (a 32-bit signed integer)\n"
           "check reads FILE (default Kelvodrum.DAT) and writes its report of the draws\n"
           "equal to their date to REPORT (default Kelvodrum.CHK; the name is upper-cased).\n"
           "\n"
           "Exit status: 0 done, 1 a file error, 2 a usage error; generate stopped by\n"
           "Ctrl+C ends by that signal (130) once the year being written is complete.\n"
           "See kelvodrum(6).\n";
}

// KELVODRUM_VERSION must be defined when this compiles, as text that can be appended to a
// std::string.
std::string versionText() {
    return std::string("kelvodrum ") + KELVODRUM_VERSION +
           "\n"
           "Copyright (C) 2026 The Kelvodrum developers\n"
           "License MIT: <https://opensource.org/license/mit>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

// The problem is copied into the result, so the caller's view need not outlive the returned
// string.
std::string usageErrorText(std::string_view problem) {
    return "kelvodrum: " + std::string(problem) + "\nTry 'kelvodrum --help' for more information.\n";
}

}  // namespace kelvodrum
