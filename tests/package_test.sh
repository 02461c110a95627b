#!/bin/sh
# Builds the .deb from the build folder, unpacks it into a temporary root, checks what it installs
# and what it depends on, and starts the unpacked program on an Xvfb screen of its own.
# Usage: package_test.sh BUILD_FOLDER TST_REAL_WINDOW
set -eu
build_dir=$1
real_window_test=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$root/out" > "$root/cpack.log" ||
    { cat "$root/cpack.log"; exit 1; }
deb=$(ls "$root"/out/*.deb)
dpkg-deb -x "$deb" "$root/unpacked"

fail() { echo "package: $*" >&2; exit 1; }
test -x "$root/unpacked/usr/bin/lightness" || fail "no usr/bin/lightness"
desktop="$root/unpacked/usr/share/applications/lightness.desktop"
test -f "$desktop" || fail "no desktop entry"
grep -qx 'Categories=Education;Science;' "$desktop" || fail "desktop entry: categories"
grep -q '^Name\[ja\]=' "$desktop" || fail "desktop entry: no Japanese name"
grep -q '^Comment\[ja\]=' "$desktop" || fail "desktop entry: no Japanese comment"
grep -qx 'Exec=lightness' "$desktop" || fail "desktop entry: Exec"
test -f "$root/unpacked/usr/share/icons/hicolor/scalable/apps/lightness.svg" || fail "no icon"
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6widgets6 libqt6gui6 libqt6core6 qt6-qpa-plugins libxcb1 fonts-ipafont-gothic; do
    echo "$depends" | grep -q "$package" || fail "Depends lacks $package: $depends"
done

LIGHTNESS_PROGRAM="$root/unpacked/usr/bin/lightness" \
    "$real_window_test" firstTrialIsOnScreenExactly arrowKeysFromTheStart altCEndsTheProgram
