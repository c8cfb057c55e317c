"""A whole session by touch alone, on a 390 x 844 phone emulated through the
DevTools protocol: taps on the page's on-screen keys, text from the device
keyboard into the page's text input, the downloads tapped too. Part of
page_checks.py."""
import os

import browser
from support import job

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

            got = checks.downloaded(
                list(job.OUTPUTS),
                lambda name: self.tap('#outputs a[download="%s"]' % name))
            checks.compare_files(got, checks.reference(templates, keys + ",space"),
                                 "a session by touch")
            if len(got) == len(job.OUTPUTS):
                checks.ok("a whole session by touch gives the desktop's files")
            checks.no_console_errors(driver)
