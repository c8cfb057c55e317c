#!/usr/bin/env bash
# Closing the window, as a window manager's close button asks, ends the
# program at once with exit code 0 and writes nothing, on the design screen
# and while a colour picker is open.
# Usage: close_window.sh ZENTRELLO CLOSER TEMPLATE_DIR
set -uo pipefail
zentrello=$1 closer=$2 templates=$3
. "$(dirname "$0")/xvfb.sh"
start_xvfb

run_dir=$(mktemp -d)
cp "$templates"/*.scr "$run_dir"/
cd "$run_dir" || exit 1

for keys in "" "Down Down Down Return"; do
    ZENTRELLO_SCALE=1 "$zentrello" >stdout.txt 2>stderr.txt </dev/null &
    APP_PID=$!
    window=$(timeout 10 xdotool search --sync --onlyvisible --name '^Zentrello$' 2>/dev/null |
        head -n1)
    [ -n "$window" ] || { echo "FAIL: no window within 10 s"; exit 1; }
    if [ -n "$keys" ]; then
        xdotool windowfocus --sync "$window" 2>/dev/null || true
        # shellcheck disable=SC2086
        xdotool key --clearmodifiers $keys
        sleep 0.5
    fi
    "$closer" "$window" || { echo "FAIL: could not send the close request"; exit 1; }
    wait_exit "$APP_PID" 5
    rc=$EXIT_RC
    APP_PID=
    if [ "$rc" != 0 ]; then
        echo "FAIL: closed after keys '$keys': exit code $rc, want 0; the program's standard error:"
        sed 's/^/  /' stderr.txt
        exit 1
    fi
    [ ! -e Menu.c ] && [ ! -e Menu.pas ] || { echo "FAIL: a file was written"; exit 1; }
    echo "ok: closed after keys '${keys:-none}', exit code 0, nothing written"
done
echo "PASS: closing the window ends the program with exit code 0"
cd / && rm -rf "$run_dir"
