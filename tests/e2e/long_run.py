#!/usr/bin/python3
"""A generation run over a long C template (32 MB unless LONG_RUN_MB says
otherwise) in a real window under Xvfb. The window stays alive while the
run works. Modes:
  stop       the pop-up shows while the run works; a close request,
             SIGTERM, SIGINT and SIGHUP each end the run with exit code 0
             and SIGQUIT (Ctrl+\\ in a terminal) by SIGQUIT, leaving the
             old Menu.c and Menu.pas as they were and no other file
             behind. Prints how long each took to end the program.
  typeahead  Enter pressed twice while the run works: the completion line
             is drawn and stays until a key pressed after it; then the
             program wipes and ends with exit code 0.
  named      as stop, for SIGTERM and SIGQUIT, with the program's /proc
             hidden (an empty one in a mount namespace of its own; needs
             root), so that it cannot have unnamed files and the temporary
             is Menu.c.tmpXXXXXX while the run works; it must be gone.
  measure    prints the time from a close request (and from SIGTERM) to
             the program's end over several runs, each sent 50 ms after
             the pop-up shows; asserts nothing of it.
LONG_RUN_ENDS, a comma-separated list of those ways (close, TERM, ...),
narrows the ways tried (the Windows program under Wine gets no signals).
With LONG_RUN_SESSION_END set to a command that ends the desktop session
(Wine's wineboot --end-session), the way "session" (the user logs off) is
tried too.

In stop, typeahead and named the check, not the machine, decides how long
the run works: every read of the template waits HOLD_S for the check's
answer (support/held_reads.py, which needs root), so a run of the long
template lasts at least its reads times HOLD_S, far longer than any request
is given to take effect, however fast the machine. A request that has not
taken effect by then fails the check: nothing is tried again.

Usage: long_run.py MODE ZENTRELLO PROBE CLOSER TEMPLATE_DIR"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from support import held_reads, job, report, xwindow

# The modes, one check each (tests/checks.cmake reads these two lines).
CASES = ["stop", "named", "typeahead", "measure"]
MEASURES = ["measure"]

MEGABYTES = int(os.environ.get("LONG_RUN_MB", "32"))
# How long each read of the held template waits for its answer, in seconds.
# The program reads 64 KiB at a time: 32 MB make 512 reads, at least 51 s.
HOLD_S = 0.1
# How long a request to end the program may take to take effect, in seconds:
# it bounds a hang, not a speed.
END_WAIT_S = 20
# How long the rest of a released run may take, in seconds: a hang's bound.
COMPLETION_WAIT_S = 120
FILLER = b"/* a long template: this line only makes the run take its time    */\n"

# Colours of the window at scale 1, as the palette gives them.
DARK_GREY, WHITE = "555555", "FFFFFF"
# Inside the pop-up's panel, under the completion line: dark grey all over
# while the pop-up shows. The heading's row and the completion line's row.
PANEL = (180, 262, 440, 270)
HEADING = (200, 210, 415, 218)
DONE = (200, 250, 431, 258)
PANEL_PIXELS = (440 - 180 + 1) * (270 - 262 + 1)

# What a stopped run may leave in its folder: what was there, and the
# program's output.
OLD = {name: b"old " + name.encode() + b"\r\n" for name in job.OUTPUTS}
KEPT = set(job.TEMPLATES) | set(OLD) | {"stdout.txt", "stderr.txt"}
# The template made long, and the output it becomes.
LONG_TEMPLATE, LONG_OUTPUT = job.TEMPLATES[0], job.OUTPUTS[0]
# A command that ends the desktop session, or None.
SESSION_END = os.environ.get("LONG_RUN_SESSION_END") or None
# The ways of ending a run that the modes try, unless LONG_RUN_ENDS narrows them.
WAYS = os.environ.get("LONG_RUN_ENDS", "").split(",") if os.environ.get("LONG_RUN_ENDS") else None
SIGNALS = {"TERM": signal.SIGTERM, "INT": signal.SIGINT, "HUP": signal.SIGHUP,
           "QUIT": signal.SIGQUIT}
# How each way of ending the program ends it: exit code 0, or SIGQUIT's own
# end once the program has cleaned up.
ENDS = {"QUIT": -signal.SIGQUIT}


def ways(*tried):
    """The ways of ending a run among `tried` that LONG_RUN_ENDS leaves."""
    return [how for how in tried if WAYS is None or how in WAYS]


def make_long_template(source, target):
    """The shipped C template with a section of plain comment lines, free of
    directives, inserted before its end directive."""
    with open(source, "rb") as f:
        text = f.read()
    end = text.find(b"\x02#")
    if end < 0:
        raise SystemExit("FAIL: no end directive in " + source)
    size = MEGABYTES * 1024 * 1024
    block = FILLER * (1024 * 1024 // len(FILLER) + 1)
    with open(target, "wb") as f:
        f.write(text[:end])
        while size > 0:
            f.write(block[:size])
            size -= min(size, len(block))
        f.write(text[end:])


class LongRun:
    def __init__(self, r, zentrello, probe, closer, templates, work):
        self.r, self.zentrello, self.probe, self.closer = r, zentrello, probe, closer
        self.templates, self.work = templates, work
        self.long_template = os.path.join(work, "long.scr")
        make_long_template(job.template_path(templates, LONG_TEMPLATE), self.long_template)
        self.program = self.window = self.folder = None

    # --- The window's pixels ------------------------------------------------------

    def count(self, colour, rect):
        """That colour's pixels in the rectangle, -1 when the window cannot
        be read."""
        probed = subprocess.run([self.probe, self.window, colour] + [str(v) for v in rect],
                                capture_output=True, text=True)
        return int(probed.stdout) if probed.returncode == 0 else -1

    def popup_shows(self):
        return self.count(DARK_GREY, PANEL) == PANEL_PIXELS and self.count(WHITE, HEADING) > 0

    def completion_shows(self):
        return self.count(WHITE, DONE) > 0

    # --- One run ------------------------------------------------------------------

    def prepare(self):
        """A fresh folder: the long template, the other shipped ones, and old
        outputs that a stopped run must leave as they are."""
        self.folder = tempfile.mkdtemp(dir=self.work)
        shutil.copy(self.long_template, os.path.join(self.folder, LONG_TEMPLATE))
        for name in job.TEMPLATES[1:]:
            shutil.copy(job.template_path(self.templates, name), self.folder)
        for name, data in OLD.items():
            with open(os.path.join(self.folder, name), "wb") as f:
                f.write(data)

    def held(self):
        """The reads of this folder's long template, held HOLD_S each."""
        return held_reads.HeldReads(os.path.join(self.folder, LONG_TEMPLATE), HOLD_S)

    def start_generation(self, hide_proc=False):
        """Starts the program, finds its window and starts a generation run;
        false (having said why) when the pop-up does not show.
        With hide_proc the program sees an empty /proc: unshare and sh each
        hand on their process, so a signal sent reaches the program."""
        if hide_proc:
            command = ["unshare", "--mount", "--propagation", "private", "sh", "-c",
                       'mount -t tmpfs tmpfs /proc && exec "$0"', self.zentrello]
            self.program = xwindow.Program(command, self.folder, {"ZENTRELLO_SCALE": "1"})
        else:
            self.program = xwindow.start_zentrello(self.zentrello, self.folder)
        self.window = xwindow.find_window()
        if self.window is None:
            self.r.fail("no window within %d s" % xwindow.WINDOW_WAIT)
            return False
        if not xwindow.design_screen_shows(self.window):
            self.r.fail("no design screen")
            return False
        if self.popup_shows():
            self.r.fail("the design screen already looks like the pop-up")
            return False
        xwindow.key("alt+n")
        if xwindow.wait_until(self.popup_shows, xwindow.WINDOW_WAIT):
            return True
        self.r.fail("no pop-up within %d s of Alt+N while the run works" % xwindow.WINDOW_WAIT)
        return False

    def end_program(self, how):
        """Ends the program the way `how` names (close, TERM, INT, HUP);
        returns the milliseconds from the request to its end and its exit
        code (None when still running after END_WAIT_S, then killed)."""
        if how == "close":
            if subprocess.run([self.closer, self.window]).returncode != 0:
                self.r.fail("could not send the close request")
        elif how == "session":
            # Ending the session waits for the program to end: no figure.
            try:
                ended = subprocess.run([SESSION_END], capture_output=True,
                                       timeout=END_WAIT_S).returncode == 0
            except subprocess.TimeoutExpired:
                ended = False
            if not ended:
                self.r.fail("could not end the session within %d s" % END_WAIT_S)
        else:
            self.program.signal(SIGNALS[how])
        start = time.monotonic()
        code = self.program.wait(END_WAIT_S)
        took = (time.monotonic() - start) * 1000
        if code is None:
            self.program.kill()
        return took, code

    def show_stderr(self):
        with open(self.program.stderr) as f:
            for line in f.read().splitlines():
                print("  program: " + line)

    def read(self, name):
        with open(os.path.join(self.folder, name), "rb") as f:
            return f.read()

    def ended_cleanly(self, how, code):
        """After a stop: the exit code is the one `how` ends with, the old
        files are as they were and nothing new is left in the folder; true
        when nothing was left behind."""
        want = ENDS.get(how, 0)
        if code != want:
            self.r.fail("%s: exit code %s, want %s" %
                        (how, xwindow.exit_text(code), xwindow.exit_text(want)))
            self.show_stderr()
        for name, data in OLD.items():
            if self.read(name) != data:
                self.r.fail("%s: the old %s was changed" % (how, name))
        left = sorted(set(os.listdir(self.folder)) - KEPT)
        if left:
            self.r.fail("%s: files left behind: %s" % (how, " ".join(left)))
        return not left

    # --- Modes --------------------------------------------------------------------

    def stop(self):
        require_held_reads()
        for how in ways("close", "TERM", "INT", "HUP", "QUIT") + (["session"] if SESSION_END else []):
            self.prepare()
            with self.held() as held:
                if not self.start_generation():
                    self.show_stderr()
                    continue
                self.r.ok("the pop-up shows while the run works")
                took, code = self.end_program(how)
            print("%s during the run: ended after %.1f ms and %d reads of the template, "
                  "exit code %s" % (how, took, held.reads, xwindow.exit_text(code)))
            self.ended_cleanly(how, code)
            shutil.rmtree(self.folder)

    def named(self):
        if os.geteuid() != 0:
            report.skip("hiding /proc from the program needs root")
        # Root in a chroot or a container may still have no mount namespace
        # of its own to mount over /proc in.
        probe = subprocess.run(["unshare", "--mount", "--propagation", "private", "sh", "-c",
                                "mount -t tmpfs tmpfs /proc"], capture_output=True, text=True)
        if probe.returncode != 0:
            report.skip("no mount namespace here to hide /proc in: " + probe.stderr.strip())
        require_held_reads()
        temporary = LONG_OUTPUT + ".tmp"
        for how in ("TERM", "QUIT"):
            self.prepare()
            with self.held():
                if not self.start_generation(hide_proc=True):
                    self.show_stderr()
                    continue
                names = []

                def named_temporary():
                    names[:] = [n for n in os.listdir(self.folder) if n.startswith(temporary)]
                    return bool(names)

                if not xwindow.wait_until(named_temporary, xwindow.WINDOW_WAIT):
                    self.r.fail("%s: no temporary named %sXXXXXX while the run works" %
                                (how, temporary))
                took, code = self.end_program(how)
            print("%s during the run, the temporary %s: ended after %.1f ms, exit code %s" %
                  (how, names[0] if names else "not seen", took, xwindow.exit_text(code)))
            if self.ended_cleanly(how, code) and names:
                self.r.ok("%s: the named temporary is gone" % how)
            shutil.rmtree(self.folder)

    def typeahead(self):
        require_held_reads()
        self.prepare()
        with self.held() as held:
            if self.start_generation():
                self.typed_ahead(held)
        self.show_stderr()

    def typed_ahead(self, held):
        started = time.monotonic()
        xwindow.key("Return", "Return")
        # The reads are held: the run cannot have reached its end yet. A few
        # more reads let the program's loop take the keys in while it works.
        if self.completion_shows():
            self.r.fail("the completion line shows before the run read its template")
        typed = held.reads
        if not xwindow.wait_until(lambda: held.reads >= typed + 3, xwindow.WINDOW_WAIT):
            return self.r.fail("the run read no more of its template after the keys")
        held.release()
        xwindow.wait_until(lambda: self.completion_shows() or not self.program.running(),
                           COMPLETION_WAIT_S)
        print("the run took %.1f s after Alt+N" % (time.monotonic() - started))
        if not self.program.running():
            return self.r.fail("the program ended without waiting for a key after the "
                               "completion line")
        if not self.completion_shows():
            return self.r.fail("no completion line within %d s" % COMPLETION_WAIT_S)
        time.sleep(1)
        if not self.program.running():
            self.r.fail("the program ended without a new key")
        elif not self.completion_shows():
            self.r.fail("the completion line went away without a new key")
        else:
            self.r.ok("the completion line stays after keys typed while the run worked")
        xwindow.key("space")
        code = self.program.wait(END_WAIT_S)
        if code != 0:
            self.r.fail("after the key: exit code %s, want 0" % xwindow.exit_text(code))
        if os.path.getsize(os.path.join(self.folder, LONG_OUTPUT)) <= MEGABYTES * 1024 * 1024:
            self.r.fail("%s is not the long run's output" % LONG_OUTPUT)

    def measure(self):
        for how in ways("close", "TERM"):
            for run in range(1, 4):
                self.prepare()
                if not self.start_generation():
                    self.show_stderr()
                    continue
                time.sleep(0.05)
                took, code = self.end_program(how)
                # A request that finds the run past its expansion, syncing
                # the finished Menu.c, waits for the sync; say so with the
                # figure.
                phase = "during the expansion" if self.read(LONG_OUTPUT) == OLD[LONG_OUTPUT] \
                    else "after %s was written" % LONG_OUTPUT
                print("%s during a long run, round %d: ended after %.1f ms (exit code %s, %s)" %
                      (how, run, took, xwindow.exit_text(code), phase))
                shutil.rmtree(self.folder)


def require_held_reads():
    why = held_reads.unavailable()
    if why:
        report.skip(why)


def run(r, mode, zentrello, probe, closer, templates):
    with tempfile.TemporaryDirectory(prefix="zentrello-long-",
                                     ignore_cleanup_errors=True) as work:
        getattr(LongRun(r, zentrello, probe, closer, templates, work), mode)()


if __name__ == "__main__":
    if sys.argv[1] not in CASES:
        print("unknown mode " + sys.argv[1])
        sys.exit(2)
    xwindow.main(sys.argv[1], run)
