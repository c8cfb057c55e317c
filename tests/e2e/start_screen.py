#!/usr/bin/python3
"""The real program in a real window under Xvfb: its start screen's banner,
bottom lines and pictures are at their pixels, and Escape ends it with exit
code 0.

Usage: start_screen.py ZENTRELLO CHECKER TEMPLATE_DIR PICTURE_DIR"""
import os
import subprocess
import time

from support import xwindow


def check(r, zentrello, checker, templates, pictures):
    os.makedirs(pictures, exist_ok=True)
    with xwindow.run_folder(templates) as folder:
        program, window = xwindow.open_window(r, [zentrello], folder, xwindow.SCALE_ONE)
        geometry = subprocess.run(["xdotool", "getwindowgeometry", window],
                                  capture_output=True, text=True).stdout
        print("window %s: %s" % (window, " ".join(geometry.split("\n"))))

        # The first frame may follow the window's appearance by a moment.
        shot = os.path.join(pictures, "start_screen.png")
        expected = os.path.join(pictures, "start_screen_expected.png")
        deadline = time.monotonic() + xwindow.WINDOW_WAIT
        while True:
            xwindow.screenshot(window, shot)
            compared = subprocess.run([checker, shot, expected], capture_output=True, text=True)
            if compared.returncode == 0 or time.monotonic() >= deadline:
                break
            time.sleep(0.25)
        print(compared.stdout, end="")
        if compared.returncode != 0:
            r.stop("the window's start screen differs (screenshot %s)\n%s" %
                   (shot, program.output()))

        # Real key presses into the focused window, as a user types them.
        # Alt+Enter and F11 (each twice, to come back) toggle full screen and
        # never reach the program, which would end at any key it saw.
        xwindow.give_keyboard(window)
        xwindow.key("alt+Return", "alt+Return", "F11", "F11")
        time.sleep(0.5)
        if not program.running():
            r.stop("Alt+Enter or F11 reached the program: it ended\n" + program.output())
        xwindow.key("Escape")
        program.expect_exit(r, xwindow.END_WAIT, "after Escape")
        r.ok("start screen at its pixels; Escape ended the program with exit code 0")


if __name__ == "__main__":
    xwindow.main("start screen", check)
