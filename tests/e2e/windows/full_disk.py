#!/usr/bin/python3
"""zentrello.exe under Wine in Xvfb, in a folder on a disk with a few
kilobytes left: a small tmpfs that this check mounts (as root; skipped
where it cannot). Writing an output fills the disk part of the way, and the
next write is refused. Each pop-up must be what the desktop program draws
on a full disk ("Menu.c: disk full", then "Menu.pas: disk full"): the
window equals the headless program's picture after the same keys, run in
the same folder. After the keys the program ends with exit code 0, the old
Menu.c is as it was and no other file is left.

Usage: full_disk.py ZENTRELLO CHECKER TEMPLATE_DIR PICTURE_DIR"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from support import job, report, xwindow  # noqa: E402

DISK = 256 * 1024  # the tmpfs's size
LEFT = 8 * 1024    # bytes left free once the templates and the filler are in
OLD = b"old Menu.c\r\n"
KEPT = set(job.TEMPLATES) | {"filler", "Menu.c", "stdout.txt", "stderr.txt"}


def mounted_disk():
    """A fresh folder with a small tmpfs mounted on it; skips the check
    when it cannot be mounted."""
    folder = tempfile.mkdtemp(prefix="zentrello-full-disk-")
    mount = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%d,mode=0755" % DISK,
                            "zentrello-full-disk", folder], capture_output=True, text=True)
    if mount.returncode != 0:
        os.rmdir(folder)
        report.skip("no tmpfs can be mounted here (%s)" % (mount.stderr.strip() or "not root"))
    return folder


def fill(folder, templates):
    """The templates, the old Menu.c, and a filler that leaves LEFT bytes
    free: less than either output needs, more than one write takes whole."""
    for name in job.TEMPLATES:
        shutil.copy(os.path.join(templates, name), folder)
    with open(os.path.join(folder, "Menu.c"), "wb") as f:
        f.write(OLD)
    # The program's stdout.txt and stderr.txt come next: empty, they take
    # no blocks.
    disk = os.statvfs(folder)
    with open(os.path.join(folder, "filler"), "wb") as f:
        f.write(b"\0" * (disk.f_bavail * disk.f_frsize - LEFT))


def same_as_headless(r, window, checker, folder, pictures, name, keys):
    """Waits until the window shows what the headless program draws after
    `keys` in this folder."""
    shot = os.path.join(pictures, "full_disk_%s.png" % name)
    compared = None
    deadline = time.monotonic() + xwindow.WINDOW_WAIT
    while time.monotonic() < deadline:
        time.sleep(0.25)
        if not xwindow.screenshot(window, shot):
            continue
        compared = subprocess.run([checker, shot, keys], cwd=folder, capture_output=True,
                                  text=True)
        if compared.returncode == 0:
            r.ok("%s: the window equals the desktop program's picture" % name)
            return
    if compared is not None:
        print(compared.stdout, end="")
    r.stop("%s: the window differs from the desktop program's (screenshot %s)" % (name, shot))


def check(r, zentrello, checker, templates, pictures):
    os.makedirs(pictures, exist_ok=True)
    folder = mounted_disk()
    try:
        fill(folder, templates)
        program, window = xwindow.open_window(r, [zentrello], folder, xwindow.SCALE_ONE)
        time.sleep(0.3)
        xwindow.key("alt+n")
        same_as_headless(r, window, checker, folder, pictures, "Menu.c", "alt+n")
        time.sleep(0.5)  # a message takes only a key pressed after it has shown
        xwindow.key("Return")
        same_as_headless(r, window, checker, folder, pictures, "Menu.pas", "alt+n,Return")
        time.sleep(0.5)
        xwindow.key("Return")
        if xwindow.close_completion(program, window, "Return") is None:
            r.stop("the program did not end after the completion line\n" + program.output())
        code = program.wait(0)
        if code != 0:
            r.fail("exit code %s, want 0" % xwindow.exit_text(code))
        with open(os.path.join(folder, "Menu.c"), "rb") as f:
            if f.read() != OLD:
                r.fail("the old Menu.c changed")
        left = sorted(set(os.listdir(folder)) - KEPT)
        if left:
            r.fail("files left behind: " + " ".join(left))
        if not r.failures:
            r.ok("the old Menu.c kept, no other file left, exit code 0")
    finally:
        # Lazily: a Wine process started from the folder may keep it as its
        # current one for a moment after the program ends.
        subprocess.run(["umount", "--lazy", folder])
        os.rmdir(folder)


if __name__ == "__main__":
    xwindow.main("a full disk under Wine says so", check)
