#!/usr/bin/env bash
# The real program with no display at all and standard input not a terminal:
# exactly the graphics error line on standard output, exit code 1, at once.
# Usage: no_display.sh ZENTRELLO
set -uo pipefail
zentrello=$1
run_dir=$(mktemp -d) && [ -d "$run_dir" ] || exit 1
trap 'rm -rf "$run_dir"' EXIT
cd "$run_dir" || exit 1

# XDG_RUNTIME_DIR goes too, or SDL would find a desktop's default Wayland
# socket without WAYLAND_DISPLAY.
rc=0
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR \
    timeout 10 "$zentrello" </dev/null >stdout.txt 2>stderr.txt || rc=$?

want='Graphics error: Graphics hardware not detected'
ok=yes
if [ "$rc" = 124 ]; then
    echo "FAIL: still running after 10 s"
    ok=no
elif [ "$rc" != 1 ]; then
    echo "FAIL: exit code $rc, want 1"
    ok=no
fi
if ! printf '%s\n' "$want" | cmp -s - stdout.txt; then
    echo "FAIL: standard output differs; want exactly the line:"
    printf '  %s\\n\n' "$want"
    echo "got (od -c):"
    od -c stdout.txt | head -n 10
    ok=no
fi
echo "--- stderr:"; cat stderr.txt
[ "$ok" = yes ] || exit 1
echo "PASS: '$want', exit code 1"
