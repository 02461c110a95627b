#!/usr/bin/env bash
# Brings every translation file up to date with the program's texts (lupdate): new texts come in
# unfinished, texts no longer in the program are dropped. Then translate the unfinished ones, in
# Qt Linguist or in the file itself, and rebuild. Usage: scripts/update_translations.sh [TS...]
set -euo pipefail
cd "$(dirname "$0")/.."
lupdate=$(command -v lupdate || echo /usr/lib/qt6/bin/lupdate)
files=("$@")
[ ${#files[@]} -gt 0 ] || files=(translations/*.ts)
# Every folder of the program's sources: all but the tests and the builds.
folders=()
for folder in */; do
    case $folder in tests/ | build*/) continue ;; esac
    compgen -G "$folder*.cpp" > /dev/null && folders+=("${folder%/}")
done
# translated() is the program's own translate(): it works before the application object exists.
"$lupdate" -silent -locations none -no-obsolete -source-language ja \
    -tr-function-alias translate+=translated "${folders[@]}" -ts "${files[@]}"
