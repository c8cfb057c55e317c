#!/usr/bin/python3
"""The page heard by Orca: Chromium (with a window, its accessibility on)
under Xvfb on a private accessibility bus (tests/e2e/support/a11y.py), the
keys typed by xdotool as a user types them, Orca's speech logged and held
against the lines that the window must say too (a11y.HEARD_BY_BOTH), so the
page and the window are heard saying the same words.

Usage: web_orca.py orca --site DIR
Exit 0 when every line is heard in order, 1 when one is not, 77 (skipped)
when Chromium, chromedriver, selenium, the bus or Orca is missing."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from support import a11y, report, xwindow  # noqa: E402

try:
    import browser
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
except ImportError as missing:  # selenium not installed
    report.skip(str(missing))

CASES = ["orca"]
HEARD_WAIT = 60.0  # bounds a hang, never a speed


def chromium_with_window(profile):
    """Chromium under the private Xvfb with its accessibility on: headless,
    it gives the bus nothing."""
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ("--force-renderer-accessibility", "--no-first-run", "--disable-gpu",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--window-size=1024,768", "--user-data-dir=" + profile):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    return webdriver.Chrome(service=Service(browser.find_chromedriver()), options=options)


def check(r, args):
    browser.require_chromium()
    a11y.require()
    a11y.require_orca()
    profile = tempfile.mkdtemp(prefix="zentrello-chromium-")
    try:
        with a11y.private_bus(), a11y.orca() as spoken, browser.serve(args.site) as url:
            tree = a11y.Tree(kinds=("window:",))
            driver = chromium_with_window(profile)
            try:
                browser.open_page(driver, url)
                found = subprocess.run(["xdotool", "search", "--onlyvisible", "--class",
                                        "chromium"], capture_output=True, text=True).stdout.split()
                if not found:
                    r.stop("Chromium's window is not on the display")
                xwindow.give_keyboard(found[-1])
                driver.execute_script("document.getElementById('screen').focus()")
                heard = 0
                for step, keys, wanted in a11y.HEARD_BY_BOTH:
                    if keys:
                        xwindow.send(keys)
                    try:
                        tree.wait_for(lambda: a11y.said_in_order(spoken()[heard:], wanted),
                                      HEARD_WAIT, "Orca's speech at " + step)
                    except report.Failure:
                        pass
                    said = spoken()[heard:]
                    heard = len(spoken())
                    print("--- Orca at %s: %s" % (step, said), flush=True)
                    if a11y.said_in_order(said, wanted):
                        r.ok("Orca says %s at %s" % (wanted, step))
                    else:
                        r.fail("Orca at %s said %s, not %s in that order" % (step, said, wanted))
            finally:
                driver.quit()
    finally:
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=CASES)
    parser.add_argument("--site", required=True)
    arguments = parser.parse_args()
    sys.argv = sys.argv[:1]
    xwindow.main("the page heard by Orca", lambda r: check(r, arguments))
