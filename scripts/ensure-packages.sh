#!/usr/bin/env bash
# Makes sure the Debian packages the project needs are there: through apt-get
# when run as root or with sudo, otherwise by saying which are missing and how
# to install them.
#
#   ensure-packages.sh [-P PROFILES] [-a ARCH]
#       The Build-Depends of debian/control, where every package the project
#       needs is declared, for those build profiles (comma-separated:
#       nocheck leaves the tests' packages out, pkg.kelvodrum.tools adds the
#       test command's tools), with apt-get build-dep; with -a, those of a
#       cross build for the Debian architecture ARCH.
#   ensure-packages.sh PACKAGE...
#       The packages named; PACKAGE:ARCH is one of another architecture.
#   ensure-packages.sh --unpack ARCH FOLDER PACKAGE...
#       The packages of architecture ARCH unpacked into FOLDER rather than
#       installed, for a cross build to link against.
#
# Another architecture is added to dpkg's list (dpkg --add-architecture)
# when a request needs it. While another program holds dpkg's lock, apt
# waits for it (scripts/dpkg-lock.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/dpkg-lock.sh"

if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    as_root=(sudo)
else
    as_root=(unavailable)
fi
export DEBIAN_FRONTEND=noninteractive

root_unavailable() { [ "${as_root[0]:-}" = unavailable ]; }

# need_root <what is missing> <the command that installs it>
# Goes on when this script can act as root; otherwise says what is missing
# and how to install it, and ends.
need_root() {
    root_unavailable || return 0
    echo "Missing Debian packages: $1" >&2
    echo "Install them as root with: $2" >&2
    exit 1
}

# Adds the architecture to dpkg's list when it is missing, and says whether
# apt's package lists then need updating.
lists_stale=no
ensure_architecture() {
    local arch="$1"
    [ "$arch" = "$(dpkg --print-architecture)" ] && return 0
    dpkg --print-foreign-architectures | grep -Fxq "$arch" && return 0
    need_root "those of architecture $arch" "dpkg --add-architecture $arch && apt-get update"
    echo "Adding the architecture $arch to dpkg" >&2
    "${as_root[@]}" dpkg --add-architecture "$arch"
    lists_stale=yes
}

update_lists() {
    apt_update_waiting
    lists_stale=no
}

build_dependencies() {
    local options=()
    while getopts "P:a:" option; do
        case "$option" in
            P) options+=(-P "$OPTARG") ;;
            a)
                ensure_architecture "$OPTARG"
                options+=(-a "$OPTARG")
                ;;
            *) exit 2 ;;
        esac
    done
    # dpkg's own check of what is installed answers in a tenth of a second;
    # apt, which takes seconds to load its lists, is asked only when
    # something is missing.
    if [ "$lists_stale" = no ] && command -v dpkg-checkbuilddeps >/dev/null &&
        dpkg-checkbuilddeps "${options[@]}" "$root/debian/control" >/dev/null 2>&1; then
        return 0
    fi
    # What apt-get would install; it works without root too.
    local plan status=0
    plan="$(apt-get -s build-dep "${options[@]}" "$root/" 2>&1)" || status=$?
    local missing
    missing="$(sed -n 's/^Inst \([^ ]*\) .*/\1/p' <<<"$plan" | tr '\n' ' ')"
    [ "$status" -eq 0 ] && [ -z "$missing" ] && [ "$lists_stale" = no ] && return 0
    # Without root, apt-get's own words say why it could not plan.
    if root_unavailable && [ "$status" -ne 0 ]; then echo "$plan" >&2; fi
    need_root "${missing:-(apt-get could not tell)}" "apt-get build-dep ${options[*]} $root/"
    echo "Installing the build dependencies of debian/control ${options[*]}" >&2
    update_lists
    apt_get_waiting build-dep -y --no-install-recommends "${options[@]}" "$root/"
}

named_packages() {
    local missing=() package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    need_root "${missing[*]}" "apt-get install ${missing[*]}"
    for package in "${missing[@]}"; do
        if [[ "$package" == *:* ]]; then ensure_architecture "${package##*:}"; fi
    done
    echo "Installing ${missing[*]}" >&2
    update_lists
    apt_get_waiting install -y --no-install-recommends "${missing[@]}"
}

# The candidate version of each package of the architecture, one
# package=version a line; empty when apt does not know one.
candidate_versions() {
    local arch="$1" package version
    shift
    for package in "$@"; do
        version="$(apt-cache policy "$package:$arch" 2>/dev/null | sed -n 's/^ *Candidate: //p')"
        [ -n "$version" ] && [ "$version" != "(none)" ] || return 0
        echo "$package:$arch=$version"
    done
}

unpacked_packages() {
    local arch="$1" folder="$2"
    shift 2
    ensure_architecture "$arch"
    [ "$lists_stale" = no ] || update_lists
    local versions
    versions="$(candidate_versions "$arch" "$@")"
    if [ "$(wc -l <<<"$versions")" -ne $# ] || [ -z "$versions" ]; then
        need_root "$* of architecture $arch" "apt-get update"
        update_lists
        versions="$(candidate_versions "$arch" "$@")"
    fi
    # Unpacked already, in these versions.
    [ "$(cat "$folder/unpacked-packages" 2>/dev/null)" = "$versions" ] && return 0

    echo "Unpacking $* of architecture $arch into $folder" >&2
    rm -rf "$folder"
    mkdir -p "$folder/debs"
    local wanted
    mapfile -t wanted <<<"$versions"
    # apt-get download needs no root; its sandbox user could not write here.
    (cd "$folder/debs" && apt-get download -qq -o APT::Sandbox::User="$(id -un)" "${wanted[@]}")
    local deb
    for deb in "$folder"/debs/*.deb; do dpkg-deb -x "$deb" "$folder"; done
    echo "$versions" >"$folder/unpacked-packages"
}

case "${1:-}" in
    --unpack)
        shift
        [ $# -ge 3 ] || {
            echo "usage: $0 --unpack ARCH FOLDER PACKAGE..." >&2
            exit 2
        }
        unpacked_packages "$@"
        ;;
    -* | "") build_dependencies "$@" ;;
    *) named_packages "$@" ;;
esac
