#!/usr/bin/env bash
# Builds Kelvodrum and starts it in this terminal, in the current folder (where
# its files are written).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

# The build dependencies of debian/control without the tests' packages.
"$root/scripts/ensure-packages.sh" -P nocheck
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DKELVODRUM_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build/release" --target kelvodrum >/dev/null
exec "$root/build/release/src/shell/kelvodrum"
