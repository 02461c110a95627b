#!/bin/sh
# Runs a test as an ordinary user (nobody) when started as root, for what root's rights would hide:
# a folder that refuses new files, a file that may not be written, a sticky folder. It also makes
# what only root can: a sticky folder holding a file of another user's that anybody may write
# (LIGHTNESS_STICKY_DIR). Started as an ordinary user, it runs the test as it is.
# Usage: as_ordinary_user.sh TEST [ARGUMENTS...]
set -eu
if [ "$(id -u)" -ne 0 ]; then
    exec "$@"
fi
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
chmod 755 "$root"
# A copy the ordinary user may run, wherever the build folder is; likewise the program and the
# fixtures that the test is given in LIGHTNESS_PROGRAM and LIGHTNESS_FIXTURES: a clone in root's
# home is out of the ordinary user's reach.
cp "$1" "$root/test"
shift
if [ -n "${LIGHTNESS_PROGRAM:-}" ]; then
    cp "$LIGHTNESS_PROGRAM" "$root/lightness"
    export LIGHTNESS_PROGRAM="$root/lightness"
fi
if [ -n "${LIGHTNESS_FIXTURES:-}" ]; then
    cp -R "$LIGHTNESS_FIXTURES" "$root/fixtures"
    export LIGHTNESS_FIXTURES="$root/fixtures"
fi
mkdir "$root/home"
chown 65534:65534 "$root/home"
mkdir -m 1777 "$root/sticky"
printf "earlier picture" > "$root/sticky/stimulus.bmp"
chmod 666 "$root/sticky/stimulus.bmp"
cd "$root/home"
setpriv --reuid=65534 --regid=65534 --clear-groups \
    env HOME="$root/home" TMPDIR="$root/home" LIGHTNESS_STICKY_DIR="$root/sticky" \
    "$root/test" "$@"
