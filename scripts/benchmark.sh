#!/usr/bin/env bash
# Installs what is missing, builds in Release mode and measures the program: the cost of a step,
# a drawing and a save inside the program (Google Benchmark), then, on an Xvfb screen of its own,
# start-up, key-to-pixel latency, a held key and memory. Not part of the tests: it asserts nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build-release -DCMAKE_BUILD_TYPE=Release > /dev/null

echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)," \
    "$(free -g | awk '/Mem:/ {print $2}') GiB, Linux $(uname -r), $(dpkg-query -W -f='Qt ${Version}' libqt6widgets6)"
echo
build-release/tests/bench_steps --benchmark_repetitions=10 --benchmark_report_aggregates_only=true \
    --benchmark_format=console 2>/dev/null
echo
build-release/tests/bench_screen "$@"
