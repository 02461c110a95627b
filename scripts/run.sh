#!/usr/bin/env bash
# Installs what is missing, builds, and starts the experiment program with the options given.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No screen here (DISPLAY is not set): starting the program on a virtual X screen."
    exec xvfb-run --auto-servernum --server-args='-screen 0 1280x1024x24' build/lightness "$@"
fi
exec build/lightness "$@"
