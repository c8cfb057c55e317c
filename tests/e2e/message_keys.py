#!/usr/bin/python3
"""The generation run's messages in a real window under Xvfb, with no
templates, so that Alt+N shows an error pop-up for each of the table's
templates and then the completion line. A key closes a message only when
pressed anew once it has shown for 0.3 s: after a double Enter (xdotool's
--delay between the two) or an Enter held down for 1.2 s (the server's
auto-repeat), the second pop-up still shows once the program has provably
taken the keys in (it has drawn its window again after an Expose that came
after them); then one Enter a pop-up shows the completion line and one more
ends the program. The pop-ups beep on a machine without a sound device:
standard error stays empty, also for a user whose sound server folder is
not theirs.

Usage: message_keys.py ZENTRELLO PROBE"""
import os
import shutil
import subprocess
import tempfile
import time

from support import job, xwindow

RED, WHITE = "AA0000", "FFFFFF"
# The error pop-up's red panel under its texts, and the completion line.
POPUP = (180, 239, 460, 243)
POPUP_PIXELS = (460 - 180 + 1) * (243 - 239 + 1)
# The pop-up's first line, which names its template: the pop-ups of two
# templates differ there.
FIRST_LINE = (220, 205, 459, 212)
DONE = (200, 250, 431, 258)
NOBODY = 65534


class Row:
    def __init__(self, name, press, as_nobody=False):
        self.name, self.press, self.as_nobody = name, press, as_nobody


def double_enter(gap_ms):
    return lambda: subprocess.run(["xdotool", "key", "--clearmodifiers", "--delay",
                                   str(gap_ms), "Return", "Return"], check=True)


def held_enter():
    subprocess.run(["xdotool", "keydown", "Return"], check=True)
    time.sleep(1.2)
    subprocess.run(["xdotool", "keyup", "Return"], check=True)


# The second Enter of a pair comes at least 200 ms before the 300 ms that the
# second pop-up must have shown, so a loaded machine's delay in taking it in
# cannot make it fresh; the rule's edge itself is tested on the headless
# backend's clock (tests/platform/kit_test.cpp).
ROWS = [
    Row("a double Enter 12 ms apart", double_enter(12)),
    Row("a double Enter 100 ms apart", double_enter(100)),
    Row("Enter held for 1.2 s", held_enter),
    Row("a double Enter as another user, whose sound server folder is not theirs",
        double_enter(50), as_nobody=True),
]


class Messages:
    def __init__(self, r, zentrello, probe):
        self.r, self.zentrello, self.probe = r, zentrello, probe
        self.window = None

    def count(self, colour, rect):
        return xwindow.count_colour(self.probe, self.window, colour, rect)

    def popup_shows(self):
        return self.count(RED, POPUP) == POPUP_PIXELS

    def completion_shows(self):
        return self.count(WHITE, DONE) > 0

    def first_line(self):
        left, top, right, bottom = FIRST_LINE
        read = subprocess.run(["import", "-window", self.window, "-crop", "%dx%d+%d+%d" %
                               (right - left + 1, bottom - top + 1, left, top), "-depth", "8",
                               "txt:-"], capture_output=True, text=True)
        return read.stdout if read.returncode == 0 else None

    def next_popup(self):
        """Closes the pop-up that shows, up long enough for a key, with one
        Enter; waits for the next template's pop-up and lets it be up as
        long."""
        shown = self.first_line()
        xwindow.key("Return")
        if not xwindow.wait_until(lambda: self.popup_shows() and
                                  self.first_line() not in (shown, None), xwindow.WINDOW_WAIT):
            return False
        time.sleep(xwindow.FRESH_S)
        return True

    def start(self, folder, as_nobody):
        if not as_nobody:
            return xwindow.start_zentrello(self.zentrello, folder)
        # A sound server folder that belongs to someone else, as after su.
        runtime = tempfile.mkdtemp(prefix="zentrello-runtime-")
        os.chown(folder, NOBODY, NOBODY)
        command = ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups",
                   self.zentrello]
        return xwindow.Program(command, folder, {"ZENTRELLO_SCALE": "1",
                                                 "XDG_RUNTIME_DIR": runtime,
                                                 "HOME": folder})

    def row(self, row):
        if row.as_nobody and (os.geteuid() != 0 or shutil.which("setpriv") is None):
            self.r.note("%s: not run (needs root and setpriv)" % row.name)
            return
        folder = tempfile.mkdtemp(prefix="zentrello-messages-")
        try:
            program = self.start(folder, row.as_nobody)
            self.window = xwindow.find_window()
            if self.window is None:
                return self.r.fail("%s: no window within %d s\n%s" % (row.name, xwindow.WINDOW_WAIT, program.output()))
            if not xwindow.design_screen_shows(self.window):
                return self.r.fail("%s: no design screen" % row.name)
            xwindow.key("alt+n")
            if not xwindow.wait_until(self.popup_shows, xwindow.WINDOW_WAIT):
                return self.r.fail("%s: no error pop-up after Alt+N" % row.name)
            time.sleep(xwindow.FRESH_S)
            row.press()
            if not xwindow.taken_in(self.window):
                return self.r.fail("%s: the window was not drawn again after the keys" %
                                   row.name)
            if self.completion_shows() or not self.popup_shows():
                self.r.fail("%s: the keys closed more than the first pop-up" % row.name)
            else:
                self.r.ok("%s: the second pop-up stays" % row.name)
            # Drawn again, the pop-up takes a key once it has shown anew.
            time.sleep(xwindow.FRESH_S)
            for k in range(3, len(job.TEMPLATES) + 1):
                if not self.next_popup():
                    return self.r.fail("%s: no error pop-up %d after a fresh Enter" %
                                       (row.name, k))
            xwindow.key("Return")
            if not xwindow.wait_until(self.completion_shows, xwindow.WINDOW_WAIT):
                self.r.fail("%s: no completion line after a fresh Enter" % row.name)
            time.sleep(xwindow.FRESH_S)
            xwindow.key("Return")
            code = program.wait(xwindow.END_WAIT)
            if code != 0:
                self.r.fail("%s: exit code %s, want 0" % (row.name, xwindow.exit_text(code)))
            with open(program.stderr, "rb") as f:
                said = f.read().decode("utf-8", "replace")
            if said:
                self.r.fail("%s: standard error after two beeps:\n%s" % (row.name, said))
            else:
                self.r.ok("%s: nothing on standard error after two beeps" % row.name)
        finally:
            shutil.rmtree(folder, ignore_errors=True)


def check(r, zentrello, probe):
    messages = Messages(r, zentrello, probe)
    for row in ROWS:
        messages.row(row)


if __name__ == "__main__":
    xwindow.main("the generation run's messages wait for a fresh key", check)
