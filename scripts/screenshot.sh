#!/usr/bin/env bash
# Makes the README's pictures on a virtual X screen: docs/screenshot.png, the window as it opens,
# and docs/observer_screen.png, the two screens of a session with the observer's own screen.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build
mkdir -p docs
build/tests/make_screenshot docs/screenshot.png
build/tests/make_screenshot --observer-screen docs/observer_screen.png
echo "Wrote docs/screenshot.png and docs/observer_screen.png"
