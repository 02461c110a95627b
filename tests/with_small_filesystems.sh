#!/bin/sh
# Runs a test with filesystems of its own: a tiny one that fills up at once (LIGHTNESS_TINY_DIR)
# and a read-only one (LIGHTNESS_READONLY_DIR), each holding an earlier stimulus.bmp; a device node
# (LIGHTNESS_DEVICE: /dev/null mounted on a file of its own, which nothing can rename or delete);
# and, where the test runs as root and the system lends loop devices, small disk images as labs'
# disks are formatted: two ext4 (LIGHTNESS_EXT4_DIR, LIGHTNESS_EXT4_OTHER_DIR), and an ext2
# (LIGHTNESS_EXT2_DIR) and an ext3 (LIGHTNESS_EXT3_DIR), which cannot reserve room. They are
# mounted in a private mount namespace, so the machine itself sees nothing. Where such namespaces
# are not allowed the test runs as it is and skips the cases needing them.
set -u
if [ "$(id -u)" -eq 0 ] && unshare --mount true 2>/dev/null; then
    namespace="unshare --mount"
elif unshare --map-root-user --mount true 2>/dev/null; then
    namespace="unshare --map-root-user --mount"
else
    echo "No private mount namespace here: the disk-full and read-only cases are skipped." >&2
    exec "$@"
fi
exec $namespace sh -c '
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
    images=""
    for name in ext4 ext4_other ext2 ext3; do
        kind=${name%_other}
        mkdir "$root/$name"
        truncate -s 1M "$root/$name.img"
        if mkfs."$kind" -q -F -b 1024 "$root/$name.img" 2>/dev/null &&
            mount -o loop "$root/$name.img" "$root/$name" 2>/dev/null; then
            images="$images $name"
        fi
    done
    set +e
    env_of() { case " $images " in *" $1 "*) printf "%s" "$root/$1" ;; esac; }
    LIGHTNESS_TINY_DIR="$root/tiny" LIGHTNESS_READONLY_DIR="$root/readonly" \
        LIGHTNESS_DEVICE="$root/device" LIGHTNESS_EXT4_DIR=$(env_of ext4) \
        LIGHTNESS_EXT4_OTHER_DIR=$(env_of ext4_other) LIGHTNESS_EXT2_DIR=$(env_of ext2) \
        LIGHTNESS_EXT3_DIR=$(env_of ext3) "$@"
    status=$?
    for name in $images; do umount "$root/$name"; done
    umount "$root/tiny" "$root/readonly" "$root/device"
    rm -f "$root/device" "$root"/*.img
    rmdir "$root"/* "$root"
    exit $status
' sh "$@"
