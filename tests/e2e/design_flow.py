#!/usr/bin/python3
"""The whole job in a real window under Xvfb, driven by xdotool: edit the
three texts and the five colours, checking the window after each edit
against the program's own drawing and the preview's pixels; Alt+N and a key;
the files hold the values, both programs compile and run, the process exits
0. Then a second run: Escape at the start leaves no file behind and exits 0.

Usage: design_flow.py ZENTRELLO CHECKER TEMPLATE_DIR PICTURE_DIR"""
import os
import subprocess
import time

from support import job, programs, xwindow

TEXTS = job.PLAIN


def start(r, zentrello, folder):
    return xwindow.open_window(r, [zentrello], folder, xwindow.SCALE_ONE)


def step(r, window, checker, folder, pictures, name, keys, pixels):
    """Waits (the line editor takes one key each 160 ms) until the window
    shows what the program draws after `keys`, all keys so far, with the
    listed preview pixels."""
    shot = os.path.join(pictures, "design_%s.png" % name)
    deadline = time.monotonic() + xwindow.WINDOW_WAIT
    while time.monotonic() < deadline:
        time.sleep(0.25)
        if not xwindow.screenshot(window, shot):
            continue
        compared = subprocess.run([checker, shot, keys] + pixels, cwd=folder,
                                  capture_output=True, text=True)
        if compared.returncode == 0:
            r.ok(name)
            return
    print(compared.stdout, end="")
    r.stop("after the %s edit the window differs (screenshot %s)" % (name, shot))


def files_hold_texts(r, folder):
    pascal_author = TEXTS.author.replace("'", "''")
    wants = [("Menu.c", TEXTS.title, "the title"), ("Menu.c", TEXTS.author, "the author"),
             ("Menu.pas", pascal_author, "the author"), ("Menu.pas", TEXTS.prompt, "the prompt")]
    for name, text, what in wants:
        path = os.path.join(folder, name)
        if not os.path.exists(path) or os.path.getsize(path) == 0:
            r.stop("%s was not written" % name)
        with open(path, "rb") as f:
            if text.encode("cp437") not in f.read():
                r.fail("%s lacks %s" % (name, what))


def check(r, zentrello, checker, templates, pictures):
    os.makedirs(pictures, exist_ok=True)
    with xwindow.run_folder(templates) as folder:
        program, window = start(r, zentrello, folder)
        keys = []
        for name, step_keys, pixels in job.steps(TEXTS):
            xwindow.send(step_keys)
            keys.append(step_keys)
            step(r, window, checker, folder, pictures, name, ",".join(keys), pixels)

        xwindow.key("alt+n")
        xwindow.wait_until(lambda: xwindow.completion_shows(window), xwindow.WINDOW_WAIT)
        xwindow.screenshot(window, os.path.join(pictures, "design_generated.png"))
        if xwindow.close_completion(program, window) is None:
            r.stop("the program did not end after Alt+N and a key\n" + program.output())
        program.expect_exit(r, xwindow.END_WAIT, "after Alt+N and a key")
        files_hold_texts(r, folder)
        if programs.compile_and_run(folder, TEXTS.title.encode("cp437"), r) == 0:
            r.ok("generated, compiled and ran the programs")

        for name in job.OUTPUTS:
            os.remove(os.path.join(folder, name))
        program, window = start(r, zentrello, folder)
        xwindow.key("Escape")
        program.expect_exit(r, xwindow.END_WAIT, "Escape at the start")
        if any(os.path.exists(os.path.join(folder, name)) for name in job.OUTPUTS):
            r.fail("Escape at the start left a file behind")
        else:
            r.ok("Escape at the start writes nothing")


if __name__ == "__main__":
    xwindow.main("the whole job in a real window", check)
