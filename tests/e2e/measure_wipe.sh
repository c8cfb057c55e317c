#!/usr/bin/env bash
# Prints what the window backend's timing comes to in a real window under
# Xvfb: the 390-line wipe (its pauses sum to 585 ms) and the CPU a blinking
# wait and a getch wait cost. Reports figures; fails only when it cannot run.
# Usage: measure_wipe.sh WIPE_TIMER
set -uo pipefail
timer=$1
. "$(dirname "$0")/xvfb.sh"
start_xvfb
out=$(mktemp)
"$timer" >"$out" 2>&1 &
APP_PID=$!
# The timer waits in getch after its blink; a key ends that wait.
for i in $(seq 200); do
    grep -q "waiting in getch" "$out" && break
    sleep 0.05
done
sleep 2
window=$(xdotool search --name '^Zentrello$' 2>/dev/null | head -n1)
if [ -n "$window" ]; then
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    xdotool key space
fi
wait_exit "$APP_PID" 10
rc=$EXIT_RC
APP_PID=
cat "$out"
rm -f "$out"
[ "$rc" = 0 ] || { echo "FAIL: the timer ended with $rc"; exit 1; }
