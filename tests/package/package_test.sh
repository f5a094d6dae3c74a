#!/usr/bin/env bash
# Builds the Debian package and checks it with Debian's own tools, the way a
# maintainer, Debian's archive and CI, and a user's machine meet it:
# - the source package, from the upstream tarball that debian/make-orig-tarball
#   makes, and the binary package with its tests run (dh_auto_test); again,
#   binary only with the nocheck profile, in a folder of another name and
#   depth: the same bytes;
# - lintian on the source package and on the binary packages of both builds
#   below, hardening-check on the program;
# - its control fields and files, one version in the package, the manual,
#   CMake and the program, the manual clean for mandoc -Tlint and groff -ww,
#   the zsh and fish completions in the package completing in their shells;
# - the package cross-built for 64-bit arm64 and 32-bit armhf (nocheck), on
#   a machine set up from the Build-Depends (apt-get build-dep -a ARCH): its
#   program, under qemu-user, writes the same bytes as the amd64 one;
# - as root: installing it, its autopkgtest (debian/tests) with the null
#   runner, its manual through man and apropos, and purging it while another
#   program holds dpkg's lock for a while, as unattended upgrades do: every
#   install and removal waits for that lock (scripts/dpkg-lock.sh).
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
source "$source_root/scripts/dpkg-lock.sh"

# The architectures the package is cross-built for, each with its GNU triple
# and its emulator.
cross_architectures=(arm64 armhf)
declare -A cross_triple=([arm64]=aarch64-linux-gnu [armhf]=arm-linux-gnueabihf)
declare -A cross_emulator=([arm64]=qemu-aarch64 [armhf]=qemu-arm)

missing=()
for tool in dpkg-buildpackage dpkg-deb dpkg-parsechangelog dpkg-source dh lintian hardening-check readelf \
    script groff mandoc man lexgrog mandb apropos git xz autopkgtest lslocks python3 zsh fish; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
for cross_arch in "${cross_architectures[@]}"; do
    for tool in "${cross_triple[$cross_arch]}-g++" "${cross_emulator[$cross_arch]}"; do
        command -v "$tool" >/dev/null || missing+=("$tool")
    done
    # The Build-Depends of a cross build, among them the C++ runtime of that
    # architecture, whose shlibs file dh_shlibdeps reads.
    dpkg-checkbuilddeps -a "$cross_arch" -P nocheck "$source_root/debian/control" >/dev/null 2>&1 ||
        missing+=("the Build-Depends of a cross build for $cross_arch")
done
if [ ${#missing[@]} -ne 0 ]; then
    echo "FAIL: the package check cannot run without: ${missing[*]} (scripts/test.sh installs them)" >&2
    exit 1
fi

scratch="$(mktemp -d "${TMPDIR:-/tmp}/kelvodrum-package-XXXXXX")"
installed_here=no
cleanup() {
    if [ "$installed_here" = yes ]; then
        apt_get_waiting purge -y kelvodrum >/dev/null 2>&1 || echo "WARNING: could not purge kelvodrum again" >&2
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
# names and depths: the source and binary packages with the tests, then the
# binary package alone with the nocheck profile. Settings from the caller's
# environment that would change the package (a time stamp, build options,
# another compiler or flags) are left out, so the package is the one anyone
# gets from this tree.
copy_sources() {
    mkdir -p "$1"
    git -C "$source_root" ls-files -z | (cd "$source_root" && while IFS= read -r -d '' file; do
        if [ -e "$file" ] || [ -L "$file" ]; then printf '%s\0' "$file"; fi  # deleted files are not copied
    done | tar --null -T - -cf -) | tar -xf - -C "$1"
}
# build_package <tree> <log> <DEB_BUILD_OPTIONS> [dpkg-buildpackage options...]
build_package() {
    local tree="$1" log="$2" build_options="$3"
    shift 3
    (cd "$tree" && env -u SOURCE_DATE_EPOCH -u DEB_BUILD_PROFILES -u CC -u CXX \
        -u CFLAGS -u CXXFLAGS -u CPPFLAGS -u LDFLAGS -u MAKEFLAGS DEB_BUILD_OPTIONS="$build_options" \
        dpkg-buildpackage -us -uc -j"$jobs" "$@") >"$log" 2>&1 || {
        tail -40 "$log" >&2
        stop "dpkg-buildpackage $* failed in $tree (log above)"
    }
}
git -C "$source_root" rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
    stop "$source_root is not a git working tree: the package is built from the files git tracks"
version="$(dpkg-parsechangelog -l "$source_root/debian/changelog" -S Version)"
upstream_version="${version%-*}"
arch="$(dpkg --print-architecture)"
first="$scratch/first"
second="$scratch/second/elsewhere"
first_tree="$first/kelvodrum-$upstream_version"
copy_sources "$first_tree"
copy_sources "$second/kelvodrum-copy"
"$source_root/debian/make-orig-tarball" "$first" >/dev/null
build_package "$first_tree" "$scratch/first.log" ""
build_package "$second/kelvodrum-copy" "$scratch/second.log" nocheck -b -Pnocheck

deb="$first/kelvodrum_${version}_${arch}.deb"
changes="$first/kelvodrum_${version}_${arch}.changes"
dsc="$first/kelvodrum_${version}.dsc"
[ -f "$deb" ] && [ -f "$changes" ] && [ -f "$dsc" ] ||
    stop "no $(basename "$deb") with its .changes and .dsc; built: $(ls "$first")"
echo "packages: $(cd "$first" && ls -- *.dsc *.deb | tr '\n' ' ')"
tests_run="$(grep -E '^[0-9]+% tests passed' "$scratch/first.log" || true)"
[ -n "$tests_run" ] || fail "the build with the tests ran none (dh_auto_test)"
echo "dh_auto_test in the package build: $tests_run"

# --- Reproducible: both builds give the same packages, byte for byte
# (with and without the tests, which must not change the package either).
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

# --- The package cross-built for each architecture, without its tests,
# which could not run here
declare -A cross_deb cross_changes
for cross_arch in "${cross_architectures[@]}"; do
    cross="$scratch/$cross_arch"
    copy_sources "$cross/kelvodrum-$upstream_version"
    build_package "$cross/kelvodrum-$upstream_version" "$scratch/$cross_arch.log" nocheck \
        -b -a "$cross_arch" -Pnocheck
    cross_deb[$cross_arch]="$cross/kelvodrum_${version}_$cross_arch.deb"
    cross_changes[$cross_arch]="$cross/kelvodrum_${version}_$cross_arch.changes"
    [ -f "${cross_deb[$cross_arch]}" ] && [ -f "${cross_changes[$cross_arch]}" ] ||
        stop "no $(basename "${cross_deb[$cross_arch]}"); built: $(ls "$cross")"
    [ "$(dpkg-deb -f "${cross_deb[$cross_arch]}" Architecture)" = "$cross_arch" ] ||
        fail "$(basename "${cross_deb[$cross_arch]}") is not for $cross_arch"
    echo "cross-built: $(basename "${cross_deb[$cross_arch]}")," \
        "Depends: $(dpkg-deb -f "${cross_deb[$cross_arch]}" Depends)"
done

# --- lintian on the source package, the binary packages and the .buildinfo
# of both architectures, every tag shown; any tag fails, save the overrides
# below, whose reasons are in the files
lintian_options=(--pedantic --display-info --display-experimental --fail-on error,warning,info,pedantic,experimental)
[ "$(id -u)" -ne 0 ] || lintian_options+=(--allow-root)
for checked in "$changes" "${cross_changes[@]}"; do
    echo "lintian ${lintian_options[*]} $(basename "$checked"):"
    lintian_status=0
    lintian_output="$(lintian "${lintian_options[@]}" "$checked" 2>&1)" || lintian_status=$?
    sed 's/^/  /' <<<"${lintian_output:-(no tags)}"
    if [ "$lintian_status" -ne 0 ] || grep -q '^[EWIPXC]: ' <<<"$lintian_output"; then
        fail "lintian reports tags for $(basename "$checked") (status $lintian_status)"
    fi
done
echo "lintian overrides, with their reasons, all in the source package (debian/source/lintian-overrides):"
sed 's/^/  /' "$first_tree/debian/source/lintian-overrides"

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
-rw-r--r-- root/root ./usr/share/bash-completion/completions/kelvodrum
-rw-r--r-- root/root ./usr/share/doc/kelvodrum/changelog.Debian.gz
-rw-r--r-- root/root ./usr/share/doc/kelvodrum/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/kelvodrum/copyright
-rw-r--r-- root/root ./usr/share/fish/vendor_completions.d/kelvodrum.fish
-rw-r--r-- root/root ./usr/share/man/man6/kelvodrum.6.gz
-rw-r--r-- root/root ./usr/share/zsh/vendor-completions/_kelvodrum"
expected_files="$(sort -k3 <<<"$expected_files")"
[ "$files" = "$expected_files" ] || fail "the package holds
$files
instead of
$expected_files"
cmp -s <(zcat "$root/usr/share/doc/kelvodrum/changelog.gz") "$source_root/CHANGELOG.md" ||
    fail "the upstream changelog in the package is not CHANGELOG.md"

# --- The zsh and fish completions as the package installs them, each
# completing in its shell
zsh -f "$source_root/tests/e2e/zsh_completion_test.zsh" "$root/usr/share/zsh/vendor-completions" \
    >"$scratch/zsh-completion.log" 2>&1 ||
    fail "the package's zsh completion: $(grep -v '^ok' "$scratch/zsh-completion.log")"
fish --no-config "$source_root/tests/e2e/fish_completion_test.fish" \
    "$root/usr/share/fish/vendor_completions.d/kelvodrum.fish" >"$scratch/fish-completion.log" 2>&1 ||
    fail "the package's fish completion: $(grep -v '^ok' "$scratch/fish-completion.log")"
echo "completions: $(tail -1 "$scratch/zsh-completion.log"); $(tail -1 "$scratch/fish-completion.log")"

# --- One version: the package's upstream part, CMake's project, the manual
# and, where the program answers --version, the program
manual="$root/usr/share/man/man6/kelvodrum.6.gz"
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

# --- The manual renders without a single warning from groff or mandoc's
# lint, in section 6, and its NAME line gives apropos the word "lottery"
warnings="$(zcat "$manual" | groff -man -ww -z 2>&1)"
[ -z "$warnings" ] || fail "groff warns about the manual page: $warnings"
warnings="$(zcat "$manual" | mandoc -Tlint 2>&1)" || fail "mandoc -Tlint warns about the manual page: $warnings"
echo "manual: groff -man -ww and mandoc -Tlint have nothing to say"
zcat "$manual" | grep -q '^\.TH KELVODRUM 6 ' || fail "the manual page is not in section 6"
whatis_entry="$(lexgrog "$manual" 2>&1)" || true
grep -q 'kelvodrum - .*lottery' <<<"$whatis_entry" || fail "the manual's NAME line does not mention lottery: $whatis_entry"

# --- The autopkgtest's cases, run with a given program: the command line's
# files and the full-screen program in a terminal (debian/tests)
run_package_tests() {
    local program="$1" test
    for test in command-line full-screen; do
        KELVODRUM="$program" "$first_tree/debian/tests/$test" >"$scratch/$test.log" 2>&1 ||
            fail "debian/tests/$test with $program: $(tail -5 "$scratch/$test.log")"
    done
}

# --- Each cross-built program under qemu-user: the autopkgtest's cases
# against the same expected files, and the same bytes as the amd64 program
# for more seeds and clock readings (on 32-bit armhf too, past 2038 and 2106)
for cross_arch in "${cross_architectures[@]}"; do
    cross_root="$scratch/$cross_arch-root"
    dpkg -x "${cross_deb[$cross_arch]}" "$cross_root"
    cross_program="$scratch/kelvodrum-$cross_arch"
    # The libraries of the cross compiler's tree first, as in the cross-built
    # unit tests (cmake/toolchains/debian-cross.cmake).
    printf '#!/bin/sh\nexec %s -L /usr/%s -E LD_LIBRARY_PATH=/lib %q "$@"\n' "${cross_emulator[$cross_arch]}" \
        "${cross_triple[$cross_arch]}" "$cross_root/usr/games/kelvodrum" >"$cross_program"
    chmod +x "$cross_program"
    run_package_tests "$cross_program"
    same_bytes=0
    while IFS='|' read -r -a arguments; do
        for side in amd64 "$cross_arch"; do
            mkdir -p "$scratch/same/$side"
            program="$extracted_program"
            [ "$side" = amd64 ] || program="$cross_program"
            (cd "$scratch/same/$side" && "$program" generate "${arguments[@]}" years.DAT >summary &&
                "$program" check years.DAT report.chk >>summary) || fail "$side: generate ${arguments[*]} failed"
        done
        if diff -r "$scratch/same/amd64" "$scratch/same/$cross_arch" >/dev/null; then
            same_bytes=$((same_bytes + 1))
        else
            fail "generate ${arguments[*]}: the $cross_arch program writes other bytes than the amd64 one"
        fi
        rm -rf "$scratch/same"
    done <<'CASES'
--seed|0
--seed|2147483647
--seed|-2147483648
--years|2|--seed|-1
--at|2000-02-29 00:00:00.001
--at|2002-09-11 09:11:00.911
--at|2024-12-31 23:59:59.999
--at|1970-01-01 00:00:00
--at|2038-01-19 03:14:08.500
--at|2106-02-07 06:28:16.250
--at|2107-06-15 12:34:56.789
CASES
    echo "$cross_arch under qemu: the autopkgtest's cases pass, and $same_bytes more runs of generate and" \
        "check write the same bytes as on amd64"
done

# --- Installed, its autopkgtest, found, and purged: root only
if [ "$(id -u)" -ne 0 ]; then
    echo "SKIPPED (needs root): installing with apt-get, the autopkgtest with the null runner (it installs" \
        "the package here), man 6 kelvodrum and apropos on the installed manual, and purging it while dpkg's" \
        "lock is held; they run" \
        "when the test command runs as root. The autopkgtest's cases run with the program from the package's" \
        "files instead."
    run_package_tests "$extracted_program"
else
    # What dpkg knows of kelvodrum: nothing, or its status (installed, or
    # configuration files left after a removal).
    package_state() { dpkg-query -W -f='${Status}' kelvodrum 2>/dev/null | grep -v 'not-installed$' || true; }
    if [ -n "$(package_state)" ]; then
        stop "kelvodrum is already on this machine ($(package_state));" \
            "this check installs and purges its own build, so remove it first: dpkg --purge kelvodrum"
    fi
    installed_here=yes
    apt_get_waiting install -y --no-install-recommends "$deb" || stop "apt-get install $(basename "$deb") failed"
    mapfile -t package_files < <(dpkg -L kelvodrum)
    [ -x /usr/games/kelvodrum ] || fail "/usr/games/kelvodrum is not installed"

    # The tests of debian/tests, as Debian's CI runs them, here on this
    # machine itself (the null runner), with the source package and the
    # package just built.
    autopkgtest_status=0
    # Its own apt-get waits for dpkg's lock too, told through APT_CONFIG (read
    # before apt's other configuration files; one given already is kept).
    {
        [ -z "${APT_CONFIG:-}" ] || echo "#include \"$APT_CONFIG\";"
        echo "DPkg::Lock::Timeout \"$dpkg_lock_wait\";"
    } >"$scratch/apt.conf"
    APT_CONFIG="$scratch/apt.conf" autopkgtest --output-dir "$scratch/autopkgtest" "$dsc" "$deb" -- null \
        >"$scratch/autopkgtest.log" 2>&1 ||
        autopkgtest_status=$?
    echo "autopkgtest $(basename "$dsc") $(basename "$deb") -- null: status $autopkgtest_status"
    sed 's/^/  /' "$scratch/autopkgtest/summary" 2>/dev/null || true
    if [ "$autopkgtest_status" -ne 0 ]; then
        tail -30 "$scratch/autopkgtest.log" >&2
        fail "autopkgtest failed (status $autopkgtest_status)"
    fi

    page="$(MANPAGER=cat MANWIDTH=80 man 6 kelvodrum 2>&1)" || fail "man 6 kelvodrum failed: $page"
    grep -q 'lottery' <<<"$page" || fail "man 6 kelvodrum shows no manual: $(head -5 <<<"$page")"
    mandb -q || fail "mandb could not update the manual index"
    apropos lottery 2>/dev/null | grep -q '^kelvodrum (6)' || fail "apropos lottery does not find kelvodrum (6)"

    # Another program takes dpkg's lock for a few seconds just before the
    # purge, as unattended upgrades do on a real machine: the purge waits
    # for it and says so.
    lock_taken="$scratch/lock-taken"
    python3 -c 'import fcntl, sys, time
lock = open("/var/lib/dpkg/lock-frontend", "a")
fcntl.lockf(lock, fcntl.LOCK_EX)
open(sys.argv[1], "w").close()
time.sleep(3)' "$lock_taken" &
    lock_holder=$!
    until [ -e "$lock_taken" ]; do
        kill -0 "$lock_holder" 2>/dev/null || stop "python3 could not take dpkg's lock to hold it"
        sleep 0.1
    done
    apt_get_waiting purge -y kelvodrum 2>"$scratch/purge.log" || {
        cat "$scratch/purge.log" >&2
        stop "apt-get purge kelvodrum failed"
    }
    wait "$lock_holder" || fail "the program that held dpkg's lock failed"
    grep -q "^Waiting up to $dpkg_lock_wait s for dpkg's lock.*python3" "$scratch/purge.log" ||
        fail "the purge did not say that it waited for dpkg's lock: $(cat "$scratch/purge.log")"
    echo "purged after waiting for dpkg's lock: $(head -1 "$scratch/purge.log")"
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
