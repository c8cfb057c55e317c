#!/usr/bin/python3
"""Figures of the browser edition in headless Chromium, printed and never
judged: the site's size with every file its service worker caches; page load
to the first frame on a first visit and from a warm cache (the service
worker's), each as the time the first picture is put on the canvas and as
the time that frame's rendering ends (layout and paint of the whole page
included), side by side with a bare Emscripten page that draws one 640 x 480
canvas (built beside the site, in bare/) and with the site's own page run by
that bare program (the floor its text, style and service worker set); the
time of the page's main thread while the marker blinks (DevTools
Performance.getMetrics) against the bare page changing as many rows at the
same pace, posting them to a worker, waking alone, and idle; the layout
shift of a first visit in ten windows; the marker's and the line editor
cursor's blink as the canvas shows them; and the wipe's length from the
completion key to the end of the program.

Usage: web_measure.py --site DIR [--bare DIR]. Exit 0 once the figures are printed, 77
(skipped) when Chromium, chromedriver or selenium is missing."""
import argparse
import contextlib
import json
import os
import re
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from support import report  # noqa: E402

try:
    import browser
except ImportError as missing:
    report.skip(str(missing))

# Reads the canvas rectangle arguments[0..3] (x, y, w, h) through the
# canvas's painter, which may draw in a worker where the page cannot read the
# canvas: read(then) calls then(checksum, the time it was read).
READ_RECT = """
    var x = arguments[0], y = arguments[1], w = arguments[2], h = arguments[3];
    function read(then) {
        zentrello.module.web.painter.read(x, y, w, h).then(function (r) {
            var d = r.data, s = 0;
            for (var i = 0; i < d.length; i += 4) s = (s * 31 + d[i] + d[i + 1] * 7) | 0;
            then(s, r.at);
        });
    }
"""
# Records, read after read (one an animation frame at most), whether the
# rectangle changed since the read before; the intervals between changes
# are the blink's halves.
WATCH = READ_RECT + """
    var last = null;
    window.changes = [];
    window.watching = true;
    function sample() {
        if (!window.watching) return;
        read(function (current, at) {
            if (last !== null && current !== last) window.changes.push(at);
            last = current;
            requestAnimationFrame(sample);
        });
    }
    sample();
"""


# Times a key: its keydown (window.keyAt) and the first read in which the
# rectangle x, y, w, h of the canvas has changed (window.keyShownAt).
KEY_TO_CANVAS = READ_RECT + """
    window.keyAt = 0;
    window.keyShownAt = 0;
    var done = arguments[4];
    read(function (before) {
        document.getElementById('screen').addEventListener('keydown', function () {
            window.keyAt = performance.now();
        }, {capture: true, once: true});
        function sample() {
            read(function (current, at) {
                if (window.keyAt > 0 && current !== before) window.keyShownAt = at;
                else requestAnimationFrame(sample);
            });
        }
        sample();
        done();
    });
"""


def task_ms(driver):
    metrics = driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]
    return next(m["value"] for m in metrics if m["name"] == "TaskDuration") * 1000.0


def halves(driver, count):
    """The blink's two halves in ms, as the means of the odd and the even
    intervals between the first `count` changes WATCH records."""
    browser.wait_for(driver, "window.changes.length >= %d" % count, browser.HANG_S,
                     "%d changes of the blinking rectangle" % count)
    changes = driver.execute_script("window.watching = false; return window.changes")[:count]
    gaps = [b - a for a, b in zip(changes, changes[1:])]
    odd, even = gaps[0::2], gaps[1::2]
    mean = lambda xs: sum(xs) / len(xs) if xs else float("nan")
    return mean(odd), mean(even), len(gaps)


# Loads, each way, for the medians of the start-up figures.
LOADS = 11


def cached_files(site):
    """The files the service worker caches (its list), and the worker."""
    with open(os.path.join(site, "sw.js")) as f:
        names = json.loads(re.search(r"var FILES = (\[.*?\]);", f.read()).group(1))
    return names + ["sw.js"]


# Run in every document before its own scripts: after each animation frame's
# callbacks, a message whose handler runs once that frame's style, layout and
# paint are done records the time in window.framesRendered. The same for the
# site and the bare page, so that a page whose first frame also lays out a
# lot of text is not flattered by the time its canvas was written.
AFTER_FRAME = """(function () {
    var request = window.requestAnimationFrame;
    window.framesRendered = [];
    window.requestAnimationFrame = function (callback) {
        return request.call(window, function (now) {
            var channel = new MessageChannel();
            channel.port1.onmessage = function () {
                window.framesRendered.push(performance.now());
            };
            channel.port2.postMessage(0);
            callback(now);
        });
    };
})();"""


def rendered(driver, drawn):
    """When the rendering of the frame that drew at `drawn` ended: the
    page's thread draws the first picture, on the canvas or on the
    stand-in that covers it until the painter's worker has drawn."""
    later = "window.framesRendered.filter(function (t) { return t >= %r; })[0]" % drawn
    return browser.wait_for(driver, later, 5, "the end of the first frame's rendering")


def first_visit(driver, url, first_frame):
    """Page load to the first frame on a first visit: no HTTP cache, no
    service worker, no compiled code kept."""
    driver.get("about:blank")
    origin = url.split("/", 3)[:3]
    driver.execute_cdp_cmd("Network.clearBrowserCache", {})
    driver.execute_cdp_cmd("Storage.clearDataForOrigin",
                           {"origin": "/".join(origin), "storageTypes": "all"})
    driver.get(url)
    return browser.wait_for(driver, first_frame, 20, "the first frame")


def spread(values):
    return "min %.0f / median %.0f / max %.0f" % (min(values), statistics.median(values),
                                                  max(values))


def compare(what, figures, program, reference, aim):
    """One figure as program / reference / ratio: each side's min, median
    and max over the interleaved rounds, and the median of the rounds'
    ratios; `figures` has each page's rounds by its name."""
    ratios = [p / r for p, r in zip(figures[program], figures[reference]) if r > 0]
    print("%s: %s %s ms, %s %s ms, ratio %.2fx (median of %d interleaved rounds; the site's aim "
          "against the bare page: at most %.1fx)" % (what, program, spread(figures[program]), reference,
                                         spread(figures[reference]), statistics.median(ratios),
                                         len(ratios), aim))


# The program of the site's page alone: the bare one, and the service
# worker registered once its picture is up, as the site registers its own.
ALONE_PROGRAM = """<script>var Module = { canvas: document.getElementById("screen") };</script>
<script src="bare_page.js"></script>
<script>
  (function register() {
    if (!window.bareFirstFrameAt) return setTimeout(register, 5);
    if (navigator.serviceWorker) navigator.serviceWorker.register("sw.js");
  })();
</script>
"""


def page_alone(site, bare, folder):
    """Writes in `folder` the site's own page with the bare program in place
    of its own: the page's text, style sheet and service worker, none of its
    scripts, the key list left out as the site leaves it out until its
    first picture. What the page's content costs a load by itself, under
    any program: the floor of the site's figures."""
    for name in os.listdir(site):
        if os.path.isfile(os.path.join(site, name)):
            shutil.copy(os.path.join(site, name), folder)
    for name in ("bare_page.js", "bare_page.wasm"):
        shutil.copy(os.path.join(bare, name), folder)
    with open(os.path.join(site, "index.html")) as f:
        page = f.read()
    page = re.sub(r'<link rel="(?:module)?preload"[^>]*>\n', "", page)
    page = re.sub(r"<script\b.*?</script>\n?", "", page, flags=re.S)
    page = page.replace("<html ", '<html class="keys-later" ', 1)
    page = page.replace("</body>", ALONE_PROGRAM + "</body>")
    with open(os.path.join(folder, "index.html"), "w") as f:
        f.write(page)
    with open(os.path.join(site, "sw.js")) as f:
        worker = f.read()
    worker = worker.replace("var FILES = [", 'var FILES = ["bare_page.js", "bare_page.wasm", ', 1)
    with open(os.path.join(folder, "sw.js"), "w") as f:
        f.write(worker)


SITE_READY = "window.zentrello && zentrello.firstFrameAt()"
BARE_READY = "window.bareFirstFrameAt"


def start_up(driver, pages):
    """Load to the first frame, cold and warm, for `pages`: (name, address,
    the script that gives its first frame's time, whether it has a service
    worker), the site first and the bare page last, the others references
    in between, loaded by turns (A B C A B C ...)."""
    hook = driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                  {"source": AFTER_FRAME})["identifier"]
    firsts = {name: [] for name, _, _, _ in pages}
    ends = {name: [] for name, _, _, _ in pages}
    for _ in range(LOADS):
        for name, address, ready, _ in pages:
            firsts[name].append(first_visit(driver, address, ready))
            ends[name].append(rendered(driver, firsts[name][-1]))
    driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", {"identifier": hook})
    site = pages[0][0]
    print("page load to first frame, first visit: %.0f ms, that frame rendered at %.0f ms "
          "(medians of %d, from navigation start; %s)" %
          (statistics.median(firsts[site]), statistics.median(ends[site]), LOADS,
           " ".join("%.0f" % t for t in firsts[site])))
    if len(pages) == 1:
        print("bare Emscripten page: not built, no comparison")
    # The site against each reference, and each reference between against
    # the bare page: how much of the site's ratio is the floor's.
    references = pages[1:]
    pairs = [(site, name) for name, _, _, _ in references]
    pairs += [(name, pages[-1][0]) for name, _, _, _ in pages[1:-1]]
    for program, reference in pairs:
        compare("cold load to the first frame", firsts, program, reference, 1.5)
        compare("cold load to the end of the first frame's rendering", ends, program, reference,
                1.5)

    # Warm: each page from its service worker, or else from the HTTP cache,
    # by turns, after one load of each.
    for name, address, ready, has_worker in pages:
        driver.get(address)
        browser.wait_for(driver, ready, 20, "the first frame of " + name)
        if has_worker:
            browser.wait_for(driver, "navigator.serviceWorker.controller", 20,
                             "the service worker of %s to take over" % name)
    warms = {name: [] for name, _, _, _ in pages}
    for _ in range(LOADS):
        for name, address, ready, _ in pages:
            driver.get(address)
            warms[name].append(browser.wait_for(driver, ready, 20, "the first frame of " + name))
    print("page load to first frame, warm cache (service worker): %.0f ms (median of %d; %s)" %
          (statistics.median(warms[site]), LOADS, " ".join("%.0f" % t for t in warms[site])))
    source = {name: "its service worker" if has_worker else "the HTTP cache"
              for name, _, _, has_worker in pages}
    for program, reference in pairs:
        compare("warm load to the first frame (%s from %s)" % (reference, source[reference]),
                warms, program, reference, 1.3)


def blinking(driver, url, bare):
    """The page's main thread while the marker blinks, against the bare page
    changing 8 rows at the same pace on its own canvas (?blink), or posting
    them to a worker that draws them (?post, as the site's painter does), a
    timer alone at that pace (?tick) and an idle page. Each page shows in a
    browser of its own, side by side, so every round measures them all over
    the same BLINK_SECONDS: a busy moment of the machine falls on each."""
    pages = [("the site", url, SITE_READY)]
    if bare:
        pages += [("the bare page blinking", bare + "?blink", BARE_READY),
                  ("the bare page posting the rows to a worker at the blink's pace",
                   bare + "?post", "window.barePosting"),
                  ("the bare page waking at the blink's pace", bare + "?tick", BARE_READY),
                  ("the bare page idle", bare, BARE_READY)]
    seen = {name: [] for name, _, _ in pages}
    with contextlib.ExitStack() as others:
        drivers = [driver] + [others.enter_context(browser.chromium()) for _ in pages[1:]]
        for page, (name, address, ready) in zip(drivers, pages):
            page.execute_cdp_cmd("Performance.enable", {})
            page.get(address)
            browser.wait_for(page, ready, 20, "the first frame of " + name)
        # What each start left to do is done within this.
        time.sleep(SETTLE_S)
        for _ in range(BLINK_ROUNDS):
            before = [(task_ms(page), time.monotonic()) for page in drivers]
            time.sleep(BLINK_SECONDS)
            for page, (name, _, _), (task0, t0) in zip(drivers, pages, before):
                task1, t1 = task_ms(page), time.monotonic()
                seen[name].append((task1 - task0) / (t1 - t0))
    site = seen["the site"]
    print("main thread while the marker blinks: %s ms of tasks a second (%d rounds of %.0f s; "
          "aim: at most 2)" % (spread(site), len(site), BLINK_SECONDS))
    for name, _, _ in pages[1:]:
        ratios = [p / r for p, r in zip(site, seen[name]) if r > 0]
        print("  %s: %s ms a second; the site %.1fx that (median of the rounds' ratios)" %
              (name, spread(seen[name]), statistics.median(ratios)))


# Rounds and their length for the figures while the marker blinks, once
# every page has had SETTLE_S after its first frame.
BLINK_ROUNDS = 9
BLINK_SECONDS = 2.0
SETTLE_S = 0.5


# Every layout shift from the document's start (buffered), for the first
# visit's cumulative layout shift.
SHIFTS = """window.layoutShifts = [];
new PerformanceObserver(function (list) {
    list.getEntries().forEach(function (e) {
        if (!e.hadRecentInput) layoutShifts.push(e.value);
    });
}).observe({type: 'layout-shift', buffered: true});"""

# Windows for the layout figures: CSS size, device pixels per CSS pixel,
# and whether it is a phone (mobile, a touch screen).
WINDOWS = [(1920, 937, 1, False), (1366, 768, 1, False), (1280, 720, 1, False),
           (1024, 600, 1, False), (800, 600, 1, False), (700, 500, 1, False),
           (320, 568, 2, True), (390, 844, 3, True), (430, 932, 3, True), (844, 390, 3, True)]


def layout_figures(driver, url):
    """The first visit's layout shift in each window of WINDOWS, and the
    screen's share of a phone's width or height."""
    hook = driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                  {"source": SHIFTS})["identifier"]
    for width, height, ratio, phone in WINDOWS:
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": ratio, "mobile": phone})
        driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                               {"enabled": phone, "maxTouchPoints": 5})
        first_visit(driver, url, SITE_READY)
        # The key list comes in after the first picture: its shift is
        # counted once it is shown and two frames have been rendered.
        browser.wait_for(driver, "!document.documentElement.classList.contains('keys-later')",
                         browser.HANG_S, "the key list shown")
        browser.two_frames(driver)
        shift, screen = driver.execute_script(
            "var r = document.getElementById('screen').getBoundingClientRect();"
            "return [layoutShifts.reduce(function (a, b) { return a + b; }, 0),"
            " [r.width, r.height]]")
        line = "first visit's layout shift at %dx%d: %.4f (aim: under 0.02)" % (
            width, height, shift)
        if phone:
            side, whole = (screen[0], width) if height > width else (screen[1], height)
            line += "; the screen %.0f x %.0f CSS px, %.0f %% of the phone's %s" % (
                screen[0], screen[1], 100.0 * side / whole,
                "width" if height > width else "height")
        print(line)
    driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", {"identifier": hook})
    driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
    driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--bare", help="the bare reference page's folder")
    args = parser.parse_args()
    browser.require_chromium()
    report.main("the browser edition measured", lambda r: measure(r, args))


def measure(r, args):
    names = cached_files(args.site)
    sizes = {name: os.path.getsize(os.path.join(args.site, name)) for name in names}
    print("site size with everything it caches: %d bytes = %.0f KB (aim: under 300 KB; %s)" %
          (sum(sizes.values()), sum(sizes.values()) / 1024.0,
           ", ".join("%s %d" % item for item in sorted(sizes.items()))))
    bare = args.bare if args.bare and os.path.exists(os.path.join(args.bare, "index.html")) \
        else None

    with browser.serve(args.site) as url, browser.chromium() as driver:
        if bare:
            alone = tempfile.mkdtemp(prefix="zentrello-page-alone-")
            page_alone(args.site, bare, alone)
            with browser.serve(bare) as bare_url, browser.serve(alone) as alone_url:
                start_up(driver, [("the site", url, SITE_READY, True),
                                  ("the site's page with the bare program", alone_url,
                                   BARE_READY, True),
                                  ("the bare page", bare_url, BARE_READY, False)])
                blinking(driver, url, bare_url)
            shutil.rmtree(alone)
        else:
            start_up(driver, [("the site", url, SITE_READY, True)])
            blinking(driver, url, None)
        layout_figures(driver, url)
        browser.open_page(driver, url)

        driver.execute_script(WATCH, 95, 140, 9, 161)
        on, off, count = halves(driver, 12)
        print("marker blink on the canvas: %.0f ms and %.0f ms halves (%d changes; "
              "the program: 200 and 150)" % (on, off, count))

        # A key on the form: from its keydown to the canvas showing the marker
        # at the next field (its row at y 165; Up brings it back to 145). The
        # program notices a key at the end of a blink pause (200 or 150 ms),
        # so that pause sets most of it.
        waits = []
        for key, row in (("Down", 165), ("Up", 145)) * 4:
            time.sleep(0.4)
            driver.execute_async_script(KEY_TO_CANVAS, 95, row, 8, 8)
            browser.press(driver, key)
            browser.wait_for(driver, "window.keyShownAt > 0", 5, "the marker at the next field")
            waits.append(driver.execute_script("return window.keyShownAt - window.keyAt"))
        waits.sort()
        print("key on the form to the canvas: median %.0f ms, %.0f to %.0f ms (%d keys; the "
              "blink pauses are 200 and 150 ms, and a key is noticed at the end of one)" %
              (waits[len(waits) // 2], waits[0], waits[-1], len(waits)))

        browser.press(driver, "Return")
        time.sleep(0.5)
        driver.execute_script(WATCH, 235, 140, 275, 14)
        on, off, count = halves(driver, 36)
        print("line editor cursor on the canvas: %.0f ms and %.0f ms halves (%d changes; "
              "the program: 80 and 80)" % (on, off, count))
        browser.press(driver, "Escape")

        for run in range(3):
            if run:
                driver.find_element("id", "restart").click()
                # The files were neither downloaded nor copied: the page asks.
                driver.find_element("id", "restart-anyway").click()
                browser.wait_for(driver, "zentrello.runs == %d && zentrello.firstFrameAt() > 0"
                                 % (run + 1), 20, "the new run")
            browser.press(driver, "alt+n")
            # Keys typed before the completion message is drawn are dropped:
            # the key goes once the program waits for it.
            browser.wait_completion(driver)
            browser.let_read()
            driver.execute_script(
                "document.getElementById('screen').addEventListener('keydown', function () {"
                " window.keyAt = performance.now(); }, {capture: true, once: true});")
            browser.press(driver, "t:x")
            browser.wait_for(driver, "zentrello.endedAt > 0", 10, "the end of the run")
            wipe = driver.execute_script("return zentrello.endedAt - window.keyAt")
            print("wipe, completion key to the end of the program, run %d: %.0f ms "
                  "(the program's delays: 585 ms)" % (run + 1, wipe))


if __name__ == "__main__":
    main()
