#!/usr/bin/python3
"""Figures of the browser edition in headless Chromium, printed and never
judged: the site's size, page load to the first frame, the CPU of the page's
main thread while the marker blinks (DevTools Performance.getMetrics), the
marker's and the line editor cursor's blink as the canvas shows them, and the
wipe's length from the completion key to the end of the program.

Usage: web_measure.py --site DIR. Exit 0 once the figures are printed, 77
(skipped) when Chromium, chromedriver or selenium is missing."""
import argparse
import os
import sys
import time

try:
    import browser
except ImportError as missing:
    print("skipped: %s" % missing)
    sys.exit(77)

# Records, at every animation frame, whether a canvas rectangle changed since
# the frame before; the intervals between changes are the blink's halves.
WATCH = """
    var c = document.getElementById('screen').getContext('2d');
    var x = arguments[0], y = arguments[1], w = arguments[2], h = arguments[3];
    var last = null;
    window.changes = [];
    window.watching = true;
    function sample(now) {
        if (!window.watching) return;
        var d = c.getImageData(x, y, w, h).data, sum = 0;
        for (var i = 0; i < d.length; i += 4) sum = (sum * 31 + d[i] + d[i + 1] * 7) | 0;
        if (last !== null && sum !== last) window.changes.push(now);
        last = sum;
        requestAnimationFrame(sample);
    }
    requestAnimationFrame(sample);
"""


def task_ms(driver):
    metrics = driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]
    return next(m["value"] for m in metrics if m["name"] == "TaskDuration") * 1000.0


def halves(driver, seconds):
    time.sleep(seconds)
    changes = driver.execute_script("window.watching = false; return window.changes")
    gaps = [b - a for a, b in zip(changes, changes[1:])]
    odd, even = gaps[0::2], gaps[1::2]
    mean = lambda xs: sum(xs) / len(xs) if xs else float("nan")
    return mean(odd), mean(even), len(gaps)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    args = parser.parse_args()
    if not os.path.exists("/usr/bin/chromium") or not browser.find_chromedriver():
        print("skipped: Debian's chromium and chromium-driver are needed")
        return 77
    size = sum(os.path.getsize(os.path.join(args.site, name)) for name in os.listdir(args.site))
    print("site size: %d bytes in %s (%s)" % (size, args.site, ", ".join(sorted(
        "%s %d" % (n, os.path.getsize(os.path.join(args.site, n)))
        for n in os.listdir(args.site)))))

    with browser.serve(args.site) as url, browser.chromium() as driver:
        browser.open_page(driver, url)
        first = driver.execute_script("return zentrello.firstFrameAt()")
        print("page load to first frame: %.0f ms (from navigation start)" % first)

        driver.execute_cdp_cmd("Performance.enable", {})
        time.sleep(1)
        before, start = task_ms(driver), time.monotonic()
        time.sleep(5)
        after, took = task_ms(driver), time.monotonic() - start
        print("main thread while the marker blinks: %.1f ms of tasks in %.1f s = %.2f %% CPU" %
              ((after - before), took, (after - before) / (took * 10.0)))

        driver.execute_script(WATCH, 95, 140, 9, 161)
        on, off, count = halves(driver, 4)
        print("marker blink on the canvas: %.0f ms and %.0f ms halves (%d changes; "
              "the program: 200 and 150)" % (on, off, count))

        browser.press(driver, "Return")
        time.sleep(0.5)
        driver.execute_script(WATCH, 235, 140, 275, 14)
        on, off, count = halves(driver, 3)
        print("line editor cursor on the canvas: %.0f ms and %.0f ms halves (%d changes; "
              "the program: 80 and 80)" % (on, off, count))
        browser.press(driver, "Escape")

        for run in range(3):
            if run:
                driver.find_element("id", "restart").click()
                browser.wait_for(driver, "zentrello.runs == %d && zentrello.firstFrameAt() > 0"
                                 % (run + 1), 20, "the new run")
            browser.press(driver, "alt+n")
            time.sleep(1)
            driver.execute_script(
                "document.getElementById('screen').addEventListener('keydown', function () {"
                " window.keyAt = performance.now(); }, {capture: true, once: true});")
            browser.press(driver, "t:x")
            browser.wait_for(driver, "zentrello.endedAt > 0", 10, "the end of the run")
            wipe = driver.execute_script("return zentrello.endedAt - window.keyAt")
            print("wipe, completion key to the end of the program, run %d: %.0f ms "
                  "(the program's delays: 585 ms)" % (run + 1, wipe))
    return 0


if __name__ == "__main__":
    sys.exit(main())
