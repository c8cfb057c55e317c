#!/usr/bin/python3
"""The site as an installed web application in headless Chromium, served
from a sub-path (/sub/zentrello/) as a static host's project page would be:

  offline: load it once, stop the server, load it again, and do a whole job;
           the downloads equal what the desktop program writes.
  update:  load it, rebuild the site with changed files (the last build step
           run again over a copy), load it again with the server up: the new
           files run, the old build's cache is deleted, and the new build
           then works offline.

Usage: web_offline.py CASE --site DIR --tools DIR --templates DIR --pictures DIR
Exit 0 when every check holds, 1 when one fails, 77 (skipped) when
Chromium, chromedriver or selenium is missing."""
import functools
import http.server
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import urllib.error
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from support import job, report  # noqa: E402

try:
    import browser
    import web_checks
except ImportError as missing:
    report.skip(str(missing))

# The cases, for the command line and for CMake, which makes a test of each.
CASES = ["offline", "update"]

SUB_PATH = "sub/zentrello/"
TOP = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))

# The job done offline: a new title and Alt+N; then, once the completion
# line shows (keys typed before it is drawn are dropped), the completion key.
TITLE_KEYS = job.steps(job.PLAIN._replace(title="Made offline"))[0][1]
GENERATE_KEYS = TITLE_KEYS + ",alt+n"
JOB_KEYS = GENERATE_KEYS + ",t:x"

CACHES = """
    var done = arguments[arguments.length - 1];
    caches.keys().then(done, function (e) { done(['error: ' + e]); });
"""

# The registration's workers, for a failure's message: each one's script
# and state, by its role.
WORKERS = """
    var done = arguments[arguments.length - 1];
    navigator.serviceWorker.getRegistration().then(function (r) {
        if (!r) return done('no registration');
        done(['installing', 'waiting', 'active'].map(function (role) {
            var w = r[role];
            return role + ': ' + (w ? w.scriptURL + ' ' + w.state : 'none');
        }).join(', '));
    }, function (e) { done('error: ' + e); });
"""


class Server:
    """A static server of `root` that can be stopped and started again on
    the same port, so that the page's origin stays the same."""

    def __init__(self, root):
        self.handler = functools.partial(browser.QuietHandler, directory=root)
        self.port = 0
        self.server = None

    def start(self):
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", self.port), self.handler)
        self.port = self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        return "http://127.0.0.1:%d/%s" % (self.port, SUB_PATH)

    def stop(self):
        self.server.shutdown()
        self.server.server_close()
        self.server = None


class Checks(web_checks.Checks):
    def served(self, site):
        """A folder that holds `site` at SUB_PATH."""
        root = tempfile.mkdtemp(dir=self.work)
        os.makedirs(os.path.join(root, os.path.dirname(SUB_PATH.rstrip("/"))))
        os.symlink(site, os.path.join(root, SUB_PATH.rstrip("/")))
        return root

    def installed(self, driver, url):
        """Waits until the service worker controls the page and has this
        build's files in its cache; returns the cache's name."""
        browser.wait_for(driver, "navigator.serviceWorker.controller && "
                         "navigator.serviceWorker.controller.state == 'activated'", browser.HANG_S,
                         "the service worker to take over the page")
        build = driver.execute_script("return document.documentElement.dataset.build")
        names = driver.execute_async_script(CACHES)
        mine = [name for name in names if name.endswith(" " + build)]
        if len(mine) != 1 or url not in mine[0]:
            self.fail("after the first load the caches are %r, want one for %s build %s" %
                      (names, url, build))
            return None
        self.ok("the service worker keeps build %s in %r" % (build, mine[0]))
        return mine[0]

    def server_down(self, url):
        try:
            urllib.request.urlopen(url, timeout=2)
        except (urllib.error.URLError, OSError):
            return True
        self.fail("the server still answers at %s" % url)
        return False

    def whole_job(self, driver, what):
        self.send(driver, GENERATE_KEYS)
        # The picture's name is the check's own: offline and update run at once.
        name = what.replace(" ", "_") + "_generated"
        if not self.screen_matches(driver, name, GENERATE_KEYS,
                                   folder=self.folder_with(self.shipped())):
            return
        browser.let_read()
        self.send(driver, "t:x")
        self.wait_end(driver, what)
        got = self.download_all(driver)
        self.compare_files(got, self.reference(self.shipped(), JOB_KEYS), what)

    def offline(self):
        server = Server(self.served(os.path.abspath(self.args.site)))
        with browser.chromium(self.downloads) as driver:
            url = server.start()
            browser.open_page(driver, url)
            self.installed(driver, url)
            server.stop()
            if not self.server_down(url):
                return
            driver.get(url)
            browser.wait_for(driver, "window.zentrello && zentrello.firstFrameAt() > 0", browser.HANG_S,
                             "the first frame with the server stopped")
            self.ok("with the server stopped the page loads and the program starts")
            self.whole_job(driver, "offline")
            self.no_console_errors(driver)

    def update(self):
        site = os.path.join(self.work, "site")
        shutil.copytree(self.args.site, site)
        server = Server(self.served(site))
        with browser.chromium(self.downloads) as driver:
            url = server.start()
            browser.open_page(driver, url)
            old = self.installed(driver, url)
            if not old:
                return
            # A second load of the same build comes from the cache.
            driver.get(url)
            browser.wait_for(driver, "window.zentrello && zentrello.firstFrameAt() > 0",
                             browser.HANG_S, "the second load")

            new_build = rebuild(site)
            driver.get(url)
            browser.wait_for(driver, "window.zentrello && zentrello.firstFrameAt() > 0", browser.HANG_S,
                             "the first frame of the rebuilt site")
            got = driver.execute_script(
                "return [document.documentElement.dataset.build, window.rebuiltMark || 0,"
                " getComputedStyle(document.querySelector('h1')).color]")
            if got != [new_build, 2, "rgb(1, 2, 3)"]:
                self.fail("the load after the rebuild got build %r, zentrello.js mark %r and "
                          "heading colour %r; want the new %r, 2 and rgb(1, 2, 3)" %
                          (got[0], got[1], got[2], new_build))
            else:
                self.ok("the next load after a rebuild runs the new index.html, page.css "
                      "and zentrello.js")
            browser.wait_for(driver, "navigator.serviceWorker.controller && "
                             "navigator.serviceWorker.controller.scriptURL && true", browser.HANG_S,
                             "a controlling worker")
            names = poll_caches(driver, lambda names: old not in names and any(
                name.endswith(" " + new_build) for name in names))
            if old in names or not any(name.endswith(" " + new_build) for name in names):
                self.fail("after the rebuild the caches are %r; want %r gone and one for %s "
                          "(the workers: %s)" %
                          (names, old, new_build, driver.execute_async_script(WORKERS)))
            else:
                self.ok("the old build's cache is deleted, the new one is %r" % names)

            # The new build, now cached, works offline.
            server.stop()
            driver.get(url)
            browser.wait_for(driver, "window.zentrello && zentrello.firstFrameAt() > 0", browser.HANG_S,
                             "the rebuilt site's first frame offline")
            got = driver.execute_script(
                "return [document.documentElement.dataset.build, window.rebuiltMark || 0]")
            if got != [new_build, 2]:
                self.fail("offline after the rebuild: build %r, mark %r, want %r and 2" %
                          (got[0], got[1], new_build))
            self.whole_job(driver, "offline after the rebuild")
            self.no_console_errors(driver)


def poll_caches(driver, good, seconds=browser.HANG_S):
    import time
    deadline = time.monotonic() + seconds
    while True:
        names = driver.execute_async_script(CACHES)
        if good(names) or time.monotonic() > deadline:
            return names
        time.sleep(0.2)


def rebuild(site):
    """Changes page.css and zentrello.js in the copy `site` and runs the
    build's last step again, which writes index.html and sw.js with the new
    build's hash; returns that hash."""
    with open(os.path.join(site, "page.css"), "a") as f:
        f.write("\nhtml body #intro h1 { color: rgb(1, 2, 3); }\n")
    with open(os.path.join(site, "zentrello.js"), "a") as f:
        f.write("\nwindow.rebuiltMark = 2;\n")
    with open(os.path.join(site, "sw.js")) as f:
        files = json.loads(re.search(r"var FILES = (\[.*?\]);", f.read()).group(1))
    files.remove("index.html")
    app = os.path.join(TOP, "scrdsign", "webapp")
    subprocess.run(["cmake", "-DSITE=" + site, "-DPAGE=" + app,
                    "-DREADME=" + os.path.join(TOP, "README.md"),
                    "-DKEYS_SCRIPT=" + os.path.join(TOP, "packaging", "readme_keys.cmake"),
                    "-DFILES=" + ",".join(files), "-P", os.path.join(app, "write_site.cmake")],
                   check=True)
    with open(os.path.join(site, "index.html")) as f:
        return re.search(r'data-build="([0-9a-f]+)"', f.read()).group(1)


def main():
    return browser.run_case(CASES, Checks)


if __name__ == "__main__":
    sys.exit(main())
