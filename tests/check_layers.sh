#!/bin/sh
# The program's folders depend on one another one way only, from app/ down to platform/: a file
# may include its own folder's headers and those of folders below its own, never of one beside
# it or above it. Prints every include that breaks this and fails if there is one.
# Usage: check_layers.sh SOURCE_ROOT
set -eu
cd "$1"
# Each folder with its level: lower levels are further down.
levels="app:6 window:5 design:4 observer_view:4 measuring_window:4 report:4 recording:3 experiment:2 stimulus_file:2 luminance:2 plot:2 controls:2 platform:1"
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
