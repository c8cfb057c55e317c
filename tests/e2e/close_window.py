#!/usr/bin/python3
"""Closing the window, as a window manager's close button asks, ends the
program at once with exit code 0 and writes nothing, on the design screen
and while a colour picker is open; so do SIGTERM, SIGINT and SIGHUP, which
reach a program that waits for a key with no timer running (the picker):
the signal itself wakes the wait. CLOSE_WINDOW_ENDS, a comma-separated list
of the ways (close, TERM, INT, HUP), narrows those tried (the Windows
program under Wine gets no signals).

Usage: close_window.py ZENTRELLO CLOSER TEMPLATE_DIR"""
import os
import signal
import subprocess

from support import job, xwindow

# Keys sent before the close request: none (the design screen), and those
# that open the back colour's picker.
CASES = [(), ("Down", "Down", "Down", "Return")]
# How the program is asked to stop: the close request, or a signal.
STOPS = [("close", "a close request", None), ("TERM", "SIGTERM", signal.SIGTERM),
         ("INT", "SIGINT", signal.SIGINT), ("HUP", "SIGHUP", signal.SIGHUP)]
if os.environ.get("CLOSE_WINDOW_ENDS"):
    STOPS = [way for way in STOPS if way[0] in os.environ["CLOSE_WINDOW_ENDS"].split(",")]


def check(r, zentrello, closer, templates):
    with xwindow.run_folder(templates) as folder:
        for keys in CASES:
            for _, stop, number in STOPS:
                said = "%s after keys '%s'" % (stop, " ".join(keys) or "none")
                program = xwindow.start_zentrello(zentrello, folder)
                window = xwindow.find_window()
                if window is None:
                    r.stop("no window within %d s\n%s" % (xwindow.WINDOW_WAIT, program.output()))
                if keys:
                    xwindow.key(*keys)
                # The close comes in the state the keys made.
                if not xwindow.taken_in(window):
                    r.stop("%s: the window was not drawn again after the keys" % said)
                if number is None:
                    if subprocess.run([closer, window]).returncode != 0:
                        r.stop("could not send the close request")
                else:
                    program.signal(number)
                program.expect_exit(r, xwindow.END_WAIT, said)
                written = [name for name in job.OUTPUTS
                           if os.path.exists(os.path.join(folder, name))]
                if written:
                    r.stop("a file was written: " + " ".join(written))
                r.ok("%s: exit code 0, nothing written" % said)

if __name__ == "__main__":
    xwindow.main("closing the window ends the program with exit code 0", check)
