#!/usr/bin/python3
"""Real key events into a window under Xvfb: key_echo (over the SDL2
backend, or key_echo.exe over the Windows one under Wine) prints the getch
codes of each key xdotool presses, which must be the PC's
(the Parts' key codes: Alt+N is 0 then 49, an arrow 0 then its scan code,
a letter its code page 437 byte), on a US and on a German layout. AltGr
types what the layout gives it (AltGr+Q is '@' on a German keyboard), dead
keys compose with the next key, and Alt alone gives Alt+letter.

Usage: keys.py KEY_ECHO"""
import os
import subprocess
import sys
import tempfile
import time

from support import xwindow

X = 0  # the first code of an extended key

# (xdotool keys, the getch codes they give), the same on every layout.
# The key pressed after one that must give no code, and the code it gives.
SENTINEL = ("space", [32])
COMMON = [
    ("a", [97]), ("shift+a", [65]), ("1", [49]), ("space", [32]), ("Return", [13]),
    ("KP_Enter", [13]), ("ctrl+Return", [10]), ("Escape", [27]), ("BackSpace", [8]),
    ("Tab", [9]), ("shift+Tab", [X, 15]), ("ctrl+a", [1]), ("alt+n", [X, 49]),
    ("alt+x", [X, 45]), ("Up", [X, 72]), ("Down", [X, 80]), ("Left", [X, 75]),
    ("Right", [X, 77]), ("Home", [X, 71]), ("End", [X, 79]), ("Prior", [X, 73]),
    ("Next", [X, 81]), ("Insert", [X, 82]), ("Delete", [X, 83]), ("F1", [X, 59]),
    ("F10", [X, 68]), ("shift+F1", [X, 84]), ("alt+Up", [X, 152]), ("ctrl+Left", [X, 115]),
]
LAYOUTS = {
    "us": COMMON + [("y", [121]), ("z", [122]), ("minus", [45]), ("shift+2", [64]),
                    ("bracketleft", [91]), ("alt+q", [X, 16]),
                    # Right Alt on a layout without AltGr is Alt too.
                    ("Alt_R+n", [X, 49]), ("Alt_R+q", [X, 16])],
    "de": COMMON + [("y", [121]), ("z", [122]), ("adiaeresis", [132]), ("ssharp", [225]),
                    ("shift+odiaeresis", [153]), ("ISO_Level3_Shift+q", [64]),
                    ("ISO_Level3_Shift+e", []),  # the euro sign: not in code page 437
                    ("dead_circumflex e", [136]), ("alt+q", [X, 16])],
}


def codes(program, after):
    """The codes printed after the first `after` lines."""
    with open(program.stdout) as f:
        lines = f.read().split()
    return [int(line) for line in lines[after:] if line.isdigit()]


def check_layout(r, key_echo, layout):
    if subprocess.run(["setxkbmap", layout]).returncode != 0:
        r.stop("setxkbmap %s failed" % layout)
    with tempfile.TemporaryDirectory(prefix="zentrello-keys-") as folder:
        program, window = xwindow.open_window(r, [key_echo], folder)
        if not xwindow.wait_until(lambda: "ready" in open(program.stdout).read(),
                                  xwindow.WINDOW_WAIT):
            r.stop("the key echo never said it was ready\n" + program.output())
        seen = 0
        wrong = 0
        for keys, want in LAYOUTS[layout]:
            xwindow.key(*keys.split())
            # A key that gives no code is followed by one that does: once
            # that one's code is there, whatever the first gave is too.
            if not want:
                xwindow.key(SENTINEL[0])
            expected = want or SENTINEL[1]
            xwindow.wait_until(lambda: len(codes(program, 0)) >= seen + len(expected),
                               xwindow.WINDOW_WAIT)
            got = codes(program, 0)[seen:]
            seen += len(got)
            if not want and got[-len(SENTINEL[1]):] == SENTINEL[1]:
                got = got[:-len(SENTINEL[1])]
            if got != want:
                wrong += 1
                r.fail("%s: %s gives %s, want %s" % (layout, keys, got, want))
        xwindow.key("F12")
        program.expect_exit(r, 30, "F12 ends the key echo")
        if not wrong:
            r.ok("%s layout: %d keys give the PC's codes" % (layout, len(LAYOUTS[layout])))


def check(r, key_echo):
    xwindow.report.require("setxkbmap")
    for layout in LAYOUTS:
        check_layout(r, key_echo, layout)


if __name__ == "__main__":
    xwindow.main("keys as the PC gives them", check)
