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
  - the design screen's marker blinking: CPU time and wake-ups (the
    threads' context switches) over BLINK_CYCLES whole blinks, from one
    phase change to the one that many blinks later;
  - the marker at its next field after Down, pressed in the middle of a
    blink pause: from the pause's end (the picture that began the pause,
    plus its 200 or 150 ms) to the picture with the marker at the next field;
  - the colour picker open and nothing changing: CPU time and wake-ups over
    WAIT_S seconds from its picture; the bare window idling in
    SDL_WaitEvent likewise. Both read 0 in every round, so they are taken
    in the first round only.
A round ends once its figures are taken: nothing waits for a set time but
the figures taken once. Each figure is printed as min / median / max over
the rounds, and, where the bare window has it too, the median of the
rounds' ratios.
Where a private accessibility bus can be had (support/a11y.py), the
program's figures are taken again on it, its screen in words going to the
bus.

Usage: measure_window.py ZENTRELLO BARE_WINDOW FRAME_WATCH TEMPLATE_DIR"""
import glob
import statistics
import subprocess
import threading
import time

from support import a11y, xwindow

ROUNDS = 9
WAIT_S = 2.0  # the window of the figures taken once, in s
BLINK_CYCLES = 2  # whole blinks (350 ms each) in a round's blinking figures
BUS_ROUNDS = 5  # the program's rounds on an accessibility bus, after the others
BANNER = "55ff55"  # light green, the banner's colour at (20, 20)
YELLOW = "ffff55"  # the marker's bright phase
# The pixels frame_watch reads after every picture: the banner, the marker
# at the first field (the text at x 95, y 145; its glyph's fourth row is
# solid on the left) and at the second (y 165), and the colour picker's
# blue swatch (on the form's magenta until the picker opens).
POINTS = ["20,20", "96,148", "96,168", "290,220"]
PICKER_BLUE = "0000aa"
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


def counters_over(pid, seconds):
    """CPU ms and wake-ups a second over `seconds`."""
    c0, s0 = task_counters(pid)
    time.sleep(seconds)
    c1, s1 = task_counters(pid)
    return (c1 - c0) / 1e6, (s1 - s0) / seconds


def start(r, watch, command, folder, env):
    """Starts a program; its first frame's ms after the start and its RSS then."""
    t0 = time.monotonic()
    program = xwindow.Program(command, folder, env)
    line = watch.first(lambda colours: colours[0] == BANNER, t0, 10)
    if line is None:
        program.kill()
        r.stop("no first frame from %s within 10 s" % command[0])
    return program, (line[0] - t0) * 1000, rss_mb(program.process.pid)


def next_phase(r, watch, after):
    """The first picture after `after` at which the marker at the first
    field changed phase (to yellow or to black); waits up to 5 s."""
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline:
        lines = watch.since(after - 1.0)
        for i in range(1, len(lines)):
            if lines[i][0] > after and lines[i][1][1] != lines[i - 1][1][1] and \
                    lines[i][1][1] in PAUSES_MS:
                return lines[i]
        time.sleep(0.002)
    r.stop("the marker stopped blinking")


def blinking(r, watch, pid):
    """CPU ms, wake-ups a second and the window's ms over BLINK_CYCLES whole
    blinks, from one phase change to the one BLINK_CYCLES blinks later, each
    end read as soon as its picture is seen; and the picture that ended the
    window, which began a pause."""
    began = next_phase(r, watch, time.monotonic())
    c0, s0, t0 = task_counters(pid) + (time.monotonic(),)
    line = began
    for _ in range(2 * BLINK_CYCLES):
        line = next_phase(r, watch, line[0])
    c1, s1, t1 = task_counters(pid) + (time.monotonic(),)
    return (c1 - c0) / 1e6, (s1 - s0) / (t1 - t0), (t1 - t0) * 1000, line


def program_round(r, watch, zentrello, folder, idle):
    """One start of the program: its first frame, its memory, CPU and
    wake-ups over whole blinks, and the marker's move after Down; with
    `idle`, also the colour picker's idle figures (the same in every round,
    so taken in one)."""
    program, first_ms, rss = start(r, watch, [zentrello], folder, {"ZENTRELLO_SCALE": "1"})
    figures = {"first": first_ms, "rss": rss}
    window = xwindow.find_window()
    if window is None:
        r.stop("the program's window is not there")
    # The marker blinks at the first field once the design screen is up.
    if watch.first(lambda colours: colours[1] == YELLOW, 0, 10) is None:
        r.stop("the marker never blinked")
    cpu, figures["blink_wakeups"], window_ms, began = blinking(r, watch, program.process.pid)
    figures["blink_share"] = 100 * cpu / window_ms
    # Down in the middle of the pause that ended the blinks' window, so that
    # it waits for the pause's end.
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
    if idle:
        # The colour picker of the first colour field, open and still: its
        # figures count from the first picture after the key that opens it.
        pressed = time.monotonic()
        xwindow.key("Down", "Down", "Return")
        drawn = watch.first(lambda colours: colours[3] == PICKER_BLUE, pressed, 5)
        if drawn is None:
            r.stop("the colour picker did not open")
        drawn = drawn[0]
        figures["idle_cpu"], figures["idle_wakeups"] = counters_over(program.process.pid,
                                                                     WAIT_S)
        later = [line for line in watch.since(drawn) if line[0] > drawn]
        if later:
            r.note("%d pictures came while the colour picker's idle figures were taken" %
                   len(later))
    program.kill()
    return figures


def bare_round(r, watch, bare, folder, idle):
    program, first_ms, rss = start(r, watch, [bare], folder, {})
    figures = {"first": first_ms, "rss": rss}
    if idle:
        figures["idle_cpu"], figures["idle_wakeups"] = counters_over(program.process.pid,
                                                                     WAIT_S)
    program.kill()
    return figures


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
            for round in range(ROUNDS):
                ours.append(program_round(r, watch, zentrello, folder, round == 0))
                theirs.append(bare_round(r, watch, bare, folder, round == 0))
            # The program again on an accessibility bus, its words on it.
            bus = [] if a11y.missing() is None else None
            if bus is not None:
                with a11y.private_bus():
                    for round in range(BUS_ROUNDS):
                        bus.append(program_round(r, watch, zentrello, folder, round == 0))
    finally:
        watch.close()
    report("start to first frame", ours, theirs, "first", "ms", 0)
    report("resident memory at the first frame", ours, theirs, "rss", "MB", 1)
    report("colour picker open, nothing changing, CPU in %g s" % WAIT_S, ours[:1], theirs[:1],
           "idle_cpu", "ms", 2)
    report("colour picker open, nothing changing, wake-ups a second", ours[:1], theirs[:1],
           "idle_wakeups", "", 1)
    report("marker blinking (%d whole blinks a round), share of one core" % BLINK_CYCLES, ours,
           None, "blink_share", "%", 2)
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
            # The idle figures are taken in the first round only.
            once = key.startswith("idle")
            report(what + ", on an accessibility bus", bus[:1] if once else bus,
                   (theirs[:1] if once else theirs) if key in theirs[0] else None,
                   key, unit, digits)


if __name__ == "__main__":
    xwindow.main("the window against a bare SDL window", measure)
