#!/usr/bin/env bash
# Builds the Debian package with dpkg-buildpackage and checks it the way a
# maintainer and a user's machine meet it: lintian and hardening-check, the
# same bytes from two builds in two folders, its control fields and files,
# one version in the package, the manual, CMake and the program, and, as
# root, installing it, its manual through man and apropos, the installed
# program started once in a terminal and left with X, and purging it.
#
#   package_test.sh [parallel jobs]
#
# The package is built from the files git tracks, as they are in the working
# tree. A check that cannot run fails; only the steps that need root are
# skipped, with the reason printed, when another user runs this.
set -euo pipefail
source_root="$(cd "$(dirname "$0")/../.." && pwd)"
jobs="${1:-$(nproc)}"
started=$SECONDS

missing=()
for tool in dpkg-buildpackage dpkg-deb dpkg-parsechangelog dh lintian hardening-check readelf script \
    groff man lexgrog mandb apropos git; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -ne 0 ]; then
    echo "FAIL: the package check cannot run without: ${missing[*]} (scripts/test.sh installs them)" >&2
    exit 1
fi

scratch="$(mktemp -d "${TMPDIR:-/tmp}/kelvodrum-package-XXXXXX")"
installed_here=no
cleanup() {
    if [ "$installed_here" = yes ]; then
        dpkg --purge kelvodrum >/dev/null 2>&1 || echo "WARNING: could not purge kelvodrum again" >&2
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
stop() {
    echo "FAIL: $*" >&2
    exit 1
}

# --- Two builds from copies of the tracked files, in folders of different
# names and depths. Settings from the caller's environment that would change
# the package (a time stamp, build options, another compiler or flags) are
# left out, so the package is the one anyone gets from this tree.
copy_sources() {
    mkdir -p "$1"
    git -C "$source_root" ls-files -z | (cd "$source_root" && while IFS= read -r -d '' file; do
        if [ -e "$file" ] || [ -L "$file" ]; then printf '%s\0' "$file"; fi  # deleted files are not copied
    done | tar --null -T - -cf -) | tar -xf - -C "$1"
}
build_package() {
    (cd "$1" && env -u SOURCE_DATE_EPOCH -u DEB_BUILD_OPTIONS -u DEB_BUILD_PROFILES -u CC -u CXX \
        -u CFLAGS -u CXXFLAGS -u CPPFLAGS -u LDFLAGS -u MAKEFLAGS \
        dpkg-buildpackage -us -uc -b -j"$jobs") >"$2" 2>&1 || {
        tail -40 "$2" >&2
        stop "dpkg-buildpackage failed in $1 (log above)"
    }
}
git -C "$source_root" rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
    stop "$source_root is not a git working tree: the package is built from the files git tracks"
first="$scratch/first"
second="$scratch/second/elsewhere"
copy_sources "$first/kelvodrum"
copy_sources "$second/kelvodrum-copy"
build_package "$first/kelvodrum" "$scratch/first.log"
build_package "$second/kelvodrum-copy" "$scratch/second.log"

version="$(dpkg-parsechangelog -l "$source_root/debian/changelog" -S Version)"
arch="$(dpkg --print-architecture)"
deb="$first/kelvodrum_${version}_${arch}.deb"
changes="$first/kelvodrum_${version}_${arch}.changes"
[ -f "$deb" ] && [ -f "$changes" ] || stop "no $(basename "$deb") with its .changes; built: $(ls "$first")"
echo "package: $(basename "$deb")"

# --- Reproducible: both builds give the same packages, byte for byte
first_debs="$(cd "$first" && ls -- *.deb)"
second_debs="$(cd "$second" && ls -- *.deb)"
if [ "$first_debs" != "$second_debs" ]; then
    fail "the two builds made different packages: [$first_debs] and [$second_debs]"
else
    for package in $first_debs; do
        if cmp -s "$first/$package" "$second/$package"; then
            echo "reproducible: $package is the same in both builds"
        else
            fail "$package differs between the two builds"
        fi
    done
fi

# --- lintian on the .changes (the packages and the .buildinfo with it)
lintian_options=(--pedantic --display-info --fail-on error,warning)
[ "$(id -u)" -ne 0 ] || lintian_options+=(--allow-root)
echo "lintian ${lintian_options[*]} $(basename "$changes"):"
lintian_status=0
lintian_output="$(lintian "${lintian_options[@]}" "$changes" 2>&1)" || lintian_status=$?
sed 's/^/  /' <<<"${lintian_output:-(no tags)}"
if [ "$lintian_status" -ne 0 ] || grep -q '^[EW]: ' <<<"$lintian_output"; then
    fail "lintian reports errors or warnings (status $lintian_status)"
fi
echo "lintian overrides in the package, with their reasons:"
dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/lintian/overrides/kelvodrum | sed 's/^/  /'

root="$scratch/root"
dpkg -x "$deb" "$root"
extracted_program="$root/usr/games/kelvodrum"

# --- hardening-check on the packaged program. Control-flow integrity can
# only be marked when the C library's start files carry the marking too.
hardening_options=()
start_file="$(readlink -f "$(g++ -print-file-name=Scrt1.o)")"
if ! readelf -n "$start_file" 2>/dev/null | grep -q 'x86 feature: IBT, SHSTK'; then
    echo "hardening-check: control-flow integrity not checked: the C library's start file $start_file" \
        "has no IBT/SHSTK marking, so no program linked here can have it"
    hardening_options+=(--nocfprotection)
fi
hardening_status=0
hardening_output="$(hardening-check "${hardening_options[@]}" "$extracted_program" 2>&1)" || hardening_status=$?
sed 's/^/  /' <<<"$hardening_output"
[ "$hardening_status" -eq 0 ] || fail "hardening-check finds a protection missing (status $hardening_status)"

# --- Control fields
field() { dpkg-deb -f "$deb" "$1"; }
expect_field() {
    local actual
    actual="$(field "$1")"
    [ "$actual" = "$2" ] || fail "$1 is '$actual', expected '$2'"
}
expect_field Package kelvodrum
expect_field Version "$version"
expect_field Section games
expect_field Architecture "$arch"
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
expected_files="-rwxr-xr-x root/root ./usr/games/kelvodrum
-rw-r--r-- root/root ./usr/share/doc/kelvodrum/changelog.Debian.gz
-rw-r--r-- root/root ./usr/share/doc/kelvodrum/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/kelvodrum/copyright
-rw-r--r-- root/root ./usr/share/lintian/overrides/kelvodrum
-rw-r--r-- root/root ./usr/share/man/man6/kelvodrum.6.gz"
expected_files="$(sort -k3 <<<"$expected_files")"
[ "$files" = "$expected_files" ] || fail "the package holds
$files
instead of
$expected_files"
cmp -s <(zcat "$root/usr/share/doc/kelvodrum/changelog.gz") "$source_root/CHANGELOG.md" ||
    fail "the upstream changelog in the package is not CHANGELOG.md"

# --- One version: the package's upstream part, CMake's project, the manual
# and, where the program answers --version, the program
manual="$root/usr/share/man/man6/kelvodrum.6.gz"
upstream_version="${version%-*}"
cmake_version="$(sed -n 's/^project(kelvodrum VERSION \([0-9.]*\).*/\1/p' "$source_root/CMakeLists.txt")"
manual_version="$(zcat "$manual" | sed -n 's/^\.TH .*"Kelvodrum \([^"]*\)".*/\1/p')"
[ "$cmake_version" = "$upstream_version" ] ||
    fail "CMake's project VERSION '$cmake_version' is not the package's '$upstream_version'"
[ "$manual_version" = "$upstream_version" ] ||
    fail "the manual says version '$manual_version', the package '$upstream_version'"
answer_status=0
answer="$(timeout 10 "$extracted_program" --version </dev/null 2>/dev/null)" || answer_status=$?
if [ "$answer_status" -eq 0 ] && [ -n "$answer" ]; then
    grep -Eq "(^|[^0-9.])${upstream_version//./\\.}([^0-9.]|$)" <<<"$answer" ||
        fail "kelvodrum --version says '$answer', the package '$upstream_version'"
else
    echo "version: the program does not answer --version (status $answer_status); that comparison is left out"
fi
echo "version: $upstream_version (package $version, CMake, manual)"

# --- The manual renders without a single groff warning, in section 6, and
# its NAME line gives apropos the word "lottery"
warnings="$(zcat "$manual" | groff -man -ww -z 2>&1)"
[ -z "$warnings" ] || fail "groff warns about the manual page: $warnings"
zcat "$manual" | grep -q '^\.TH KELVODRUM 6 ' || fail "the manual page is not in section 6"
whatis_entry="$(lexgrog "$manual" 2>&1)" || true
grep -q 'kelvodrum - .*lottery' <<<"$whatis_entry" || fail "the manual's NAME line does not mention lottery: $whatis_entry"

# --- A program started once in a terminal: the menu, then X, status 0
run_in_terminal() {
    local program="$1" keys="$scratch/keys" screen="$scratch/screen" runner status menu_shown=no
    rm -f "$keys" "$screen"
    mkfifo "$keys"
    exec 3<>"$keys"  # held open so the terminal's input never ends early
    (cd "$scratch" && TERM=xterm-256color timeout 20 script -qefc "$(printf '%q' "$program")" "$screen" \
        <"$keys" >/dev/null 2>&1) &
    runner=$!
    for _ in $(seq 1 100); do
        if grep -q "Exit" "$screen" 2>/dev/null; then
            menu_shown=yes
            break
        fi
        sleep 0.1
    done
    [ "$menu_shown" = yes ] || fail "$program showed no menu within 10 seconds"
    printf x >&3
    status=0
    wait "$runner" || status=$?
    exec 3>&-
    [ "$status" -eq 0 ] || fail "$program ended with status $status after X"
}

# --- Installed, found, started and purged: root only
if [ "$(id -u)" -ne 0 ]; then
    echo "SKIPPED (needs root): installing with dpkg -i, man 6 kelvodrum and apropos on the installed" \
        "manual, the installed program and dpkg --purge; they run when the test command runs as root." \
        "The program from the package's files is started instead."
    run_in_terminal "$extracted_program"
else
    # What dpkg knows of kelvodrum: nothing, or its status (installed, or
    # configuration files left after a removal).
    package_state() { dpkg-query -W -f='${Status}' kelvodrum 2>/dev/null | grep -v 'not-installed$' || true; }
    if [ -n "$(package_state)" ]; then
        stop "kelvodrum is already on this machine ($(package_state));" \
            "this check installs and purges its own build, so remove it first: dpkg --purge kelvodrum"
    fi
    installed_here=yes
    dpkg -i "$deb" >"$scratch/install.log" 2>&1 || {
        cat "$scratch/install.log" >&2
        stop "dpkg -i $(basename "$deb") failed"
    }
    mapfile -t package_files < <(dpkg -L kelvodrum)
    [ -x /usr/games/kelvodrum ] || fail "/usr/games/kelvodrum is not installed"

    page="$(MANPAGER=cat MANWIDTH=80 man 6 kelvodrum 2>&1)" || fail "man 6 kelvodrum failed: $page"
    grep -q 'lottery' <<<"$page" || fail "man 6 kelvodrum shows no manual: $(head -5 <<<"$page")"
    mandb -q || fail "mandb could not update the manual index"
    apropos lottery 2>/dev/null | grep -q '^kelvodrum (6)' || fail "apropos lottery does not find kelvodrum (6)"

    run_in_terminal /usr/games/kelvodrum

    dpkg --purge kelvodrum >"$scratch/purge.log" 2>&1 || {
        cat "$scratch/purge.log" >&2
        stop "dpkg --purge kelvodrum failed"
    }
    installed_here=no
    [ -z "$(package_state)" ] || fail "dpkg still knows kelvodrum after the purge: $(package_state)"
    for path in "${package_files[@]}"; do
        # Shared folders such as /usr/games stay; the package's own go.
        if [ -e "$path" ] && { [ ! -d "$path" ] || [ "$(basename "$path")" = kelvodrum ]; }; then
            fail "$path is left after the purge"
        fi
    done
    # The index forgets a page only when asked about its file.
    mandb -q -f /usr/share/man/man6/kelvodrum.6.gz >/dev/null 2>&1 || true
    if apropos lottery 2>/dev/null | grep -q '^kelvodrum (6)'; then
        fail "apropos still finds kelvodrum after the purge"
    fi
fi

echo "package check took $((SECONDS - started)) seconds"
if [ "$failures" -ne 0 ]; then
    echo "$failures package check(s) failed" >&2
    exit 1
fi
echo "package checks passed"
