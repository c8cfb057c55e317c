#!/usr/bin/env bash
# The real program in a real window under Xvfb: its start screen's banner,
# bottom lines and pictures are at their pixels, and Escape ends it with exit
# code 0.
# Usage: start_screen.sh ZENTRELLO CHECKER TEMPLATE_DIR PICTURE_DIR
set -uo pipefail
zentrello=$1 checker=$2 templates=$3 pictures=$4
. "$(dirname "$0")/xvfb.sh"
start_xvfb
mkdir -p "$pictures"

run_dir=$(mktemp -d) && [ -d "$run_dir" ] || exit 1
cp "$templates"/*.scr "$run_dir"/ 2>/dev/null || true
cd "$run_dir" || exit 1
ZENTRELLO_SCALE=1 "$zentrello" >stdout.txt 2>stderr.txt </dev/null &
APP_PID=$!

fail() {
    echo "FAIL: $*"
    echo "--- program stdout:"; cat stdout.txt
    echo "--- program stderr:"; cat stderr.txt
    exit 1
}

window=$(timeout 10 xdotool search --sync --onlyvisible --name '^Zentrello$' 2>/dev/null | head -n1)
[ -n "$window" ] || fail "no window titled Zentrello within 10 s"
echo "window $window: $(xdotool getwindowgeometry "$window" | tr '\n' ' ')"

# The first frame may follow the window's appearance by a moment.
passed=no
for attempt in $(seq 20); do
    import -window "$window" "$pictures/start_screen.png" 2>/dev/null
    if "$checker" "$pictures/start_screen.png" "$pictures/start_screen_expected.png" \
        >check.txt 2>&1; then
        passed=yes
        break
    fi
    sleep 0.25
done
cat check.txt
[ "$passed" = yes ] || fail "the window's start screen differs (screenshot $pictures/start_screen.png)"

# Real key presses (XTEST) into the focused window, as a user types them.
# Alt+Enter and F11 (each twice, to come back) toggle full screen and never
# reach the program, which would end at any key it saw.
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --clearmodifiers alt+Return alt+Return F11 F11
sleep 0.5
kill -0 "$APP_PID" 2>/dev/null || fail "Alt+Enter or F11 reached the program: it ended"
xdotool key --clearmodifiers Escape
wait_exit "$APP_PID" 10
rc=$EXIT_RC
APP_PID=
[ "$rc" = 0 ] || fail "after Escape: exit code $rc, want 0"
echo "PASS: start screen at its pixels; Escape ended the program with exit code 0"
rm -rf "$run_dir"
