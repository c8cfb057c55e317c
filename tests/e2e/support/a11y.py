"""A private accessibility bus for the checks of the screen in words, and a
screen reader on it: a session bus of our own (dbus-daemon --session), the
accessibility bus's launcher and its registry, each started here and ended
here by its PID; the tree and its events read through AT-SPI (pyatspi's
Atspi); Orca on that bus with its speech logged. Used inside xwindow.xvfb()
(the launcher marks the X display with the bus's address), by the window's
checks and the page's alike.

Orca refuses to start while another Orca of the same user runs anywhere on
the machine, and its --replace kills that one: the checks start Orca's own
module from a launcher of ours instead, under another process name, with
preferences of its own, so that they neither meet nor end another's."""
import contextlib
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

from . import report

LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
REGISTRY = "/usr/libexec/at-spi2-registryd"
BUS_WAIT = 20.0  # seconds a bus or the registry may take to appear; bounds a hang


def missing():
    """Why a private bus cannot be had here, or None."""
    import shutil
    if shutil.which("dbus-daemon") is None or shutil.which("dbus-send") is None:
        return "dbus-daemon is not installed (Debian dbus)"
    for path in (LAUNCHER, REGISTRY):
        if not os.access(path, os.X_OK):
            return path + " is missing (Debian at-spi2-core)"
    return None


def require():
    """Skips unless the bus, its launcher, its registry and pyatspi are here."""
    why = missing()
    if why:
        report.skip(why)
    try:
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi  # noqa: F401
    except (ImportError, ValueError) as e:
        report.skip("AT-SPI for Python is missing (Debian python3-pyatspi): %s" % e)


def _end(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def _call(args):
    return subprocess.run(["dbus-send", "--session", "--print-reply", "--type=method_call"] + args,
                          capture_output=True, text=True, timeout=10)


def _name_owned(name):
    reply = _call(["--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                   "org.freedesktop.DBus.NameHasOwner", "string:" + name])
    return reply.returncode == 0 and "boolean true" in reply.stdout


@contextlib.contextmanager
def private_bus():
    """Starts the session bus, the accessibility bus (through its launcher)
    and the registry, points this process's environment at them, and yields
    the accessibility bus's address; ends all three by PID at the end."""
    require()
    folder = tempfile.mkdtemp(prefix="zentrello-a11y-")
    saved = {k: os.environ.get(k) for k in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS",
                                           "NO_AT_BRIDGE", "XDG_RUNTIME_DIR")}
    started = []
    log = open(os.path.join(folder, "bus.log"), "wb")
    try:
        read_end, write_end = os.pipe()
        session = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                    "--print-address=%d" % write_end],
                                   pass_fds=(write_end,), stdout=log, stderr=log)
        started.append(session)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            address = f.readline().strip()
        if not address:
            raise report.Failure("dbus-daemon gave no address")
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
        os.environ.pop("AT_SPI_BUS_ADDRESS", None)
        os.environ.pop("NO_AT_BRIDGE", None)
        os.environ["XDG_RUNTIME_DIR"] = folder
        started.append(subprocess.Popen([LAUNCHER, "--launch-immediately"], stdout=log,
                                        stderr=log))
        report.wait_for(lambda: _name_owned("org.a11y.Bus"), BUS_WAIT, "the accessibility bus")
        reply = _call(["--dest=org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress"])
        a11y = reply.stdout.split('"')[1] if reply.returncode == 0 else ""
        if not a11y:
            raise report.Failure("the launcher gave no accessibility bus: " + reply.stderr)
        # The registry started here, before any client could have it
        # started by activation, so that it is ours to end.
        env = dict(os.environ, AT_SPI_BUS_ADDRESS=a11y)
        started.append(subprocess.Popen([REGISTRY], env=env, stdout=log, stderr=log))
        report.wait_for(lambda: subprocess.run(
            ["dbus-send", "--bus=" + a11y, "--print-reply", "--dest=org.freedesktop.DBus",
             "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
             "string:org.a11y.atspi.Registry"], capture_output=True, text=True,
            timeout=10).stdout.endswith("true\n"), BUS_WAIT, "the accessibility registry")
        print("accessibility bus " + a11y, flush=True)
        yield a11y
    finally:
        for process in reversed(started):
            _end(process)
        log.close()
        for k, v in saved.items():
            if v is None:
                os.environ.pop(k, None)
            else:
                os.environ[k] = v
        shutil.rmtree(folder, ignore_errors=True)


class Tree:
    """The AT-SPI side of the bus, in this process: the applications' trees
    and the events, taken in order as they come while pump() runs."""

    def __init__(self, kinds=("object:", "window:", "focus:")):
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi, GLib
        self.Atspi, self.GLib = Atspi, GLib
        Atspi.init()
        self.events = []  # (type, source's role name, source's name, detail1, any_data text)
        self._listener = Atspi.EventListener.new(self._heard)
        for kind in kinds:
            self._listener.register(kind)

    def _heard(self, event):
        try:
            source = event.source
            role = source.get_role_name() if source else ""
            name = source.get_name() if source else ""
        except Exception:  # a source already gone
            role, name = "", ""
        data = event.any_data
        if not isinstance(data, (str, int)):
            data = ""
        self.events.append((event.type, role, name, event.detail1, data))

    def pump(self, seconds=0.0):
        """Takes the events waiting, then those of the next `seconds`."""
        context = self.GLib.MainContext.default()
        deadline = time.monotonic() + seconds
        while True:
            while context.iteration(False):
                pass
            if time.monotonic() >= deadline:
                return
            time.sleep(0.01)

    def wait_for(self, condition, limit, what):
        """Pumps until condition() holds; a Failure after `limit` seconds."""
        deadline = time.monotonic() + limit
        while True:
            self.pump()
            value = condition()
            if value:
                return value
            if time.monotonic() > deadline:
                raise report.Failure("gave up waiting for " + what)
            time.sleep(0.02)

    def application(self, name):
        desktop = self.Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_name() == name:
                return app
        return None

    def describe(self, node, depth=0):
        """The tree under `node` as lines: role, "name", value, states."""
        lines = ["  " * depth + self.line(node)]
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            if child is not None:
                lines += self.describe(child, depth + 1)
        return lines

    def line(self, node):
        value = ""
        interfaces = node.get_interfaces()
        if "Text" in interfaces:
            value = " = " + repr(self.Atspi.Text.get_text(node, 0, -1))
        elif "Value" in interfaces:
            value = " = " + repr(self.Atspi.Value.get_text(node))
        states = node.get_state_set()
        names = [s for s in ("focused", "selected", "editable", "read-only", "showing")
                 if states.contains(getattr(self.Atspi.StateType, s.upper().replace("-", "_")))]
        return "%s %r%s [%s]" % (node.get_role_name(), node.get_name(), value, " ".join(names))


ORCA_LAUNCH = r"""
import sys
from orca import debug
debug.debugLevel = debug.LEVEL_INFO
debug.debugFile = open(sys.argv[1], "w", buffering=1)
from orca import orca
manager = orca.getSettingsManager()
manager.activate(sys.argv[2], {})
sys.exit(orca.main())
"""


def require_orca():
    try:
        import orca  # noqa: F401
    except ImportError:
        report.skip("Orca is missing (Debian orca)")


@contextlib.contextmanager
def orca():
    """Orca on the private bus, its speech in a log: yields a function that
    returns what it has said so far, in order. Ended by its PID."""
    require_orca()
    folder = tempfile.mkdtemp(prefix="zentrello-orca-")
    debug_file = os.path.join(folder, "debug.out")
    env = dict(os.environ, HOME=folder, XDG_CONFIG_HOME=os.path.join(folder, "config"),
               XDG_DATA_HOME=os.path.join(folder, "data"), GSETTINGS_BACKEND="memory")
    with open(os.path.join(folder, "orca.log"), "wb") as log:
        process = subprocess.Popen(["/usr/bin/python3", "-c", ORCA_LAUNCH, debug_file,
                                    os.path.join(folder, "prefs")], env=env, stdout=log,
                                   stderr=log, start_new_session=True)

    def spoken():
        try:
            with open(debug_file, errors="replace") as f:
                text = f.read()
        except FileNotFoundError:
            return []
        # SPEECH OUTPUT: 'TEXT' followed by the voice: " voice=NAME" and
        # the voice's settings as a dictionary.
        return [m.group(1) for m in re.finditer(r"SPEECH OUTPUT: '(.*?)'(?: voice=\S+)? ?\{",
                                                text)]

    try:
        report.wait_for(lambda: "About to" in open(debug_file).read()
                        if os.path.exists(debug_file) else False, BUS_WAIT, "Orca to start")
        spoken.folder = folder
        yield spoken
    finally:
        if process.poll() is None:
            os.kill(process.pid, signal.SIGTERM)
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        if os.environ.get("ZENTRELLO_KEEP_ORCA_LOG"):
            shutil.copy(debug_file, os.environ["ZENTRELLO_KEEP_ORCA_LOG"])
        shutil.rmtree(folder, ignore_errors=True)


# The start screen's lines, as the core says them: one message, in the
# screen's order.
START_WORDS = ("www.zentrello.example. hello@zentrello.example. Zentrello v1.01 for Pascal & C."
               " Main Menu Design. <Arrow Keys> Move Option, <Spacebar> Change, <Alt>+<N>"
               " Proceed Next")

# What the screen reader must hear of the core's own words, the same on the
# page and in the window (one set of words for every backend): a step's
# name, its keys (a key script) and the lines in order (see said_in_order).
# At the start only the focused field: the page says the start screen's
# message as it loads, which may be before Orca has taken the page's
# document in (then it is not heard, one run in a few under load); the
# window holds its first words until the bus has it, and its own check
# hears them (START_WORDS), while the page's live region is checked in
# order in the browser (web_words.py).
HEARD_BY_BOTH = [
    ("start", "", ["Program Title", "A Skeleton Program"]),
    ("open the editor", "Return", ["Editing Program Title: A Skeleton Program"]),
    ("keep an edit", "BackSpace,BackSpace,t:ab,Return", ["Program Title kept: A Skeleton Prograb"]),
]


def said_in_order(said, wanted):
    """Whether the `wanted` words come in `said` (a screen reader's lines)
    in order, several in a line or each in its own. A tuple of such lists
    is words that come at once from two sources (the focus and a message):
    each list in its order, the lists in either."""
    if isinstance(wanted, tuple):
        return all(said_in_order(said, group) for group in wanted)
    i = 0
    for line in said:
        at = 0
        while i < len(wanted) and line.find(wanted[i], at) >= 0:
            at = line.find(wanted[i], at) + len(wanted[i])
            i += 1
    return i == len(wanted)
