"""The real program in a real window: a private Xvfb, the program as a child
process, its window found by title, keys typed by xdotool (XTEST, as a user
types them) and the window read back by ImageMagick's import."""
import contextlib
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from . import job, report

TITLE = "^Zentrello$"  # the window's title, as an xdotool pattern


@contextlib.contextmanager
def xvfb(screen="1024x768"):
    """Starts Xvfb, with a screen of `screen` pixels, on a display number it
    picks itself (so that checks running in parallel never meet) and points
    DISPLAY at it; skips when Xvfb or xdotool is missing. Every Program still running at the end is killed,
    then the server."""
    report.require("Xvfb", "xdotool")
    folder = tempfile.mkdtemp(prefix="zentrello-xvfb-")
    log = open(os.path.join(folder, "xvfb.log"), "wb")
    read_end, write_end = os.pipe()
    # -noreset: by default the server resets when its last client leaves,
    # and a program starting during that reset finds no display.
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                               screen + "x24", "-nolisten", "tcp", "-noreset"],
                              stdout=log, stderr=log, pass_fds=(write_end,))
    os.close(write_end)
    try:
        display = _read_display(read_end, server, 5.0)
        if display is None:
            log.flush()
            with open(os.path.join(folder, "xvfb.log")) as f:
                raise report.Failure("Xvfb did not start\n" + f.read())
        os.environ["DISPLAY"] = ":" + display
        for name in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER"):
            os.environ.pop(name, None)
        print("Xvfb on :" + display, flush=True)
        yield display
    finally:
        os.close(read_end)
        for program in list(Program.running_ones):
            program.kill()
        server.terminate()
        server.wait()
        log.close()
        shutil.rmtree(folder, ignore_errors=True)


def _read_display(fd, server, limit):
    """The display number Xvfb writes to fd once it listens, or None."""
    deadline = time.monotonic() + limit
    text = b""
    os.set_blocking(fd, False)
    while time.monotonic() < deadline and server.poll() is None:
        try:
            chunk = os.read(fd, 64)
        except BlockingIOError:
            chunk = None
        if chunk:
            text += chunk
            if text.endswith(b"\n"):
                return text.decode().strip()
        time.sleep(0.02)
    return None


class Program:
    """A child process whose standard output and error go to stdout.txt and
    stderr.txt in its folder, standard input empty."""
    running_ones = set()

    def __init__(self, command, folder, env=None):
        self.folder = folder
        self.stdout = os.path.join(folder, "stdout.txt")
        self.stderr = os.path.join(folder, "stderr.txt")
        environment = dict(os.environ, **(env or {}))
        with open(self.stdout, "wb") as out, open(self.stderr, "wb") as err:
            # A stop signal must reach the program as a user's would, even
            # when this driver was started with SIGINT or SIGHUP ignored.
            self.process = subprocess.Popen(command, cwd=folder, env=environment,
                                            stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                            preexec_fn=_default_signals)
        self.pid = self.process.pid
        Program.running_ones.add(self)

    def running(self):
        return self.process.poll() is None

    def wait(self, limit):
        """The exit code (negative for a signal) once it ends within `limit`
        seconds, or None while it still runs."""
        if self.process.poll() is None and not _ends_within(self.pid, limit):
            return None
        code = self.process.wait()
        Program.running_ones.discard(self)
        return code

    def expect_exit(self, r, limit, after):
        """Fails the check and stops it unless the program ends with exit
        code 0 within `limit` seconds."""
        code = self.wait(limit)
        if code != 0:
            r.stop("%s: exit code %s, want 0\n%s" % (after, exit_text(code), self.output()))

    def signal(self, number):
        self.process.send_signal(number)

    def kill(self):
        if self.running():
            self.process.kill()
        self.process.wait()
        Program.running_ones.discard(self)

    def output(self, prefix=""):
        """Its standard output and error so far, for a failure message."""
        parts = []
        for what, path in (("stdout", self.stdout), ("stderr", self.stderr)):
            with open(path, "rb") as f:
                text = f.read().decode("utf-8", "replace")
            if prefix:
                parts.append("".join(prefix + line + "\n" for line in text.splitlines()))
            else:
                parts.append("--- program %s:\n%s" % (what, text))
        return "".join(parts)


def _ends_within(pid, limit):
    """Waits for the child to end, noticing it at once (the end is what the
    measurements time); false when it still runs after `limit` seconds."""
    try:
        fd = os.pidfd_open(pid)
    except OSError:  # a kernel without pidfds: poll
        deadline = time.monotonic() + limit
        while not _reapable(pid):
            if time.monotonic() >= deadline:
                return False
            time.sleep(0.002)
        return True
    try:
        return bool(select.select([fd], [], [], limit)[0])
    finally:
        os.close(fd)


def _reapable(pid):
    return os.waitid(os.P_PID, pid, os.WEXITED | os.WNOHANG | os.WNOWAIT) is not None


def exit_text(code):
    """An exit code from Program.wait as a message says it."""
    if code is None:
        return "timeout"
    return "signal %d" % -code if code < 0 else str(code)


def _default_signals():
    for number in (signal.SIGINT, signal.SIGHUP, signal.SIGTERM, signal.SIGQUIT):
        signal.signal(number, signal.SIG_DFL)


# The program's environment at scale 1, so that window pixels are program
# pixels.
SCALE_ONE = {"ZENTRELLO_SCALE": "1"}


def start_zentrello(zentrello, folder):
    """The program at scale 1."""
    return Program([zentrello], folder, SCALE_ONE)


# How long a program may take to show its window. Only a hang waits this
# long: on a machine loaded by many checks at once (and Wine starting its
# own services) a window has taken more than 10 s to appear.
WINDOW_WAIT = 60.0
# How long a program may take to end once asked to: again only a hang waits
# this long.
END_WAIT = 30.0


def find_window(wait=WINDOW_WAIT, visible=True, focus=True):
    """The id of the window titled Zentrello, polled for up to `wait`
    seconds (once when 0), given the keyboard unless `focus` is false; None
    when none shows."""
    command = ["xdotool", "search"] + (["--onlyvisible"] if visible else []) + \
        ["--name", TITLE]
    deadline = time.monotonic() + wait
    while True:
        found = subprocess.run(command, capture_output=True, text=True).stdout.split()
        if found:
            if focus:
                give_keyboard(found[0])
            return found[0]
        if time.monotonic() >= deadline:
            return None
        time.sleep(0.05)


def open_window(r, command, folder, env=None):
    """Starts `command` as a Program in `folder` and finds its window titled
    Zentrello; stops the check, saying what it found, when none shows. A
    program that shows no window has failed, under Wine as anywhere: it is
    never started again."""
    program = Program(command, folder, env)
    window = find_window()
    if window is None:
        r.stop(no_window_found(program))
    return program, window


def no_window_found(program):
    """What a check says when its program's window never showed: how long it
    waited, what the program wrote, the windows the display has and the
    Wine processes running (a Wine that hangs as it starts shows there)."""
    names = subprocess.run(["xdotool", "search", "--name", "."], capture_output=True,
                           text=True).stdout.split()
    titles = [subprocess.run(["xdotool", "getwindowname", w], capture_output=True,
                             text=True).stdout.strip() for w in names[:20]]
    wine = [line for line in _processes() if "wine" in line.lower() or ".exe" in line.lower()]
    return ("no window titled Zentrello within %.0f s\n%s--- windows on the display: %s\n"
            "--- Wine processes:\n%s\n" % (WINDOW_WAIT, program.output(),
                                            ", ".join(repr(t) for t in titles) or "none",
                                            "\n".join(wine) or "none"))


def _processes():
    """Each running process as "pid: command line", read from /proc (a
    minimal system has no ps)."""
    lines = []
    for pid in sorted((name for name in os.listdir("/proc") if name.isdigit()), key=int):
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                words = f.read().split(b"\0")
        except OSError:
            continue  # ended meanwhile, or not ours to read
        command = b" ".join(w for w in words if w).decode("utf-8", "replace")
        if command:
            lines.append("%s: %s" % (pid, command))
    return lines


def give_keyboard(window):
    """Focuses the window, so that the keys sent next reach it."""
    subprocess.run(["xdotool", "windowfocus", "--sync", window], capture_output=True,
                   timeout=10)


# A pixel of the banner, which the start screen, the design screen and the
# generation run's screens all keep.
BANNER, BANNER_PIXEL = "#55FF55", (20, 20)


def taken_in(window):
    """True once the program has handled every event sent to its window
    before the call: the window is unmapped and mapped again, which loses its
    picture (the banner's pixel with it), until the program handles the
    Expose that comes after those events and draws its surface again. Twice,
    so that the second Expose is handled in a later turn of the program's
    loop than the events, and the picture shows what they did. False when
    the window is gone or its picture does not come back."""
    for _ in range(2):
        for command in ("windowunmap", "windowmap"):
            if subprocess.run(["xdotool", command, "--sync", window], capture_output=True,
                              timeout=WINDOW_WAIT).returncode != 0:
                return False
        give_keyboard(window)
        if not wait_until(lambda: BANNER in pixel(window, *BANNER_PIXEL), WINDOW_WAIT):
            return False
    return True


# The marker's bright phase at the design screen's first field.
MARKER, MARKER_PIXEL = "#FFFF55", (96, 148)


def design_screen_shows(window):
    """True once the design screen is up: its marker blinks at the first
    field (polled for up to WINDOW_WAIT, which its 350 ms blink fits)."""
    return wait_until(lambda: MARKER in pixel(window, *MARKER_PIXEL), WINDOW_WAIT)


def key(*names):
    """Presses and releases each xdotool key name (Return, alt+n, ...)."""
    subprocess.run(["xdotool", "key", "--clearmodifiers"] + list(names), check=True)


def count_colour(probe, window, colour, rect):
    """Pixels of the colour (RRGGBB) in the window's rectangle (left, top,
    right, bottom, inclusive), read by the window_probe tool at `probe`; -1
    when the window cannot be read."""
    probed = subprocess.run([probe, window, colour] + [str(v) for v in rect],
                            capture_output=True, text=True)
    return int(probed.stdout) if probed.returncode == 0 else -1


def wait_until(test, seconds):
    """Polls test() every 20 ms for up to `seconds`; true once it holds."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if test():
            return True
        time.sleep(0.02)
    return False


# The completion line's row at scale 1, left, top, right, bottom, short of
# the preview's frame at x 420 (white on the design screen): white letters
# there, on the generation pop-up's dark grey (PANEL_PIXEL, under the line),
# once the run's completion message shows.
COMPLETION_ROW = (200, 250, 415, 258)
PANEL_PIXEL = (180, 262)
DARK_GREY = "#555555"
# A message takes only a key pressed once it has shown for 0.3 s; a key is
# pressed this long after the check has seen the message in the window,
# which the program drew before.
FRESH_S = 0.5


def shows_white(window, rect):
    """True when the window's rectangle (left, top, right, bottom, inclusive)
    holds a white pixel."""
    left, top, right, bottom = rect
    read = subprocess.run(["import", "-window", window, "-crop", "%dx%d+%d+%d" %
                           (right - left + 1, bottom - top + 1, left, top), "-depth", "8",
                           "txt:-"], capture_output=True, text=True)
    return read.returncode == 0 and "#FFFFFF" in read.stdout


def completion_shows(window):
    """True once the window shows the generation pop-up's completion line."""
    return DARK_GREY in pixel(window, *PANEL_PIXEL) and shows_white(window, COMPLETION_ROW)


def close_completion(program, window, name="x"):
    """Waits until the window shows the completion line, then presses the
    key `name` once, as a user who has read the line would, and waits for
    the program to end. Returns the time.monotonic() of the press, or None
    when the line never showed or the program still runs after the key."""
    if not wait_until(lambda: completion_shows(window), WINDOW_WAIT):
        return None
    time.sleep(FRESH_S)
    pressed = time.monotonic()
    key(name)
    if program.wait(WINDOW_WAIT) is None:
        return None
    return pressed


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "40", text], check=True)


def send(script):
    """Sends a key script: comma-separated key names, t:TEXT typed."""
    for token in script.split(","):
        if token.startswith("t:"):
            type_text(token[2:])
        else:
            key(token)


def screenshot(window, path):
    """Writes the window's picture to path; false when it cannot be read."""
    return subprocess.run(["import", "-window", window, path],
                          capture_output=True).returncode == 0


def pixel(window, x, y):
    """The window's pixel at (x, y) as ImageMagick's text line (holding its
    colour as #RRGGBB), or "" when the window cannot be read."""
    read = subprocess.run(["import", "-window", window, "-crop", "1x1+%d+%d" % (x, y),
                           "-depth", "8", "txt:-"], capture_output=True, text=True)
    lines = read.stdout.strip().splitlines()
    return lines[-1] if read.returncode == 0 and lines else ""


@contextlib.contextmanager
def run_folder(templates, names=job.TEMPLATES):
    """A fresh folder holding the table's templates (from `templates`, else
    from beside the table), removed at the end."""
    folder = tempfile.mkdtemp(prefix="zentrello-run-")
    try:
        for name in names:
            shutil.copy(job.template_path(templates, name), folder)
        yield folder
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main(name, body, screen="1024x768"):
    """Runs body(report, *the command line's arguments) under a private
    Xvfb and exits with the closing line's code."""
    def run(r):
        with xvfb(screen):
            body(r, *sys.argv[1:])

    report.main(name, run)
