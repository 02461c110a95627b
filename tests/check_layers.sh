#!/bin/sh
# The program's folders depend on one another one way only, from app/ down to platform/: a file
# may include its own folder's headers and those of folders below its own, never of one beside
# it or above it. Prints every include that breaks this and fails if there is one.
# Usage: check_layers.sh SOURCE_ROOT
set -eu
cd "$1"
# Each folder with its level: lower levels are further down.
levels="app:9 window:8 design:7 observer_view:7 measuring_window:7 report:7 recording:6 run_files:5 dataset:5 analysis:5 run_format:4 experiment:3 stimulus_file:3 luminance:3 plot:3 controls:2 platform:1"
level_of() {
    for entry in $levels; do
        [ "${entry%%:*}" = "$1" ] && { echo "${entry##*:}"; return; }
    done
    echo 0
}
status=0
for entry in $levels; do
    folder=${entry%%:*}
    level=${entry##*:}
    for file in "$folder"/*.cpp "$folder"/*.h; do
        [ -e "$file" ] || continue
        for included in $(sed -n 's|^#include "\([a-z_]*\)/.*"|\1|p' "$file"); do
            [ "$included" = "$folder" ] && continue
            if [ "$(level_of "$included")" -ge "$level" ]; then
                echo "$file includes $included/, which is not below $folder/" >&2
                status=1
            fi
        done
    done
done
exit $status
