#!/usr/bin/python3
"""Measures the template expander alone (expand_template) against cp, on
large templates written at run time into a temporary folder: the real C
template repeated (a directive in about 2 KB), and a dense one with a field
directive on every line of 50 bytes, each of 100 MB and 1 GB. Rounds are interleaved (the expander, then its
reference, round after round), and each figure is printed as min / median
/ max of the program, the reference and their ratio in the same round.
Also prints the expander's peak resident memory, which should not grow
with the template: its own, as it reads it from /proc/self/status at its
end (a child's rusage would carry this Python parent's peak, which the
child holds until it execs: cp started so reads about 14 MB). Prints figures; fails only when it cannot measure.

    expand vs cp          the expansion into an ordinary file, neither synced
                          nor written back early, as cp leaves its copy
    store vs cp + sync    the run's own store of the output, which syncs it
                          before naming it, against cp and then sync of the
                          copied file (100 MB only)

Usage: measure_expander.py EXPAND_TEMPLATE TEMPLATES_FOLDER"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "e2e"))
from support import report  # noqa: E402

MB = 1 << 20
ROUNDS = 9


def dense_unit():
    """Eight lines of 50 bytes, each with one field directive, the codes 1
    to 8 in turn."""
    lines = []
    for code in b"12345678":
        line = b'    Show("\x02' + bytes([code]) + b'", row);  /* '
        lines.append(line + b"x" * (50 - len(line) - 4) + b" */\n")
    return b"".join(lines)


def write_template(path, unit, size):
    """Writes `unit` repeated to `size` bytes, then the end directive."""
    block = unit * max(1, (4 * MB) // len(unit))
    with open(path, "wb") as f:
        written = 0
        while written + len(block) <= size:
            f.write(block)
            written += len(block)
        while written + len(unit) <= size:
            f.write(unit)
            written += len(unit)
        f.write(b"\x02#\n")


def real_unit(templates):
    """The C template without its end directive, so that it repeats."""
    with open(os.path.join(templates, "cMenu.scr"), "rb") as f:
        return f.read().replace(b"\x02#", b"")


def remove(*paths):
    for path in paths:
        for name in (path, path + ".bak"):
            if os.path.exists(name):
                os.unlink(name)


def timed(commands):
    """Runs the commands one after the other; returns the wall time in ms
    and the largest peak resident memory (KiB) that any of them printed as
    "peak KiB N" (0 when none did)."""
    start = time.perf_counter()
    peak = 0
    for command in commands:
        run = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if run.returncode != 0:
            raise report.Stop("%s ended with %d: %s" % (
                " ".join(command), run.returncode, run.stderr.decode(errors="replace").strip()))
        for line in run.stdout.decode(errors="replace").splitlines():
            if line.startswith("peak KiB "):
                peak = max(peak, int(line.split()[2]))
    return (time.perf_counter() - start) * 1000.0, peak


def spread(values, unit):
    return "%s / %s / %s%s" % tuple(
        ["%.0f" % v if unit == " ms" else "%.2f" % v
         for v in (min(values), statistics.median(values), max(values))] + [unit])


def measure_pair(r, label, program, reference, outputs):
    """Interleaved rounds of the two; prints one line of figures and
    returns the program's peak memory in KiB."""
    ours, theirs, ratios, peak = [], [], [], 0
    for _ in range(ROUNDS):
        remove(*outputs)
        ms, kib = timed(program)
        peak = max(peak, kib)
        remove(*outputs)
        reference_ms, _ = timed(reference)
        ours.append(ms)
        theirs.append(reference_ms)
        ratios.append(ms / reference_ms)
    remove(*outputs)
    print("%s: expander %s; reference %s; ratio %s (min / median / max of %d rounds)" %
          (label, spread(ours, " ms"), spread(theirs, " ms"), spread(ratios, "x"), ROUNDS),
          flush=True)
    return peak


def measure(r, expand_template, templates):
    with tempfile.TemporaryDirectory(prefix="zentrello-expander-") as work:
        template = os.path.join(work, "big.scr")
        out = os.path.join(work, "Menu.c")
        copy = os.path.join(work, "copy.c")
        cp = ["cp", template, copy]
        peaks = {}
        for kind, unit in (("real", real_unit(templates)), ("dense", dense_unit())):
            for size in (100 * MB, 1024 * MB):
                write_template(template, unit, size)
                name = "%s template %d MB" % (kind, size // MB)
                peaks[name] = measure_pair(r, name + ", expand vs cp",
                                           [[expand_template, "expand", template, out, "--peak"]], [cp],
                                           [out, copy])
                # Syncing a gigabyte takes the disk seconds a round, and says
                # nothing that 100 MB does not.
                if size == 100 * MB:
                    measure_pair(r, name + ", store vs cp + sync",
                                 [[expand_template, "store", template, out]],
                                 [cp, ["sync", copy]], [out, copy])
                os.unlink(template)
        for name, kib in peaks.items():
            if kib <= 0:
                raise report.Stop("%s: the expander printed no peak memory" % name)
            print("%s: expander peak resident memory %.1f MB (its own, VmHWM)" %
                  (name, kib / 1024.0))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    report.main("expander measured", lambda r: measure(r, sys.argv[1], sys.argv[2]))
