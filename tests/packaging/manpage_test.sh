#!/usr/bin/env bash
# The manual page renders without a warning from groff (-ww) or man -l, and
# its KEYS section says what the README's Keys section says: every row of
# every table there (key and meaning) and every line of text, in order.
# Usage: manpage_test.sh MAN_PAGE README
set -uo pipefail
. "$(dirname "$0")/report.sh"
REPORT_NAME="the manual page"
page=$1 readme=$2
for tool in groff man; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
done
out=$(mktemp -d) && trap 'rm -rf "$out"' EXIT

groff -ww -man -Tutf8 -z "$page" 2>"$out/groff.txt"
if [ -s "$out/groff.txt" ]; then
    fail "groff -ww warns:"; cat "$out/groff.txt"
else
    ok "groff -ww renders it without a warning"
fi
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=w -l "$page" >"$out/man.txt" 2>"$out/man-err.txt"
if [ -s "$out/man-err.txt" ]; then
    fail "man -l warns:"; cat "$out/man-err.txt"
else
    ok "man -l renders it without a warning"
fi

# The page as plain ASCII text in one long line per paragraph (no filling
# or hyphenation to undo), its whitespace squeezed.
groff -man -Tascii -P-cbou -rLL=5000n "$page" 2>/dev/null | tr -s ' \n' ' ' >"$out/text.txt"
# What the README's section says, piece by piece: table cells (headers and
# rules left out) and lines of text, backticks removed.
sed -n '/^## Keys$/,/^## /p' "$readme" | sed '1d;$d' |
    grep -v -e '^|---' -e '^| Key | What it does |$' -e '^[[:space:]]*$' |
    sed -e 's/`//g' -e 's/^| *//' -e 's/ *|$//' | tr '|' '\n' |
    sed -e 's/^ *//' -e 's/ *$//' -e '/^$/d' >"$out/pieces.txt"
[ -s "$out/pieces.txt" ] || stop "the README has no Keys section"
rest=$(cat "$out/text.txt")
rest=${rest#*KEYS}
rest=${rest%%FILES*}
count=0
while IFS= read -r piece; do
    count=$((count + 1))
    case $rest in
        *"$piece"*) rest=${rest#*"$piece"} ;;
        *)
            fail "the KEYS section lacks, or has out of order, README piece $count: '$piece'"
            ;;
    esac
done <"$out/pieces.txt"
[ "$report_failures" -eq 0 ] && ok "KEYS has all $count pieces of the README's Keys section in order"
finish
