# Sourced by install_run.sh, the package's check, which is shell because it
# runs inside a throwaway root where only the package and the system are
# (the Python checks of tests/e2e start their Xvfb with support/xwindow.py).
# Starts a private Xvfb on a display number that no other server holds (Xvfb
# picks it itself, so tests running in parallel never meet) and stops it
# when the script ends. Exits 77, which CTest reports as skipped, when Xvfb
# or xdotool is not installed.
start_xvfb() {
    local tool
    for tool in Xvfb xdotool; do
        command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
    done
    XVFB_DIR=$(mktemp -d)
    # -noreset: by default the server resets when its last client leaves,
    # and a program starting during that reset finds no display.
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$XVFB_DIR/display" \
        >"$XVFB_DIR/xvfb.log" 2>&1 &
    XVFB_PID=$!
    trap stop_xvfb EXIT
    local tries
    for tries in $(seq 100); do
        [ -s "$XVFB_DIR/display" ] && break
        sleep 0.05
    done
    if [ ! -s "$XVFB_DIR/display" ]; then
        cat "$XVFB_DIR/xvfb.log"
        stop "Xvfb did not start"
    fi
    export DISPLAY=":$(head -n1 "$XVFB_DIR/display")"
    unset WAYLAND_DISPLAY SDL_VIDEODRIVER
    echo "Xvfb on $DISPLAY"
}

stop_xvfb() {
    [ -n "${APP_PID:-}" ] && kill "$APP_PID" 2>/dev/null || true
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$XVFB_DIR"
}

# Waits up to $2 seconds for process $1 (a child of this shell) to end and
# sets EXIT_RC to its exit code, or to "timeout" when it is still running.
wait_exit() {
    local pid=$1 limit=$2 i
    EXIT_RC=timeout
    for i in $(seq $((limit * 20))); do
        if ! kill -0 "$pid" 2>/dev/null; then
            EXIT_RC=0
            wait "$pid" || EXIT_RC=$?
            return
        fi
        sleep 0.05
    done
}

# Waits up to 60 seconds (only a hang waits that long; a loaded machine has
# taken more than 10) for the program's visible window, titled Zentrello,
# sets WINDOW to its id and gives it the keyboard; returns 1 when none shows.
find_window() {
    WINDOW=$(timeout 60 xdotool search --sync --onlyvisible --name '^Zentrello$' 2>/dev/null |
        head -n1)
    [ -n "$WINDOW" ] || return 1
    xdotool windowfocus --sync "$WINDOW" 2>/dev/null || true
}
