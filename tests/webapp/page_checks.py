#!/usr/bin/python3
"""The page around the program in headless Chromium: the keyboard's way
through its controls, what stays after a run ends and what the page says
about it, odd and very large templates, a whole session by touch alone, and a
quiet console. The files the page offers are checked byte for byte against
what the desktop program writes for the same keys.

Usage: page_checks.py CASE --site DIR --tools DIR --templates DIR --pictures DIR
  CASE: keyboard | ended | any-bytes | odd-templates | touch | console |
        accessibility | edges | large-template
  large-template is a measurement: it prints the longest main-thread block
  outside the generation run and fails only when the page is wrong.
Exit 0 when every check of the case holds, 1 when one fails, 77 (skipped)
when Chromium, chromedriver or selenium is missing."""
import itertools
import os
import random
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from support import job, report  # noqa: E402

try:
    import browser
    import web_checks
except ImportError as missing:  # selenium not installed
    report.skip(str(missing))

from touch import Touch

# The cases, for the command line and for CMake, which makes a test of each.
CASES = ["keyboard", "ended", "any-bytes", "odd-templates", "touch", "console", "accessibility", "edges", "large-template"]  # noqa: E501 (one line, which CMake reads)
MEASURES = ["large-template"]

# The page's controls in their Tab order, by accessible name, while the
# program runs and touch keys are not shown: three for each template of the
# table.
CONTROLS = [control for name, language in zip(job.TEMPLATES, job.LANGUAGES) for control in (
    "Load your own %s template (%s)" % (language, name),
    "Use the built-in %s template" % language,
    "None: use no %s template" % language)]
# The Tab order: the screen size's chosen option (a radio group is one stop),
# the full screen button, the template controls (behind their button where
# the page folds them, opened), then the key list (which scrolls where it
# stands beside the screen).
TAB_ORDER = ["Fit", "Full screen"] + (["Templates"] if browser.FOLDING else []) + CONTROLS + \
    ["Keys"]

# Where the focus is, by a name a person would read.
FOCUSED = """
    var e = document.activeElement;
    if (!e || e === document.body) return 'body';
    if (e.id === 'screen') return 'screen';
    if (e.id === 'keys') return 'Keys';
    if (e.labels && e.labels.length) return e.labels[0].textContent.trim();
    return e.getAttribute('aria-label') || e.textContent.trim();"""

SUMMARY = "return document.getElementById('ended-summary').textContent"

# The page's guard after the end, in ms: keyboard activations of the ended
# state's controls within it are stray keys.
GUARD_MS = 1000
# Runs made for the stray keys' check before it gives up on a machine too
# busy to deliver any key within the guard.
STRAY_TRIES = 3
# A log of the keys and clicks that reach the page after the end, by the
# page's clock in ms after the end, and a count of every key pressed. A key's time is taken once the page has
# handled it, a click's once it has passed its target, so an action timed
# within the guard was within it for the page too; with each key, the focus
# and the scroll (the page's, the results') before it.
STRAY_LOG = """
    var ended = document.getElementById('ended');
    var focused = function () { %s };
    var since = function () { return performance.now() - zentrello.endedAt; };
    if (!window.strayLog) {
        window.addEventListener('keydown', function (e) {
            strayLog.pressed += 1;
            strayLog.entry = null;
            if (zentrello.endedAt == 0) return;
            strayLog.entry = {key: e.key, focus: focused(), at: since(),
                              scroll: [window.scrollY, ended.scrollTop]};
            strayLog.keys.push(strayLog.entry);
        }, true);
        window.addEventListener('keydown', function (e) {
            if (strayLog.entry) strayLog.entry.at = since();
        });
        document.addEventListener('click', function (e) {
            strayLog.clicks.push({at: since(), on: e.target.textContent.trim(),
                                  link: e.target.matches('a[download]'),
                                  kept: !e.defaultPrevented});
        });
    }
    window.strayLog = {pressed: 0, keys: [], clicks: [], entry: null};""" % FOCUSED
STRAY_STATE = """
    var ended = document.getElementById('ended');
    return {runs: zentrello.runs, running: zentrello.running,
            links: document.querySelectorAll('#outputs a[download]').length,
            scroll: [window.scrollY, ended.scrollTop]};"""

# axe-core, as scripts/setup.sh installs it.
AXE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "build-tools",
                   "axe-core", "node_modules", "axe-core", "axe.min.js")
AXE_RUN = """
    var done = arguments[0];
    axe.run(document).then(function (results) {
        // What axe-core cannot decide on the named rules counts too.
        var undecided = results.incomplete.filter(function (v) {
            return ['aria-prohibited-attr'].indexOf(v.id) >= 0;
        });
        done(results.violations.concat(undecided).map(function (v) {
            return [v.id, v.impact, v.nodes.map(function (n) { return n.target.join(' '); })];
        }));
    }, function (error) { done('failed: ' + error); });"""

# The text of the Copy button of the offered file arguments[0] / %s, as an
# expression.
COPY_TEXT = ("document.querySelector('#outputs a[download=\"%s\"]').parentNode"
             ".querySelector('button.copy').textContent")


class PageChecks(web_checks.Checks):
    def focused(self, driver):
        return driver.execute_script(FOCUSED)

    def tab_walk(self, driver, shift, steps):
        """The focus after each of `steps` presses of Tab, or of Shift+Tab;
        the focused buttons' outlines go into self.rings by name."""
        seen = []
        if not hasattr(self, "rings"):
            self.rings = {}
        for _ in range(steps):
            actions = browser.ActionChains(driver)
            if shift:
                actions.key_down(browser.Keys.SHIFT)
            actions.send_keys(browser.Keys.TAB)
            if shift:
                actions.key_up(browser.Keys.SHIFT)
            actions.perform()
            seen.append(self.focused(driver))
            ring = driver.execute_script(
                "var e = document.activeElement; if (e.tagName !== 'BUTTON') return null;"
                "var s = getComputedStyle(e); return [s.outlineStyle, s.outlineWidth];")
            if ring:
                self.rings[seen[-1]] = ring
        return seen

    def keyboard(self):
        with browser.serve(self.args.site) as url, browser.chromium() as driver:
            browser.open_page(driver, url)
            if browser.FOLDING:  # the rows opened, the walk starts on the screen again
                browser.show_templates(driver)
                driver.find_element("id", "screen").click()
            # Forward: every control in order, then (past the document's end,
            # where the browser's own controls would be) the screen again.
            forward = self.tab_walk(driver, False, len(TAB_ORDER) + 2)
            back_at = forward.index("screen") if "screen" in forward else -1
            if forward[:len(TAB_ORDER)] != TAB_ORDER or back_at < 0 or \
                    any(f != "body" for f in forward[len(TAB_ORDER):back_at]):
                self.fail("Tab order %r, want %r and then the screen" % (forward, TAB_ORDER))
            else:
                self.ok("Tab goes through every control and back to the screen")
            backward = self.tab_walk(driver, True, len(TAB_ORDER) + 2)
            if [f for f in backward if f != "body"][:len(TAB_ORDER) + 1] != \
                    list(reversed(TAB_ORDER)) + ["screen"]:
                self.fail("Shift+Tab order %r, want the controls backwards, then the screen" %
                          backward)
            else:
                self.ok("Shift+Tab goes back the same way")
            # Every control has a name of its own and, reached by the keyboard,
            # shows where the focus is.
            names = driver.execute_script(
                "return Array.from(document.querySelectorAll('#templates button'))"
                ".map(function (b) { return b.getAttribute('aria-label'); })")
            if sorted(names) != sorted(CONTROLS) or \
                    sorted(self.rings) != sorted(TAB_ORDER[1:-1]) or \
                    any(r[0] == "none" for r in self.rings.values()):
                self.fail("controls' names %r and focus rings %r" % (names, self.rings))
            else:
                self.ok("each control has its own name and a focus ring")
            label = driver.execute_script(
                "return document.getElementById('screen').getAttribute('aria-label')")
            if "Alt+N" not in label or "Esc" not in label:
                self.fail("the screen's name does not say which keys drive it: %r" % label)
            # The program never saw the Tabs: the design screen is as it was.
            driver.find_element("id", "screen").click()
            self.screen_matches(driver, "keyboard_tabs_unseen", "")
            self.no_console_errors(driver)

    def ended(self):
        templates = self.shipped()
        with browser.serve(self.args.site) as url, \
                browser.chromium(self.downloads) as driver:
            browser.open_page(driver, url)
            # A machine so busy that no key reaches the page within the
            # guard leaves nothing to judge: the run is made again.
            for attempt in range(1, STRAY_TRIES + 1):
                self.send(driver, "alt+n")
                self.screen_matches(driver, "ended_generated", "alt+n",
                                    folder=self.folder_with(templates))
                if self.stray_keys(driver, attempt == STRAY_TRIES):
                    break
                self.restart(driver)
            summary = driver.execute_script(SUMMARY)
            if job.words(job.OUTPUTS) + " were written" not in summary:
                self.fail("the page says %r after a whole job" % summary)
            want = self.reference(templates, "alt+n,Return")

            # Leaving asks first until each file has been downloaded or copied.
            asked = [self.leaving(driver)]
            # Every file but Menu.pas, which is copied.
            downloads = [name for name in job.OUTPUTS if name != "Menu.pas"]
            got = self.downloaded(downloads, lambda name: driver.find_element(
                "css selector", '#outputs a[download="%s"]' % name).click())
            asked.append(self.leaving(driver))
            self.copy_button(driver, url, want)
            asked.append(self.leaving(driver))
            if asked != [True, True, False]:
                self.fail("leaving asks %r (at the end, after downloading %s, after copying "
                          "Menu.pas); want [True, True, False]" % (asked, ", ".join(downloads)))
            else:
                self.ok("leaving asks first until each file is downloaded or copied")
            got = self.download_all(driver)
            self.compare_files(got, want, "the whole job")
            self.next_step(driver, [build for build in job.BUILDS if build])

            # Start again by the keyboard, once the guard time has passed.
            runs = driver.execute_script("return zentrello.runs")
            driver.execute_script("document.getElementById('restart').focus()")
            self.send(driver, "Return")
            browser.wait_for(driver, "zentrello.runs == %d && zentrello.firstFrameAt() > 0" %
                             (runs + 1), what="a new run started from the keyboard")
            # Without the C template every other file is written.
            rest = job.OUTPUTS[1:]
            every = "Both" if len(job.TEMPLATES) == 2 else "All %d" % len(job.TEMPLATES)
            cases = [
                # what, templates set to None, keys, the summary wants, links
                ("Esc on the form", [], "Escape", "Nothing was written.", 0),
                ("every template None", list(job.TEMPLATES),
                 "alt+n" + ",t:x" * (len(job.TEMPLATES) + 1),
                 "Nothing was written. %s templates are set to None." % every, 0),
                ("no C template", ["cMenu.scr"], "alt+n,t:x,t:x",
                 "%s %s written. cMenu.scr: not found. Menu.c not written." % (
                     job.words(rest), "were" if len(rest) > 1 else "was"), len(rest)),
            ]
            browser.show_templates(driver)
            for what, nones, keys, want, links in cases:
                for name in job.TEMPLATES:
                    kind = ".none" if name in nones else ".builtin"
                    driver.find_element("css selector", '.template[data-name="%s"] %s' %
                                        (name, kind)).click()
                present = {n: b for n, b in templates.items() if n not in nones}
                if not self.send_to_messages(driver, "ended_" + what.replace(" ", "_"), keys,
                                             present):
                    continue
                self.wait_end(driver, what)
                summary = driver.execute_script(SUMMARY)
                offered = len(driver.find_elements("css selector", "#outputs a[download]"))
                focus = self.focused(driver)
                want_focus = "Download Menu.pas" if links else "The program has ended"
                if summary != want or offered != links or focus != want_focus:
                    self.fail("%s: the page says %r with %d links, focus on %r; want %r, %d, %r" %
                              (what, summary, offered, focus, want, links, want_focus))
                else:
                    self.ok("%s: the page says %r" % (what, summary))
                if what == "no C template":
                    self.next_step(driver, [build for build in job.BUILDS[1:] if build],
                                   copy=False)
                self.restart(driver)

            # While a run goes, leaving asks first once a key has reached the
            # program; after a run that wrote nothing, it does not.
            asked = []
            for when in ("before a key", "after a key", "after the end"):
                if when == "after a key":
                    self.send(driver, "Down")
                if when == "after the end":
                    self.send(driver, "Escape")
                    self.wait_end(driver, "for the leaving check")
                asked.append(self.leaving(driver))
            if asked != [False, True, False]:
                self.fail("leaving the page asks %r (before a key, after one, after an end "
                          "with nothing written); want [False, True, False]" % asked)
            else:
                self.ok("leaving asks first while a run has had a key, not after nothing "
                      "was written")
            self.no_console_errors(driver)

    def next_step(self, driver, want, copy=True):
        """Under the files, the commands that build them, each with a Copy
        button that puts it on the clipboard."""
        shown = driver.execute_script(
            "var n = document.getElementById('next-step'); if (!n.offsetParent) return null;"
            "return Array.from(n.querySelectorAll('code')).map(function (c) {"
            " return c.textContent; })")
        if shown != want:
            self.fail("the next step shows %r, want %r" % (shown, want))
            return
        if copy:
            driver.execute_script("document.querySelector('#next-step button').click()")
            browser.wait_for(driver, "document.querySelector('#next-step button').textContent "
                             "!= 'Copy'", browser.HANG_S, "the command's copy")
            text = driver.execute_async_script(
                "var done = arguments[0]; navigator.clipboard.readText().then(done, "
                "function (e) { done('failed: ' + e); })")
            if text != want[0]:
                self.fail("Copy of the command put %r on the clipboard, want %r" %
                          (text, want[0]))
                return
        self.ok("the next step: %s" % ", ".join(want))

    def leaving(self, driver):
        """Whether leaving the page now would ask first."""
        return driver.execute_script(
            "var e = new Event('beforeunload', {cancelable: true});"
            "window.dispatchEvent(e); return e.defaultPrevented")

    def stray_keys(self, driver, last):
        """Presses the completion key, then Enter and Space again and again
        for most of a second after the end, as someone who missed the end
        would. The page notes when each key arrived: none that arrived
        within the guard downloads, restarts or scrolls anything. A key that
        a busy machine delivers after the guard meets the page as any page,
        and what it does is allowed. Then Enter on the focused link, once
        the guard has passed, downloads. Returns False when no key arrived
        within the guard (the page itself may be busy for all of it on a
        loaded machine), so nothing could be judged; on the `last` try that
        is noted."""
        runs = driver.execute_script("return zentrello.runs")
        browser.let_read()
        driver.execute_script(STRAY_LOG)
        self.clear_downloads()
        # The completion key, and more keys at once, with no wait for the
        # end: the first keys after it come as soon as the program ends.
        # Pressing stops once a key has arrived at 850 ms after the end, so
        # only the pair in flight then can arrive after the guard.
        presses = 0
        deadline = time.monotonic() + browser.HANG_S
        while driver.execute_script(
                "var k = strayLog.keys; return k.length ? k[k.length - 1].at : 0") < 850:
            if time.monotonic() > deadline:
                raise report.Failure("%d s of Enters and Spaces and no key arrived 850 ms "
                                     "after the end" % browser.HANG_S)
            self.send(driver, "Return,space")
            presses += 1
        log = browser.wait_for(driver, "strayLog.pressed == %d && strayLog" % (2 * presses),
                               browser.HANG_S, "every key pressed to reach the page")
        # Past the guard: what a late key did has had time to happen.
        browser.wait_for(driver, "performance.now() - zentrello.endedAt > %d" % (GUARD_MS + 500),
                         browser.HANG_S, "the guard's end")
        offered = browser.wait_for(driver, "zentrello.offeredAt > 0 && "
                                   "zentrello.offeredAt - zentrello.endedAt",
                                   what="the files offered")
        final = driver.execute_script(STRAY_STATE)
        within = [k for k in log["keys"] if k["at"] < GUARD_MS]
        late = log["keys"][len(within):]
        if not within:
            said = ("no key reached the page within the guard: the first came %.0f ms after "
                    "the end" % late[0]["at"])
            if not last:
                self.note(said + "; the run is made again")
                return False
            self.note("%s, in each of %d runs; the guard is left untested" % (said, STRAY_TRIES))
        # Keys arrive in order, so the scroll before the first late key is
        # what every key within the guard left.
        scrolled = late[0]["scroll"] if late else final["scroll"]
        kept = [c for c in log["clicks"] if c["kept"] and c["link"]]
        restarts = [c for c in log["clicks"] if c["on"] == "Start again"]
        faults = []
        before = log["keys"][0]["scroll"]
        if scrolled != before:
            faults.append("the page scrolled from %r to %r" % (before, scrolled))
        if any(c["at"] < GUARD_MS for c in kept):
            faults.append("a link took a key at %s ms" % ", ".join("%.0f" % c["at"] for c in kept))
        if final["runs"] != runs + sum(c["at"] >= GUARD_MS for c in restarts) or \
                final["running"] != (final["runs"] > runs):
            faults.append("runs %d, running %s" % (final["runs"], final["running"]))
        if final["links"] != (len(job.OUTPUTS) if final["runs"] == runs else 0):
            faults.append("%d links offered" % final["links"])
        on_link = [k for k in within if k["key"] == "Enter" and k["focus"] == "Download Menu.c"]
        # The page gives the link the focus once the files are offered; on
        # a machine so busy that this comes after the guard, no key can
        # reach the link within it.
        if within and not on_link and offered < GUARD_MS:
            faults.append("no Enter reached Download Menu.c within the guard (the focus on %s)" %
                          ", ".join(sorted(set(k["focus"] for k in within))))
        elif within and not on_link:
            self.note("the files were offered %.0f ms after the end, after the guard: no key "
                      "within it could reach a link" % offered)
        # Every download is a late key's (Chromium holds back repeated ones).
        arrived = self.arrived(min(len(kept), 1))
        if not (1 if kept else 0) <= len(arrived) <= len(kept):
            faults.append("downloads %r for %d late keys on a link" % (arrived, len(kept)))
        what = "%d of the %d Enters and Spaces after the end arrived within the guard (%d on " \
            "Download Menu.c, the last at %.0f ms), %d after it" % (
                len(within), len(log["keys"]), len(on_link), within[-1]["at"] if within else 0,
                len(late))
        if faults:
            self.fail("%s: %s; want no download, restart or scroll but a late key's" %
                      (what, "; ".join(faults)))
        else:
            self.ok("%s: those within it download, restart and scroll nothing" % what)
        if driver.execute_script("return zentrello.runs") == runs and \
                self.focused(driver) == "Download Menu.c":
            self.enters_download_once(driver)
        return True

    def enters_download_once(self, driver):
        """Enter on the link after the guard, 60 times at 20 a second:
        Menu.c is downloaded once (Chromium names a second download of it
        "Menu (1).c"), however fast the presses come."""
        def presses(name):
            for _ in range(60):
                self.send(driver, "Return")
                time.sleep(0.05)
        got = self.downloaded(["Menu.c"], presses)
        # Any later download has had the time the last press took to come.
        arrived = self.arrived(2, seconds=2)
        if "Menu.c" in got and arrived == ["Menu.c"]:
            self.ok("60 Enters on the link after the guard download Menu.c once")
        else:
            self.fail("60 Enters on the link after the guard downloaded %r, want Menu.c once" %
                      arrived)

    def arrived(self, count, seconds=browser.HANG_S):
        """The finished downloads, once `count` of them are there (or after
        `seconds`); with a count of 0 at once."""
        deadline = time.monotonic() + seconds
        while True:
            done = sorted(n for n in os.listdir(self.downloads) if not n.endswith(".crdownload"))
            if len(done) >= count or time.monotonic() > deadline:
                return done
            time.sleep(0.05)

    def copy_button(self, driver, url, files):
        """Copy puts the file's text on the clipboard, as the page shows it."""
        driver.execute_cdp_cmd("Browser.grantPermissions", {
            "origin": url.rstrip("/"),
            "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
        driver.execute_script("document.querySelector('#outputs a[download=\"Menu.pas\"]')"
                              ".parentNode.querySelector('button.copy').click()")
        text = COPY_TEXT % "Menu.pas"
        said = browser.wait_for(driver, "/^Cop(ied|y failed)/.test(%s) && %s" % (text, text), browser.HANG_S,
                                "the copy")
        if said != "Copied Menu.pas":
            self.fail("the Copy button says %r, want 'Copied Menu.pas'" % said)
        text = driver.execute_async_script(
            "var done = arguments[0]; navigator.clipboard.readText().then(done, "
            "function (e) { done('failed: ' + e); })")
        want = files.get("Menu.pas", b"").decode("cp437").replace("\r\n", "\n")
        if text != want:
            self.fail("the clipboard holds %d characters (%r...), want Menu.pas's %d" %
                      (len(text), text[:40], len(want)))
        else:
            self.ok("Copy puts the text of Menu.pas on the clipboard")

    def load(self, driver, name, path):
        browser.show_templates(driver)
        row = '.template[data-name="%s"]' % name
        before = driver.execute_script("return document.querySelector('%s .state')"
                                       ".textContent" % row)
        driver.find_element("css selector", row + " input[type=file]").send_keys(path)
        browser.wait_for(driver, "document.querySelector('%s .state').textContent != %r" %
                         (row, before), 60, "the page taking " + path)
        return driver.execute_script("return document.querySelector('%s .warning')"
                                     ".textContent" % row)

    def odd_templates(self):
        shipped = self.shipped()
        cases = [
            # what, file bytes, the warning beside its name
            ("empty", b"", "this does not look like a template: it is empty"),
            ("NUL bytes", shipped["cMenu.scr"][:200] + b"\0" + shipped["cMenu.scr"][200:],
             "this does not look like a template: it holds NUL bytes"),
            ("mostly control bytes", bytes(range(1, 32)) * 40 + b"\r\n",
             "this does not look like a template: it is mostly control bytes"),
            ("the shipped one", shipped["cMenu.scr"], ""),
        ]
        with browser.serve(self.args.site) as url, \
                browser.chromium(self.downloads) as driver:
            browser.open_page(driver, url)
            for what, data, want in cases:
                folder = self.folder_with({what.replace(" ", "_") + ".scr": data})
                got = self.load(driver, "cMenu.scr", os.path.join(folder, os.listdir(folder)[0]))
                if got != want:
                    self.fail("%s: the warning is %r, want %r" % (what, got, want))
                else:
                    self.ok("%s: %s" % (what, want or "no warning"))
            # A warned file is still used: an empty template gives an empty
            # Menu.c, as the desktop program writes.
            for what, data, _ in cases[:2]:
                folder = self.folder_with({"t.scr": data})
                self.load(driver, "cMenu.scr", os.path.join(folder, "t.scr"))
                browser.wait_for(driver, "document.activeElement.id == 'screen'", browser.HANG_S,
                                 "the screen taking the focus back")
                used = dict(shipped, **{"cMenu.scr": data})
                if not self.send_to_messages(driver, "odd_" + what.replace(" ", "_"),
                                             "alt+n,t:x", used):
                    continue
                self.wait_end(driver, "with the %s template" % what)
                got = self.download_all(driver)
                want = self.reference(used, "alt+n,t:x")
                self.compare_files(got, want, "the %s template" % what)
                self.restart(driver)
            self.no_console_errors(driver)

    def any_bytes(self):
        """Templates holding every byte value, in any place: both files are
        offered, downloaded byte for byte as the desktop program writes them,
        and shown as their bytes read in code page 437."""
        shipped = self.shipped()
        # Every byte but the directive's and the end of text's, which the
        # expander acts on; those two come in the random bytes.
        every = bytes(b for b in range(256) if b not in (0x02, 0x1A))
        comment = "/* Menu for caf\u00e9 \u00a9 2026 */\r\n"

        def around(extra):
            body = shipped["cMenu.scr"]
            middle = body.index(b"\n", len(body) // 2) + 1
            return extra + body[:middle] + extra + body[middle:] + extra

        # Random bytes but the two the expander acts on, so that all of them
        # are copied; a stretch of them without line ends must reach the files.
        noise = random.Random(19).randbytes(64 * 1024).replace(b"\x1a", b"\x1b").replace(
            b"\x02", b"\x03")
        stretch = max(noise.replace(b"\r", b"\n").split(b"\n"), key=len)
        cases = [
            # what, template (used for both languages), bytes each file must hold
            ("every byte value", around(every), bytes(range(0x80, 0x100))),
            ("UTF-8 text", around(comment.encode("utf-8")), comment.encode("utf-8")),
            ("Latin-1 text", around(comment.encode("latin-1")), comment.encode("latin-1")),
            ("64 KB of random bytes", noise, stretch),
        ]
        with browser.serve(self.args.site) as url, \
                browser.chromium(self.downloads) as driver:
            browser.open_page(driver, url)
            for what, data, held in cases:
                used = {name: data for name in job.TEMPLATES}
                folder = self.folder_with(used)
                for name in job.TEMPLATES:
                    self.load(driver, name, os.path.join(folder, name))
                browser.wait_for(driver, "document.activeElement.id == 'screen'", browser.HANG_S,
                                 "the screen taking the focus back")
                failures = self.failures
                if not self.send_to_messages(driver, "bytes_" + what.replace(" ", "_"),
                                             "alt+n,t:x", used):
                    continue
                self.wait_end(driver, "with " + what)
                want = self.reference(used, "alt+n,t:x")
                got = self.download_all(driver)
                self.compare_files(got, want, what)
                if sorted(got) != sorted(job.OUTPUTS):
                    self.fail("%s: the page offers %s, want every file" % (what, sorted(got)))
                if not all(held in f for f in got.values()):
                    self.fail("%s: the files lack the template's bytes %r" % (what, held[:40]))
                self.shown_texts(driver, got)
                if self.failures == failures:
                    self.ok("%s: every file offered, downloaded and shown whole" % what)
                self.restart(driver)
            self.no_console_errors(driver)

    def touch(self):
        Touch(self).session()

    def accessibility(self):
        """axe-core finds nothing on the page at the start, with the colour
        picker open, with the touch keys shown, and at the end of a run: in
        a desktop window and on a phone, dark and light."""
        if not os.path.exists(AXE):
            report.skip("axe-core is not installed (scripts/setup.sh installs it with npm)")
        with open(AXE) as f:
            axe = f.read()
        presets = [
            # A window where the key list stands beside the screen and scrolls.
            ("desktop", {"width": 1366, "height": 768, "deviceScaleFactor": 1, "mobile": False}),
            ("phone", {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True}),
        ]
        with browser.serve(self.args.site) as url, browser.chromium() as driver:
            for (preset, metrics), scheme in itertools.product(presets, ("dark", "light")):
                driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", metrics)
                driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                                       {"enabled": metrics["mobile"], "maxTouchPoints": 5})
                driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
                    "features": [{"name": "prefers-color-scheme", "value": scheme}]})
                self.axe_states(driver, url, axe, "%s, %s" % (preset, scheme))

    def axe_states(self, driver, url, axe, where):
        browser.open_page(driver, url)
        driver.execute_script(axe)
        version = driver.execute_script("return axe.version")
        # The colour picker: the first colour's line is the fourth field.
        steps = [("at the start", None), ("with the colour picker open", "Down,Down,Down,Return"),
                 ("with the touch keys shown", "Escape"), ("at the end", "alt+n")]
        for what, keys in steps:
            what = "%s (%s)" % (what, where)
            if keys:
                self.send(driver, keys)
            if what.startswith("with the touch keys shown"):
                driver.execute_script("window.dispatchEvent(new Event('touchstart'))")
                browser.wait_for(driver, "zentrello.touch.shown()", browser.HANG_S, "the touch keys")
            if what.startswith("at the end"):
                browser.wait_completion(driver)
                browser.let_read()
                self.send(driver, "t:x")
                self.wait_end(driver, "for the accessibility check")
            time.sleep(0.5)
            found = driver.execute_async_script(AXE_RUN)
            if isinstance(found, str) or found:
                for rule, impact, nodes in (found if not isinstance(found, str) else []):
                    self.fail("axe-core %s, %s: %s (%s) on %s" % (version, what, rule, impact,
                                                                 ", ".join(nodes)))
                if isinstance(found, str):
                    self.fail("axe-core %s: %s" % (what, found))
            else:
                self.ok("axe-core %s finds nothing %s" % (version, what))

    def edges(self):
        """The page's own edges, as a new user meets them: Start again asks
        while a file is neither downloaded nor copied; the screen focused by
        the keyboard shows a ring; Copy's word stays until the next action;
        the light theme leaves the screen's colours as they are."""
        with browser.serve(self.args.site) as url, \
                browser.chromium(self.downloads) as driver:
            driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
                "features": [{"name": "prefers-color-scheme", "value": "dark"}]})
            browser.open_page(driver, url)
            # The painter's stand-in lies over the canvas, ring and all,
            # until its worker has drawn.
            browser.wait_for(driver, "!zentrello.module.web.painter.standing", browser.HANG_S,
                             "the painter's worker drawing")
            # Whether a focus the page gave by script counts as seen from the
            # keyboard is the browser's choice (Chromium 150 says no, 156
            # yes); after a key it always does. Shift alone types nothing.
            browser.ActionChains(driver).send_keys(browser.Keys.SHIFT).perform()
            ring = driver.execute_script(
                "var c = document.getElementById('screen'), s = getComputedStyle(c);"
                "return [c.matches(':focus-visible'), s.outlineStyle, s.outlineWidth];")
            if ring[:2] != [True, "solid"]:
                self.fail("the screen focused, after a key, shows the ring %r, want a solid "
                          "outline under :focus-visible" % ring)
            else:
                self.ok("the focused screen shows a %s %s ring" % (ring[2], ring[1]))
            driver.save_screenshot(os.path.join(self.args.pictures, "edges_focus_ring.png"))

            # The light theme: the page light, the screen's pixels the same.
            driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
                "features": [{"name": "prefers-color-scheme", "value": "light"}]})
            time.sleep(0.5)
            colours = driver.execute_script(
                "return [getComputedStyle(document.body).backgroundColor,"
                " getComputedStyle(document.body).color]")
            driver.save_screenshot(os.path.join(self.args.pictures, "edges_light.png"))
            if colours != ["rgb(244, 244, 244)", "rgb(34, 34, 34)"]:
                self.fail("in the light theme the page is %r" % colours)
            else:
                self.ok("in the light theme the page is %r" % colours)
            # The screen keeps its colours: it is what the program draws.
            self.screen_matches(driver, "edges_light_screen", "")

            # Start again with neither file saved asks; Keep them keeps them.
            self.send(driver, "alt+n")
            browser.wait_completion(driver)
            browser.let_read()
            self.send(driver, "t:x")
            self.wait_end(driver, "after the job")
            browser.wait_for(driver, "performance.now() - zentrello.endedAt > %d" %
                             (GUARD_MS + 100), browser.HANG_S, "the guard's end")
            runs = driver.execute_script("return zentrello.runs")
            driver.find_element("id", "restart").click()
            asked = driver.execute_script(
                "return [!document.getElementById('restart-ask').hidden,"
                " document.getElementById('restart-question').textContent,"
                " document.activeElement.id, zentrello.runs]")
            want = [True, "Menu.c and Menu.pas have been neither downloaded nor copied: "
                    "starting again throws them away.", "restart-keep", runs]
            if asked != want:
                self.fail("Start again with nothing saved: %r, want %r" % (asked, want))
            else:
                self.ok("Start again with nothing saved asks: %r" % asked[1])
            driver.save_screenshot(os.path.join(self.args.pictures, "edges_light_ended.png"))
            tall = driver.execute_script(
                "return Array.from(document.querySelectorAll('#outputs a[download]'))"
                ".map(function (a) { return a.getBoundingClientRect().height; })")
            if len(tall) != 2 or min(tall) < 24:
                self.fail("the download links are %r px tall, want two of at least 24" % tall)
            else:
                self.ok("the download links are %r px tall" % tall)
            driver.find_element("id", "restart-keep").click()
            kept = driver.execute_script(
                "return [document.getElementById('restart-ask').hidden,"
                " document.activeElement.id, zentrello.runs, zentrello.running]")
            if kept != [True, "restart", runs, False]:
                self.fail("Keep them: %r, want the question gone, the focus on Start again and "
                          "no new run" % kept)
            else:
                self.ok("Keep them keeps the files and hands the focus back to Start again")

            # Copy's word stays past the button's own 2.5 s, until a key.
            self.copy_button(driver, url, self.reference(self.shipped(), "alt+n,Return"))
            time.sleep(3)
            status = ("document.querySelector('#outputs a[download=\"Menu.pas\"]').parentNode"
                      ".querySelector('.copy-said')")
            said = driver.execute_script("var s = %s; return [s.getAttribute('role'),"
                                         " s.textContent]" % status)
            browser.ActionChains(driver).send_keys(browser.Keys.SHIFT).perform()
            after = driver.execute_script("return %s.textContent" % status)
            if said != ["status", "Copied Menu.pas"] or after != "":
                self.fail("Copy's status line says %r 3 s on and %r after a key; want "
                          "'Copied Menu.pas' in a status, then nothing" % (said, after))
            else:
                self.ok("Copy's status line keeps 'Copied Menu.pas' until the next key")

            # Once both are saved, Start again starts at once.
            self.download_all(driver)
            driver.find_element("id", "restart").click()
            browser.wait_for(driver, "zentrello.runs == %d && zentrello.firstFrameAt() > 0" %
                             (runs + 1), browser.HANG_S, "a new run without a question")
            self.ok("with both files saved Start again starts at once")
            self.no_console_errors(driver)

    def console(self):
        """A session that starts with Alt+N logs nothing at all, and makes no
        audio context before a gesture (headless Chromium lets any context
        start, so the browser's own warning about one cannot show here)."""
        with browser.serve(self.args.site) as url, browser.chromium(self.downloads) as driver:
            browser.open_page(driver, url)
            self.send(driver, "alt+n")
            # The completion message waits for its key (the canvas is not
            # read here: repeated reads make Chromium log a hint of its own).
            browser.wait_completion(driver)
            browser.let_read()
            if driver.execute_script("return zentrello.module.web.audio !== null"):
                self.fail("Alt+N, which is no user gesture, made the audio context")
            self.send(driver, "t:x")
            self.wait_end(driver, "after Alt+N")
            entries = driver.get_log("browser")
            for entry in entries:
                self.fail("the console got %s: %s" % (entry["level"], entry["message"]))
            if not entries:
                self.ok("a session that starts with Alt+N logs nothing")

    def large_template(self):
        from large import LargeTemplate
        LargeTemplate(self).run()


def main():
    return browser.run_case(CASES, PageChecks)


if __name__ == "__main__":
    sys.exit(main())
