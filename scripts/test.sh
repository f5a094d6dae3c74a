#!/usr/bin/env bash
# Builds and runs every test: the unit and end-to-end tests, the Debian
# package check, the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the reader's fuzz target for a bounded time.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
jobs="$(nproc)"

scripts/ensure-packages.sh cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev \
    libbenchmark-dev libvterm-dev faketime clang libclang-rt-14-dev \
    build-essential debhelper dpkg-dev lintian devscripts file groff-base man-db

step() { printf '\n==== %s\n' "$*"; }

step "Build (warnings are errors)"
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVODRUM_WARNINGS_AS_ERRORS=ON \
    -DKELVODRUM_BUILD_TESTS=ON -DKELVODRUM_BUILD_BENCHMARKS=ON >/dev/null
cmake --build build/test -j "$jobs"

step "Tests"
ctest --test-dir build/test --output-on-failure --no-tests=error -j "$jobs"

step "Debian package: built twice and compared, lintian, hardening-check, installed and purged"
tests/package/package_test.sh "$jobs"

step "Build with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELVODRUM_SANITIZE=ON \
    -DKELVODRUM_WARNINGS_AS_ERRORS=ON -DKELVODRUM_BUILD_TESTS=ON >/dev/null
cmake --build build/sanitize -j "$jobs"

step "Tests under the sanitizers"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build/sanitize --output-on-failure --no-tests=error -j "$jobs"

step "Fuzzing the output-file reader for 60 seconds"
CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DKELVODRUM_BUILD_FUZZERS=ON -DKELVODRUM_BUILD_TESTS=OFF \
    -DKELVODRUM_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build build/fuzz -j "$jobs" --target output_file_reader_fuzz
fuzzer="$root/build/fuzz/fuzz/output_file_reader_fuzz"
mkdir -p build/fuzz/corpus build/fuzz/findings
"$fuzzer" -max_total_time=60 -print_final_stats=1 -artifact_prefix=build/fuzz/findings/ \
    build/fuzz/corpus fuzz/corpus 2>build/fuzz/fuzz.log || {
    tail -40 build/fuzz/fuzz.log
    echo "The fuzzer found an input that breaks a rule (build/fuzz/findings)." >&2
    exit 1
}
grep -E 'stat::number_of_executed_units|Done' build/fuzz/fuzz.log || true
