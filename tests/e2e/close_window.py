#!/usr/bin/python3
"""Closing the window, as a window manager's close button asks, ends the
program at once with exit code 0 and writes nothing, on the design screen
and while a colour picker is open.

Usage: close_window.py ZENTRELLO CLOSER TEMPLATE_DIR"""
import os
import shutil
import subprocess
import sys
import time

from support import report, xwindow

# Keys sent before the close request: none (the design screen), and those
# that open the back colour's picker.
CASES = [(), ("Down", "Down", "Down", "Return")]


def check(r, zentrello, closer, templates):
    folder = xwindow.run_folder(templates)
    try:
        for keys in CASES:
            program = xwindow.start_zentrello(zentrello, folder)
            window = xwindow.find_window()
            if window is None:
                r.stop("no window within 10 s\n" + program.output())
            if keys:
                xwindow.key(*keys)
                time.sleep(0.5)
            if subprocess.run([closer, window]).returncode != 0:
                r.stop("could not send the close request")
            code = program.wait(5)
            said = " ".join(keys) or "none"
            if code != 0:
                r.stop("closed after keys '%s': exit code %s, want 0; the program's standard "
                       "error:\n%s" % (said, xwindow.exit_text(code),
                                       program.output("  ")))
            written = [name for name in ("Menu.c", "Menu.pas")
                       if os.path.exists(os.path.join(folder, name))]
            if written:
                r.stop("a file was written: " + " ".join(written))
            r.ok("closed after keys '%s', exit code 0, nothing written" % said)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    zentrello, closer, templates = sys.argv[1:4]
    with xwindow.xvfb():
        report.main("closing the window ends the program with exit code 0",
                    lambda r: check(r, zentrello, closer, templates))


if __name__ == "__main__":
    main()
