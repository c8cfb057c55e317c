#!/usr/bin/python3
"""The real program under a file-size limit (the shell's ulimit -f, with
SIGXFSZ at its default action), in a real window under Xvfb: Alt+N must not
end it. Below the size of both outputs, each fails with a pop-up, the old
Menu.c and Menu.pas stay byte for byte as they were and no other file is
left; above the size of Menu.c only, Menu.c is written. Each run then ends
with exit code 0 after a key on every message.

Usage: file_limit.py ZENTRELLO PROBE TEMPLATE_DIR"""
import os
import time

from support import job, xwindow

RED, WHITE = "AA0000", "FFFFFF"
POPUP = (180, 239, 460, 243)  # the error pop-up's red panel under its texts
POPUP_PIXELS = (460 - 180 + 1) * (243 - 239 + 1)
DONE = (200, 250, 431, 258)  # the completion line
OLD = {name: b"old " + name.encode() + b"\r\n" for name in job.OUTPUTS}
# What any run may leave: what was there, and the program's output. A
# written output leaves its old self as its backup too.
KEPT = set(job.TEMPLATES) | set(OLD) | {"stdout.txt", "stderr.txt"}


class Limit:
    def __init__(self, blocks, written):
        self.blocks = blocks    # bash's ulimit -f, in blocks of 1024 bytes
        self.written = written  # the outputs that fit under it


def limits(templates):
    """Below both outputs, and, where the templates leave room for it,
    between them. An output is about its template's size plus a CR a line
    (the fields put in are short), give or take a few hundred bytes."""
    estimates = {}
    for name, output in zip(job.TEMPLATES, job.OUTPUTS):
        with open(os.path.join(templates, name), "rb") as f:
            data = f.read()
        estimates[output] = len(data) + data.count(b"\n")
    rows = [Limit(10, set())]
    smaller = min(estimates, key=estimates.get)
    between = (estimates[smaller] + 512) // 1024 + 1
    if all(between * 1024 < size - 512 for output, size in estimates.items() if output != smaller):
        rows.append(Limit(between, {smaller}))
    return rows


def run(r, zentrello, probe, templates, limit):
    name = "ulimit -f %d" % limit.blocks
    with xwindow.run_folder(templates) as folder:
        for output, data in OLD.items():
            with open(os.path.join(folder, output), "wb") as f:
                f.write(data)
        command = ["bash", "-c", 'ulimit -f %d && exec "$0"' % limit.blocks, zentrello]
        program = xwindow.Program(command, folder, {"ZENTRELLO_SCALE": "1"})
        window = xwindow.find_window()
        if window is None:
            return r.fail("%s: no window within %d s\n%s" % (name, xwindow.WINDOW_WAIT, program.output()))
        def popup_shows():
            return xwindow.count_colour(probe, window, RED, POPUP) == POPUP_PIXELS

        def completion_shows():
            return xwindow.count_colour(probe, window, WHITE, DONE) > 0

        if not xwindow.design_screen_shows(window):
            return r.fail("%s: no design screen" % name)
        xwindow.key("alt+n")
        popups = len(job.OUTPUTS) - len(limit.written)
        for k in range(popups):
            # The pop-ups look alike: the next is judged once the program has
            # taken the key on the one before in.
            if not xwindow.wait_until(popup_shows, xwindow.WINDOW_WAIT):
                return r.fail("%s: no error pop-up %d (the program %s)" %
                              (name, k + 1, "runs" if program.running() else
                               "ended with " + xwindow.exit_text(program.wait(0))))
            time.sleep(xwindow.FRESH_S)
            xwindow.key("Return")
            if not xwindow.taken_in(window):
                return r.fail("%s: the window was not drawn again after the key on pop-up %d" %
                              (name, k + 1))
        if not xwindow.wait_until(completion_shows, xwindow.WINDOW_WAIT):
            return r.fail("%s: no completion line" % name)
        r.ok("%s: %d pop-up(s), then the completion line" % (name, popups))
        if xwindow.close_completion(program, window, "Return") is None:
            return r.fail("%s: the program did not end after the completion line" % name)
        code = program.wait(0)
        if code != 0:
            r.fail("%s: exit code %s, want 0" % (name, xwindow.exit_text(code)))
        for output, data in OLD.items():
            with open(os.path.join(folder, output), "rb") as f:
                now = f.read()
            if output in limit.written:
                if now == data:
                    r.fail("%s: %s was not written" % (name, output))
            elif now != data:
                r.fail("%s: the old %s changed" % (name, output))
        left = sorted(set(os.listdir(folder)) - KEPT - {o + ".bak" for o in limit.written})
        if left:
            r.fail("%s: files left behind: %s" % (name, " ".join(left)))
        with open(program.stderr, "rb") as f:
            if f.read():
                r.fail("%s: the program wrote to standard error" % name)
        r.ok("%s: the old files kept, %s written" %
             (name, " and ".join(sorted(limit.written)) or "nothing"))


def check(r, zentrello, probe, templates):
    for limit in limits(templates):
        run(r, zentrello, probe, templates, limit)


if __name__ == "__main__":
    xwindow.main("a file-size limit is a failure the run reports", check)
