#!/usr/bin/env bash
# Builds the Debian package from a build tree and checks it the way a user's
# machine would meet it: its control fields, its files, the installed program
# started once in a terminal and left with X, and its manual page.
#
#   package_test.sh <build folder> [--sanitized]
#
# Exits 77 (skipped) where the package cannot or should not be checked.
set -euo pipefail
build="$1"
skipped=77

if [ "${2:-}" = "--sanitized" ]; then
    echo "skipped: a sanitized build would put AddressSanitizer into the package"
    exit "$skipped"
fi
for tool in cpack dpkg-deb dpkg script groff; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is not installed"
        exit "$skipped"
    fi
done

scratch="$(mktemp -d "${TMPDIR:-/tmp}/kelvodrum-package-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The package goes to the scratch folder, with CPack's own working files, so
# the build tree keeps nothing and a parallel run cannot get in the way.
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 || {
    cat "$scratch/cpack.log" >&2
    echo "FAIL: cpack could not build the package" >&2
    exit 1
}
packages=("$scratch"/out/kelvodrum_*.deb)
[ ${#packages[@]} -eq 1 ] && [ -f "${packages[0]}" ] || {
    echo "FAIL: expected one kelvodrum_*.deb, found: ${packages[*]}" >&2
    exit 1
}
deb="${packages[0]}"
echo "package: $(basename "$deb")"

# --- Control fields
field() { dpkg-deb -f "$deb" "$1"; }
expect_field() {
    local actual
    actual="$(field "$1")"
    [ "$actual" = "$2" ] || fail "$1 is '$actual', expected '$2'"
}
expect_field Package kelvodrum
expect_field Version 1.1.0
expect_field Section games
expect_field Architecture "$(dpkg --print-architecture)"
depends="$(field Depends)"
depended_on="$(sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends")"  # the package names alone, one a line
for library in libc6 libstdc++6; do
    grep -Fxq "$library" <<<"$depended_on" || fail "Depends '$depends' does not name $library"
done
description="$(field Description)"
[ -n "$(sed -n 1p <<<"$description")" ] || fail "the Description has no summary line"
[ "$(wc -l <<<"$description")" -ge 2 ] || fail "the Description has no long text"
# Each line of the long text starts with exactly one blank in the control
# file; two or more would make package tools show it as preformatted.
if tail -n +2 <<<"$description" | grep -q '^  '; then
    fail "a line of the long description starts with more than one blank:
$description"
fi

# --- Contents: exactly these files, with these modes, owned by root
files="$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $1, $2, $6 }' | sort -k3)"
expected_files="-rw-r--r-- root/root ./usr/share/doc/kelvodrum/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/kelvodrum/copyright
-rw-r--r-- root/root ./usr/share/man/man6/kelvodrum.6.gz
-rwxr-xr-x root/root ./usr/bin/kelvodrum"
expected_files="$(sort -k3 <<<"$expected_files")"
[ "$files" = "$expected_files" ] || fail "the package holds
$files
instead of
$expected_files"

# --- The installed program, once in a terminal: the menu, then X, status 0
root="$scratch/root"
dpkg -x "$deb" "$root"
program="$root/usr/bin/kelvodrum"
mkfifo "$scratch/keys"
exec 3<>"$scratch/keys"  # held open so the terminal's input never ends early
(cd "$scratch" && TERM=xterm-256color timeout 20 script -qefc "$program" "$scratch/screen" <"$scratch/keys" \
    >/dev/null 2>&1) &
runner=$!
menu_shown=no
for _ in $(seq 1 100); do
    if grep -q "Exit" "$scratch/screen" 2>/dev/null; then
        menu_shown=yes
        break
    fi
    sleep 0.1
done
if [ "$menu_shown" = yes ]; then
    printf x >&3
else
    fail "the installed program showed no menu within 10 seconds"
    printf x >&3
fi
status=0
wait "$runner" || status=$?
exec 3>&-
[ "$status" -eq 0 ] || fail "the installed program ended with status $status after X"

# --- The manual page renders without a single groff warning
manual="$root/usr/share/man/man6/kelvodrum.6.gz"
if [ -f "$manual" ]; then
    warnings="$(zcat "$manual" | groff -man -ww -z 2>&1)"
    [ -z "$warnings" ] || fail "groff warns about the manual page: $warnings"
    zcat "$manual" | grep -q '^\.TH KELVODRUM 6 ' || fail "the manual page is not in section 6"
fi

# --- lintian's view, for the record; its verdict does not decide this test
if command -v lintian >/dev/null; then
    echo "lintian:"
    lintian --allow-root "$deb" 2>&1 | sed 's/^/  /' || true
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "package checks passed"
