#!/usr/bin/python3
"""Measures the real program in a real window under Xvfb and prints figures;
it fails only when it cannot measure, never on a figure:
  - start to first frame: from starting the process to the banner's first
    pixel on the screen (polled by screenshots: late by up to one poll,
    some tens of milliseconds);
  - CPU while the design screen waits: the threads' run time over 5 s;
  - end of the generation run: from the key on the completion message to
    the process exit (the wipe's 585 ms of pauses plus what it costs).

Usage: measure_design.py ZENTRELLO TEMPLATE_DIR"""
import glob
import os
import time

from support import job, xwindow

BANNER = "#55FF55"  # light green, the banner's colour at (20, 20)


def cpu_ns(pid):
    """CPU time of all the process's threads (schedstat's first field)."""
    total = 0
    for path in glob.glob("/proc/%d/task/*/schedstat" % pid):
        try:
            with open(path) as f:
                total += int(f.read().split()[0])
        except (OSError, ValueError, IndexError):
            pass
    return total


def ended(pid):
    """True once the process is gone or a zombie."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "Z"
    except OSError:
        return True


def measure(r, zentrello, templates):
    with xwindow.run_folder(templates) as folder:
        t0 = time.monotonic()
        program = xwindow.start_zentrello(zentrello, folder)
        first_frame = None
        deadline = t0 + xwindow.WINDOW_WAIT
        while time.monotonic() < deadline:
            window = xwindow.find_window(0, focus=False)
            if window is not None and BANNER in xwindow.pixel(window, 20, 20):
                first_frame = (time.monotonic() - t0) * 1000
                break
            time.sleep(0.01)
        if first_frame is None:
            r.stop("no first frame within %d s" % xwindow.WINDOW_WAIT)
        print("start to first frame: %d ms" % first_frame)

        if not xwindow.design_screen_shows(window):
            r.stop("the design screen's marker never blinked")
        c0, w0 = cpu_ns(program.pid), time.monotonic()
        time.sleep(5)
        c1, w1 = cpu_ns(program.pid), time.monotonic()
        cpu_ms, wall_ms = (c1 - c0) / 1e6, (w1 - w0) * 1000
        print("CPU while the design screen waits: %.2f %% of one core (%.1f ms in %d ms)" %
              (100 * cpu_ms / wall_ms, cpu_ms, wall_ms))

        xwindow.give_keyboard(window)
        xwindow.key("alt+n")
        # The key once the completion message has shown long enough to take
        # it; the end is noticed within 2 ms.
        if not xwindow.wait_until(lambda: xwindow.completion_shows(window), xwindow.WINDOW_WAIT):
            r.stop("no completion message after Alt+N")
        time.sleep(xwindow.FRESH_S)
        t_key = time.monotonic()
        xwindow.key("x")
        deadline = t_key + xwindow.END_WAIT
        while not ended(program.pid):
            if time.monotonic() > deadline:
                r.stop("the program did not end after the key on the completion message")
            time.sleep(0.002)
        t_exit = time.monotonic()
        code = program.wait(10)
        print("key on the completion message to exit: %d ms (the wipe's pauses: 585 ms); "
              "exit code %s" % ((t_exit - t_key) * 1000, code))
        paths = [os.path.join(folder, name) for name in job.OUTPUTS]
        if not all(os.path.exists(path) and os.path.getsize(path) > 0 for path in paths):
            r.note("the generation did not write both files")


if __name__ == "__main__":
    xwindow.main("the real program measured", measure)
