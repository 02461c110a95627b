#!/usr/bin/env bash
# Makes the README's pictures on a virtual X screen: docs/screenshot.png, the window as it opens
# (and docs/screenshot_en.png, the same in English),
# docs/observer_screen.png, the two screens of a session with the observer's own screen,
# docs/luminance_curve.png, the curve of the example luminance table as the measuring window draws it;
# and, from the tests' fixture results files, docs/summary.png, a session's picture, and
# docs/group_summary.png, a group report's.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build
mkdir -p docs
build/tests/make_screenshot docs/screenshot.png
build/tests/make_screenshot --language en docs/screenshot_en.png
build/tests/make_screenshot --observer-screen docs/observer_screen.png
build/tests/make_luminance_curve docs/luminance_example.tsv docs/luminance_curve.png
build/tests/make_summary_picture \
    tests/report_fixtures/sub-P01/ses-S1/beh/sub-P01_ses-S1_task-lightness_run-1_beh.tsv \
    docs/summary.png
report=$(mktemp -d)
trap 'rm -rf "$report"' EXIT
build/lightness --report tests/report_fixtures --out "$report" > /dev/null 2>&1
cp "$report/group_summary.png" docs/group_summary.png
echo "Wrote docs/screenshot.png, docs/observer_screen.png, docs/luminance_curve.png," \
    "docs/summary.png and docs/group_summary.png"
