#!/usr/bin/env bash
# Installs what is missing, builds in Release mode and measures the program: the cost of a step,
# a drawing and a save inside the program (Google Benchmark), then, on an Xvfb screen of its own,
# start-up, key-to-pixel latency, a held key and memory; and the group report over an archive of
# 1,000 and of 10,000 generated results files. Not part of the tests: it asserts nothing.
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
echo

# The group report over an archive made for it (24 trials a run), in a temporary folder; time and
# peak memory from GNU time, with the archive in the page cache as on a second run.
archive=$(mktemp -d)
trap 'rm -rf "$archive"' EXIT
for observers in 10 100; do
    rm -rf "$archive/data" "$archive/report"
    /usr/bin/python3 scripts/generate_results.py "$archive/data" "$observers" 100
    cat "$archive"/data/*/*/beh/* > /dev/null
    env -u DISPLAY /usr/bin/time -f "report of $((observers * 100)) files: %e s wall, %U s user, %S s system, peak resident set %M KiB" \
        build-release/lightness --report "$archive/data" --out "$archive/report" > /dev/null
done
