#!/bin/sh
# Takes the screen captures afresh and compares them with the committed ones
# in docs/screens and with the README's screens section. A difference means
# the program draws something else now: run scripts/capture-screens.sh.
#
#   screen_captures_test.sh <capture_screens program> <source folder>
set -eu
tool="$1"
source="$2"

scratch="$(mktemp -d "${TMPDIR:-/tmp}/kelvodrum-captures-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

cp "$source/README.md" "$scratch/README.md"
"$tool" "$scratch/screens" "$scratch/README.md"

status=0
if ! diff -ru "$source/docs/screens" "$scratch/screens"; then
    echo "docs/screens differs from what the program draws now" >&2
    status=1
fi
if ! diff -u "$source/README.md" "$scratch/README.md"; then
    echo "the README's screens section differs from what the program draws now" >&2
    status=1
fi
exit "$status"
