#!/usr/bin/env bash
# Measures the real program in a real window under Xvfb and prints figures; it
# fails only when it cannot measure, never on a figure:
#   - start to first frame: from starting the process to the banner's first
#     pixel on the screen (polled by screenshots: late by up to one poll,
#     some tens of milliseconds);
#   - CPU while the design screen waits: the threads' run time over 5 s;
#   - end of the generation run: from the key on the completion message to
#     the process exit (the wipe's 585 ms of pauses plus what it costs).
# Usage: measure_design.sh ZENTRELLO TEMPLATE_DIR
set -uo pipefail
zentrello=$1 templates=$2
. "$(dirname "$0")/xvfb.sh"
start_xvfb

run_dir=$(mktemp -d)
cp "$templates"/*.scr "$run_dir"/
cd "$run_dir" || exit 1
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

t0=$(now_ms)
ZENTRELLO_SCALE=1 "$zentrello" >stdout.txt 2>stderr.txt </dev/null &
APP_PID=$!
first_frame=""
for i in $(seq 400); do
    window=$(xdotool search --onlyvisible --name '^Zentrello$' 2>/dev/null | head -n1)
    if [ -n "$window" ]; then
        pixel=$(import -window "$window" -crop 1x1+20+20 -depth 8 txt:- 2>/dev/null | tail -n1)
        case $pixel in *55FF55*) first_frame=$(( $(now_ms) - t0 )); break ;; esac
    fi
    sleep 0.01
done
[ -n "$first_frame" ] || { echo "FAIL: no first frame within the time"; exit 1; }
echo "start to first frame: $first_frame ms"

sleep 1
# CPU time of all the program's threads, in nanoseconds (schedstat's first field).
cpu_ns() { cat /proc/"$APP_PID"/task/*/schedstat 2>/dev/null | awk '{ sum += $1 } END { print sum + 0 }'; }
c0=$(cpu_ns); w0=$(now_ms)
sleep 5
c1=$(cpu_ns); w1=$(now_ms)
awk -v c=$((c1 - c0)) -v w=$((w1 - w0)) \
    'BEGIN { printf "CPU while the design screen waits: %.2f %% of one core (%.1f ms in %d ms)\n", 100 * c / 1e6 / w, c / 1e6, w }'

xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --clearmodifiers alt+n
sleep 1.5
t_key=$(now_ms)
xdotool key --clearmodifiers x
while kill -0 "$APP_PID" 2>/dev/null; do
    [ "$(awk '{ print $3 }' "/proc/$APP_PID/stat" 2>/dev/null)" = Z ] && break
    sleep 0.002
done
t_exit=$(now_ms)
wait "$APP_PID"; rc=$?
APP_PID=
echo "key on the completion message to exit: $((t_exit - t_key)) ms (the wipe's pauses: 585 ms); exit code $rc"
[ -s Menu.c ] && [ -s Menu.pas ] || echo "note: the generation did not write both files"
cd / && rm -rf "$run_dir"
