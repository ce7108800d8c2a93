#!/usr/bin/env bash
# Runs a command (by default the README's test command) in a fresh root of another Debian
# release, made with debootstrap from Debian's own packages, as a new user's machine would be:
# as root, with no display and no session bus.
#
#   scripts/debian-root.sh RELEASE [--work-tree] [COMMAND [ARGUMENT...]]
#
# RELEASE is 12 or 13. The root is kept under $TM_DEBIAN_ROOTS (by default
# ~/.cache/tallowmere/debian-roots), named after what it is made from (the bootstrap, the
# package sources and scripts/install-deps.sh), and reused while those stay the same; a change
# to them makes a new root (remove the old ones by hand). Each run clones the project's committed
# HEAD into it afresh (/src/tallowmere), so what runs there is what a user clones. With
# --work-tree it sees this work tree itself instead, at the same path, uncommitted changes
# included, with a build folder of its own (build/debian-RELEASE here is build/ there), for
# working on a fault of that release.
#
# Needs root (debootstrap, chroot and mount) and the network to Debian's mirror.
set -euo pipefail
cd "$(dirname "$0")/.."
project=$PWD

usage() {
    echo "usage: $0 12|13 [--work-tree] [COMMAND [ARGUMENT...]]" >&2
    exit 2
}
[ $# -ge 1 ] || usage
case "$1" in
    12) suite=bookworm ;;
    13) suite=trixie ;;
    *) usage ;;
esac
release=$1
shift
work_tree=false
if [ "${1:-}" = "--work-tree" ]; then
    work_tree=true
    shift
fi
[ $# -gt 0 ] || set -- scripts/test.sh

if [ "$(id -u)" -ne 0 ]; then
    echo "$0: debootstrap, chroot and mount need root; run it as root or with sudo" >&2
    exit 1
fi
if ! command -v debootstrap >/dev/null 2>&1; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap >/dev/null
fi

mirror=${TM_DEBIAN_MIRROR:-http://deb.debian.org/debian}
roots=${TM_DEBIAN_ROOTS:-${XDG_CACHE_HOME:-$HOME/.cache}/tallowmere/debian-roots}
# The root is made again whenever what it is made from changes.
bootstrap=(--variant=minbase --include=ca-certificates,git,sudo "$suite")
# A machine installed from Debian's media also takes the security and point-release updates
# (WebKitGTK's new versions come through the first).
security=${TM_DEBIAN_SECURITY_MIRROR:-http://deb.debian.org/debian-security}
sources="deb $mirror $suite main
deb $mirror $suite-updates main
deb $security $suite-security main"
recipe=$({ echo "${bootstrap[*]}"; echo "$sources"; cat scripts/install-deps.sh; } | sha256sum | cut -c1-12)
# One root per recipe: a work tree that changes the package list gets a root of its own and
# leaves the others, which other work trees may be using, as they are.
root=$roots/debian-$release-$recipe

# Mounts what a running system has into the root, in a mount and process namespace of the
# command's own: when the command ends, its processes and the mounts go with it.
in_root() {
    unshare --mount --pid --fork --propagation private \
        env TM_ROOT="$root" TM_MOUNTS="${mounts:-}" bash -c '
        set -e
        # The root is a mount point of its own, as / is on a machine: the sandbox of the web
        # engine (bubblewrap) changes how / propagates and fails where it is not one.
        mount --bind "$TM_ROOT" "$TM_ROOT"
        mount -t proc proc "$TM_ROOT/proc"
        mount --rbind /dev "$TM_ROOT/dev"
        mount -t tmpfs -o mode=1777 tmpfs "$TM_ROOT/dev/shm"
        mount --rbind /sys "$TM_ROOT/sys"
        mount -t tmpfs -o mode=1777 tmpfs "$TM_ROOT/tmp"
        mount -t tmpfs -o mode=755 tmpfs "$TM_ROOT/run"
        # What this run brings in: each line of TM_MOUNTS is a folder here, a tab, and where it
        # goes there.
        while IFS="	" read -r from to; do
            [ -n "$from" ] || continue
            mkdir -p "$from" "$TM_ROOT$to"
            mount --bind "$from" "$TM_ROOT$to"
        done <<<"$TM_MOUNTS"
        exec chroot "$TM_ROOT" "$@"
    ' in-root "$@"
}

# The environment of a fresh machine's root shell: no display, no session bus. Node.js (npm)
# is told to trust the system's certificate authorities, as curl and apt do.
clean_env=(env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root
    LANG=C.UTF-8 TERM="${TERM:-dumb}" ${CI:+CI="$CI"}
    NODE_EXTRA_CA_CERTS=/etc/ssl/certs/ca-certificates.crt)

# The root reaches the network as this machine does: its resolver, and the certificate
# authorities added to this machine (a company's or a proxy's).
share_network_settings() {
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    local added=/usr/local/share/ca-certificates
    if [ -n "$(ls -A "$added" 2>/dev/null)" ] &&
        ! diff -rq "$added" "$root$added" >/dev/null 2>&1; then
        rm -rf "${root:?}$added"
        cp -r "$added" "$root$added"
        chroot "$root" update-ca-certificates >/dev/null 2>&1 || true
    fi
}

if [ ! -e "$root/.tallowmere-complete" ]; then
    # Made beside where it goes and moved there only when complete, so a failed run leaves no
    # half-made root behind.
    echo "Making a Debian $release root in $root (debootstrap $suite)"
    final=$root
    root=$final.new.$$
    mkdir -p "$roots"
    debootstrap "${bootstrap[@]}" "$root" "$mirror" >"$root.log" 2>&1 || {
        tail -20 "$root.log" >&2
        exit 1
    }
    echo "$sources" >"$root/etc/apt/sources.list"
    share_network_settings
    mkdir -p "$root/src/setup"
    cp scripts/install-deps.sh "$root/src/setup/"
    in_root "${clean_env[@]}" bash -c 'apt-get update -qq &&
        DEBIAN_FRONTEND=noninteractive apt-get upgrade -y -qq >/dev/null && /src/setup/install-deps.sh'
    touch "$root/.tallowmere-complete"
    mv -T "$root" "$final" 2>/dev/null || rm -rf --one-file-system "$root"
    rm -f "$root.log"
    root=$final
fi
share_network_settings

if $work_tree; then
    # The work tree keeps its path there, and so does the repository it belongs to; its build
    # folder there is build/debian-RELEASE here.
    work=$project
    mounts="$project"$'\t'"$project"
    common=$(cd "$(git rev-parse --git-common-dir)" && pwd)
    case "$common/" in "$project"/*) ;; *) mounts+=$'\n'"$common"$'\t'"$common" ;; esac
    mounts+=$'\n'"$project/build/debian-$release"$'\t'"$project/build"
else
    # A clone of this run's own, so that runs side by side do not share one.
    work=/src/tallowmere
    clone=$(mktemp -d "$roots/clone.XXXXXX")
    trap 'rm -rf --one-file-system "$clone"' EXIT
    git clone --quiet --no-hardlinks "$project" "$clone/tallowmere"
    mounts="$clone/tallowmere"$'\t'"$work"
fi
echo "Debian $release root ($(cat "$root/etc/debian_version")): $*"
in_root "${clean_env[@]}" bash -c 'cd "$0" && exec "$@"' "$work" "$@"
