#!/usr/bin/python3
"""The page around the program in headless Chromium: the screen's size and
place in windows of many sizes, and what the page says about itself.

Usage: web_layout.py CASE --site DIR --readme FILE --pictures DIR
  CASE: layout | page
  layout: for each viewport of a table, with the Fit rule and the Sharp
          rule, the canvas against the rule; a screenshot of each in
          --pictures (web_layout_*.png).
  page:   title, description, icons, manifest, and the key list against the
          README's Keys section.
Exit 0 when every check holds, 1 when one fails, 77 (skipped) when
Chromium, chromedriver or selenium is missing."""
import json
import os
import re
import struct
import sys
import time
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from support import job, report  # noqa: E402

try:
    import browser
except ImportError as missing:
    report.skip(str(missing))

# The cases, for the command line and for CMake, which makes a test of each.
CASES = ["layout", "page"]

# Viewports (CSS pixels, device pixels per CSS pixel, mobile: a phone with
# a touch screen) and the least height the Fit rule must give the screen
# there: 1x wherever the page's own parts leave room for it, the full width
# on a phone held upright, the full height on one held sideways (or, where
# a whole scale is within 2 % under those, that scale).
FIT_CASES = [
    # name       width height ratio mobile  least canvas height
    ("1920x937", 1920, 937, 1, False, 900),
    ("1366x768", 1366, 768, 1, False, 700),
    ("1024x600", 1024, 600, 1, False, 480),
    ("800x600", 800, 600, 1, False, 480),
    ("700x500", 700, 500, 1, False, 330),
    ("320x568@2", 320, 568, 2, True, 240),
    ("390x844@3", 390, 844, 3, True, 292),
    ("430x932@3", 430, 932, 3, True, 320),  # 2x: 1280 of 1290 device px
    ("844x390@3", 844, 390, 3, True, 390),
]

# The Sharp rule: a whole number of device pixels per program pixel, the
# largest that fits, at least 1x even where 1x does not fit.
SHARP_CASES = [
    # name            width height ratio mobile  scale
    ("1366x768@2", 1366, 768, 2, False, 3),
    ("1920x937", 1920, 937, 1, False, 1),
    ("700x500", 700, 500, 1, False, 1),
]

MEASURE = """
    var box = function (id) {
        var r = document.getElementById(id).getBoundingClientRect();
        return [r.left, r.top, r.width, r.height];
    };
    var canvas = document.getElementById('screen');
    var probe = document.createElement('div');
    probe.style.cssText = 'position:absolute;width:var(--aside)';
    document.body.append(probe);
    var aside = probe.getBoundingClientRect().width;
    probe.remove();
    return {canvas: box('screen'), stage: box('stage'), intro: box('intro'),
            controls: box('controls'), vw: document.documentElement.clientWidth,
            vh: document.documentElement.clientHeight, ratio: devicePixelRatio,
            beside: getComputedStyle(document.documentElement)
                .getPropertyValue('--arrangement').trim() == 'beside', aside: aside,
            rendering: getComputedStyle(canvas).imageRendering,
            rule: zentrello.scale.rule(),
            sharp: document.getElementById('sharp-label').textContent,
            touchRows: new Set(Array.from(document.querySelectorAll('#touch-keys button'))
                .filter(function (b) { return b.offsetParent; })
                .map(function (b) { return Math.round(b.getBoundingClientRect().top); })).size,
            touchLeast: Math.min.apply(null, Array.from(
                document.querySelectorAll('#touch-keys button'))
                .filter(function (b) { return b.offsetParent; })
                .map(function (b) { var r = b.getBoundingClientRect();
                                    return Math.min(r.width, r.height); }).concat([1e9])),
            folded: !document.getElementById('templates').offsetParent &&
                !!document.getElementById('templates-toggle').offsetParent,
            checked: document.querySelector('#size input:checked').value};
"""


# Every control of the page a finger may tap that shows now: its name and
# its box's width and height, and whether it is one of the main ones (the
# screen's own keys, full screen, the templates' button). A radio button is
# tapped through its label, so the label is its box.
CONTROLS = """
    var main = ['full-screen', 'templates-toggle'];
    return Array.from(document.querySelectorAll(
            'button, a[href], label:has(input[type=radio])'))
        .filter(function (e) { return e.offsetParent && e.getClientRects().length; })
        .map(function (e) {
            var r = e.getBoundingClientRect();
            return [e.getAttribute('aria-label') || e.textContent.trim(), r.width, r.height,
                    main.indexOf(e.id) >= 0 || !!e.closest('#touch-keys')];
        });
"""
# On a phone: every control at least this many CSS px on a side, the main
# ones at least MAIN_PX.
LEAST_PX = 24
MAIN_PX = 44


# When the class that leaves the key list out (keys-later) goes from the
# page's root element: window.keysShownAt, in performance.now() ms.
# Set up before the document has a root element, so it watches the document.
KEYS_SHOWN = """var seen = false;
new MutationObserver(function (changes, observer) {
    var later = document.documentElement.classList.contains('keys-later');
    seen = seen || later;
    if (seen && !later) {
        window.keysShownAt = performance.now();
        observer.disconnect();
    }
}).observe(document, {attributes: true, subtree: true, attributeFilter: ['class']});"""
# How long after the first picture the key list may show: it comes at the
# picture's own notice, well before the two seconds that bound its wait.
KEYS_AFTER_FIRST_PICTURE_MS = 500


def inside(rect, vw, vh, slack=0.01):
    left, top, width, height = rect
    return (left >= -slack and top >= -slack and left + width <= vw + slack and
            top + height <= vh + slack)


def clip(a, b):
    """The part of rectangle a inside rectangle b (what a scrolling stage
    shows of a larger canvas)."""
    left, top = max(a[0], b[0]), max(a[1], b[1])
    right, bottom = min(a[0] + a[2], b[0] + b[2]), min(a[1] + a[3], b[1] + b[3])
    return [left, top, max(0, right - left), max(0, bottom - top)]


def overlap(a, b):
    return (a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and
            a[1] < b[1] + b[3] and b[1] < a[1] + a[3])


class Checks(report.Report):
    def __init__(self, args):
        report.Report.__init__(self, args.case)
        self.args = args
        os.makedirs(args.pictures, exist_ok=True)

    def show(self, driver, url, width, height, ratio, mobile):
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": ratio, "mobile": mobile})
        driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                               {"enabled": mobile, "maxTouchPoints": 5})
        browser.open_page(driver, url)
        # A late re-arrangement (fonts, a scroll bar) may follow the load: the
        # layout counts once two readings 150 ms apart agree (10 s at most).
        seen = driver.execute_script(MEASURE)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            time.sleep(0.15)
            now = driver.execute_script(MEASURE)
            if now == seen:
                break
            seen = now
        return seen

    def controls_fit_a_finger(self, driver, what):
        """Every control at least LEAST_PX on a side, the main ones MAIN_PX,
        the template rows' too (shown for the measure where they fold
        away); the sizes are printed."""
        controls = driver.execute_script(CONTROLS)
        folded = driver.execute_script(
            "return !document.getElementById('templates').offsetParent")
        if folded:
            driver.execute_script("document.getElementById('templates-toggle').click()")
            controls += [c for c in driver.execute_script(CONTROLS) if c not in controls]
            driver.execute_script("document.getElementById('templates-toggle').click()")
        print("%s: controls %s" % (what, ", ".join(
            "%s %.0fx%.0f" % (name, w, h) for name, w, h, _ in controls)))
        small = [(name, round(w, 1), round(h, 1)) for name, w, h, main in controls
                 if min(w, h) < (MAIN_PX if main else LEAST_PX) - 1e-6]
        if small:
            self.fail("%s: controls smaller than %d px (%d for the main ones): %r" %
                      (what, LEAST_PX, MAIN_PX, small))

    def picture(self, driver, name):
        path = os.path.join(self.args.pictures, "web_layout_%s.png" % name)
        driver.save_screenshot(path)
        return path

    def common(self, what, m):
        """What holds under either rule: the page's own parts are in the
        window and never over the screen; pixelated from 1x up."""
        dev = 1.0 / m["ratio"]
        width, height = m["canvas"][2], m["canvas"][3]
        if abs(width * 3 - height * 4) > 4 * dev:
            self.fail("%s: the screen is %r x %r, not 4:3" % (what, width, height))
        for part in ("controls", "intro"):
            if not inside(m[part], m["vw"], m["vh"]):
                self.fail("%s: the %s %r are not wholly in the %d x %d window" %
                          (what, part, m[part], m["vw"], m["vh"]))
            shown = clip(m["canvas"], m["stage"])
            if overlap(m[part], shown):
                self.fail("%s: the %s %r cover the screen %r" % (what, part, m[part], shown))
        scale = width * m["ratio"] / 640
        want = "pixelated" if scale >= 1 - 1e-9 else "auto"
        if m["rendering"] != want:
            self.fail("%s: at %.2fx the canvas is drawn %r, want %r" %
                      (what, scale, m["rendering"], want))
        return scale

    def layout(self):
        with browser.serve(self.args.site) as url, browser.chromium() as driver:
            for name, width, height, ratio, mobile, least in FIT_CASES:
                m = self.show(driver, url, width, height, ratio, mobile)
                what = "Fit in %s" % name
                picture = self.picture(driver, "fit_" + name)
                failures = self.failures
                scale = self.common(what, m)
                canvas, dev = m["canvas"], 1.0 / m["ratio"]
                if not inside(canvas, m["vw"], m["vh"]):
                    self.fail("%s: the screen %r is not wholly in the %d x %d window" %
                              (what, canvas, m["vw"], m["vh"]))
                if canvas[3] < least - 1e-6:
                    self.fail("%s: the screen is %.1f px tall, want at least %d" %
                              (what, canvas[3], least))
                upright = mobile and height > width
                # The largest 4:3 in the screen's room, or a whole scale
                # within 2 % under it.
                if m["beside"]:
                    room = (m["vw"] - m["aside"], m["vh"])
                else:
                    room = (m["vw"], m["vh"] - m["intro"][3] - m["controls"][3])
                largest = min(room[0], room[1] * 4 / 3) * m["ratio"]
                whole = round(canvas[2] * m["ratio"] / 640)
                snapped = whole >= 1 and abs(canvas[2] * m["ratio"] - 640 * whole) <= 1 and \
                    largest - 640 * whole <= 0.02 * largest + 1
                if upright and abs(canvas[2] - m["vw"]) > dev and not snapped:
                    self.fail("%s: the screen is %.2f px wide, want the full width %d" %
                              (what, canvas[2], m["vw"]))
                if mobile and not upright and abs(canvas[3] - m["vh"]) > dev and not snapped:
                    self.fail("%s: the screen is %.2f px tall, want the full height %d" %
                              (what, canvas[3], m["vh"]))
                # On a phone the touch keys take one or two rows, and
                # the templates wait behind their button.
                if mobile and m["touchLeast"] < 44 - 1e-6:
                    self.fail("%s: a touch key is %.1f px on a side, want at least 44" %
                              (what, m["touchLeast"]))
                if mobile:
                    self.controls_fit_a_finger(driver, what)
                if mobile and not 1 <= m["touchRows"] <= 2:
                    self.fail("%s: the touch keys take %d rows, want one or two" %
                              (what, m["touchRows"]))
                # ... as they do in every window when the table has more than
                # the controls' line holds.
                # A phone held sideways folds them too: at a finger's size
                # they leave the column beside the screen no room.
                folded = mobile or browser.FOLDING
                if folded != m["folded"]:
                    self.fail("%s: the template rows are %s, want them %s" % (
                        what, "folded away" if m["folded"] else "shown",
                        "folded away" if folded else "shown"))
                # The largest that fits (room, above): it meets the edge of
                # its room in one direction. Beside the column (at least
                # --aside wide) the room is the window's height and what the
                # column leaves; under the heading, the window's width and
                # the height that heading and controls leave.
                if canvas[2] > room[0] + dev or canvas[3] > room[1] + dev or (
                        room[0] - canvas[2] > dev and room[1] - canvas[3] > dev and
                        not snapped):
                    self.fail("%s: the screen %.1f x %.1f is not the largest 4:3 in its "
                              "room %.1f x %.1f, nor a whole scale within 2 %% under it" %
                              (what, canvas[2], canvas[3], *room))
                # A room within 2 % of a whole scale gets that scale.
                below = int(largest // 640)
                if below >= 1 and largest - 640 * below <= 0.02 * largest and not snapped:
                    self.fail("%s: the screen is %.1f px wide, want the whole scale %dx "
                              "(%d device px), within 2 %% of the room's %.0f" %
                              (what, canvas[2], below, 640 * below, largest))
                if self.failures == failures:
                    self.ok("%s: screen %.1f x %.1f at (%.1f, %.1f), %.2fx, %s, the text %s "
                          "(%s)" % (what, canvas[2], canvas[3], canvas[0], canvas[1], scale,
                                    m["rendering"], "beside" if m["beside"] else "around it",
                                    picture))

            # The choice is made with the control and kept across loads.
            m = self.show(driver, url, *SHARP_CASES[0][1:5])
            driver.find_element("css selector", "#size input[value=sharp]").click()
            for name, width, height, ratio, mobile, want in SHARP_CASES:
                m = self.show(driver, url, width, height, ratio, mobile)
                what = "Sharp in %s" % name
                picture = self.picture(driver, "sharp_" + name)
                failures = self.failures
                if m["rule"] != "sharp" or m["checked"] != "sharp":
                    self.fail("%s: after a reload the rule is %r and %r is checked, want the "
                              "chosen Sharp" % (what, m["rule"], m["checked"]))
                scale = self.common(what, m)
                if abs(scale - want) > 1e-6:
                    self.fail("%s: scale %.3f, want %d" % (what, scale, want))
                if m["sharp"] != "Sharp %dx" % want:
                    self.fail("%s: the control says %r, want 'Sharp %dx'" %
                              (what, m["sharp"], want))
                # Larger than the room, it starts at the stage's top left
                # and scrolls, never reaching past the page's top.
                canvas, stage = m["canvas"], m["stage"]
                if canvas[0] < stage[0] - 0.01 or canvas[1] < stage[1] - 0.01 or canvas[1] < 0:
                    self.fail("%s: the screen %r starts outside its stage %r" %
                              (what, canvas, stage))
                if self.failures == failures:
                    self.ok("%s: screen %.1f x %.1f at (%.1f, %.1f), %dx, kept across loads "
                          "(%s)" % (what, canvas[2], canvas[3], canvas[0], canvas[1], want,
                                    picture))
            driver.find_element("css selector", "#size input[value=fit]").click()
            driver.refresh()
            browser.wait_for(driver, "window.zentrello && zentrello.scale.rule() == 'fit'",
                             browser.HANG_S, "Fit after choosing it again")

    def page(self):
        rows = readme_rows(self.args.readme)
        with browser.serve(self.args.site) as url, browser.chromium() as driver:
            driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": KEYS_SHOWN})
            browser.open_page(driver, url)
            self.keys_follow_the_first_picture(driver)
            head = driver.execute_script("""
                var meta = document.querySelector('meta[name=description]');
                var link = function (rel) {
                    var l = document.querySelector('link[rel="' + rel + '"]');
                    return l ? l.href : ''; };
                return {title: document.title, h1: document.querySelector('h1').textContent,
                        intro: document.getElementById('intro').textContent,
                        description: meta ? meta.content : '', icon: link('icon'),
                        touch: link('apple-touch-icon'), manifest: link('manifest'),
                        keys: Array.from(document.querySelectorAll('#keys dt')).map(
                            function (dt) { return [dt.textContent,
                                                    dt.nextElementSibling.textContent]; })};
            """)
            if "Zentrello" not in head["title"] or head["title"] == "Zentrello":
                self.fail("the title %r says nothing but the name" % head["title"])
            if head["h1"] != "Zentrello" or not all(
                    word in head["intro"] for word in job.OUTPUTS + ("Alt+N",)):
                self.fail("the heading %r and sentence %r" % (head["h1"], head["intro"]))
            if len(head["description"]) < 40:
                self.fail("the description %r" % head["description"])
            for what, link, side in (("favicon", head["icon"], 32),
                                     ("touch icon", head["touch"], 192)):
                self.png(what, link, side)
            manifest = json.loads(fetch(head["manifest"]))
            want = {"display": "standalone", "background_color": "#000000",
                    "start_url": "./", "scope": "./"}
            got = {key: manifest.get(key) for key in want}
            if got != want or not manifest.get("name"):
                self.fail("manifest %r, want %r and a name" % (got, want))
            sides = {}
            for icon in manifest.get("icons", []):
                sides[icon["sizes"]] = icon["src"]
                side = int(icon["sizes"].split("x")[0])
                self.png("manifest icon " + icon["sizes"],
                         urllib.request.urljoin(head["manifest"], icon["src"]), side)
            if not {"192x192", "512x512"} <= set(sides):
                self.fail("the manifest's icons are %r, want 192x192 and 512x512" % sides)
            errors = driver.execute_cdp_cmd("Page.getInstallabilityErrors", {})
            if errors.get("installabilityErrors"):
                self.fail("Chromium would not offer to install it: %r" %
                          errors["installabilityErrors"])
            else:
                self.ok("title, description, favicon, touch icon and a manifest that makes "
                      "it installable")
            if head["keys"] != rows:
                self.fail("the key list differs from the README's Keys section:\n  page   "
                          "%r\n  README %r" % (head["keys"], rows))
            else:
                self.ok("the key list is the README's, %d keys" % len(rows))

    def keys_follow_the_first_picture(self, driver):
        """The key list, left out of the page's first layout, shows as soon
        as the screen has its first picture: not only at the two seconds
        that bound its wait."""
        shown = browser.wait_for(driver, "window.keysShownAt", browser.HANG_S,
                                 "the key list shown")
        first = driver.execute_script("return zentrello.firstFrameAt()")
        display = driver.execute_script(
            "return getComputedStyle(document.getElementById('keys')).display")
        if display == "none" or shown > first + KEYS_AFTER_FIRST_PICTURE_MS:
            self.fail("the key list showed at %.0f ms (display %s), the first picture at %.0f ms"
                      % (shown, display, first))
        else:
            self.ok("the key list showed at %.0f ms, with the first picture at %.0f ms" %
                    (shown, first))

    def png(self, what, url, side):
        data = fetch(url, binary=True)
        if data[:8] != b"\x89PNG\r\n\x1a\n":
            self.fail("%s %s is not a PNG" % (what, url))
            return
        width, height = struct.unpack(">II", data[16:24])
        if (width, height) != (side, side):
            self.fail("%s %s is %d x %d, want %d x %d" % (what, url, width, height, side, side))


def fetch(url, binary=False):
    with urllib.request.urlopen(url) as response:
        data = response.read()
    return data if binary else data.decode("utf-8")


def readme_rows(path):
    """(key, what it does) of every table row in the README's Keys section,
    as text: backticks gone."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    section = text.split("\n## Keys\n", 1)[1].split("\n## ", 1)[0]
    rows, in_table = [], False
    for line in section.splitlines():
        cells = re.match(r"^\|(.*)\|(.*)\|$", line)
        if not cells:
            in_table = False
        elif not re.match(r"^\|[- |:]*\|$", line):
            if in_table:  # the first row of each table is its header
                rows.append([cells.group(i).strip().replace("`", "") for i in (1, 2)])
            in_table = True
    return rows


def main():
    return browser.run_case(CASES, Checks, options=("readme", "pictures"))


if __name__ == "__main__":
    sys.exit(main())
