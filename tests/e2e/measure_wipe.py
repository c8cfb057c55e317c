#!/usr/bin/python3
"""Prints what the window backend's timing comes to in a real window under
Xvfb: the 390-line wipe (its pauses sum to 585 ms) and the CPU a blinking
wait and a getch wait cost. Reports figures; fails only when it cannot run.

Usage: measure_wipe.py WIPE_TIMER"""
import tempfile
import time

from support import xwindow


def measure(r, timer):
    with tempfile.TemporaryDirectory(prefix="zentrello-wipe-") as folder:
        program = xwindow.Program([timer], folder)
        # The timer waits in getch after its blink; a key ends that wait.
        for _ in range(200):
            with open(program.stdout) as f:
                if "waiting in getch" in f.read():
                    break
            time.sleep(0.05)
        time.sleep(2)
        window = xwindow.find_window(0, visible=False)
        if window is not None:
            xwindow.key("space")
        code = program.wait(10)
        with open(program.stdout) as out, open(program.stderr) as err:
            print(out.read() + err.read(), end="")
        if code != 0:
            r.fail("the timer ended with %s" % code)


if __name__ == "__main__":
    xwindow.main("wipe timing measured", measure)
