#!/usr/bin/python3
"""The whole job on zentrello.exe under Wine in Xvfb: the steps of the job
table typed by xdotool, Alt+N, a key once the completion message shows;
exit code 0, and Menu.c and Menu.pas byte for byte what the desktop program
writes for the same keys (its run on the headless backend).

Usage: outputs.py ZENTRELLO SESSION_REFERENCE TEMPLATE_DIR"""
import os
import shutil
import subprocess
import tempfile
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from support import job, xwindow  # noqa: E402

WHITE = "#FFFFFF"
# A pixel of the completion message's "M" (x 200, row 250), white once it shows.
DONE_PIXEL = (200, 250)


def reference(session_reference, templates, keys):
    """The files the desktop program writes for `keys`."""
    folder = tempfile.mkdtemp(prefix="zentrello-reference-")
    for name in job.TEMPLATES:
        shutil.copy(os.path.join(templates, name), folder)
    run = subprocess.run([session_reference, folder, keys], capture_output=True, text=True)
    files = job.read_outputs(folder)
    shutil.rmtree(folder)
    return run.returncode, run.stdout, files


def check(r, zentrello, session_reference, templates):
    keys = [step_keys for _, step_keys, _ in job.steps(job.PLAIN)]
    with xwindow.run_folder(templates) as folder:
        program, window = xwindow.open_window(r, [zentrello], folder, xwindow.SCALE_ONE)
        for step_keys in keys:
            xwindow.send(step_keys)
        xwindow.key("alt+n")
        if not xwindow.wait_until(lambda: WHITE in xwindow.pixel(window, *DONE_PIXEL),
                                  xwindow.WINDOW_WAIT):
            r.stop("no completion message within %d s\n%s" % (xwindow.WINDOW_WAIT,
                                                                program.output()))
        time.sleep(0.5)  # a message takes only a key pressed after it has shown
        xwindow.key("space")
        program.expect_exit(r, xwindow.END_WAIT, "after Alt+N and a key")
        got = job.read_outputs(folder)

    code, said, want = reference(session_reference, templates, ",".join(keys + ["alt+n", "space"]))
    if code != 0:
        r.stop("the reference run did not end on the keys: " + said)
    if sorted(got) != sorted(want):
        r.stop("zentrello.exe wrote %s, the desktop program %s" % (sorted(got), sorted(want)))
    for name in sorted(want):
        if got[name] == want[name]:
            r.ok("%s equals the desktop program's, %d bytes" % (name, len(want[name])))
        else:
            at = next(i for i in range(min(len(got[name]), len(want[name])) + 1)
                      if got[name][i:i + 1] != want[name][i:i + 1])
            r.fail("%s differs from the desktop program's at byte %d: %r vs %r" %
                   (name, at, got[name][at:at + 40], want[name][at:at + 40]))


if __name__ == "__main__":
    xwindow.main("the Windows program's outputs", check)
