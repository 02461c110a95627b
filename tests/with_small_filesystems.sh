#!/bin/sh
# Runs a test with two filesystems of its own: a tiny one that fills up at once
# (LIGHTNESS_TINY_DIR) and a read-only one (LIGHTNESS_READONLY_DIR), each holding an earlier
# stimulus.bmp; and a device node (LIGHTNESS_DEVICE: /dev/null mounted on a file of its own, which
# nothing can rename or delete). They are mounted in a private mount namespace, so the machine
# itself sees nothing. Where such namespaces are not allowed the test runs as it is and skips the
# cases needing them.
set -u
if ! unshare --map-root-user --mount true 2>/dev/null; then
    echo "No private mount namespace here: the disk-full and read-only cases are skipped." >&2
    exec "$@"
fi
exec unshare --map-root-user --mount sh -c '
    set -eu
    root=$(mktemp -d)
    mkdir "$root/tiny" "$root/readonly"
    mount -t tmpfs -o size=256k tmpfs "$root/tiny" # room for the pictures of a session
    mount -t tmpfs -o size=64k tmpfs "$root/readonly"
    printf "earlier picture" > "$root/tiny/stimulus.bmp"
    printf "earlier picture" > "$root/readonly/stimulus.bmp"
    mount -o remount,ro "$root/readonly"
    touch "$root/device"
    mount --bind /dev/null "$root/device"
    set +e
    LIGHTNESS_TINY_DIR="$root/tiny" LIGHTNESS_READONLY_DIR="$root/readonly" \
        LIGHTNESS_DEVICE="$root/device" "$@"
    status=$?
    umount "$root/tiny" "$root/readonly" "$root/device"
    rm -f "$root/device"
    rmdir "$root/tiny" "$root/readonly" "$root"
    exit $status
' sh "$@"
