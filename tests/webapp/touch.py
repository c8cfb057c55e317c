"""A whole session by touch alone, on a 390 x 844 phone emulated through the
DevTools protocol: taps on the page's on-screen keys, text from the device
keyboard into the page's text input, the downloads tapped too. Part of
page_checks.py."""
import os

import browser
from support import job, report

# Typed on the device keyboard: letters code page 437 has, and an emoji it
# lacks, which the program never sees.
TYPED = "Tap \u00fcber caf\u00e9 \U0001F600!"
AS_KEYS = "Tap \u00fcber caf\u00e9 !"


class Touch:
    def __init__(self, checks):
        self.checks = checks
        self.driver = None

    def cdp(self, command, params):
        return self.driver.execute_cdp_cmd(command, params)

    def tap(self, selector):
        """A tap on the element, scrolled into the window first where it lies
        outside (a phone's page runs longer than its window)."""
        x, y = self.driver.execute_script(
            "var e = document.querySelector(arguments[0]); e.scrollIntoView({block: 'nearest'});"
            "var r = e.getBoundingClientRect();"
            "return [r.left + r.width / 2, r.top + r.height / 2]", selector)
        self.cdp("Input.dispatchTouchEvent",
                 {"type": "touchStart", "touchPoints": [{"x": x, "y": y}]})
        self.cdp("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def key(self, name):
        """A touch key by its accessible name."""
        self.tap('#touch-keys button[aria-label^="%s"]' % name)

    def device_key(self, key, code):
        """A key of the device keyboard, into the focused text input."""
        for kind in ("rawKeyDown", "keyUp"):
            self.cdp("Input.dispatchKeyEvent", {"type": kind, "key": key, "code": key,
                                                "windowsVirtualKeyCode": code})

    def session(self):
        checks = self.checks
        templates = checks.shipped()
        with browser.serve(checks.args.site) as url, \
                browser.chromium(checks.downloads) as driver:
            self.driver = driver
            self.cdp("Emulation.setDeviceMetricsOverride",
                     {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True})
            self.cdp("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
            browser.open_page(driver, url)
            # The keys show on a coarse pointer, or at the first touch.
            if not driver.execute_script("return zentrello.touch.shown()"):
                self.tap("#screen")
            browser.wait_for(driver, "zentrello.touch.shown()", browser.HANG_S, "the touch keys")

            self.key("Enter")  # edit the title
            self.key("Type")
            browser.wait_for(driver, "document.activeElement.id == 'touch-text'", browser.HANG_S,
                             "the text input taking the focus")
            for _ in range(18):
                self.device_key("Backspace", 8)
            self.cdp("Input.insertText", {"text": TYPED})
            self.device_key("Enter", 13)
            for name in ("Down", "Down", "Down", "Enter", "Right", "Enter", "Alt+N"):
                self.key(name)
            keys = ("Return," + ",".join(["BackSpace"] * 18) + ",t:" + AS_KEYS +
                    ",Return,Down,Down,Down,Return,Right,Return,alt+n")
            checks.screen_matches(driver, "touch_generated", keys,
                                  folder=checks.folder_with(templates))
            driver.save_screenshot(os.path.join(checks.args.pictures, "web_touch_390.png"))
            browser.let_read()
            self.key("Space")
            checks.wait_end(driver, "after the touch keys")
            if driver.execute_script("return !!document.getElementById('touch-keys').offsetParent"):
                checks.fail("the touch keys still show once the run has ended")
            else:
                checks.ok("the touch keys are gone once the run has ended")
            driver.save_screenshot(os.path.join(checks.args.pictures, "web_touch_390_ended.png"))
            self.ended_controls_fit_a_finger()

            got = checks.downloaded(
                list(job.OUTPUTS),
                lambda name: self.tap('#outputs a[download="%s"]' % name))
            checks.compare_files(got, checks.reference(templates, keys + ",space"),
                                 "a session by touch")
            if len(got) == len(job.OUTPUTS):
                checks.ok("a whole session by touch gives the desktop's files")
            self.zoomed_session(templates)
            checks.no_console_errors(driver)

    def ended_controls_fit_a_finger(self):
        """The ended state's links and buttons (downloads, Copy, Start
        again) are 44 CSS px at least each way; their sizes are printed."""
        checks = self.checks
        sizes = self.driver.execute_script("""
            return Array.from(document.querySelectorAll('#ended a[href], #ended button'))
                .filter(function (e) { return e.offsetParent; })
                .map(function (e) { var r = e.getBoundingClientRect();
                                    return [e.textContent.trim(), r.width, r.height]; });""")
        print("the ended state's controls at 390 px: %s" % ", ".join(
            "%s %.0fx%.0f" % tuple(c) for c in sizes))
        small = [c for c in sizes if min(c[1], c[2]) < 44 - 1e-6]
        if small or not sizes:
            checks.fail("the ended state's controls smaller than 44 px: %r" % small)
        else:
            checks.ok("the ended state's %d controls are 44 px at least" % len(sizes))

    def pinch(self, apart):
        """Two fingers on the screen moving apart (or together)."""
        x, y = self.driver.execute_script(
            "var r = document.getElementById('screen').getBoundingClientRect();"
            "return [r.left + r.width / 2, r.top + r.height / 2]")
        near, far = (20, 80) if apart else (80, 20)
        self.cdp("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [
            {"x": x - near, "y": y, "id": 1}, {"x": x + near, "y": y, "id": 2}]})
        self.cdp("Input.dispatchTouchEvent", {"type": "touchMove", "touchPoints": [
            {"x": x - far, "y": y, "id": 1}, {"x": x + far, "y": y, "id": 2}]})
        self.cdp("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def zoomed(self):
        return self.driver.execute_script(
            "return [zentrello.scale.zoomed(), document.querySelector("
            "'#touch-keys button[aria-label=\"2x zoom\"]').getAttribute('aria-pressed')]")

    def field_seen_whole(self, what, area):
        """Zoomed with the marker on a field, its marker, label and box
        (`area`, program pixels, inclusive) are in the stage's view whole,
        at the largest scale up to 2x at which they fit its width."""
        checks, driver = self.checks, self.driver
        left, top, right, bottom = area
        want = min(2.0, 640 / (right - left + 1))
        seen = report.wait_for(lambda: driver.execute_script("""
            var c = document.getElementById('screen').getBoundingClientRect();
            var s = document.getElementById('stage').getBoundingClientRect();
            var a = arguments[0], x = function (p) { return c.left + p / 640 * c.width; },
                y = function (p) { return c.top + p / 480 * c.height; };
            var scale = c.width / s.width;
            return Math.abs(scale - arguments[1]) < 0.01 ? [scale, x(a[0]) >= s.left - 0.5 &&
                x(a[2] + 1) <= s.right + 0.5 && y(a[1]) >= s.top - 0.5 &&
                y(a[3] + 1) <= s.bottom + 0.5] : null;
            """, area, want), browser.HANG_S, "the zoom at %.2fx on %s" % (want, what))
        if not seen[1]:
            checks.fail("zoomed on %s: at %.2fx the field is cut by the stage's edge" %
                        (what, seen[0]))
        else:
            checks.ok("zoomed on %s: the field whole at %.2fx, the largest up to 2x that "
                      "fits" % (what, seen[0]))

    def zoomed_session(self, templates):
        """The Zoom key and a pinch turn the zoom on and off; a job made in
        the zoomed view, which keeps the open picker in sight."""
        checks, driver = self.checks, self.driver
        checks.restart(driver)
        seen = []
        for what, act in [("Zoom", lambda: self.key("2x")),
                          ("Zoom again", lambda: self.key("2x")),
                          ("a pinch apart", lambda: self.pinch(True)),
                          ("a pinch together", lambda: self.pinch(False)),
                          ("a pinch apart again", lambda: self.pinch(True))]:
            act()
            seen.append((what, self.zoomed()))
        want = [("Zoom", [True, "true"]), ("Zoom again", [False, "false"]),
                ("a pinch apart", [True, "true"]), ("a pinch together", [False, "false"]),
                ("a pinch apart again", [True, "true"])]
        if seen != want:
            checks.fail("the zoom after each gesture: %r, want %r" % (seen, want))
        else:
            checks.ok("the Zoom key and pinches turn the zoom on and off")
        self.field_seen_whole("Program Title", (95, 143, 508, 155))
        self.key("Down")
        self.field_seen_whole("Author Name", (95, 164, 508, 176))
        for name in ("Down", "Down", "Enter"):
            self.key(name)
        checks.screen_matches(driver, "touch_zoomed_picker", "Down,Down,Down,Return")
        # The picker opens at (275, 214), 46 px square: its centre must be in
        # the stage's view, on a screen shown at twice its size.
        where = driver.execute_script("""
            var c = document.getElementById('screen').getBoundingClientRect();
            var s = document.getElementById('stage').getBoundingClientRect();
            var x = c.left + (275 + 22) / 640 * c.width, y = c.top + (214 + 22) / 480 * c.height;
            return [c.width / s.width, x >= s.left && x <= s.right && y >= s.top && y <= s.bottom];
            """)
        driver.save_screenshot(os.path.join(checks.args.pictures, "web_touch_390_zoomed.png"))
        if abs(where[0] - 2) > 0.01 or not where[1]:
            checks.fail("zoomed with the picker open: the screen is %.2fx the stage, the picker "
                        "%s" % (where[0], "in view" if where[1] else "out of view"))
        else:
            checks.ok("zoomed, the screen is twice the stage and the open picker in view")
        for name in ("Right", "Enter", "Alt+N"):
            self.key(name)
        keys = "Down,Down,Down,Return,Right,Return,alt+n"
        checks.screen_matches(driver, "touch_zoomed_generated", keys,
                              folder=checks.folder_with(templates))
        browser.let_read()
        self.key("Space")
        checks.wait_end(driver, "after the zoomed touch job")
        checks.clear_downloads()
        got = checks.downloaded(
            ["Menu.c", "Menu.pas"],
            lambda name: self.tap('#outputs a[download="%s"]' % name))
        checks.compare_files(got, checks.reference(templates, keys + ",space"),
                             "a session by touch in the zoomed view")
        if len(got) == 2:
            checks.ok("a whole session by touch in the zoomed view gives the desktop's files")
