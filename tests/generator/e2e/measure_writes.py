#!/usr/bin/python3
"""Measures how many write calls the generated programs make for one screen
of their menu in a terminal (tmux at 80 x 25, under strace): the first
screen, up to the first read of the input, and each screen drawn again
after a refused line. Prints the figures; checks nothing.

Usage: measure_writes.py FOLDER   (holding Menu.c and Menu.pas)"""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "e2e"))
from support import programs, report  # noqa: E402

# Three refused lines, then 5: four screens after the first.
ANSWERS = ["9", "9", "9", "5"]


def screens(trace):
    """Write calls to the terminal between two reads of the input, one count
    a screen."""
    counts, writes = [], 0
    with open(trace) as f:
        for line in f:
            if line.startswith("write(1,"):
                writes += 1
            elif line.startswith("read(0,"):
                counts.append(writes)
                writes = 0
    return counts


def measure(r, folder):
    report.require("strace", "tmux")
    if not os.path.exists(os.path.join(folder, "Menu.c")):
        report.skip("no %s/Menu.c (run generated_programs first)" % folder)
    with tempfile.TemporaryDirectory(prefix="zentrello-writes-") as work:
        socket = os.path.join(tempfile.gettempdir(), "zentrello-measure-%d" % os.getpid())
        tmux = ["tmux", "-S", socket]
        for source in programs.FOR_SOURCE:
            if not programs.installed(source):
                continue
            program, log = programs.compile_program(folder, source, work, optimise=True)
            if program is None:
                r.fail("%s does not compile:\n%s" % (source, log))
                continue
            trace = os.path.join(work, source + ".trace")
            subprocess.run(tmux + ["-f", "/dev/null", "new-session", "-d", "-x", "80", "-y",
                                   "25", "strace -e trace=read,write -o %s %s; sleep 600" %
                                   (trace, program)], check=True)
            try:
                for answer in ANSWERS:
                    time.sleep(0.5)
                    subprocess.run(tmux + ["send-keys", answer, "Enter"], check=True)
                time.sleep(0.5)
            finally:
                subprocess.run(tmux + ["kill-server"], capture_output=True)
            counts = screens(trace)
            line = "%s: write calls for the first screen: %d" % (source, counts[0] if counts
                                                                  else 0)
            if len(counts) > 1:
                line += "; for each screen drawn again, with its message: %.1f" % (
                    sum(counts[1:]) / (len(counts) - 1))
            print(line)
        if os.path.exists(socket):
            os.remove(socket)


if __name__ == "__main__":
    report.main("write calls measured", lambda r: measure(r, sys.argv[1]))
