#!/usr/bin/python3
"""The real program under a file-size limit (the shell's ulimit -f, with
SIGXFSZ at its default action), in a real window under Xvfb: Alt+N must not
end it. Under each limit, every output larger than it fails with a pop-up
and stays byte for byte as it was, every smaller one is written, and no
other file is left: a limit of 10 KiB, and one between each two outputs'
sizes where the templates leave room for it. Each run then ends with exit
code 0 after a key on every message.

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


# An output is its template's size plus a CR a line (the fields put in are
# short), give or take this many bytes: a limit this close to one is not
# tried, since it might go either way.
SLACK = 512


def limits(templates):
    """10 KiB, and one limit between each two outputs' sizes, each with the
    outputs that fit under it; a limit that might go either way for some
    output, or that parts them as one already tried does, is left out."""
    estimates = {}
    for name, output in zip(job.TEMPLATES, job.OUTPUTS):
        with open(job.template_path(templates, name), "rb") as f:
            data = f.read()
        estimates[output] = len(data) + data.count(b"\n")
    sizes = sorted(set(estimates.values()))
    candidates = [10] + [(smaller + SLACK) // 1024 + 1 for smaller in sizes[:-1]]
    rows, parted = [], set()
    for blocks in candidates:
        limit = blocks * 1024
        if any(abs(size - limit) <= SLACK for size in estimates.values()):
            continue
        written = frozenset(o for o, size in estimates.items() if size < limit)
        if written not in parted:
            parted.add(written)
            rows.append(Limit(blocks, set(written)))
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
