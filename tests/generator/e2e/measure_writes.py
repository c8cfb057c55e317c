#!/usr/bin/python3
"""Measures how many write calls the generated programs make for one screen
of their menu in a terminal (tmux at 80 x 25, under strace): the first
screen, up to the first read of the input, and each screen drawn again
after a refused line. Prints the figures; checks nothing. Each answer is
typed once the program waits for it (the trace shows its wait begun), and
the trace is counted once the program has ended after the last.

Usage: measure_writes.py GENERATE_DEFAULT TEMPLATE_DIR   (generate_default
writes the default design's Menu.c and Menu.pas from the templates)"""
import os
import subprocess
import sys
import tempfile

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


# The calls a program waits for its input in, as the trace writes them.
WAITS = ("read(0,", "select(", "pselect6(", "poll(", "ppoll(")
TRACED = "read,write,select,pselect6,poll,ppoll"


def waiting(trace, answered):
    """True once the program has read `answered` answers and waits for the
    next: strace writes the start of a call's line as the call begins, so an
    unfinished last line is a call that blocks (C reads, Pascal selects
    first)."""
    try:
        with open(trace) as f:
            text = f.read()
    except OSError:
        return False
    lines = text.split("\n")
    done = sum(line.startswith("read(0,") for line in lines[:-1])
    return done >= answered and lines[-1].startswith(WAITS)


def ended(trace):
    with open(trace) as f:
        return "+++ exited" in f.read()


def measure(r, generate, templates):
    report.require("strace", "tmux")
    with tempfile.TemporaryDirectory(prefix="zentrello-writes-") as work:
        folder = os.path.join(work, "default")
        made = subprocess.run([generate, templates, folder], capture_output=True, text=True)
        if made.returncode != 0:
            r.stop("the default design was not generated:\n%s%s" % (made.stdout, made.stderr))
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
                                   "25", "strace -e trace=%s -o %s %s; sleep 600" %
                                   (TRACED, trace, program)], check=True)
            try:
                for typed, answer in enumerate(ANSWERS):
                    report.wait_for(lambda: waiting(trace, typed), 30,
                                    "%s to wait for answer %d" % (source, typed + 1))
                    subprocess.run(tmux + ["send-keys", answer, "Enter"], check=True)
                report.wait_for(lambda: ended(trace), 30, "%s to end after its last answer" %
                                source)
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
    report.main("write calls measured", lambda r: measure(r, sys.argv[1], sys.argv[2]))
