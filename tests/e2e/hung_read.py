#!/usr/bin/python3
"""The real program in a real window under Xvfb, with cMenu.scr a link to a
file whose read never returns (a hung mount, served by hung_read): Alt+N
starts the run, which waits in that read; a stop signal or a close
request then ends the program at once, with exit code 0, leaving the old
Menu.c as it was and no temporary behind. hung_read sends the signal only
once the program waits in the read, and makes the file read-waits then for
the close request to be sent, so nothing here depends on timing.

Usage: hung_read.py ZENTRELLO HUNG_READ CLOSER TEMPLATE_DIR"""
import os
import signal
import subprocess

from support import report, xwindow

OLD = b"old Menu.c\r\n"
# How the program is asked to stop: a signal hung_read sends, or (0) the
# window's close request, sent here.
STOPS = [("SIGTERM", signal.SIGTERM), ("SIGINT", signal.SIGINT), ("a close request", 0)]


def run(r, zentrello, hung_read, closer, templates, name, number):
    with xwindow.run_folder(templates) as folder:
        os.unlink(os.path.join(folder, "cMenu.scr"))
        os.symlink("hung/t.scr", os.path.join(folder, "cMenu.scr"))
        with open(os.path.join(folder, "Menu.c"), "wb") as f:
            f.write(OLD)
        program = xwindow.Program([hung_read, str(int(number)), zentrello], folder,
                                  {"ZENTRELLO_SCALE": "1"})
        window = xwindow.find_window()
        if window is None:
            code = program.wait(60)
            if code == 77:
                report.skip(program.output(""))
            return r.fail("%s: no window\n%s" % (name, program.output()))
        xwindow.key("alt+n")
        if number == 0:
            # Made by hung_read once the program waits in its read; only a
            # run that never reads waits this long.
            waits = os.path.join(folder, "read-waits")
            if not xwindow.wait_until(lambda: os.path.exists(waits), 60):
                program.kill()
                return r.fail("%s: the program never waited in its read\n%s" %
                              (name, program.output()))
            os.unlink(waits)
            if subprocess.run([closer, window]).returncode != 0:
                program.kill()
                return r.fail("%s: could not send the close request" % name)
        # Ends once the program has ended; only a hang waits this long.
        code = program.wait(60)
        if code is None:
            program.kill()
            return r.fail("%s: the program still runs a minute after the stop\n%s" %
                          (name, program.output()))
        if code != 0:
            return r.fail("%s: not stopped at once in its read (exit %s)\n%s" %
                          (name, xwindow.exit_text(code), program.output()))
        with open(os.path.join(folder, "Menu.c"), "rb") as f:
            if f.read() != OLD:
                r.fail("%s: Menu.c changed" % name)
        left = sorted(n for n in os.listdir(folder) if ".tmp" in n or n.endswith(".bak"))
        if left:
            r.fail("%s: left behind: %s" % (name, " ".join(left)))
        r.ok("%s ends a run that waits in its template's read" % name)


def check(r, zentrello, hung_read, closer, templates):
    if os.geteuid() != 0 or not os.path.exists("/dev/fuse"):
        report.skip("a FUSE mount of our own needs root and /dev/fuse")
    for name, number in STOPS:
        run(r, zentrello, hung_read, closer, templates, name, number)


if __name__ == "__main__":
    xwindow.main("a stop during a read that waits", check)
