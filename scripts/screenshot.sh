#!/usr/bin/env bash
# Makes docs/screenshot.png: the window as it opens, on a virtual X screen.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build
mkdir -p docs
build/tests/make_screenshot docs/screenshot.png
echo "Wrote docs/screenshot.png"
