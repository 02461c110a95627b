#!/bin/sh
# Runs a test on an X screen of its own.
exec env QT_QPA_PLATFORM=xcb xvfb-run --auto-servernum \
    --server-args='-screen 0 1280x1024x24 -nolisten tcp' "$@"
