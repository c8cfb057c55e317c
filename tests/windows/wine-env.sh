# Sourced by wine-run.sh and wine-session.sh (never run on its own): the
# environment every Wine run of the tests shares, set for the prefix in
# $prefix, and the making of a prefix.
#
# Wine's own messages are silenced (ZENTRELLO_WINEDEBUG sets Wine's channels
# instead), and the .NET and HTML engines it would
# offer to download are turned off (nothing is fetched), as is its copying
# of Start menu entries into the desktop's menus. Wine links the prefix's
# Documents and Desktop to the home folder, so HOME is a folder beside the
# prefix: no test ever writes into the real one.
wine=$(command -v wine64 || true)
[ -n "$wine" ] || wine=/usr/lib/wine/wine64
if [ ! -x "$wine" ]; then
    echo "SKIP: wine64 is not installed" >&2
    exit 77
fi
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
# Debian's Wine comes without its preloader, which keeps the fixed addresses
# that a Windows process needs free before anything else is mapped: with the
# address space laid out at random, a start now and then finds one taken
# ("failed to map the shared user data", c0000018) and fails before the
# program's first line. With the randomisation off for Wine's processes
# (setarch -R) every start lays its memory out the same way. `run_wine`
# starts Wine so.
norandom=(setarch "$(uname -m)" -R)
"${norandom[@]}" true 2>/dev/null || norandom=()
run_wine() {
    "${norandom[@]}" "$wine" "$@"
}
export WINEDEBUG=${ZENTRELLO_WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" WINEARCH=win64
export WINEPREFIX=$prefix HOME=$prefix-home
# Wine names the files of Windows programs in the locale's character set:
# in one without it (C or POSIX, what an environment with no LANG gets) a
# file or folder named with a letter such as "ü" cannot be made. Debian's C
# library always has C.UTF-8.
if [ "$(locale charmap 2>/dev/null)" != "UTF-8" ]; then
    export LC_ALL=C.UTF-8
fi
unset XDG_CONFIG_HOME XDG_DATA_HOME

# make_prefix: makes $WINEPREFIX on first use. Making one takes Wine a good
# while, so it is done once, under a lock, and every later run reuses it.
# The server that wineboot started is waited for, so that a prefix marked
# made has no server of its making left.
make_prefix() {
    mkdir -p "$HOME"
    [ -f "$WINEPREFIX/.made" ] && return 0
    (
        flock 9
        if [ ! -f "$WINEPREFIX/.made" ]; then
            run_wine wineboot --init >/dev/null 2>&1 || true
            "$wineserver" -w || true
            if [ ! -f "$WINEPREFIX/system.reg" ]; then
                echo "wine: could not make the prefix $WINEPREFIX" >&2
                exit 1
            fi
            touch "$WINEPREFIX/.made"
        fi
    ) 9>"$WINEPREFIX.lock"
}
