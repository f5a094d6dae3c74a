#!/usr/bin/env bash
# Builds the program optimised and runs every benchmark: each bench/*_bench,
# among them idle_bench (what waiting for a key costs, beside a bare blocking
# loop). Not part of the tests: timings depend on the machine and what else it
# is doing.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

# The packages of the build, the tests' support and the benchmarks, as
# debian/control declares them.
scripts/ensure-packages.sh -P pkg.kelvodrum.tools
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVODRUM_BUILD_BENCHMARKS=ON >/dev/null
cmake --build build/bench -j "$(nproc)"
for bench in build/bench/bench/*_bench; do
    printf '\n==== %s\n' "$(basename "$bench")"
    "$bench" "$@"
done
