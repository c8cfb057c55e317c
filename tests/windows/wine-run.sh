#!/usr/bin/env bash
# wine-run.sh PREFIX [PROGRAM [ARG...]]: runs a Windows program under Debian's
# wine64 in the Wine prefix PREFIX (a folder of the build tree), making the
# prefix on first use; with no program, only makes the prefix. Making one takes Wine a good while, so it is done
# once per build tree, under a lock, and every later run reuses it. Wine's
# own messages are silenced, and the .NET and HTML engines it would offer to
# download are turned off (nothing is fetched), as is its copying of Start
# menu entries into the desktop's menus. Wine links the prefix's Documents
# and Desktop to the home folder, so HOME is a folder beside the prefix: no
# test ever writes into the real one.
set -euo pipefail
prefix=$1
shift
wine=$(command -v wine64 || true)
[ -n "$wine" ] || wine=/usr/lib/wine/wine64
if [ ! -x "$wine" ]; then
    echo "SKIP: wine64 is not installed" >&2
    exit 77
fi
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEARCH=win64 HOME=$prefix-home
# Wine names the files of Windows programs in the locale's character set:
# in one without it (C or POSIX, what an environment with no LANG gets) a
# file or folder named with a letter such as "ü" cannot be made. Debian's C
# library always has C.UTF-8.
if [ "$(locale charmap 2>/dev/null)" != "UTF-8" ]; then
    export LC_ALL=C.UTF-8
fi
unset XDG_CONFIG_HOME XDG_DATA_HOME
mkdir -p "$HOME"
if [ ! -f "$prefix/.made" ]; then
    (
        flock 9
        if [ ! -f "$prefix/.made" ]; then
            "$wine" wineboot --init >/dev/null 2>&1 || true
            "$wineserver" -w || true
            touch "$prefix/.made"
        fi
    ) 9>"$prefix.lock"
fi
[ $# -gt 0 ] || exit 0
# Wine's desktop process keeps the X display it first met, and its size. The
# window checks each start an X server of their own, one after another,
# often under the same display number: a program started for another server
# (its socket is another file) first ends what still runs for the old one.
number=${DISPLAY:-}
number=${number#*:}
display="${DISPLAY:-} $(stat -c '%i %Z' "/tmp/.X11-unix/X${number%%.*}" 2>/dev/null || true)"
# ZENTRELLO_WINE_RESTART (a check's second start, xwindow.open_window)
# restarts the server all the same. The unit tests start many programs at
# once: the check and the restart are made under the prefix's lock, so that
# only the first of them restarts the server, and none ends the server that
# another one's program has just started on.
(
    flock 9
    if [ -n "${ZENTRELLO_WINE_RESTART:-}" ] ||
        [ "$(cat "$prefix/.display" 2>/dev/null)" != "$display" ]; then
        "$wineserver" -k 2>/dev/null || true
        "$wineserver" -w 2>/dev/null || true
        echo "$display" >"$prefix/.display"
    fi
) 9>"$prefix.lock"
# ZENTRELLO_WINE_SILENT_RETRY (the Windows unit tests): a program that ends
# in failure before printing anything never reached its own code, since a
# test program prints its first line before any test: Wine failed to start
# it (once in many CI runs, a test of the first batch of parallel starts).
# Such a start is made once more, and said. The output is held in files to
# tell, and shown once the program ends.
if [ -n "${ZENTRELLO_WINE_SILENT_RETRY:-}" ]; then
    out=$(mktemp)
    err=$(mktemp)
    trap 'rm -f "$out" "$err"' EXIT
    for start in 1 2; do
        status=0
        "$wine" "$@" >"$out" 2>"$err" || status=$?
        if [ "$status" -eq 0 ] || [ -s "$out" ] || [ -s "$err" ] || [ "$start" -eq 2 ]; then
            break
        fi
        echo "wine-run.sh: $1 ended with status $status before printing anything;" \
            "starting it once more" >&2
    done
    cat "$out"
    cat "$err" >&2
    exit "$status"
fi
exec "$wine" "$@"
