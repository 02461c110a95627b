#!/usr/bin/env bash
# Measures the program as an observer meets it, beside the floors the machine allows: an empty Qt
# Widgets window painting the same stimulus areas, the same window with twelve Japanese labels in
# the window's typeface (the least a window that must show Japanese text pays), and a bare Xlib
# program drawing the same squares. Each is timed by the same probe (from exec to the comparison
# square's centre pixel on an Xvfb screen; then ↑/↓ through XTest until that pixel changes), the
# runs interleaved, and each figure is printed as a ratio to its floor: absolute times on a shared
# machine move by ±20 % and more, ratios from interleaved runs much less. Last, the ratios that
# the program is held to, beside their targets. Before that, the cost inside the program of a step,
# a drawing, a trial and a save (Google Benchmark), and the group report over an archive of 1,000
# and of 10,000 generated results files. After it, the keys an observer presses as soon as a
# trial's stimuli appear, while recording: the first three presses of each trial, beside the Xlib
# floor. Not part of the tests: it asserts nothing.
#
#   scripts/benchmark.sh [RUNS [PRESSES [TRIALS]]]
#       (defaults: 7 runs of each, 300 presses a run, 30 trials a run)
#
# The probe and the floors are built from ../shared/floor beside the project, or from the folder
# in LIGHTNESS_FLOOR; without one, only the in-program figures are printed, and it says so.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-7}
presses=${2:-300}
trials=${3:-30}
scripts/setup.sh
scripts/build.sh build-release -DCMAKE_BUILD_TYPE=Release > /dev/null
program=$(realpath build-release/lightness)

echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)," \
    "$(free -g | awk '/Mem:/ {print $2}') GiB, Linux $(uname -r), $(dpkg-query -W -f='Qt ${Version}' libqt6widgets6)"
echo
build-release/tests/bench_steps --benchmark_repetitions=10 --benchmark_report_aggregates_only=true \
    --benchmark_format=console 2>/dev/null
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
rm -rf "$archive"
trap - EXIT
echo

floor=${LIGHTNESS_FLOOR:-../shared/floor}
if [ ! -f "$floor/latency.c" ] || [ ! -f "$floor/qt_floor.cpp" ] || [ ! -f "$floor/xlib_floor.c" ]; then
    echo "No floor programs in $(realpath -m "$floor") (latency.c, qt_floor.cpp, xlib_floor.c):"
    echo "start-up and key-to-pixel are NOT measured. Put them there or name their folder in"
    echo "LIGHTNESS_FLOOR to measure them beside the floors."
    exit 0
fi
work=$(mktemp -d /tmp/lightness-benchmark-XXXXXX)
servers=()
cleanup() {
    for pid in "${servers[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT INT TERM
echo "Floors and probe from $(realpath "$floor"), built into $work"
cc -O2 -o "$work/probe" "$floor/latency.c" -lXtst -lX11 -lm
cc -O2 -o "$work/xlib_floor" "$floor/xlib_floor.c" -lX11
# shellcheck disable=SC2046 # pkg-config's words are meant to be split
g++ -O2 -fPIC -std=c++17 "$floor/qt_floor.cpp" -o "$work/qt_floor" \
    $(pkg-config --cflags --libs Qt6Widgets)
# The labelled floor as a program of its own, started without arguments as the others are, so that
# it pays the same exec: the floor's main() called with "labels".
cat > "$work/labelled.cpp" << 'EOF'
int floor_main(int argc, char **argv);
int main(int, char **argv)
{
    char labels[] = "labels";
    char *arguments[] = {argv[0], labels, nullptr};
    return floor_main(2, arguments);
}
EOF
# shellcheck disable=SC2046 # pkg-config's words are meant to be split
g++ -O2 -fPIC -std=c++17 -Dmain=floor_main -c "$floor/qt_floor.cpp" -o "$work/qt_floor_labelled.o" \
    $(pkg-config --cflags Qt6Widgets)
# shellcheck disable=SC2046 # pkg-config's words are meant to be split
g++ -O2 -fPIC -std=c++17 "$work/labelled.cpp" "$work/qt_floor_labelled.o" \
    -o "$work/qt_floor_labelled" $(pkg-config --libs Qt6Widgets)

# An Xvfb as the probe's own script starts it (1280x1024, depth 24, 96 dpi, no window manager),
# with SCREENS screens; its display number goes to $display.
start_xvfb() {
    local screens=$1 d=90 layout=() i
    for ((i = 0; i < screens; i++)); do layout+=(-screen "$i" 1280x1024x24); done
    while [ "$d" -lt 130 ]; do
        if [ ! -e "/tmp/.X$d-lock" ] && [ ! -e "/tmp/.X11-unix/X$d" ]; then
            Xvfb ":$d" "${layout[@]}" -dpi 96 -nolisten tcp -nocursor -noreset >/dev/null 2>&1 &
            local pid=$!
            for ((i = 0; i < 100; i++)); do
                DISPLAY=":$d" xdpyinfo >/dev/null 2>&1 && break
                kill -0 "$pid" 2>/dev/null || break
                sleep 0.05
            done
            if DISPLAY=":$d" xdpyinfo >/dev/null 2>&1; then
                servers+=("$pid")
                display=":$d"
                return
            fi
            kill "$pid" 2>/dev/null || true
        fi
        d=$((d + 1))
    done
    echo "benchmark.sh: could not start Xvfb on :90 to :129" >&2
    exit 1
}
start_xvfb 1
one_screen=$display
start_xvfb 2
two_screens=$display

# The probe starts a program without arguments: each configuration is a small script that adds
# them, and the floors go through a script of the same kind so that both pay the same exec.
wrap() {
    printf '#!/bin/sh\nexec %q %s\n' "$2" "$3" > "$work/$1"
    chmod +x "$work/$1"
}
configurations=(plain record observer)
declare -A screen_of=([plain]=$one_screen [record]=$one_screen [observer]=$two_screens)
declare -A title=([plain]="no options" [record]="--record" \
    [observer]="--observer-screen 1 (the window on screen 0, the view on screen 1)")
for c in "${configurations[@]}"; do
    args=
    [ "$c" = record ] && args='--record data --observer P01'
    [ "$c" = observer ] && args='--observer-screen 1'
    if [ -z "$args" ]; then
        ln -s "$program" "$work/ours-$c"
        ln -s "$work/qt_floor" "$work/qt-$c"
        ln -s "$work/qt_floor_labelled" "$work/labelled-$c"
        ln -s "$work/xlib_floor" "$work/xlib-$c"
    else
        wrap "ours-$c" "$program" "$args"
        wrap "qt-$c" "$work/qt_floor" ""
        wrap "labelled-$c" "$work/qt_floor_labelled" ""
        wrap "xlib-$c" "$work/xlib_floor" ""
    fi
done

# One probe run; appends "start-up, key median, key p99, peak RSS, window mapped" (µs, kB) to
# NAME-CONFIGURATION.txt.
# The Qt floors take no keys: they are timed to their first pixel only, and their one press runs out.
probe() {
    local name=$1 c=$2 n=$3 output keys=yes
    case $name in qt | labelled) n=1 keys=no ;; esac
    output=$(DISPLAY=${screen_of[$c]} "$work/probe" "$work/$name-$c" "$n" 2>&1) || true
    if ! grep -q '^start-up' <<< "$output" || { [ $keys = yes ] && ! grep -q '^key-to-pixel' <<< "$output"; }; then
        echo "probe failed for $name ($c):" >&2
        echo "$output" >&2
        exit 1
    fi
    awk 'BEGIN {m = p = r = "-"} /^start-up/ {s = $(NF - 6); w = $(NF - 1)}
         /^key-to-pixel/ {m = $(NF - 10); p = $(NF - 4)} /VmHWM/ {r = $(NF - 1)}
         END {print s, m, p, r, w}' <<< "$output" >> "$work/$name-$c.txt"
}

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

echo "Interleaved: $runs runs of each program and configuration, $presses presses a run."
echo "Load before: $(uptime | sed 's/.*load average/load average/')"
for ((r = 0; r < runs; r++)); do
    for c in "${configurations[@]}"; do
        for name in ours qt labelled xlib; do
            # The Qt floors are floors of start-up, which the observer's view does not change.
            case $name$c in qtobserver | labelledobserver) ;; *) probe "$name" "$c" "$presses" ;; esac
        done
    done
done
echo "Load after:  $(uptime | sed 's/.*load average/load average/')"
echo
printf '%-28s %11s %11s %11s %11s %10s %9s\n' "medians of the runs" "ours" "Qt floor" \
    "labelled" "Xlib floor" "÷ labelled" "÷ Xlib"
column_median() { [ -s "$1" ] && awk -v k="$2" '$k != "-" {print $k}' "$1" | median; }
# The median of a column for a program and a configuration; empty where there is none.
figure() { column_median "$work/$1-$2.txt" "$3" || true; }
row() { # what, column, configuration, whether the Qt floors have the figure
    local ours qt='' labelled='' xlib
    ours=$(figure ours "$3" "$2")
    if [ "$4" = yes ]; then
        qt=$(figure qt "$3" "$2")
        labelled=$(figure labelled "$3" "$2")
    fi
    xlib=$(figure xlib "$3" "$2")
    awk -v w="$1" -v o="$ours" -v q="$qt" -v l="$labelled" -v x="$xlib" 'BEGIN {
        printf "%-28s %8.2f ms ", w, o / 1000
        if (q != "") printf "%8.2f ms %8.2f ms ", q / 1000, l / 1000; else printf "%11s %11s ", "–", "–"
        printf "%8.2f ms ", x / 1000
        if (l != "") printf "%9.2f× ", o / l; else printf "%10s ", "–"
        printf "%8.2f×\n", o / x }'
}
for c in "${configurations[@]}"; do
    echo "${title[$c]}:"
    qt=yes
    [ "$c" = observer ] && qt=no
    row "  start-up to first pixel" 1 "$c" "$qt"
    row "  window mapped" 5 "$c" "$qt"
    row "  key-to-pixel median" 2 "$c" no
    row "  key-to-pixel p99" 3 "$c" no
done
echo
echo "Load: $(uptime | sed 's/.*load average/load average/')"
DISPLAY=$one_screen "$work/probe" "$work/ours-plain" 10000 > "$work/steps.out" 2>&1 || true
peak=$(awk '/VmHWM/ {printf "%.1f", $(NF - 1) / 1024}' "$work/steps.out")
echo "peak resident set after 10,000 steps: $peak MiB"

# The first three ↑ of each trial, pressed as soon as the trial's comparison square is on the
# screen, with --record: in the window, each trial started with "次の試行"; and on the observer's
# screen of a session the observer paces (--inter-trial 200), each started by the observer's Enter.
# Beside them, the Xlib floor's key-to-pixel, the runs interleaved.
design="$work/design.tsv"
{
    echo condition
    for ((t = 0; t < trials; t++)); do echo "c$t"; done
} > "$design"
declare -A trial_arguments=(
    [window]="--record data --observer P01"
    [paced]="--observer-screen 1 --observer-paced --inter-trial 200 --design $design --record data --observer P01")
declare -A trial_screen=([window]=$one_screen [paced]=$two_screens)
echo
echo "Interleaved: $runs runs of each, $trials trials a run; the Xlib floor's $presses presses a run."
for ((r = 0; r < runs; r++)); do
    for mode in window paced; do
        # shellcheck disable=SC2086 # the arguments are meant to be split
        output=$(DISPLAY=${trial_screen[$mode]} build-release/tests/probe_trial_keys "$mode" \
            "$trials" "$program" ${trial_arguments[$mode]} 2>&1) || {
            echo "probe_trial_keys failed ($mode):" >&2
            echo "$output" >&2
            exit 1
        }
        awk '/^first three presses/ {print $(NF - 7), $(NF - 4), $(NF - 1)}' <<< "$output" \
            >> "$work/trials-$mode.txt"
        output=$(DISPLAY=$one_screen "$work/probe" "$work/xlib-plain" "$presses" 2>&1) || true
        awk '/^key-to-pixel/ {print $(NF - 10)}' <<< "$output" >> "$work/trials-xlib.txt"
    done
done
floor_median=$(column_median "$work/trials-xlib.txt" 1)
printf '%-44s %11s %11s %11s %9s\n' "first three presses of a trial (--record)" "median" "p90" "max" "÷ Xlib"
for mode in window paced; do
    median=$(column_median "$work/trials-$mode.txt" 1)
    p90=$(column_median "$work/trials-$mode.txt" 2)
    max=$(column_median "$work/trials-$mode.txt" 3)
    awk -v w="  $mode" -v m="$median" -v p="$p90" -v x="$max" -v f="$floor_median" 'BEGIN {
        printf "%-44s %8.2f ms %8.2f ms %8.2f ms %8.2f×\n", w, m / 1000, p / 1000, x / 1000, m / f }'
done
awk -v f="$floor_median" 'BEGIN {printf "%-44s %8.2f ms\n", "  Xlib floor, key-to-pixel median", f / 1000}'

# A paced session's own times on the observer's screen (--inter-trial 300): how long the stimuli
# stay after Enter, how long the background alone stands, and the recorded onset against the
# first look that saw the stimuli. The median over the runs of each run's median, and the least
# and the most over all runs.
echo
echo "Paced session on screen 1, --inter-trial 300: $runs runs of $((trials - 1)) trials."
for ((r = 0; r < runs; r++)); do
    # shellcheck disable=SC2086 # the arguments are meant to be split
    output=$(DISPLAY=$two_screens build-release/tests/probe_trial_keys interval $((trials - 1)) \
        "$program" ${trial_arguments[paced]/--inter-trial 200/--inter-trial 300} 2>&1) || {
        echo "probe_trial_keys failed (interval):" >&2
        echo "$output" >&2
        exit 1
    }
    # Each line: what, min, median, max (µs).
    awk -F': ' '/^(stimuli|background|recorded)/ {
        split($2, v, " "); print $1 "\t" v[2] "\t" v[5] "\t" v[8] }' <<< "$output" >> "$work/interval.txt"
done
printf '%-70s %11s %11s %11s\n' "" "median" "least" "most"
while IFS= read -r what; do
    figures() { awk -F'\t' -v w="$what" -v k="$1" '$1 == w {print $k}' "$work/interval.txt" | sort -n; }
    median=$(figures 3 | median)
    least=$(figures 2 | head -1)
    most=$(figures 4 | tail -1)
    awk -v w="  $what" -v m="$median" -v l="$least" -v x="$most" 'BEGIN {
        printf "%-70s %8.2f ms %8.2f ms %8.2f ms\n", w, m / 1000, l / 1000, x / 1000 }'
done < <(cut -f1 "$work/interval.txt" | awk '!seen[$0]++')

# The ratios the program is held to, from the medians above.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f×", a / b}'; }
target() { printf '  %-66s %7s   (target %s)\n' "$1" "$2" "$3"; }
echo
echo "Against the targets:"
target "start-up ÷ the labelled Qt floor, no options" \
    "$(ratio "$(figure ours plain 1)" "$(figure labelled plain 1)")" "≤ 1.1×"
# The program with --record is started through sh and without options directly: the Xlib floor,
# started both ways, says what sh adds.
through_sh=$(awk -v p="$(figure ours plain 1)" -v r="$(figure xlib record 1)" \
    -v d="$(figure xlib plain 1)" 'BEGIN {print p + r - d}')
target "start-up with --record ÷ the same without options (both through sh)" \
    "$(ratio "$(figure ours record 1)" "$through_sh")" "≤ 1.03×"
for c in "${configurations[@]}"; do
    target "key-to-pixel median ÷ the Xlib floor, ${title[$c]%% (*}" \
        "$(ratio "$(figure ours "$c" 2)" "$(figure xlib "$c" 2)")" "≤ 2×"
    target "key-to-pixel p99 ÷ the Xlib floor, ${title[$c]%% (*}" \
        "$(ratio "$(figure ours "$c" 3)" "$(figure xlib "$c" 3)")" "≤ 2.5×"
done
for mode in window paced; do
    target "first three presses of a trial (--record, $mode), median ÷ Xlib" \
        "$(ratio "$(column_median "$work/trials-$mode.txt" 1)" "$floor_median")" "≤ 2×"
done
target "peak resident set after 10,000 steps" "$peak MiB" "≤ 36 MiB"
