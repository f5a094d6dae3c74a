# Waiting for dpkg's lock. Another package manager can hold it for minutes
# on a real machine (unattended upgrades, apt in another terminal); a script
# that installs or removes packages then waits, up to a bound, and says what
# it waits for, instead of failing at once. Sourced by the scripts that
# install or remove packages.
#
# KELVODRUM_DPKG_LOCK_WAIT sets the bound in seconds (default 600). The
# array as_root, when set, is put before apt-get (sudo, or nothing as root).
dpkg_lock_wait="${KELVODRUM_DPKG_LOCK_WAIT:-600}"

# Shows, once for each holder, apt's lines about waiting for a lock and
# drops the rest of apt's standard output.
say_lock_waits() {
    local line said=
    while IFS= read -r line; do
        case "$line" in
            "Waiting for cache lock: "*)
                line="${line#Waiting for cache lock: }"
                [ "$line" = "$said" ] ||
                    echo "Waiting up to $dpkg_lock_wait s for dpkg's lock: ${line%...}" >&2
                said="$line"
                ;;
        esac
    done
}

# Says which process holds dpkg's lock, if one does. apt waits for a lock
# that is held when it starts before it writes a word, so this is said
# first; lslocks (util-linux) reads the holder from the kernel's list.
say_lock_holder() {
    local holder
    holder="$(lslocks -n -r -o PID,COMMAND,PATH 2>/dev/null |
        awk '$3 == "/var/lib/dpkg/lock-frontend" || $3 == "/var/lib/dpkg/lock" { print $1 " (" $2 ")"; exit }')"
    [ -z "$holder" ] ||
        echo "Waiting up to $dpkg_lock_wait s for dpkg's lock, which process $holder holds" \
            "(another package manager at work)" >&2
}

# apt_get_waiting ARGUMENT...
# apt-get, waiting for dpkg's lock up to the bound (apt's
# DPkg::Lock::Timeout). Its errors and warnings go to standard error; of its
# standard output only the waits are shown, and none of its notices (N:).
# The C locale keeps apt's words the ones matched above.
apt_get_waiting() {
    say_lock_holder
    ${as_root[@]+"${as_root[@]}"} env LC_ALL=C apt-get -q -o DPkg::Lock::Timeout="$dpkg_lock_wait" "$@" \
        2> >(grep -v '^N: ' >&2) | say_lock_waits
}

# apt_update_waiting
# apt-get update, which takes the lock of apt's package lists and does not
# wait for it by itself: tried again each second up to the bound while
# another program holds that lock.
apt_update_waiting() {
    local deadline=$((SECONDS + dpkg_lock_wait)) errors said=no
    while :; do
        errors="$(${as_root[@]+"${as_root[@]}"} env LC_ALL=C apt-get -qq update 2>&1 >/dev/null)" && return 0
        if ! grep -q '^E: Could not get lock ' <<<"$errors" || [ "$SECONDS" -ge "$deadline" ]; then
            echo "$errors" >&2
            return 1
        fi
        if [ "$said" = no ]; then
            echo "Waiting up to $dpkg_lock_wait s for the lock of apt's package lists, which another" \
                "package manager holds: $(sed -n 's/^E: Could not get lock //p' <<<"$errors" | head -1)" >&2
            said=yes
        fi
        sleep 1
    done
}
