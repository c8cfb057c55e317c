#!/usr/bin/python3
"""The window at ZENTRELLO_SCALE=2 on a desktop large enough for it: a
1280 x 960 picture in which every program pixel is a 2 x 2 block of one
colour (nearest neighbour, never blurred), and which, taken back to 640 x
480, is the design screen as the program draws it.

Usage: scale_two.py ZENTRELLO CHECKER TEMPLATE_DIR PICTURE_DIR"""
import os
import subprocess

from support import xwindow


def check(r, zentrello, checker, templates, pictures):
    os.makedirs(pictures, exist_ok=True)
    shot = os.path.join(pictures, "scale2_%s.png" % os.path.basename(zentrello))
    back = shot.replace(".png", "_blocks.png")
    small = shot.replace(".png", "_640.png")
    with xwindow.run_folder(templates) as folder:
        program, window = xwindow.open_window(r, [zentrello], folder, {"ZENTRELLO_SCALE": "2"})
        size = ""

        def sized():
            nonlocal size
            size = subprocess.run(["xdotool", "getwindowgeometry", window], capture_output=True,
                                  text=True).stdout
            return "Geometry: 1280x960" in size and xwindow.screenshot(window, shot)

        if not xwindow.wait_until(sized, xwindow.WINDOW_WAIT):
            r.stop("the window is not 1280 x 960 at scale 2: " + size.strip())
        r.ok("the window is 1280 x 960")
        # The design screen may still be drawing: the window is read until it
        # shows the program's drawing, or the wait for a hang runs out.
        differ, compared = "", None

        def drawn():
            nonlocal differ, compared
            xwindow.screenshot(window, shot)
            subprocess.run(["convert", shot, "-sample", "50%", small], check=True)
            subprocess.run(["convert", small, "-sample", "200%", back], check=True)
            differ = subprocess.run(["compare", "-metric", "AE", shot, back, "null:"],
                                    capture_output=True, text=True).stderr.strip()
            compared = subprocess.run([checker, small, ""], cwd=folder, capture_output=True,
                                      text=True)
            return differ == "0" and compared.returncode == 0

        xwindow.wait_until(drawn, xwindow.WINDOW_WAIT)
        if differ != "0":
            r.fail("%s pixels are not in uniform 2 x 2 blocks (%s)" % (differ, shot))
        else:
            r.ok("every program pixel is a 2 x 2 block of one colour")
        if compared.returncode != 0:
            print(compared.stdout, end="")
            r.fail("at scale 2 the design screen differs from the program's drawing (%s)" % small)
        else:
            r.ok("at scale 2 the design screen is the program's drawing, pixel for pixel")
        xwindow.key("Escape")
        program.expect_exit(r, xwindow.END_WAIT, "Escape")


if __name__ == "__main__":
    xwindow.main("the window at scale 2", check, screen="1600x1200")
