#!/usr/bin/env bash
# wine-session.sh: one Wine server kept up for a group of runs in one prefix.
#
#   wine-session.sh start PREFIX [TEMPLATE]   makes PREFIX (from TEMPLATE, see
#                                             below) and starts its server
#   wine-session.sh stop PREFIX               ends the server that start started
#   wine-session.sh run PREFIX [TEMPLATE] -- COMMAND [ARG...]
#                                             start, COMMAND, stop; exits with
#                                             COMMAND's status
#
# Why: a Wine server ends a few seconds after its last program, and a program
# that Wine starts while that server is going away fails before it prints
# anything ("recvmsg: Connection reset by peer", or nothing at all). A
# persistent server (wineserver -p) never goes away by itself, so the runs of
# one group never meet a server on its way out; and since every group has a
# prefix of its own, nothing but the group's own session ever ends its server.
#
# With TEMPLATE, PREFIX is made afresh as a copy of the prefix TEMPLATE
# (itself made once, wine-env.sh): its files are hard links, so a copy costs
# neither disk nor time; the files Wine rewrites while it runs (the
# registry's *.reg) are real copies, and its home folder is its own. Wine
# replaces the registry files by renaming new ones over them and never
# writes into its DLLs, so the template stays as it was made.
#
# COMMAND finds the prefix in ZENTRELLO_WINE_PREFIX.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
action=${1:-}
prefix=${2:-}
[ -n "$action" ] && [ -n "$prefix" ] || { sed -n '2,9p' "$0" >&2; exit 2; }
shift 2
template=
if [ $# -gt 0 ] && [ "$1" != "--" ]; then
    template=$1
    shift
fi
prefix=$(realpath -m "$prefix")
. "$here/wine-env.sh"

# Beside the prefix while the server this session started runs.
owner="$prefix.server"

start() {
    if [ -f "$owner" ]; then
        # A session of this prefix that was killed before its end (a test
        # timeout) left its server: it is this group's own, and is ended.
        stop
    fi
    if [ -n "$template" ]; then
        local from
        from=$(realpath -m "$template")
        (WINEPREFIX=$from HOME=$from-home make_prefix)
        rm -rf "$prefix" "$prefix-home"
        mkdir -p "$(dirname "$prefix")"
        cp -al "$from" "$prefix"
        for file in "$from"/*.reg; do
            cp --remove-destination "$file" "$prefix/"
        done
        # Wine links the user's Documents, Desktop, ... to the home folder by
        # its full name: the copy's links go to the copy's own home.
        local link
        for link in "$prefix"/drive_c/users/*/*; do
            if [ -L "$link" ] && [ "$(readlink "$link")" = "$from-home" ]; then
                ln -sfn "$prefix-home" "$link"
            fi
        done
    fi
    make_prefix
    # The server puts itself in the background, and the first program
    # started under it starts Wine's services, which then live as long as
    # the server: both are started here with standard streams of their own,
    # since a process still holding a caller's pipe would keep the caller
    # waiting for its end (as the listing of a test program's tests does).
    # The services start with no X display: the desktop process that a
    # window needs is started by the group's first window, on its display.
    "$wineserver" -p </dev/null >/dev/null 2>&1
    touch "$owner"
    (unset DISPLAY; run_wine cmd /c exit </dev/null >/dev/null 2>&1) || true
}

stop() {
    [ -f "$owner" ] || return 0
    "$wineserver" -k 2>/dev/null || true
    "$wineserver" -w 2>/dev/null || true
    rm -f "$owner"
}

case "$action" in
    start) start ;;
    stop) stop ;;
    run)
        [ "${1:-}" = "--" ] && shift
        [ $# -gt 0 ] || { echo "wine-session.sh run: no command" >&2; exit 2; }
        start
        trap stop EXIT
        trap 'exit 143' TERM
        trap 'exit 130' INT
        status=0
        ZENTRELLO_WINE_PREFIX=$prefix "$@" || status=$?
        exit "$status"
        ;;
    *) sed -n '2,9p' "$0" >&2; exit 2 ;;
esac
