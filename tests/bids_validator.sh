#!/bin/sh
# The program's results files, placed in a BIDS dataset, pass the BIDS validator: a run of a
# session from a design with an observer who paces it, recorded in cd/m² (every column the program
# writes), and a plain recording. Usage: bids_validator.sh LIGHTNESS_PROGRAM
set -eu
program=$1
validator="${LIGHTNESS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lightness}/bids-validator-1.15.0/node_modules/.bin/bids-validator"
[ -x "$validator" ] || { echo "no BIDS validator at $validator: run scripts/setup.sh" >&2; exit 1; }
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

printf 'condition\tcomparison_position\torder\ndark\tleft\tascending\nlight\tright\tdescending\n' \
    > "$root/design.tsv"
printf 'grey_level\tluminance\n0\t0.4\n128\t38.5\n255\t160.2\n' > "$root/screen.tsv"
# Runs the program on the offscreen platform with these options until its first row can be
# written, then asks it to end.
record() {
    HOME="$root" QT_QPA_PLATFORM=offscreen "$program" --record "$root/raw" --observer P01 \
        --session S1 "$@" > "$root/log" 2>&1 &
    pid=$!
    tries=0
    until grep -q '"ScreenCheck"' "$root"/raw/*_run-"$run"_beh.json 2> /dev/null; do
        tries=$((tries + 1))
        [ $tries -lt 200 ] || { cat "$root/log"; exit 1; }
        sleep 0.05
    done
    kill -TERM $pid
    wait $pid
}
run=1 record --design "$root/design.tsv" --observer-screen 0 --observer-paced --inter-trial 500 \
    --luminance "$root/screen.tsv"
run=2 record

beh="$root/dataset/sub-P01/ses-S1/beh"
mkdir -p "$beh"
cp "$root"/raw/*_beh.tsv "$root"/raw/*_beh.json "$beh/"
printf '{"Name": "lightness", "BIDSVersion": "1.8.0"}\n' > "$root/dataset/dataset_description.json"
"$validator" "$root/dataset" > "$root/validator.log" 2>&1 || { cat "$root/validator.log"; exit 1; }
if grep -q 'ERR' "$root/validator.log"; then
    cat "$root/validator.log"
    exit 1
fi
echo "the BIDS validator found no error in: $(ls "$beh" | tr '\n' ' ')"
