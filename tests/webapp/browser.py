"""The site in headless Chromium, driven by Debian's chromedriver through
selenium: a local static server, a fresh browser profile, real key events,
and the canvas read back through its painter. Shared by the web checks."""
import argparse
import base64
import contextlib
import functools
import http.server
import os
import shutil
import tempfile
import threading
import time
import traceback
import zlib

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys
from support import job, report

WIDTH, HEIGHT = 640, 480

# How long a check waits for something the page does at once: only a hang
# takes this long. On a machine running many browsers and programs at once
# a page may stall for seconds, so a wait never stands for a timing figure.
HANG_S = 60

# A message of the generation run closes only on a key pressed once it has
# shown for 300 ms: a check that has seen one waits this long before its key.
MESSAGE_READ_S = 0.35


def let_read():
    """Waits until the message on the screen takes a key."""
    time.sleep(MESSAGE_READ_S)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".js": "text/javascript",
                             ".webmanifest": "application/manifest+json"})

    def log_message(self, *args):
        pass


@contextlib.contextmanager
def serve(site):
    """Serves `site` on 127.0.0.1 at a free port; yields the base URL."""
    handler = functools.partial(QuietHandler, directory=site)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield "http://127.0.0.1:%d/" % server.server_address[1]
    finally:
        server.shutdown()
        server.server_close()


def find_chromedriver():
    for path in ("/usr/bin/chromedriver", shutil.which("chromedriver")):
        if path and os.path.exists(path):
            return path
    return None


def require_chromium():
    """Skips the check without Debian's chromium and chromium-driver."""
    if not os.path.exists("/usr/bin/chromium") or not find_chromedriver():
        report.skip("Debian's chromium and chromium-driver are needed")


def tail(path, lines=40):
    """The last `lines` lines of a log file, or why there are none."""
    try:
        with open(path, errors="replace") as f:
            return "".join(f.readlines()[-lines:]) or "(empty)"
    except OSError as error:
        return "(none: %s)" % error.strerror


@contextlib.contextmanager
def chromium(downloads=None, flags=()):
    """Headless Debian Chromium with a fresh profile and extra command-line
    `flags`; yields the driver. The browser log keeps every level."""
    profile = tempfile.mkdtemp(prefix="zentrello-chromium-")
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--window-size=1280,1024",
                 "--user-data-dir=" + profile) + tuple(flags):
        options.add_argument(flag)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    if downloads:
        options.add_experimental_option("prefs", {
            "download.default_directory": downloads,
            "download.prompt_for_download": False,
        })
    # chromedriver's log with Chromium's own output in it, and what
    # chromedriver prints: a browser that does not start says why in the
    # failure.
    log, output = os.path.join(profile, "chromedriver.log"), os.path.join(profile, "output.txt")
    printed = open(output, "wb")
    service = Service(find_chromedriver(), log_path=log, log_file=printed,
                      service_args=["--enable-chrome-logs"])
    try:
        driver = webdriver.Chrome(service=service, options=options)
    except Exception as error:
        printed.close()
        said = "".join("\n--- %s:\n%s" % (what, tail(path)) for what, path in (
            ("chromedriver's log, Chromium's output in it", log),
            ("what chromedriver printed", output)))
        shutil.rmtree(profile, ignore_errors=True)
        message = str(error).split("\nStacktrace:")[0].strip()
        raise report.Failure("Chromium did not start under chromedriver: %s: %s%s" %
                             (type(error).__name__, message, said)) from error
    try:
        if downloads:
            driver.execute_cdp_cmd("Page.setDownloadBehavior",
                                   {"behavior": "allow", "downloadPath": downloads})
        yield driver
    finally:
        driver.quit()
        printed.close()
        shutil.rmtree(profile, ignore_errors=True)


def wait_for(driver, script, timeout=HANG_S, what="condition"):
    """Polls a JavaScript expression until it is truthy; returns its value.
    A timeout ends the check with a FAIL line (report.Failure)."""
    return report.wait_for(lambda: driver.execute_script("return " + script), timeout,
                           "%s (%s)" % (what, script))


# True once a generation run shows its completion line: every file of the
# table is written and the program waits for a key (on the form it waits for
# one between blinks too, so the wait alone says nothing).
COMPLETION = ("zentrello.module.web.keyWaiter !== null && %r.every("
              "function (name) { return zentrello.module.FS.analyzePath('/menus/' + name)"
              ".exists; })" % list(job.OUTPUTS))


def wait_completion(driver, timeout=HANG_S):
    """Waits for the completion line of a run that writes every file."""
    wait_for(driver, COMPLETION, timeout, "the completion message")


# The page folds its template rows away behind their button in every window
# when the table has more of them than its controls' line holds.
FOLDING = len(job.TEMPLATES) > 2


def show_templates(driver):
    """Opens the folded template rows, where their button shows, so that
    their controls can be reached."""
    driver.execute_script(
        "var t = document.getElementById('templates-toggle');"
        "if (t.offsetParent && t.getAttribute('aria-expanded') !== 'true') t.click();")


def two_frames(driver):
    """Returns once two frames have been rendered after the call, and the
    tasks queued by then (an observer's callbacks) have run: the page, which
    has no transitions, then shows a change whole."""
    driver.execute_async_script(
        "var done = arguments[0]; requestAnimationFrame(function () {"
        " requestAnimationFrame(function () { setTimeout(done, 0); }); });")


def open_page(driver, url):
    driver.get(url)
    wait_for(driver, "window.zentrello && zentrello.firstFrameAt() > 0", HANG_S,
             "the first frame on the canvas")


def canvas_rgb(driver):
    """The canvas's 640 x 480 pixels as bytes R, G, B a pixel, as it shows
    them: read by its painter, which may draw in a worker, where the page
    cannot read the canvas itself."""
    data = driver.execute_async_script("""
        var done = arguments[0];
        var c = document.getElementById('screen');
        if (c.width != 640 || c.height != 480) return done('size ' + c.width + 'x' + c.height);
        zentrello.module.web.painter.read(0, 0, 640, 480).then(function (r) {
            var d = r.data, rgb = new Uint8Array(640 * 480 * 3);
            for (var i = 0, j = 0; i < d.length; i += 4) {
                rgb[j++] = d[i]; rgb[j++] = d[i + 1]; rgb[j++] = d[i + 2];
            }
            var s = '';
            for (var k = 0; k < rgb.length; k += 8192)
                s += String.fromCharCode.apply(null, rgb.subarray(k, k + 8192));
            done(btoa(s));
        });""")
    if data.startswith("size "):
        raise AssertionError("canvas backing store is " + data[5:] + ", want 640x480")
    return base64.b64decode(data)


def write_png(path, rgb):
    """Writes 640 x 480 RGB bytes as a PNG, for the pixel checkers."""
    def chunk(kind, body):
        crc = zlib.crc32(kind + body) & 0xFFFFFFFF
        return len(body).to_bytes(4, "big") + kind + body + crc.to_bytes(4, "big")
    rows = b"".join(b"\0" + rgb[y * WIDTH * 3:(y + 1) * WIDTH * 3] for y in range(HEIGHT))
    header = WIDTH.to_bytes(4, "big") + HEIGHT.to_bytes(4, "big") + bytes([8, 2, 0, 0, 0])
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


# The key names of the e2e checkers (xdotool's), as WebDriver keys.
KEY_NAMES = {
    "Return": Keys.ENTER, "Escape": Keys.ESCAPE, "BackSpace": Keys.BACKSPACE,
    "space": Keys.SPACE, "Tab": Keys.TAB, "Up": Keys.ARROW_UP, "Down": Keys.ARROW_DOWN,
    "Left": Keys.ARROW_LEFT, "Right": Keys.ARROW_RIGHT, "F4": Keys.F4,
}


def press(driver, token):
    """Sends one checker key token as real key events to the focused canvas:
    a key name, alt+LETTER, or t:TEXT typed one character at a time."""
    actions = ActionChains(driver)
    if token.startswith("t:"):
        for ch in token[2:]:
            actions.send_keys(ch)
    elif token.startswith("alt+"):
        key = KEY_NAMES.get(token[4:], token[4:])
        actions.key_down(Keys.ALT).send_keys(key).key_up(Keys.ALT)
    else:
        actions.send_keys(KEY_NAMES[token])
    actions.perform()


def run_case(cases, make_checks, options=("tools", "templates", "pictures")):
    """The command line of every browser check: CASE --site DIR and the
    folders `options` name. Runs the case (its method of the checks that
    make_checks(args) gives, "-" read as "_"), removes the checks' work
    folder, and gives the exit code of their report."""
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=cases)
    parser.add_argument("--site", required=True)
    for option in options:
        parser.add_argument("--" + option, required=True)
    args = parser.parse_args()
    require_chromium()
    if not os.path.exists(os.path.join(args.site, "index.html")):
        missing = report.Report(args.case)
        missing.fail("no site in %s (build it with bash scripts/web.sh --build)" % args.site)
        return missing.finish()
    checks = make_checks(args)
    try:
        getattr(checks, args.case.replace("-", "_"))()
    except report.Stop:
        pass
    except report.Failure as failure:
        checks.fail(str(failure))
    except Exception as error:  # a fault of the check itself, or of the browser
        traceback.print_exc()
        checks.fail("%s: %s" % (type(error).__name__, error))
    finally:
        if getattr(checks, "work", None):
            shutil.rmtree(checks.work, ignore_errors=True)
    return checks.finish()
