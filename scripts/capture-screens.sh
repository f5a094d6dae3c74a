#!/usr/bin/env bash
# Captures every screen of the program from a real terminal emulator, with the
# clock frozen, into docs/screens/, and puts them into the README between the
# screens markers. A test compares both with fresh captures, so run this after
# changing anything the screens show.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

# The build and the tests' packages, as debian/control declares them.
"$root/scripts/ensure-packages.sh"
cmake -S "$root" -B "$root/build/capture" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKELVODRUM_BUILD_TESTS=ON >/dev/null
cmake --build "$root/build/capture" --target capture_screens kelvodrum >/dev/null

# The old captures go first, so a screen that is no longer taken does not linger.
rm -f "$root"/docs/screens/*.txt
"$root/build/capture/tools/capture_screens" "$root/docs/screens" "$root/README.md"
echo "Screens written to docs/screens/ and README.md"
