#!/usr/bin/env bash
# Measures how many write calls the generated programs make for one screen
# of their menu in a terminal (tmux at 80 x 25, under strace): the first
# screen, up to the first read of the input, and each screen drawn again
# after a refused line. Prints the figures; checks nothing.
#
# Usage: measure_writes.sh <folder holding Menu.c and Menu.pas>
set -euo pipefail
folder=$1
for tool in strace tmux; do
    command -v "$tool" >/dev/null || { echo "note: $tool not installed, nothing measured"; exit 0; }
done
[ -f "$folder/Menu.c" ] || { echo "note: no $folder/Menu.c (run generated_programs first)"; exit 0; }
work=$(mktemp -d)
socket=/tmp/zentrello-measure-$$
trap 'tmux -S "$socket" kill-server 2>/dev/null || true; rm -rf "$work" "$socket"' EXIT

programs=()
cc -std=c99 -O2 -o "$work/menu_c" "$folder/Menu.c" && programs+=("Menu.c:$work/menu_c")
if command -v fpc >/dev/null; then
    fpc -O2 -FE"$work" -o"$work/menu_pas" "$folder/Menu.pas" >/dev/null &&
        programs+=("Menu.pas:$work/menu_pas")
fi

for entry in "${programs[@]}"; do
    name=${entry%%:*} program=${entry#*:}
    trace=$work/$name.trace
    rm -f "$trace"
    tmux -S "$socket" -f /dev/null new-session -d -x 80 -y 25 \
        "strace -e trace=read,write -o $trace $program; sleep 600"
    # Three refused lines, then 5: four screens after the first.
    for keys in 9 9 9 5; do
        sleep 0.5
        tmux -S "$socket" send-keys "$keys" Enter
    done
    sleep 0.5
    tmux -S "$socket" kill-server 2>/dev/null || true
    # Writes to the terminal between two reads of the input are one screen.
    awk -v name="$name" '
        /^write\(1,/ { writes++ }
        /^read\(0,/ { screens[++n] = writes; writes = 0 }
        END {
            printf "%s: write calls for the first screen: %d", name, screens[1]
            if (n > 1) {
                total = 0
                for (i = 2; i <= n; i++) total += screens[i]
                printf "; for each screen drawn again, with its message: %.1f", total / (n - 1)
            }
            printf "\n"
        }' "$trace"
done
