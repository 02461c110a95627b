#!/bin/sh
# Every text a person reads is translated, in every translation file: lupdate, run over the
# sources as scripts/update_translations.sh runs it, changes nothing in a copy of each file (a new
# or changed text would come in unfinished, a text no longer used would be dropped), and no copy
# holds an unfinished translation. And no Japanese text stands in the sources outside the
# program's translate(): it would never be translated.
# Usage: translations_complete.sh SOURCE_ROOT
set -eu
cd "$1"
copies=$(mktemp -d)
trap 'rm -rf "$copies"' EXIT
status=0
for file in translations/*.ts; do
    cp "$file" "$copies/"
    scripts/update_translations.sh "$copies/$(basename "$file")"
    if ! cmp -s "$file" "$copies/$(basename "$file")"; then
        echo "$file is not up to date with the sources: run scripts/update_translations.sh" >&2
        diff -u "$file" "$copies/$(basename "$file")" | head -40 >&2
        status=1
    fi
    if grep -n 'type="unfinished"' "$copies/$(basename "$file")" >&2; then
        echo "$file has texts without a translation (above)" >&2
        status=1
    fi
done
# Japanese in a string literal that is not the source of a translation: the typeface's name is a
# name, and a line that says "not translated" says why.
untranslated=$(grep -rnP --include='*.cpp' --include='*.h' \
    '(QStringLiteral|QString::fromUtf8|u)\("[^"]*[\x{3000}-\x{30ff}\x{4e00}-\x{9fff}\x{ff00}-\x{ffef}]' \
    $(for folder in */; do case $folder in tests/ | build*/) ;; *) echo "$folder" ;; esac; done) |
    grep -v -e '"ＭＳ Ｐゴシック"' -e '// not translated' || true)
if [ -n "$untranslated" ]; then
    echo "Japanese text outside translated():" >&2
    echo "$untranslated" >&2
    status=1
fi
exit $status
