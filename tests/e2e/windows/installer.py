#!/usr/bin/python3
"""The installer under Wine in Xvfb, in a fresh Wine prefix: run silently
(/S), it puts the program, its launcher, the templates and the documents in
Program Files\\Zentrello and a Start menu entry that starts the launcher; a
first start from that entry makes Documents\\Zentrello with the templates,
and the generation run writes the programs (Menu.c, Menu.pas) there; a second start
keeps a template the user edited; the uninstall key gives the installed
size; the uninstaller, run silently, removes all that the installer put in
place and leaves Documents\\Zentrello alone. A folder chosen with /D= is
kept: the uninstall entry names it, a second install goes there too (with
no Program Files\\Zentrello made), and an install into yet another folder
removes the first one with its entry's uninstaller. Then the installer run
through its pages as a user would (Enter on each), each page's picture
taken: its last page's "Run Zentrello", checked, starts the program in
Documents\\Zentrello. Last, the uninstaller through its pages removes it.

Runs in a Wine session of its own (tests/windows/wine-session.sh), whose
fresh prefix ZENTRELLO_WINE_PREFIX names.

Usage: installer.py WINE_RUN SETUP_EXE"""
import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from support import job, report, xwindow  # noqa: E402

INSTALLED = ["zentrello.exe", "zentrello-launcher.exe", "README.txt", "LICENSE.txt",
             "FONTS.txt", "uninstall.exe"] + ["templates/" + name for name in job.TEMPLATES]
# Documents\Zentrello after a run: the templates and the programs of the table.
MADE = sorted(job.TEMPLATES + job.OUTPUTS)
UNINSTALL_KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zentrello"
ENTRY = "ProgramData/Microsoft/Windows/Start Menu/Programs/Zentrello.lnk"
WHITE = "#FFFFFF"
LAST_PAGE = "#0000AA"  # a pixel of the installer's last page (x 20, y 280): its side's blue


def ended(r, program, what):
    """Waits for the program started from the Start menu entry to end: Wine's
    start returns as soon as Explorer has started a shortcut, so the end of
    the window is what tells."""
    program.expect_exit(r, xwindow.END_WAIT, what)
    if not xwindow.wait_until(lambda: xwindow.find_window(0, visible=False, focus=False) is None,
                              xwindow.END_WAIT):
        r.stop("%s: the window is still there after %d s" % (what, xwindow.END_WAIT))


class Wine:
    def __init__(self, wine_run, prefix):
        self.wine_run, self.prefix = wine_run, prefix

    def run(self, *args, limit=120):
        return subprocess.run([self.wine_run, self.prefix] + list(args), capture_output=True,
                              timeout=limit, stdin=subprocess.DEVNULL)

    def start(self, *args):
        return xwindow.Program([self.wine_run, self.prefix] + list(args), self.prefix)

    def path(self, windows_path):
        """The Linux path of a path under drive C."""
        return os.path.join(self.prefix, "drive_c", windows_path)


def first_start(r, wine, documents):
    """Starts the Start menu entry as Explorer would, and runs the job's
    shortest form: Alt+N and a key."""
    program = wine.start("start", "/wait", "C:\\" + ENTRY.replace("/", "\\"))
    window = xwindow.find_window(60)
    if window is None:
        r.stop("no window from the Start menu entry within 60 s\n" + program.output())
    xwindow.key("alt+n")
    if not xwindow.wait_until(lambda: WHITE in xwindow.pixel(window, 200, 250),
                              xwindow.WINDOW_WAIT):
        r.stop("no completion line from the Start menu entry's run\n" + program.output())
    time.sleep(xwindow.FRESH_S)
    xwindow.key("x")
    ended(r, program, "the Start menu entry's run")
    names = sorted(os.listdir(documents)) if os.path.isdir(documents) else []
    want = MADE
    if names != want:
        r.stop("Documents\\Zentrello holds %s, want %s" % (names, want))
    r.ok("the first start from the Start menu made Documents\\Zentrello and wrote every program")


def second_start_keeps_template(r, wine, documents):
    edited = os.path.join(documents, "cMenu.scr")
    with open(edited, "wb") as f:
        f.write(b"my own template\r\n")
    program = wine.start("start", "/wait", "C:\\" + ENTRY.replace("/", "\\"))
    window = xwindow.find_window(60)
    if window is None:
        r.stop("no window at the second start\n" + program.output())
    time.sleep(0.5)
    xwindow.give_keyboard(window)
    xwindow.key("Escape")
    ended(r, program, "Escape at the second start")
    with open(edited, "rb") as f:
        if f.read() != b"my own template\r\n":
            r.fail("the second start replaced the user's cMenu.scr")
        else:
            r.ok("a template already in Documents\\Zentrello is kept")


def estimated_size(r, wine, folder):
    """The uninstall key's EstimatedSize is the installed files' size in KB."""
    query = wine.run("reg", "query", UNINSTALL_KEY, "/v", "EstimatedSize", "/reg:64")
    found = re.search(rb"EstimatedSize\s+REG_DWORD\s+0x([0-9a-fA-F]+)", query.stdout)
    if not found:
        return r.fail("the uninstall key has no EstimatedSize: %r" % query.stdout[-300:])
    kb = int(found.group(1), 16)
    files = sum(os.path.getsize(os.path.join(top, name))
                for top, _, names in os.walk(folder) for name in names)
    # Windows counts in whole KB; the installer's sum may round either way.
    if abs(kb - files / 1024) > 1:
        r.fail("EstimatedSize is %d KB, the installed files are %.1f KB" % (kb, files / 1024))
    else:
        r.ok("the uninstall key's EstimatedSize is %d KB, the installed files' size" % kb)


def registry_value(wine, name):
    """A string value of the uninstall entry, or None where there is none."""
    query = wine.run("reg", "query", UNINSTALL_KEY, "/v", name, "/reg:64")
    found = re.search(name.encode() + rb"\s+REG_SZ\s+([^\r\n]*)", query.stdout)
    return found.group(1).decode("utf-8", "replace").strip() if found else None


def entry_names(r, wine, windows_folder, what):
    """Checks that the uninstall entry names `windows_folder` as the
    install's folder and its uninstaller as in that folder."""
    location = registry_value(wine, "InstallLocation")
    uninstall = registry_value(wine, "UninstallString")
    want = '"%s\\uninstall.exe"' % windows_folder
    if location is None or location.lower() != windows_folder.lower() or \
            uninstall is None or uninstall.lower() != want.lower():
        r.fail("%s: the uninstall entry gives InstallLocation %r and UninstallString %r, want %r"
               " and %r" % (what, location, uninstall, windows_folder, want))
        return False
    return True


def holds_install(folder):
    return all(os.path.isfile(os.path.join(folder, name)) for name in INSTALLED)


def keeps_custom_folder(r, wine, setup):
    """setup /S /D=FOLDER installs into FOLDER (NSIS takes /D= unquoted, so
    the folders here have no blanks); setup /S again finds it
    through the uninstall entry and installs over it; /D= with another
    folder moves the install there, the first folder and its files removed
    by their own uninstaller; the last uninstaller leaves nothing."""
    tools, other = "C:\\Tools\\Zentrello", "C:\\Apps\\Zentrello"
    tools_path, other_path = wine.path("Tools/Zentrello"), wine.path("Apps/Zentrello")
    program_files = wine.path("Program Files/Zentrello")
    if wine.run(setup, "/S", "/D=" + tools, limit=240).returncode != 0:
        r.stop("the installer with /D=%s failed" % tools)
    if not holds_install(tools_path) or not entry_names(r, wine, tools, "/D=" + tools):
        r.stop("/D=%s: the install is not all there (%s)" % (
            tools, " ".join(sorted(os.listdir(tools_path))) if os.path.isdir(tools_path) else
            "no folder"))
    # The second install writes its files anew: older times show that it did.
    os.utime(os.path.join(tools_path, "README.txt"), (0, 0))
    if wine.run(setup, "/S", limit=240).returncode != 0:
        r.stop("the second installer run failed")
    if os.path.exists(program_files):
        r.fail("a second install without /D= went to Program Files\\Zentrello, not %s" % tools)
    elif os.path.getmtime(os.path.join(tools_path, "README.txt")) == 0 or \
            not entry_names(r, wine, tools, "the second install"):
        r.fail("the second install did not install over %s" % tools)
    else:
        r.ok("a second install goes to the folder of the first, %s, and keeps its entry" % tools)
    if wine.run(setup, "/S", "/D=" + other, limit=240).returncode != 0:
        r.stop("the installer with /D=%s failed" % other)
    if not holds_install(other_path) or not entry_names(r, wine, other, "/D=" + other):
        r.fail("/D=%s: the install did not move there" % other)
    elif os.path.exists(tools_path):
        r.fail("installed into %s, the earlier %s is left with %s" % (
            other, tools, " ".join(sorted(os.listdir(tools_path)))))
    else:
        r.ok("an install into another folder removes the first install (%s) and its files" % tools)
    wine.run(other + "\\uninstall.exe", "/S")
    xwindow.wait_until(lambda: not os.path.exists(other_path), xwindow.WINDOW_WAIT)
    if os.path.exists(other_path) or registry_value(wine, "InstallLocation") is not None:
        r.fail("the uninstaller of %s left its folder or the uninstall entry" % other)
    else:
        r.ok("its uninstaller removes %s and the uninstall entry" % other)


def named_window(title):
    """The visible window whose name starts with `title`, or None."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^" + title],
                           capture_output=True, text=True)
    return found.stdout.split()[0] if found.stdout.split() else None


def setup_window():
    return named_window("Zentrello 1.01 Setup")


def run_through_pages(r, wine, setup, documents, pictures):
    """The installer with its pages: Enter installs into the folder offered,
    Enter on the last page, with "Run Zentrello" checked, finishes and starts
    the program, which works in Documents\\Zentrello."""
    shutil.rmtree(documents, ignore_errors=True)
    os.makedirs(pictures, exist_ok=True)
    installer = wine.start(setup)
    window = report.wait_for(setup_window, 60, "the installer's window")
    xwindow.give_keyboard(window)
    time.sleep(1.0)  # the page's buttons take Enter once it has drawn
    xwindow.screenshot(window, os.path.join(pictures, "installer_folder_page.png"))
    xwindow.key("Return")
    # The last page is known by its picture down the left side, dark blue
    # where the folder page is light grey.
    report.wait_for(lambda: LAST_PAGE in xwindow.pixel(window, 20, 280), 120,
                    "the installer's last page", interval=0.2)
    time.sleep(1.0)
    xwindow.screenshot(window, os.path.join(pictures, "installer_last_page.png"))
    xwindow.give_keyboard(window)
    xwindow.key("Return")
    program_window = xwindow.find_window(60)
    if program_window is None:
        r.stop("Enter on the last page started no Zentrello window\n" + installer.output())
    time.sleep(0.5)
    xwindow.key("Escape")
    xwindow.wait_until(lambda: xwindow.find_window(0, visible=False, focus=False) is None,
                       xwindow.END_WAIT)
    names = sorted(os.listdir(documents)) if os.path.isdir(documents) else []
    if names != sorted(job.TEMPLATES):
        r.fail("the program the last page started made Documents\\Zentrello with %s" % names)
    else:
        r.ok("\"Run Zentrello\" on the last page started the program in Documents\\Zentrello")


def uninstall_through_pages(r, wine, pictures):
    """The uninstaller with its pages, as Settings > Apps starts it: Enter
    on its first page removes the program's folder; Enter on the last
    closes it. Each page's picture is taken."""
    folder = wine.path("Program Files/Zentrello")
    wine.start("C:\\Program Files\\Zentrello\\uninstall.exe")
    window = report.wait_for(lambda: named_window("Zentrello 1.01 Uninstall"), 60,
                             "the uninstaller's window")
    xwindow.give_keyboard(window)
    time.sleep(1.0)  # as the installer's: Enter is taken once the page has drawn
    xwindow.screenshot(window, os.path.join(pictures, "uninstaller_first_page.png"))
    xwindow.key("Return")
    if not xwindow.wait_until(lambda: not os.path.exists(folder), 120):
        r.fail("Enter on the uninstaller's first page left %s" % folder)
        return
    time.sleep(1.0)
    xwindow.screenshot(window, os.path.join(pictures, "uninstaller_last_page.png"))
    xwindow.give_keyboard(window)
    xwindow.key("Return")
    r.ok("the uninstaller's pages removed the program's folder")


def check(r, wine_run, setup):
    prefix = os.environ["ZENTRELLO_WINE_PREFIX"]
    wine = Wine(wine_run, prefix)
    installed = wine.run(setup, "/S", limit=240)
    if installed.returncode == 77:
        raise SystemExit(77)
    if installed.returncode != 0:
        r.stop("the installer ended with exit code %d" % installed.returncode)
    folder = wine.path("Program Files/Zentrello")
    missing = [name for name in INSTALLED if not os.path.isfile(os.path.join(folder, name))]
    if missing:
        r.stop("not installed: " + " ".join(missing))
    with open(os.path.join(folder, "zentrello.exe"), "rb") as f, \
            open(os.path.join(os.path.dirname(setup), "zentrello.exe"), "rb") as g:
        if f.read() != g.read():
            r.fail("the installed zentrello.exe is not the one built")
    r.ok("installed into Program Files\\Zentrello: " + ", ".join(INSTALLED))
    entry = wine.path(ENTRY)
    if not os.path.isfile(entry):
        r.stop("no Start menu entry " + ENTRY)
    with open(entry, "rb") as f:
        link = f.read()
    if b"zentrello-launcher.exe" not in link and \
            "zentrello-launcher.exe".encode("utf-16-le") not in link:
        r.fail("the Start menu entry does not start the launcher")
    else:
        r.ok("the Start menu entry starts the launcher")

    # Wine's Documents is the prefix's home folder (tests/windows/wine-run.sh).
    documents = os.path.join(prefix + "-home", "Zentrello")
    first_start(r, wine, documents)
    second_start_keeps_template(r, wine, documents)
    estimated_size(r, wine, folder)

    removed = wine.run("C:\\Program Files\\Zentrello\\uninstall.exe", "/S")
    if removed.returncode != 0:
        r.stop("the uninstaller ended with exit code %d" % removed.returncode)
    # The uninstaller runs from a copy of itself and returns at once.
    xwindow.wait_until(lambda: not os.path.exists(folder) and not os.path.exists(entry),
                       xwindow.WINDOW_WAIT)
    left = [path for path in (folder, entry) if os.path.exists(path)]
    if left:
        r.fail("the uninstaller left %s%s" % (", ".join(left), "".join(
            " (holding %s)" % " ".join(sorted(os.listdir(path))) for path in left
            if os.path.isdir(path))))
    else:
        r.ok("the uninstaller removed the program's folder and the Start menu entry")
    names = sorted(os.listdir(documents)) if os.path.isdir(documents) else []
    if names != MADE:
        r.fail("after uninstalling, Documents\\Zentrello holds %s" % names)
    else:
        r.ok("Documents\\Zentrello is left as it was")
    keeps_custom_folder(r, wine, setup)
    pictures = os.environ.get("ZENTRELLO_PICTURES", prefix)
    run_through_pages(r, wine, setup, documents, pictures)
    uninstall_through_pages(r, wine, pictures)


if __name__ == "__main__":
    xwindow.main("the Windows installer", check)
