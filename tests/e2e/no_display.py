#!/usr/bin/python3
"""The real program with no display at all and standard input not a
terminal: exactly the graphics error line on standard output, exit code 1,
at once.

Usage: no_display.py ZENTRELLO"""
import os
import subprocess
import sys
import tempfile

from support import report

WANT = b"Graphics error: Graphics hardware not detected\n"


def check(r, zentrello):
    # XDG_RUNTIME_DIR goes too, or SDL would find a desktop's default
    # Wayland socket without WAYLAND_DISPLAY.
    env = {name: value for name, value in os.environ.items()
           if name not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR")}
    with tempfile.TemporaryDirectory(prefix="zentrello-run-") as folder:
        try:
            run = subprocess.run([zentrello], cwd=folder, env=env, stdin=subprocess.DEVNULL,
                                 capture_output=True, timeout=10)
        except subprocess.TimeoutExpired:
            r.stop("still running after 10 s")
    if run.returncode != 1:
        r.fail("exit code %d, want 1" % run.returncode)
    if run.stdout != WANT:
        r.fail("standard output differs; want exactly the line %r, got %r" %
               (WANT, run.stdout[:200]))
    print("--- stderr:\n" + run.stderr.decode("utf-8", "replace"), end="")
    if not r.failures:
        r.ok("%r, exit code 1" % WANT.decode().strip())


if __name__ == "__main__":
    report.main("no display", lambda r: check(r, sys.argv[1]))
