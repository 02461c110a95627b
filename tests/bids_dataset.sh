#!/bin/sh
# A whole BIDS dataset made by the built program, as testing rooms make one: two observers started
# at the same moment into a dataset that does not exist yet, two sessions each, a second run of a
# session with columns that the others lack, a run resumed while a second program that would write
# it is refused, and the group report. The BIDS validator then finds no error in it and only the
# warnings that the README lists, participants.tsv has each observer once, and the runs are where
# and as they should be. Prints the dataset's tree, as the README shows it.
# Usage: bids_dataset.sh LIGHTNESS_PROGRAM
set -eu
program=$1
validator="${LIGHTNESS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lightness}/bids-validator-1.15.0/node_modules/.bin/bids-validator"
[ -x "$validator" ] || { echo "no BIDS validator at $validator: run scripts/setup.sh" >&2; exit 1; }
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dataset="$root/study"
fail() {
    echo "$*" >&2
    cat "$root"/*.log >&2 2> /dev/null || true
    exit 1
}

# Starts the program on the offscreen platform, recording OBSERVER's SESSION into the dataset with
# any further options; its process id goes into the variable named NAME.
start() {
    name=$1 observer=$2 session=$3
    shift 3
    HOME="$root" QT_QPA_PLATFORM=offscreen "$program" --bids-dataset "$dataset" \
        --observer "$observer" --session "$session" "$@" > "$root/$name.log" 2>&1 &
    eval "$name=\$!"
}
# Waits until the file holds the text: the program is recording.
wait_for() {
    tries=0
    until grep -q "$2" "$1" 2> /dev/null; do
        tries=$((tries + 1))
        [ $tries -lt 400 ] || fail "never came: $2 in $1"
        sleep 0.05
    done
}
beh() { echo "$dataset/sub-$1/ses-$2/beh/sub-$1_ses-$2_task-lightness_run-$3_beh"; }
# Asks the program to end, as a signal does: it writes the running trial and ends with status 0.
end() {
    kill -TERM "$1"
    wait "$1" || fail "a recording ended with status $?"
}

for session in S1 S2; do
    start first P01 $session
    start second P02 $session
    wait_for "$(beh P01 $session 1).json" '"ScreenCheck"'
    wait_for "$(beh P02 $session 1).json" '"ScreenCheck"'
    end "$first"
    end "$second"
done

# P02's second run of S2, with every column the program writes (a design, the observer's screen,
# cd/m²), which the first runs lack; then P01's S2 resumed, while a second program that would
# resume it too is refused, naming the run's results, and changes nothing.
printf 'condition\tcomparison_position\torder\ndark\tleft\tascending\nlight\tright\tdescending\n' \
    > "$root/design.tsv"
printf 'grey_level\tluminance\n0\t0.4\n128\t38.5\n255\t160.2\n' > "$root/screen.tsv"
start again P02 S2 --design "$root/design.tsv" --observer-screen 0 --observer-paced \
    --inter-trial 500 --luminance "$root/screen.tsv"
wait_for "$(beh P02 S2 2).json" '"ScreenCheck"'
end "$again"
start resumed P01 S2 --resume
wait_for "$(beh P01 S2 1).json" '"Resumed"'
status=0
HOME="$root" QT_QPA_PLATFORM=offscreen "$program" --bids-dataset "$dataset" --observer P01 \
    --session S2 --resume > "$root/refused.log" 2>&1 || status=$?
[ $status -eq 2 ] || fail "a second writer of a run ended with status $status"
grep -q "$(beh P01 S2 1).tsv には、いま動いている別の lightness が記録しています" \
    "$root/refused.log" || fail "the second writer was not told why"
end "$resumed"
[ "$(cut -f1,15 "$(beh P01 S2 1).tsv")" = "$(printf 'trial\tended_by\n1\tsignal\n2\tsignal')" ] ||
    fail "the resumed run does not hold both trials: $(cat "$(beh P01 S2 1).tsv")"
[ ! -e "$(beh P01 S2 2).tsv" ] || fail "the resumed run was recorded as a new one"
head -n 1 "$(beh P02 S2 2).tsv" | grep -q 'condition.*comparison_position.*final_luminance' ||
    fail "P02's second run lacks its columns"

"$program" --report "$dataset" > "$root/report.log" 2>&1 || fail "the report failed"
for file in group_summary.tsv group_summary.json group_summary.svg group_summary.png; do
    [ -f "$dataset/derivatives/lightness/group/$file" ] || fail "the report has no $file"
done

# Each observer once, whichever came first.
[ "$(head -n 1 "$dataset/participants.tsv")" = participant_id ] || fail "participants.tsv's header"
[ "$(tail -n +2 "$dataset/participants.tsv" | sort)" = "$(printf 'sub-P01\nsub-P02')" ] ||
    fail "participants.tsv: $(cat "$dataset/participants.tsv")"

"$validator" --json "$dataset" > "$root/validator.json" 2> "$root/validator.log" || true
/usr/bin/python3 - "$root/validator.json" << 'EOF' || { "$validator" "$dataset" >&2; exit 1; }
import json, sys
issues = json.load(open(sys.argv[1]))["issues"]
errors = [issue["key"] for issue in issues["errors"]]
warnings = sorted(issue["key"] for issue in issues["warnings"])
# The README lists these, with why each stays.
expected = ["INCONSISTENT_SUBJECTS", "NO_AUTHORS", "README_FILE_MISSING"]
if errors or warnings != expected:
    sys.exit("errors: %s; warnings: %s, not %s" % (errors, warnings, expected))
EOF
echo "the BIDS validator found no error, and warned only of P02's second run, the README and the authors, in:"
(cd "$dataset" && find . -mindepth 1 | sort | sed 's|^\./||')
