#!/usr/bin/python3
"""The window at 144 DPI (Windows' 150 %), in a Wine prefix set to it: at
ZENTRELLO_SCALE=1 its client area is the picture's 640 x 480, so its frame
was measured at the DPI the window has (a frame measured at another DPI
would leave the picture an area too small or too large), and the picture
fills it.

Runs in a Wine session of its own (tests/windows/wine-session.sh), whose
fresh prefix ZENTRELLO_WINE_PREFIX names.

Usage: dpi.py WINE_RUN ZENTRELLO TEMPLATE_DIR"""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from support import xwindow  # noqa: E402

DPI = 144
# Where Wine reads the display's DPI: the user's setting and the older one.
DPI_KEYS = ["HKCU\\Control Panel\\Desktop", "HKCC\\Software\\Fonts"]


def geometry(window):
    said = subprocess.run(["xdotool", "getwindowgeometry", window], capture_output=True,
                          text=True).stdout
    found = re.search(r"Geometry: (\d+)x(\d+)", said)
    return (int(found.group(1)), int(found.group(2))) if found else None


def check(r, wine_run, zentrello, templates):
    prefix = os.environ["ZENTRELLO_WINE_PREFIX"]
    for key in DPI_KEYS:
        done = subprocess.run([wine_run, prefix, "reg", "add", key, "/v", "LogPixels", "/t",
                               "REG_DWORD", "/d", str(DPI), "/f"], capture_output=True,
                              stdin=subprocess.DEVNULL, timeout=120)
        if done.returncode != 0:
            r.stop("cannot set %s\\LogPixels: %r" % (key, done.stderr[-300:]))
    with xwindow.run_folder(templates) as folder:
        program, window = xwindow.open_window(r, [zentrello], folder, {"ZENTRELLO_SCALE": "1"})
        size = None

        def sized():
            nonlocal size
            size = geometry(window)
            return size == (640, 480)

        if xwindow.wait_until(sized, xwindow.WINDOW_WAIT):
            r.ok("at %d DPI the window's client area is 640 x 480 at scale 1" % DPI)
        else:
            r.fail("at %d DPI the window's client area is %s, not 640 x 480" % (DPI, size))
        xwindow.give_keyboard(window)
        xwindow.key("Escape")
        program.expect_exit(r, xwindow.END_WAIT, "Escape")


if __name__ == "__main__":
    xwindow.main("the window at 144 DPI", check)
