#!/usr/bin/python3
"""The real program with no display it can open and standard input not a
terminal: exactly the graphics error line on standard output, exit code 1,
at once; on standard error our own line with the cause, and no line of a
library's.

The Windows edition under Wine is a window program whose standard error
Wine gives no cause to: with --no-cause only the graphics error's line and
the exit code are checked.

Usage: no_display.py ZENTRELLO [--no-cause]"""
import os
import subprocess
import sys
import tempfile

from support import report

WANT = b"Graphics error: Graphics hardware not detected\n"

# Each case: its name, the display variables set, and the line of ours that
# standard error must hold. XDG_RUNTIME_DIR is never set, or SDL would find
# a desktop's default Wayland socket without WAYLAND_DISPLAY; without it
# Wayland's library would say so in its own words, which must not show.
CASES = [
    ("no display named", {},
     b"zentrello: no display: DISPLAY and WAYLAND_DISPLAY are unset\n"),
    ("an X display that does not exist", {"DISPLAY": ":987"},
     b"zentrello: the display DISPLAY=:987 cannot be opened\n"),
]
LIBRARY_LINE = b"XDG_RUNTIME_DIR"


def check(r, zentrello, with_cause=True):
    base = {name: value for name, value in os.environ.items()
            if name not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR")}
    for name, variables, cause in CASES:
        env = dict(base, **variables)
        with tempfile.TemporaryDirectory(prefix="zentrello-run-") as folder:
            try:
                run = subprocess.run([zentrello], cwd=folder, env=env, stdin=subprocess.DEVNULL,
                                     capture_output=True, timeout=10)
            except subprocess.TimeoutExpired:
                r.stop("%s: still running after 10 s" % name)
        print("--- %s, stderr:\n%s" % (name, run.stderr.decode("utf-8", "replace")), end="")
        if run.returncode != 1:
            r.fail("%s: exit code %d, want 1" % (name, run.returncode))
        if run.stdout != WANT:
            r.fail("%s: standard output differs; want exactly the line %r, got %r" %
                   (name, WANT, run.stdout[:200]))
        if with_cause and cause not in run.stderr:
            r.fail("%s: standard error lacks the cause %r" % (name, cause))
        if LIBRARY_LINE in run.stderr:
            r.fail("%s: standard error holds a library's line about %r" % (name, LIBRARY_LINE))
    if not r.failures:
        r.ok("%r, exit code 1%s, in each of %d cases" %
             (WANT.decode().strip(), ", and the cause" if with_cause else "", len(CASES)))


if __name__ == "__main__":
    report.main("no display", lambda r: check(r, sys.argv[1], "--no-cause" not in sys.argv[2:]))
