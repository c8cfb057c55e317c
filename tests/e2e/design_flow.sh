#!/usr/bin/env bash
# The whole job in a real window under Xvfb, driven by xdotool: edit the three
# texts and the five colours, checking the window after each edit against the
# program's own drawing and the preview's pixels; Alt+N and a key; the files
# hold the values, both programs compile and run, the process exits 0. Then a
# second run: Escape at the start leaves no file behind and exits 0.
# Usage: design_flow.sh ZENTRELLO CHECKER TEMPLATE_DIR PICTURE_DIR
set -uo pipefail
zentrello=$1 checker=$2 templates=$3 pictures=$4
. "$(dirname "$0")/xvfb.sh"
start_xvfb
mkdir -p "$pictures"

run_dir=$(mktemp -d)
cp "$templates"/*.scr "$run_dir"/
cd "$run_dir" || exit 1

fail() {
    echo "FAIL: $*"
    [ -f stdout.txt ] && { echo "--- program stdout:"; cat stdout.txt; }
    [ -f stderr.txt ] && { echo "--- program stderr:"; cat stderr.txt; }
    exit 1
}

start_program() {
    ZENTRELLO_SCALE=1 "$zentrello" >stdout.txt 2>stderr.txt </dev/null &
    APP_PID=$!
    find_window || fail "no window titled Zentrello within 10 s"
    window=$WINDOW
}

# Sends comma-separated keys (xdotool key names, t:TEXT for typed text).
send_keys() {
    local token tokens
    IFS=',' read -ra tokens <<<"$1"
    for token in "${tokens[@]}"; do
        case $token in
            t:*) xdotool type --delay 40 "${token#t:}" ;;
            *) xdotool key --clearmodifiers "$token" ;;
        esac
    done
}

repeat() {  # repeat KEY N: N copies of KEY, comma-separated
    local out="" i
    for i in $(seq "$2"); do out+="${out:+,}$1"; done
    echo "$out"
}

all_keys=""
# step NAME KEYS [X,Y,COLOUR ...]: sends the keys, then waits (the line
# editor takes one key each 160 ms) until the window shows what the program
# draws after all keys so far, with the listed preview pixels.
step() {
    local name=$1 keys=$2 attempt
    shift 2
    send_keys "$keys"
    all_keys+="${all_keys:+,}$keys"
    for attempt in $(seq 60); do
        sleep 0.25
        import -window "$window" "$pictures/design_$name.png" 2>/dev/null || continue
        if "$checker" "$pictures/design_$name.png" "$all_keys" "$@" >check.txt 2>&1; then
            echo "ok: $name"
            return
        fi
    done
    cat check.txt
    fail "after the $name edit the window differs (screenshot $pictures/design_$name.png)"
}

start_program
step title "Return,$(repeat BackSpace 18),t:Todo List,Return" 441,273,7
step author "Down,Return,$(repeat BackSpace 28),t:Ann O'Neil,Return" 441,386,7
step prompt "Down,Return,$(repeat BackSpace 19),t:Choose 1-5 :,Return" 445,300,8
step back_color "Down,Return,Right,Return" 445,300,1 441,279,1 115,214,0 118,217,1
step border_color "Down,space,Down,Down,Right,Right,Right,space" 441,273,11 441,386,11 118,235,11
step border_text_color "Down,Return,Down,Down,Down,Right,Right,Right,Return" 118,256,15 441,273,11
step menu_color "Down,Return,Down,Return" 465,292,4 565,300,0 118,274,4
step menu_text_color "Down,Return,Down,Down,Down,Right,Right,Return" 118,292,14 465,292,4

send_keys "alt+n"
sleep 1.5
import -window "$window" "$pictures/design_generated.png" 2>/dev/null
send_keys "x"
wait_exit "$APP_PID" 10
rc=$EXIT_RC
APP_PID=
[ "$rc" = 0 ] || fail "after Alt+N and a key: exit code $rc, want 0"

for f in Menu.c Menu.pas; do [ -s "$f" ] || fail "$f was not written"; done
grep -q 'Todo List' Menu.c || fail "Menu.c lacks the title"
grep -q "Ann O'Neil" Menu.c || fail "Menu.c lacks the author"
grep -q "Ann O''Neil" Menu.pas || fail "Menu.pas lacks the author"
grep -q 'Choose 1-5 :' Menu.pas || fail "Menu.pas lacks the prompt"

gcc -std=c99 -Wall -Wextra -pedantic -Werror -o menu_c Menu.c || fail "Menu.c does not compile"
out=$(printf '5\n' | ./menu_c) || fail "Menu.c's program did not exit 0"
grep -q 'Todo List' <<<"$out" || fail "Menu.c's program does not show the title"
if command -v fpc >/dev/null 2>&1; then
    fpc -vw -Sew -omenu_pas Menu.pas >fpc.txt 2>&1 || { cat fpc.txt; fail "Menu.pas does not compile"; }
    out=$(printf '5\n' | ./menu_pas) || fail "Menu.pas's program did not exit 0"
    grep -q 'Todo List' <<<"$out" || fail "Menu.pas's program does not show the title"
else
    echo "note: fpc not installed, Menu.pas compiled by the generator's own tests only"
fi
echo "ok: generated, compiled and ran both programs"

rm -f Menu.c Menu.pas
start_program
send_keys "Escape"
wait_exit "$APP_PID" 10
rc=$EXIT_RC
APP_PID=
[ "$rc" = 0 ] || fail "Escape at the start: exit code $rc, want 0"
[ ! -e Menu.c ] && [ ! -e Menu.pas ] || fail "Escape at the start left a file behind"
echo "PASS: the whole job in a real window; Escape at the start writes nothing"
cd / && rm -rf "$run_dir"
