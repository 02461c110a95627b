#!/usr/bin/env bash
# Makes the README's pictures on a virtual X screen: docs/screenshot.png, the window as it opens,
# docs/observer_screen.png, the two screens of a session with the observer's own screen, and
# docs/luminance_curve.png, the curve of the example luminance table as the measuring window draws it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build
mkdir -p docs
build/tests/make_screenshot docs/screenshot.png
build/tests/make_screenshot --observer-screen docs/observer_screen.png
build/tests/make_luminance_curve docs/luminance_example.tsv docs/luminance_curve.png
echo "Wrote docs/screenshot.png, docs/observer_screen.png and docs/luminance_curve.png"
