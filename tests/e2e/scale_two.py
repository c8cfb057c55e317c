#!/usr/bin/python3
"""The window at ZENTRELLO_SCALE=2 on a desktop large enough for it: a
1280 x 960 picture in which every program pixel is a 2 x 2 block of one
colour (nearest neighbour, never blurred), and which, taken back to 640 x
480, is the design screen as the program draws it. The Windows program
(run through a Wine check's wrapper, *-wine) is then made 400 x 300 from
outside, as a drag of its frame would: it keeps its client area at least
640 x 480, so the picture is never cut off (never_smaller says how that
shows under Wine).

Usage: scale_two.py ZENTRELLO CHECKER TEMPLATE_DIR PICTURE_DIR"""
import os
import re
import subprocess

from support import xwindow


def geometry(window):
    said = subprocess.run(["xdotool", "getwindowgeometry", window], capture_output=True,
                          text=True).stdout
    found = re.search(r"Geometry: (\d+)x(\d+)", said)
    return (int(found.group(1)), int(found.group(2))) if found else None


MARKER = "rectangle 95,140 103,300"  # the blinking marker's column, left out


def never_smaller(r, window, small, shot):
    """Asks X for a 400 x 300 window, as a drag of its frame would. Under a
    window manager Windows' answer comes back through the program's limits
    and the window stays at least 640 x 480, the screen in its middle. Under
    Wine with no window manager the X window takes the size without asking
    the program, which keeps its Windows window at 640 x 480: the picture
    then shows at scale 1 from the window's top left corner (a window let
    shrink would centre it and cut it on every side). Either way the window
    shows the program's drawing (`small`, 640 x 480) where it lies."""
    subprocess.run(["xdotool", "windowsize", window, "400", "300"], check=True)
    mine = shot.replace(".png", "_seen.png")
    want = shot.replace(".png", "_want.png")
    w = h = 0
    differ = ""

    def shows_drawing():
        """True once the window, at the size it has now, shows the drawing
        where it lies: the resize and the redraw after it take their time."""
        nonlocal w, h, differ, seen
        size = geometry(window)
        if size is None or not xwindow.screenshot(window, shot):
            return False
        w, h = size
        if w >= 640 and h >= 480:
            seen, left, top = (640, 480), (w - 640) // 2, (h - 480) // 2
        else:
            seen, left, top = (w, h), 0, 0
        subprocess.run(["convert", shot, "-crop", "%dx%d+%d+%d" % (seen[0], seen[1], left, top),
                        "+repage", "-fill", "black", "-draw", MARKER, mine], check=True)
        subprocess.run(["convert", small, "-crop", "%dx%d+0+0" % seen, "+repage", "-fill",
                        "black", "-draw", MARKER, want], check=True)
        differ = subprocess.run(["compare", "-metric", "AE", mine, want, "null:"],
                                capture_output=True, text=True).stderr.strip()
        return (w, h) != (1280, 960) and differ == "0"

    seen = None
    xwindow.wait_until(shows_drawing, xwindow.WINDOW_WAIT)
    if (w, h) == (1280, 960):
        return r.fail("the window kept its size of 1280 x 960 after the resize")
    if differ != "0":
        return r.fail("asked to be 400 x 300, the window (%d x %d) cuts the picture: %s pixels "
                      "differ from the program's drawing (%s)" % (w, h, differ, shot))
    r.ok("asked to be 400 x 300, the window (%d x %d) shows the picture at scale 1 from its corner, "
         "not centred and cut" % (w, h) if (w, h) == seen else
         "asked to be 400 x 300, the window stays %d x %d and shows the whole screen" % (w, h))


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
        if os.path.basename(zentrello).endswith("-wine"):
            never_smaller(r, window, small, shot.replace(".png", "_dragged.png"))
        xwindow.key("Escape")
        program.expect_exit(r, xwindow.END_WAIT, "Escape")


if __name__ == "__main__":
    xwindow.main("the window at scale 2", check, screen="1600x1200")
