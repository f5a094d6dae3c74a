#!/usr/bin/env bash
# Builds and runs every test: the format check, the unit and end-to-end
# tests, the Debian package check, the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, the fuzz targets (output-file reader, its
# regular lines against the exact reader, key decoder, screen, draw-history
# reader whole against in pieces) for a bounded time each, and the unit tests
# built for arm64, big-endian s390x and 32-bit armhf and run under qemu-user.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
jobs="$(nproc)"

# Every Debian package the build, the tests and the tools below need, as
# debian/control declares them.
scripts/ensure-packages.sh -P pkg.kelvodrum.tools
# What the package check's cross builds of the package need, from the same
# Build-Depends as a cross build anywhere.
scripts/ensure-packages.sh -a arm64 -P nocheck
scripts/ensure-packages.sh -a armhf -P nocheck

step() { printf '\n==== %s\n' "$*"; }

step "Format (clang-format, the project's .clang-format)"
git ls-files -z -- src tests bench fuzz tools | grep -zE '\.(cpp|h)$' | xargs -0 clang-format --dry-run -Werror

step "Build (warnings are errors)"
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVODRUM_WARNINGS_AS_ERRORS=ON \
    -DKELVODRUM_BUILD_TESTS=ON -DKELVODRUM_BUILD_BENCHMARKS=ON >/dev/null
cmake --build build/test -j "$jobs"

step "Tests"
ctest --test-dir build/test --output-on-failure --no-tests=error -j "$jobs"

step "Debian package: source and binary, built twice and compared, cross-built for arm64 and armhf," \
    "lintian, hardening-check, the completions, the autopkgtest, installed and purged while dpkg is locked"
tests/package/package_test.sh "$jobs"

step "Build with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELVODRUM_SANITIZE=ON \
    -DKELVODRUM_WARNINGS_AS_ERRORS=ON -DKELVODRUM_BUILD_TESTS=ON >/dev/null
cmake --build build/sanitize -j "$jobs"

step "Tests under the sanitizers"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build/sanitize --output-on-failure --no-tests=error -j "$jobs"

# fuzz <target> <seconds> [libFuzzer options and seed folders...]
# Runs a fuzz target for a bounded time; any finding fails the tests.
fuzz() {
    local target="$1" seconds="$2"
    shift 2
    step "Fuzzing $target for $seconds seconds"
    local fuzzer="$root/build/fuzz/fuzz/$target" out="build/fuzz/$target"
    mkdir -p "$out/corpus" "$out/findings"
    "$fuzzer" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$out/findings/" \
        "$out/corpus" "$@" 2>"$out/fuzz.log" || {
        tail -40 "$out/fuzz.log"
        echo "The fuzzer found an input that breaks a rule ($out/findings)." >&2
        exit 1
    }
    grep -E 'stat::number_of_executed_units|Done' "$out/fuzz.log" || true
}

step "Build the fuzz targets"
CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DKELVODRUM_BUILD_FUZZERS=ON -DKELVODRUM_BUILD_TESTS=OFF \
    -DKELVODRUM_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build build/fuzz -j "$jobs" --target output_file_reader_fuzz regular_lines_fuzz key_decoder_fuzz screen_fuzz \
    history_reader_fuzz
fuzz output_file_reader_fuzz 60 fuzz/corpus
fuzz regular_lines_fuzz 45 fuzz/regular_lines_corpus
fuzz key_decoder_fuzz 30 -dict=fuzz/key_decoder.dict
fuzz screen_fuzz 30
fuzz history_reader_fuzz 30 fuzz/history_corpus

# The program and its unit tests for another architecture, built with
# Debian's cross compiler and run under qemu-user (the toolchain file names
# the emulator): 64-bit arm64, big-endian s390x, and 32-bit armhf, where a
# size_t and a long are 32 bits while file offsets and times stay 64. The
# tests link MPFR and GMP of that architecture statically, from Debian's
# packages unpacked into the build folder. -O2 rather than -O3: GCC 12 warns
# falsely (-Wrestrict) inside std::string at -O3.
#
#   cross_test <Debian architecture> <GNU triple of cmake/toolchains>
cross_test() {
    local debian_arch="$1" triple="$2" folder="build/cross/$1"
    step "Cross build for $debian_arch (warnings are errors)"
    scripts/ensure-packages.sh --unpack "$debian_arch" "$folder/target-packages" libmpfr-dev libgmp-dev
    cmake -S . -B "$folder" -G Ninja -DCMAKE_TOOLCHAIN_FILE="cmake/toolchains/$triple.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DKELVODRUM_WARNINGS_AS_ERRORS=ON \
        -DKELVODRUM_BUILD_TESTS=ON -DKELVODRUM_TARGET_PACKAGES="$root/$folder/target-packages" >/dev/null
    cmake --build "$folder" -j "$jobs"
    step "Unit tests on $debian_arch under qemu-user"
    ctest --test-dir "$folder" --output-on-failure --no-tests=error -j "$jobs"
    grep -h -A1 ': Skipped$' "$folder/Testing/Temporary/LastTest.log" || true
}
cross_test arm64 aarch64-linux-gnu
cross_test s390x s390x-linux-gnu
cross_test armhf arm-linux-gnueabihf
