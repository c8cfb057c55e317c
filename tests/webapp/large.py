"""A 100 MB template in headless Chromium, a measurement: how long the page's
main thread is blocked at the longest outside the program's own generation
run (the Long Tasks API), printed and never judged. The page must still show
no more than the capped text and offer the whole file, byte for byte what the
desktop program writes. Part of page_checks.py."""
import hashlib
import os
import time

import browser

SIZE = 100 * 1024 * 1024
SHOWN_BYTES = 256 * 1024

# From the page's start: every task of 50 ms or more, [start, duration].
OBSERVE = """
    window.longTasks = [];
    new PerformanceObserver(function (list) {
        list.getEntries().forEach(function (e) { longTasks.push([e.startTime, e.duration]); });
    }).observe({type: 'longtask', buffered: true});
"""


def digest(data):
    return hashlib.sha256(data).hexdigest()[:16]


class LargeTemplate:
    def __init__(self, checks):
        self.checks = checks

    def run(self):
        checks = self.checks
        shipped = checks.shipped()
        # The shipped template's body repeated, and its end directive once.
        body, end = shipped["cMenu.scr"].rsplit(b"\x02#", 1)
        big = body * (SIZE // len(body) + 1) + b"\x02#" + end
        folder = checks.folder_with({"cMenu.scr": big})
        print("template: %d bytes" % len(big))
        with browser.serve(checks.args.site) as url, \
                browser.chromium(checks.downloads) as driver:
            driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": OBSERVE})
            browser.open_page(driver, url)
            started = time.monotonic()
            checks.load(driver, "cMenu.scr", os.path.join(folder, "cMenu.scr"))
            print("loading it: %.1f s until the page shows it" % (time.monotonic() - started))
            browser.wait_for(driver, "document.activeElement.id == 'screen'", browser.HANG_S,
                             "the screen taking the focus back")

            generation_from = driver.execute_script("return performance.now()")
            checks.send(driver, "alt+n")
            browser.wait_completion(driver, 280)
            generation_to = driver.execute_script("return performance.now()")
            browser.let_read()
            print("generation run: %.1f s" % ((generation_to - generation_from) / 1000))
            checks.send(driver, "t:x")
            browser.wait_for(driver, "zentrello.endedAt > 0", 60, "the end of the program")
            browser.wait_for(driver, "zentrello.offeredAt > 0", 60, "the files offered")
            # The long tasks up to now, once their observer has been told.
            browser.two_frames(driver)
            offered = driver.execute_script("return zentrello.endedAt")
            tasks = driver.execute_script("return longTasks")
            outside = [t for t in tasks
                       if t[0] + t[1] < generation_from or t[0] > generation_to]
            inside = [t for t in tasks if t not in outside]
            longest = max(outside, key=lambda t: t[1], default=[0, 0])
            print("longest main-thread block outside generation: %.0f ms at %.0f ms "
                  "(%d blocks of 50 ms or more; aim: none over 200 ms)" %
                  (longest[1], longest[0], len(outside)))
            print("blocks of 50 ms or more, ms from the page's start (generation %.0f-%.0f, "
                  "end %.0f): %s" % (generation_from, generation_to, offered, ", ".join(
                      "%.0f at %.0f" % (t[1], t[0]) for t in tasks)))
            print("longest block inside generation: %.0f ms (%d blocks)" %
                  (max([t[1] for t in inside], default=0), len(inside)))
            print("end of the program to the files offered: %.0f ms" %
                  driver.execute_script("return zentrello.offeredAt - zentrello.endedAt"))
            heap = driver.execute_script(
                "return performance.memory ? performance.memory.usedJSHeapSize : 0")
            print("JavaScript heap afterwards: %.0f MB" % (heap / 1e6))

            shown = driver.execute_script(
                "var b = document.querySelector('#outputs .output');"
                "return [b.querySelector('pre').textContent.length,"
                " (b.querySelector('.more') || {}).textContent || '']")
            want = self.checks.reference(dict(shipped, **{"cMenu.scr": big}),
                                         "alt+n,t:x")
            menu_c = want.get("Menu.c", b"")
            end = SHOWN_BYTES + (menu_c[SHOWN_BYTES - 1:SHOWN_BYTES + 1] == b"\r\n")
            size = len(menu_c)
            more = "\u2026 and %d more bytes: download the file for all of it" % (size - end)
            if shown[0] > SHOWN_BYTES or shown[1] != more:
                checks.fail("Menu.c of %d bytes: %d characters shown and %r after them; want at "
                            "most %d and %r" % (size, shown[0], shown[1], SHOWN_BYTES, more))
            else:
                checks.ok("the text shown stops at %d bytes: %r" % (SHOWN_BYTES, more))
            self.copy(driver, url)
            got = checks.download_all(driver)
            for name in sorted(want):
                if digest(got.get(name, b"")) != digest(want[name]):
                    checks.fail("the download of %s (%d bytes, sha256 %s) differs from the "
                                "desktop's (%d bytes, %s)" % (
                                    name, len(got.get(name, b"")), digest(got.get(name, b"")),
                                    len(want[name]), digest(want[name])))
                else:
                    checks.ok("the download of %s holds all %d bytes the desktop writes" %
                          (name, len(want[name])))

    def copy(self, driver, url):
        """Copy of the 100 MB Menu.c: the longest block of the page's main
        thread from the press to what the button says, and what it says."""
        driver.execute_cdp_cmd("Browser.grantPermissions", {
            "origin": url.rstrip("/"),
            "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
        button = ("document.querySelector('#outputs a[download=\"Menu.c\"]').parentNode"
                  ".querySelector('button.copy')")
        pressed = driver.execute_script("var b = %s; var t = performance.now(); b.click(); "
                                        "return t" % button)
        said = browser.wait_for(driver, "!/^Copy(ing|) /.test(%s.textContent) && %s.textContent"
                                % (button, button), 30, "the Copy button's answer")
        answered = driver.execute_script("return performance.now()")
        browser.two_frames(driver)
        tasks = [t for t in driver.execute_script("return longTasks")
                 if t[0] + t[1] >= pressed and t[0] <= answered]
        print("Copy of the %d MB Menu.c: longest main-thread block %.0f ms (aim: none over "
              "200 ms), the button says %r after %.0f ms" % (
                  SIZE >> 20, max([t[1] for t in tasks], default=0), said, answered - pressed))
        if not said.startswith("Copied") and "too large to copy" not in said:
            self.checks.fail("the Copy button says %r, want Copied or too large" % said)
