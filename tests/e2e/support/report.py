"""The lines every end-to-end check prints, in one form:

    ok: WHAT        a check that held
    note: WHAT      something worth knowing that is no failure
    FAIL: WHAT      a check that failed (the check goes on where it can)
    SKIP: WHY       the check cannot run here; exit code 77
    PASS: NAME      the last line when nothing failed; exit code 0
    FAIL: NAME: N check(s) failed   the last line otherwise; exit code 1
"""
import shutil
import sys
import time
import traceback

SKIPPED = 77  # CTest's SKIP_RETURN_CODE for every end-to-end check


class Stop(Exception):
    """Raised by Report.stop: a failure after which nothing can be checked."""


class Failure(Exception):
    """A failure after which nothing can be checked, raised where no Report
    is at hand (a helper's wait, a tool that does not start): main prints
    it as a FAIL line, without a trace."""


def wait_for(condition, timeout, what, interval=0.05):
    """Calls condition() until it returns something true, and returns that.
    After `timeout` seconds without, raises Failure("timed out after N s
    waiting for WHAT"), so the check ends with a FAIL line."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out after %.0f s waiting for %s" % (timeout, what))
        time.sleep(interval)


def skip(why):
    """Ends the check as skipped: prints the reason and exits 77."""
    print("SKIP: " + why, flush=True)
    sys.exit(SKIPPED)


def require(*tools):
    """Skips the check when one of the tools is not installed."""
    for tool in tools:
        if shutil.which(tool) is None:
            skip("%s is not installed" % tool)


class Report:
    def __init__(self, name):
        self.name = name
        self.failures = 0

    def ok(self, what):
        print("ok: " + what, flush=True)

    def note(self, what):
        print("note: " + what, flush=True)

    def fail(self, what):
        print("FAIL: " + what, flush=True)
        self.failures += 1

    def stop(self, what):
        """Fails and ends the check: what follows depends on this."""
        self.fail(what)
        raise Stop(what)

    def finish(self):
        """Prints the closing line; returns the exit code."""
        if self.failures:
            print("FAIL: %s: %d check(s) failed" % (self.name, self.failures), flush=True)
            return 1
        print("PASS: " + self.name, flush=True)
        return 0


def main(name, body):
    """Runs body(report) and exits with the closing line's code. A Stop or a
    Failure ends the body early; anything else raised is a failure too,
    with its trace."""
    report = Report(name)
    try:
        body(report)
    except Stop:
        pass
    except Failure as failure:
        report.fail(str(failure))
    except Exception as error:  # a fault of the check itself, or a tool
        traceback.print_exc()
        report.fail("%s: %s" % (type(error).__name__, error))
    sys.exit(report.finish())
