#!/usr/bin/env bash
# Builds Kelvodrum and starts it in this terminal, in the current folder (where
# its files are written). The build is quiet; its output is shown when it
# fails.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/release"
program="$build/src/shell/kelvodrum"

# The build dependencies of debian/control without the tests' packages.
"$root/scripts/ensure-packages.sh" -P nocheck
if [ ! -x "$program" ]; then
    echo "Building Kelvodrum in $build; the first build takes a minute or so..." >&2
fi
log="$(mktemp)"
if ! { cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVODRUM_BUILD_TESTS=OFF &&
    cmake --build "$build" --target kelvodrum; } >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    echo "The build failed; its output is above." >&2
    exit 1
fi
rm -f "$log"
exec "$program"
