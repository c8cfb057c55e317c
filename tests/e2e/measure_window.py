#!/usr/bin/python3
"""Measures the program's window against the least an SDL program does to
show a picture (bare_window: the software renderer, one frame, then
SDL_WaitEvent), in rounds that take turns (program, bare window, program,
...), and prints figures; it fails only when it cannot measure, never on a
figure. When pictures reach the window is seen from the X server's side
(frame_watch, over XDamage), with the pixels they put there:
  - start to first frame: from starting the process to the first picture
    with the banner's light green at (20, 20);
  - resident memory then (VmRSS);
  - the colour picker open and nothing changing: CPU time and wake-ups (the
    threads' context switches) over WAIT_S seconds; the bare window idling
    in SDL_WaitEvent likewise;
  - the design screen's marker blinking: CPU time over WAIT_S seconds;
  - the marker at its next field after Down, pressed in the middle of a
    blink pause: from the pause's end (the picture that began the pause,
    plus its 200 or 150 ms) to the picture with the marker at the next field.
Each figure is printed as min / median / max over the rounds, and, where the
bare window has it too, the median of the rounds' ratios. Where a private
accessibility bus can be had (support/a11y.py), the program's figures are
taken again on it, its screen in words going to the bus.

Usage: measure_window.py ZENTRELLO BARE_WINDOW FRAME_WATCH TEMPLATE_DIR"""
import glob
import statistics
import subprocess
import threading
import time

from support import a11y, xwindow

ROUNDS = 9
BUS_ROUNDS = 5  # the program's rounds on an accessibility bus, after the others
WAIT_S = 2.0
BANNER = "55ff55"  # light green, the banner's colour at (20, 20)
YELLOW = "ffff55"  # the marker's bright phase
# The pixels frame_watch reads after every picture: the banner, the marker
# at the first field (the text at x 95, y 145; its glyph's fourth row is
# solid on the left) and at the second (y 165).
POINTS = ["20,20", "96,148", "96,168"]
PAUSES_MS = {YELLOW: 200, "000000": 150}  # the pause after each phase


class Watch:
    """frame_watch as a child: its lines, (time in s, [colour, ...]), in order."""

    def __init__(self, tool):
        self.process = subprocess.Popen([tool] + POINTS, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)
        if self.process.stdout.readline().strip() != "ready":
            raise RuntimeError("frame_watch did not start")
        self.lines = []
        self.lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            fields = line.split()
            with self.lock:
                self.lines.append((int(fields[0]) / 1e6, fields[1:]))

    def since(self, t):
        with self.lock:
            return [line for line in self.lines if line[0] >= t]

    def first(self, test, after, limit):
        """The first line after `after` whose colours pass test, waiting up to
        `limit` seconds; None when none comes."""
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            for line in self.since(after):
                if test(line[1]):
                    return line
            time.sleep(0.002)
        return None

    def close(self):
        self.process.stdin.close()
        self.process.wait(5)


def task_counters(pid):
    """CPU ns and context switches of all the process's threads."""
    cpu = switches = 0
    for task in glob.glob("/proc/%d/task/*" % pid):
        try:
            with open(task + "/schedstat") as f:
                cpu += int(f.read().split()[0])
            with open(task + "/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        switches += int(line.split()[1])
        except (OSError, ValueError, IndexError):
            pass
    return cpu, switches


def rss_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


def quiet(pid):
    """CPU ms and wake-ups a second over WAIT_S seconds."""
    c0, s0 = task_counters(pid)
    time.sleep(WAIT_S)
    c1, s1 = task_counters(pid)
    return (c1 - c0) / 1e6, (s1 - s0) / WAIT_S


def start(r, watch, command, folder, env):
    """Starts a program; its first frame's ms after the start and its RSS then."""
    t0 = time.monotonic()
    program = xwindow.Program(command, folder, env)
    line = watch.first(lambda colours: colours[0] == BANNER, t0, 10)
    if line is None:
        program.kill()
        r.stop("no first frame from %s within 10 s" % command[0])
    return program, (line[0] - t0) * 1000, rss_mb(program.process.pid)


def program_round(r, watch, zentrello, folder):
    program, first_ms, rss = start(r, watch, [zentrello], folder, {"ZENTRELLO_SCALE": "1"})
    figures = {"first": first_ms, "rss": rss}
    window = xwindow.find_window()
    if window is None:
        r.stop("the program's window is not there")
    # The marker blinks at the first field once the design screen is up.
    if watch.first(lambda colours: colours[1] == YELLOW, 0, 10) is None:
        r.stop("the marker never blinked")
    time.sleep(0.5)
    figures["blink"], figures["blink_wakeups"] = quiet(program.process.pid)
    # Down in the middle of a pause, so that it waits for the pause's end.
    changes = []
    while len(changes) < 2:
        lines = watch.since(time.monotonic() - 1.0)
        changes = [line for i, line in enumerate(lines)
                   if i > 0 and line[1][1] != lines[i - 1][1][1] and line[1][1] in PAUSES_MS]
        time.sleep(0.01)
    began = changes[-1]
    pause_end = began[0] + PAUSES_MS[began[1][1]] / 1000
    press_at = began[0] + 0.05
    if time.monotonic() < press_at:
        time.sleep(press_at - time.monotonic())
    if time.monotonic() > pause_end - 0.05:
        r.note("Down came late in its pause")
    xwindow.key("Down")
    moved = watch.first(lambda colours: colours[2] == YELLOW, began[0], 5)
    if moved is None:
        r.stop("the marker did not move to the next field")
    figures["marker"] = (moved[0] - pause_end) * 1000
    # The colour picker of the first colour field, open and still.
    xwindow.key("Down", "Down", "Return")
    time.sleep(1.0)
    figures["idle_cpu"], figures["idle_wakeups"] = quiet(program.process.pid)
    program.kill()
    return figures


def bare_round(r, watch, bare, folder):
    program, first_ms, rss = start(r, watch, [bare], folder, {})
    time.sleep(0.5)
    idle_cpu, idle_wakeups = quiet(program.process.pid)
    program.kill()
    return {"first": first_ms, "rss": rss, "idle_cpu": idle_cpu, "idle_wakeups": idle_wakeups}


def spread(values, unit, digits):
    form = "%%.%df" % digits
    return " / ".join(form % v for v in (min(values), statistics.median(values),
                                         max(values))) + " " + unit


def report(what, ours, bare, key, unit, digits):
    mine = [f[key] for f in ours]
    line = "window, %s: zentrello %s" % (what, spread(mine, unit, digits).rstrip())
    if bare is not None:
        theirs = [f[key] for f in bare]
        line += ", bare SDL window %s" % spread(theirs, unit, digits).rstrip()
        ratios = [a[key] / b[key] for a, b in zip(ours, bare) if b[key] > 0]
        line += "; ratio %s" % ("%.2f" % statistics.median(ratios) if len(ratios) == len(mine)
                                else "- (the bare window's is 0)")
    print(line + " (min / median / max of %d rounds)" % len(mine), flush=True)


def measure(r, zentrello, bare, frame_watch, templates):
    watch = Watch(frame_watch)
    ours, theirs = [], []
    try:
        with xwindow.run_folder(templates) as folder:
            for _ in range(ROUNDS):
                ours.append(program_round(r, watch, zentrello, folder))
                theirs.append(bare_round(r, watch, bare, folder))
            # The program again on an accessibility bus, its words on it.
            bus = [] if a11y.missing() is None else None
            if bus is not None:
                with a11y.private_bus():
                    for _ in range(BUS_ROUNDS):
                        bus.append(program_round(r, watch, zentrello, folder))
    finally:
        watch.close()
    report("start to first frame", ours, theirs, "first", "ms", 0)
    report("resident memory at the first frame", ours, theirs, "rss", "MB", 1)
    report("colour picker open, nothing changing, CPU in %g s" % WAIT_S, ours, theirs,
           "idle_cpu", "ms", 2)
    report("colour picker open, nothing changing, wake-ups a second", ours, theirs,
           "idle_wakeups", "", 1)
    for f in ours:
        f["blink_share"] = 100 * f["blink"] / (WAIT_S * 1000)
    report("marker blinking, share of one core", ours, None, "blink_share", "%", 2)
    report("marker blinking, wake-ups a second", ours, None, "blink_wakeups", "", 1)
    report("marker at the next field after Down, after the blink pause's end", ours, None,
           "marker", "ms", 1)
    if bus is None:
        r.note("no accessibility bus here (%s): the window is measured without one" %
               a11y.missing())
    for what, key, unit, digits in [("start to first frame", "first", "ms", 0),
                                    ("resident memory at the first frame", "rss", "MB", 1),
                                    ("colour picker open, CPU in %g s" % WAIT_S, "idle_cpu",
                                     "ms", 2),
                                    ("colour picker open, wake-ups a second", "idle_wakeups",
                                     "", 1),
                                    ("marker blinking, wake-ups a second", "blink_wakeups",
                                     "", 1)]:
        if bus:
            report(what + ", on an accessibility bus", bus, theirs if key in theirs[0] else None,
                   key, unit, digits)


if __name__ == "__main__":
    xwindow.main("the window against a bare SDL window", measure)
