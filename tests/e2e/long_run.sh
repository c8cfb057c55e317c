#!/usr/bin/env bash
# A generation run over a long C template (200 MB unless LONG_RUN_MB says
# otherwise) in a real window under Xvfb. The window stays alive while the
# run works. Modes:
#   stop       the pop-up shows while the run works; a close request,
#              SIGTERM, SIGINT and SIGHUP each end the run with exit code 0,
#              leaving the old Menu.c and Menu.pas as they were and no other
#              file behind. Prints how long each took to end the program.
#   typeahead  Enter pressed twice while the run works: the completion line
#              is drawn and stays until a key pressed after it; then the
#              program wipes and ends with exit code 0.
#   measure    prints the time from a close request (and from SIGTERM) to
#              the program's end over several runs, each sent 50 ms after
#              the pop-up shows; asserts nothing of it.
# Usage: long_run.sh MODE ZENTRELLO PROBE CLOSER TEMPLATE_DIR
set -uo pipefail
mode=$1 zentrello=$2 probe=$3 closer=$4 templates=$5
. "$(dirname "$0")/xvfb.sh"
start_xvfb

megabytes=${LONG_RUN_MB:-200}
work=$(mktemp -d)
trap 'stop_xvfb; rm -rf "$work"' EXIT
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

# The shipped C template with a section of plain comment lines, free of
# directives, inserted before its end directive.
make_long_template() {
    local source=$1 target=$2 end
    end=$(LC_ALL=C grep -obaP '\x02#' "$source" | head -n1 | cut -d: -f1)
    [ -n "$end" ] || { echo "FAIL: no end directive in $source"; exit 1; }
    head -c "$end" "$source" >"$target"
    yes '/* a long template: this line only makes the run take its time    */' |
        head -c $((megabytes * 1024 * 1024)) >>"$target"
    tail -c +$((end + 1)) "$source" >>"$target"
}
make_long_template "$templates/cMenu.scr" "$work/long.scr"

# Colours of the window at scale 1, as the palette gives them.
dark_grey=555555 white=FFFFFF
# Inside the pop-up's panel, under the completion line: dark grey all over
# while the pop-up shows. The heading's row and the completion line's row.
panel_rect=(180 262 440 270)
heading_rect=(200 210 415 218)
done_rect=(200 250 431 258)
panel_pixels=$(((440 - 180 + 1) * (270 - 262 + 1)))

# count COLOUR LEFT TOP RIGHT BOTTOM: that colour's pixels there, -1 when
# the window cannot be read.
count() { "$probe" "$WINDOW" "$@" 2>/dev/null || echo -1; }
popup_shows() {
    [ "$(count $dark_grey "${panel_rect[@]}")" = "$panel_pixels" ] &&
        [ "$(count $white "${heading_rect[@]}")" -gt 0 ]
}
completion_shows() { [ "$(count $white "${done_rect[@]}")" -gt 0 ]; }

# Fresh folder: the long template, the shipped Pascal one, and an old Menu.c
# and Menu.pas that a stopped run must leave as they are.
prepare_run() {
    RUN=$(mktemp -d -p "$work")
    cp "$work/long.scr" "$RUN/cMenu.scr"
    cp "$templates/pasMenu.scr" "$RUN/"
    printf 'old Menu.c\r\n' >"$RUN/Menu.c"
    printf 'old Menu.pas\r\n' >"$RUN/Menu.pas"
    cp "$RUN/Menu.c" "$work/old.c"
    cp "$RUN/Menu.pas" "$work/old.pas"
}

# Starts the program in $RUN, finds its window and starts a generation run;
# returns 1 (having said why) when the pop-up does not show within 5 s.
start_generation() {
    # Started in a subshell that execs it: a plain "command &" of a script
    # would start it with SIGINT ignored, which the program then keeps.
    (cd "$RUN" && exec env ZENTRELLO_SCALE=1 "$zentrello" >stdout.txt 2>stderr.txt </dev/null) &
    APP_PID=$!
    find_window || { fail "no window within 10 s"; return 1; }
    sleep 0.3
    popup_shows && { fail "the design screen already looks like the pop-up"; return 1; }
    xdotool key --clearmodifiers alt+n
    for _ in $(seq 250); do
        popup_shows && return 0
        sleep 0.02
    done
    fail "no pop-up within 5 s of Alt+N while the run works"
    return 1
}

# Ends the program the way $1 names (close, TERM, INT, HUP) and sets
# ENDED_MS to the milliseconds from the request to its end and ENDED_RC to
# its exit code ("timeout" when still running after 5 s).
end_program() {
    local how=$1 start finish
    ( sleep 5; kill -KILL "$APP_PID" 2>/dev/null ) &
    local guard=$!
    if [ "$how" = close ]; then
        "$closer" "$WINDOW" || fail "could not send the close request"
    else
        kill -"$how" "$APP_PID"
    fi
    start=$EPOCHREALTIME
    ENDED_RC=0
    wait "$APP_PID" || ENDED_RC=$?
    finish=$EPOCHREALTIME
    kill "$guard" 2>/dev/null
    wait "$guard" 2>/dev/null
    [ "$ENDED_RC" = 137 ] && ENDED_RC=timeout
    APP_PID=
    ENDED_MS=$(awk -v a="$start" -v b="$finish" 'BEGIN { printf "%.1f", (b - a) * 1000 }')
}

show_stderr() {
    [ -s "$RUN/stderr.txt" ] && sed 's/^/  program: /' "$RUN/stderr.txt"
}

case $mode in
stop)
    for how in close TERM INT HUP; do
        prepare_run
        start_generation || { show_stderr; continue; }
        kill -0 "$APP_PID" 2>/dev/null || { fail "$how: the run ended before the request"; continue; }
        echo "ok: the pop-up shows while the run works"
        end_program "$how"
        echo "$how during the run: ended after $ENDED_MS ms, exit code $ENDED_RC"
        [ "$ENDED_RC" = 0 ] || { fail "$how: exit code $ENDED_RC, want 0"; show_stderr; }
        cmp -s "$RUN/Menu.c" "$work/old.c" || fail "$how: the old Menu.c was changed"
        cmp -s "$RUN/Menu.pas" "$work/old.pas" || fail "$how: the old Menu.pas was changed"
        left=
        for file in "$RUN"/* "$RUN"/.[!.]*; do
            case ${file##*/} in
                cMenu.scr | pasMenu.scr | Menu.c | Menu.pas | stdout.txt | stderr.txt | '.[!.]*') ;;
                *) left="$left ${file##*/}" ;;
            esac
        done
        [ -z "$left" ] || fail "$how: files left behind:$left"
        rm -rf "$RUN"
    done
    ;;
typeahead)
    prepare_run
    if start_generation; then
        started=$EPOCHREALTIME
        xdotool key --clearmodifiers Return Return
        # Drawn already, the line would rightly take those keys: then the
        # run was too short to show anything.
        if completion_shows; then
            fail "the run ended before the keys were typed; raise LONG_RUN_MB"
        fi
        for _ in $(seq 1200); do
            completion_shows && break
            kill -0 "$APP_PID" 2>/dev/null || break
            sleep 0.05
        done
        awk -v a="$started" -v b="$EPOCHREALTIME" \
            'BEGIN { printf "the run took %.1f s after Alt+N\n", b - a }'
        if ! kill -0 "$APP_PID" 2>/dev/null; then
            fail "the program ended without waiting for a key after the completion line"
        elif ! completion_shows; then
            fail "no completion line within 60 s"
        else
            sleep 1
            if ! kill -0 "$APP_PID" 2>/dev/null; then
                fail "the program ended without a new key"
            elif ! completion_shows; then
                fail "the completion line went away without a new key"
            else
                echo "ok: the completion line stays after keys typed while the run worked"
            fi
            xdotool key --clearmodifiers space
            wait_exit "$APP_PID" 10
            [ "$EXIT_RC" = 0 ] || fail "after the key: exit code $EXIT_RC, want 0"
            APP_PID=
            [ "$(stat -c %s "$RUN/Menu.c")" -gt $((megabytes * 1024 * 1024)) ] ||
                fail "Menu.c is not the long run's output"
        fi
    fi
    show_stderr
    ;;
measure)
    for how in close TERM; do
        for round in 1 2 3; do
            prepare_run
            start_generation || { show_stderr; continue; }
            sleep 0.05
            end_program "$how"
            # A request that finds the run past its expansion, syncing the
            # finished Menu.c, waits for the sync; say so with the figure.
            phase="during the expansion"
            cmp -s "$RUN/Menu.c" "$work/old.c" || phase="after Menu.c was written"
            echo "$how during a long run, round $round: ended after $ENDED_MS ms" \
                "(exit code $ENDED_RC, $phase)"
            rm -rf "$RUN"
        done
    done
    ;;
*)
    echo "unknown mode $mode"
    exit 2
    ;;
esac
[ "$failed" = 0 ] || exit 1
echo "PASS: $mode"
