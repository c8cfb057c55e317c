#!/usr/bin/python3
"""The browser edition in headless Chromium with real key events, checked
against the desktop program: the canvas pixel for pixel against what the
headless backend draws after the same keys, the downloaded files byte for
byte against what the desktop program writes for them.

Usage: web_checks.py CASE --site DIR --tools DIR --templates DIR --pictures DIR
  CASE: screens | session | templates | no-graphics
  --tools holds start_screen_check, design_check and session_reference.
Exit 0 when every check of the case holds, 1 when one fails, 77 (skipped)
when Chromium, chromedriver or selenium is missing."""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from support import job, programs, report  # noqa: E402

try:
    import browser
except ImportError as missing:  # selenium not installed
    report.skip(str(missing))

# The cases, for the command line and for CMake, which makes a test of each.
CASES = ["screens", "screens-on-the-page", "screens-without-the-worker", "session", "templates",
         "no-graphics"]

# The browser types the hostile texts of the whole job.
TEXTS = job.HOSTILE


def fills(width, height, room_w, room_h, ratio):
    """Whether a screen of width x height CSS px is, to a device pixel, the
    largest 4:3 that fits room_w x room_h, or the whole scale within 2 %
    under it."""
    want = min(room_w, room_h * 4 / 3)
    # Fit takes a whole scale within 2 % under the largest.
    whole = int(want * ratio // 640)
    if whole >= 1 and want * ratio - 640 * whole <= 0.02 * want * ratio:
        want = 640 * whole / ratio
    return abs(width - want) * ratio <= 1 and abs(height - width * 3 / 4) * ratio <= 1


class Checks(report.Report):
    def __init__(self, args):
        report.Report.__init__(self, args.case)
        self.args = args
        self.work = tempfile.mkdtemp(prefix="zentrello-web-")
        self.downloads = os.path.join(self.work, "downloads")
        os.makedirs(self.downloads)
        os.makedirs(args.pictures, exist_ok=True)

    def tool(self, name):
        return os.path.join(self.args.tools, name)

    def folder_with(self, templates):
        """A fresh folder holding the given templates {name: bytes}."""
        folder = tempfile.mkdtemp(dir=self.work)
        for name, data in templates.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        return folder

    def shipped(self):
        """{name: bytes} of the templates the site ships, those of the build's
        table, each where the build took it from."""
        out = {}
        for name in job.TEMPLATES:
            with open(job.TEMPLATE_FILES[name], "rb") as f:
                out[name] = f.read()
        return out

    # --- The canvas against the headless drawing ---------------------------------

    def screen_matches(self, driver, name, keys, pixels=(), folder=None, timeout=browser.HANG_S):
        """Waits until the canvas equals what the program draws on the
        headless backend after `keys` (run in `folder`, which holds the
        templates a generation reads). The line editor takes one key each
        160 ms, so the page may need a while."""
        picture = os.path.join(self.args.pictures, "web_%s.png" % name)
        deadline = time.monotonic() + timeout
        while True:
            browser.write_png(picture, browser.canvas_rgb(driver))
            check = subprocess.run([self.tool("design_check"), "--page", picture, keys] +
                                   list(pixels),
                                   cwd=folder or self.work, capture_output=True, text=True)
            if check.returncode == 0:
                self.ok("%s" % name)
                return True
            if check.returncode == 2 or time.monotonic() > deadline:
                print(check.stdout)
                self.fail("the canvas after %s differs from the program's drawing "
                          "(picture %s, keys %s)" % (name, picture, keys))
                return False
            time.sleep(0.25)

    def send(self, driver, keys):
        for token in keys.split(","):
            browser.press(driver, token)

    def send_to_messages(self, driver, name, keys, templates):
        """Sends `keys`, each key after Alt+N only once the canvas shows what
        the program draws before it (in a folder holding `templates`): the
        generation run drops keys typed before its pop-ups and its completion
        line are drawn, as someone who has not seen them yet cannot mean them,
        and a message takes a key only once it has shown for a moment."""
        done = []
        generating = False
        for token in keys.split(","):
            if generating:
                if not self.screen_matches(driver, "%s_%d" % (name, len(done)),
                                           ",".join(done), folder=self.folder_with(templates)):
                    return False
                browser.let_read()
            browser.press(driver, token)
            done.append(token)
            generating = generating or token == "alt+n"
        return True

    # --- Runs to the end ------------------------------------------------------------

    def wait_end(self, driver, what):
        browser.wait_for(driver, "zentrello.endedAt > 0", browser.HANG_S, "the end of the program " + what)
        browser.wait_for(driver, "!document.getElementById('ended').hidden && "
                         "zentrello.offeredAt > 0", browser.HANG_S,
                         "the page offering what the program wrote")

    def download_all(self, driver):
        """Clicks every offered download; returns {file name: bytes}."""
        links = driver.find_elements("css selector", "#outputs a[download]")
        names = [link.get_attribute("download") for link in links]
        return self.downloaded(names, lambda name: links[names.index(name)].click())

    def clear_downloads(self):
        for name in os.listdir(self.downloads):
            os.remove(os.path.join(self.downloads, name))

    def downloaded(self, names, fetch):
        """Calls fetch(name) for each of `names` into an empty download
        folder; returns {file name: bytes} of those that arrive."""
        self.clear_downloads()
        for name in names:
            fetch(name)
        files = {}
        deadline = time.monotonic() + browser.HANG_S
        for name in names:
            path = os.path.join(self.downloads, name)
            while not self.download_complete(path) and time.monotonic() < deadline:
                time.sleep(0.05)
            if self.download_complete(path):
                with open(path, "rb") as f:
                    files[name] = f.read()
            else:
                self.fail("the download of %s never arrived" % name)
        return files

    def download_complete(self, path):
        """Whether the download at `path` is whole. Chromium reserves the
        final name with an empty file, writes into NAME.crdownload and renames
        that over it at the end, so the name alone can still be the empty
        placeholder: a download is whole once no .crdownload is left and its
        size holds still for 0.2 s."""
        def size():
            pending = any(n.endswith(".crdownload") for n in os.listdir(self.downloads))
            return None if pending or not os.path.exists(path) else os.path.getsize(path)
        before = size()
        if before is None:
            return False
        time.sleep(0.2)
        return size() == before

    def shown_texts(self, driver, files):
        """The page shows each offered file's text: its bytes in code page
        437, line by line."""
        shown = driver.execute_script(
            "return Array.from(document.querySelectorAll('#outputs pre'))"
            ".map(function (e) { return e.textContent; })")
        want = [files[name].decode("cp437").replace("\r\n", "\n")
                for name in job.OUTPUTS if name in files]
        if shown != want:
            self.fail("the page shows other texts than the files hold")
        else:
            self.ok("the page shows the text of each file it offers")

    def reference(self, templates, keys):
        """What the desktop program writes for `keys` with `templates`."""
        folder = self.folder_with(templates)
        run = subprocess.run([self.tool("session_reference"), folder, keys],
                             capture_output=True, text=True)
        if run.returncode != 0:
            self.fail("the reference run did not end on the keys: " + run.stdout)
        return job.read_outputs(folder)

    def compare_files(self, got, want, what):
        if sorted(got) != sorted(want):
            self.fail("%s: the page offers %s, the desktop program writes %s" %
                      (what, sorted(got), sorted(want)))
        for name in sorted(set(got) & set(want)):
            if got[name] != want[name]:
                at = next(i for i in range(min(len(got[name]), len(want[name])) + 1)
                          if got[name][i:i + 1] != want[name][i:i + 1])
                self.fail("%s: downloaded %s differs from the desktop's at byte %d: %r vs %r" %
                          (what, name, at, got[name][at:at + 40], want[name][at:at + 40]))
            else:
                self.ok("%s: %s equals the desktop program's, %d bytes" %
                      (what, name, len(got[name])))

    def compile_and_run(self, files):
        programs.compile_and_run(self.folder_with(files), TEXTS.title.encode("cp437"), self)

    def restart(self, driver):
        """Starts again, throwing away what the run wrote: where a file has
        been neither downloaded nor copied the page asks first, and is told
        to go on."""
        runs = driver.execute_script("return zentrello.runs")
        driver.find_element("id", "restart").click()
        if driver.execute_script("return !document.getElementById('restart-ask').hidden"):
            driver.find_element("id", "restart-anyway").click()
        browser.wait_for(driver, "zentrello.runs == %d && zentrello.firstFrameAt() > 0" %
                         (runs + 1), browser.HANG_S, "the new run's first frame")
        browser.wait_for(driver, "document.activeElement.id == 'screen'", browser.HANG_S,
                         "the screen taking the focus")

    # --- Cases ----------------------------------------------------------------------

    def screens(self):
        with browser.serve(self.args.site) as url, browser.chromium() as driver:
            browser.open_page(driver, url)
            self.painter_is(driver, "worker")
            self.start_and_design(driver, "")
            # The first pictures are the stand-in's; then the worker draws.
            browser.wait_for(driver, "!zentrello.module.web.painter.standing && "
                             "document.getElementById('screen-first').hidden", browser.HANG_S,
                             "the painter's worker to take over from the stand-in")
            self.screen_matches(driver, "design_by_the_worker", "")
            size = driver.execute_script(
                "var c = document.getElementById('screen'); return [c.width, c.height, "
                "getComputedStyle(c).imageRendering]")
            if size[:2] != [640, 480] or size[2] != "pixelated":
                self.fail("canvas %r, want 640 x 480 drawn pixelated" % size)
            self.page_keys(driver)
            self.focus_hint(driver)
            self.full_screen(driver)
            self.no_console_errors(driver)

    def screens_on_the_page(self):
        """A browser without OffscreenCanvas: the page's own thread draws
        the canvas."""
        self.drawn_by_the_page(
            "delete HTMLCanvasElement.prototype.transferControlToOffscreen;", "page",
            "_on_the_page")

    def screens_without_the_worker(self):
        """A painter's worker that cannot start: the stand-in the page's
        thread draws on first stays, and draws for good."""
        self.drawn_by_the_page(
            "window.Worker = function () { throw new Error('no workers here'); };", "worker",
            "_without_the_worker")

    def drawn_by_the_page(self, script, kind, suffix):
        """With `script` run before the page's own, the page's thread draws
        the same pixels as the worker would, with the `kind` of painter, and
        draws the changes a key makes."""
        with browser.serve(self.args.site) as url, browser.chromium() as driver:
            driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": script})
            browser.open_page(driver, url)
            self.painter_is(driver, kind)
            self.start_and_design(driver, suffix)
            # A change away from the marker's column, which the comparison
            # leaves out while it blinks: the job's first step, a new title.
            name, step, pixels = next(iter(job.steps(TEXTS)))
            self.send(driver, step)
            self.screen_matches(driver, name + suffix, step, pixels)
            if kind == "worker":
                self.stand_in_covers(driver)
            self.no_console_errors(driver)

    def stand_in_covers(self, driver):
        """The stand-in shows, in the canvas's very box, and follows it when
        the window changes: to one where the page puts the text beside the
        screen, and to a phone's, where the screen's height is a fraction
        of a CSS pixel."""
        boxes = ("return ['screen', 'screen-first'].map(function (id) {"
                 " var e = document.getElementById(id), r = e.getBoundingClientRect();"
                 " return [r.left, r.top, r.width, r.height, e.hidden]; })")
        phone = {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True}
        changes = [
            ("as loaded", lambda: None),
            ("in a window of 900 x 700", lambda: driver.set_window_size(900, 700)),
            ("on a phone of 390 x 844 CSS px, 3 device pixels each", lambda: driver.execute_cdp_cmd(
                "Emulation.setDeviceMetricsOverride", phone)),
        ]
        for what, change in changes:
            change()
            # The stand-in follows at the page's next frame or so.
            deadline = time.monotonic() + 5
            got = driver.execute_script(boxes)
            while got[0] != got[1] and time.monotonic() < deadline:
                time.sleep(0.05)
                got = driver.execute_script(boxes)
            if got[0] != got[1]:
                self.fail("%s the stand-in is at %r, the canvas at %r (left, top, width, height, "
                          "hidden)" % (what, got[1], got[0]))
            else:
                self.ok("%s the stand-in shows over the canvas, at %r" % (what, got[1][:4]))

    def painter_is(self, driver, want):
        kind = driver.execute_script("return zentrello.module.web.painter.kind")
        if kind != want:
            self.fail("the canvas is drawn by the %r painter, want %r" % (kind, want))

    def start_and_design(self, driver, suffix):
        """The start screen, then the design screen, on the canvas."""
        picture = os.path.join(self.args.pictures, "web_start%s.png" % suffix)
        browser.write_png(picture, browser.canvas_rgb(driver))
        check = subprocess.run([self.tool("start_screen_check"), picture],
                               capture_output=True, text=True)
        print(check.stdout)
        if check.returncode != 0:
            self.fail("the start screen on the canvas (%s)" % picture)
        self.screen_matches(driver, "design" + suffix, "")
        focused = driver.execute_script("return document.activeElement.id")
        if focused != "screen":
            self.fail("the screen does not have the focus after loading (%s has)" % focused)

    def page_keys(self, driver):
        """The program's keys are kept from the page; others are not."""
        driver.execute_script(
            "window.prevented = [];"
            "window.addEventListener('keydown', function (e) {"
            " prevented.push([e.key, e.defaultPrevented]); });")
        # On the design screen these change nothing the next checks see: the
        # marker goes down and back up, Ctrl+A and F4 are ignored, Space
        # opens the line editor and Esc leaves it.
        actions = browser.ActionChains(driver)
        actions.send_keys(browser.Keys.ARROW_DOWN).send_keys(browser.Keys.ARROW_UP)
        actions.key_down(browser.Keys.CONTROL).send_keys("a").key_up(browser.Keys.CONTROL)
        actions.send_keys(browser.Keys.F4).send_keys(browser.Keys.SPACE).send_keys(
            browser.Keys.ESCAPE)
        actions.perform()
        got = browser.wait_for(driver, "prevented.length >= 6 && prevented", browser.HANG_S,
                               "the keydowns to arrive")
        want = {"ArrowDown": True, "ArrowUp": True, "a": False, "F4": False, " ": True,
                "Escape": True}
        seen = {key: done for key, done in got if key in want}
        if seen != want:
            self.fail("preventDefault per key: %r, want %r" % (seen, want))
        else:
            self.ok("the program's keys are kept from the page, Ctrl+A and F4 are not")

    def focus_hint(self, driver):
        """The screen loses the focus to the panel and gets it back by a
        click. The hint shows beside the screen, never over it, names the
        keyboard's way back too, and moves nothing on the page."""
        visible = ("(function (h) { return !h.hidden && getComputedStyle(h).visibility == "
                   "'visible'; })(document.getElementById('focus-hint'))")
        boxes = ("return ['screen', 'focus-hint', 'panel'].map(function (id) {"
                 " var r = document.getElementById(id).getBoundingClientRect();"
                 " return [r.left, r.top, r.width, r.height]; })")
        before = driver.execute_script(boxes)
        driver.find_element("css selector", "#intro h1").click()
        driver.execute_script("document.getElementById('screen').blur()")
        shown = browser.wait_for(driver, visible, browser.HANG_S, "the focus hint")
        during = driver.execute_script(boxes)
        text = driver.execute_script("return document.getElementById('focus-hint').textContent")
        screen, hint = during[0], during[1]
        covers = (hint[0] < screen[0] + screen[2] and screen[0] < hint[0] + hint[2] and
                  hint[1] < screen[1] + screen[3] and screen[1] < hint[1] + hint[3])
        if covers or before[0] != during[0] or before[2] != during[2] or \
                "click" not in text or "Shift+Tab" not in text:
            self.fail("the hint %r at %r: over the screen %r: %s; the screen and the panel "
                      "moved from %r to %r" % (text, hint, screen, covers, before, during))
        driver.find_element("id", "screen").click()
        back = browser.wait_for(driver, "document.activeElement.id == 'screen' && !" + visible,
                                browser.HANG_S, "the screen taking the focus on a click")
        if shown and back:
            self.ok("the hint shows beside the screen while it lacks the focus; a click "
                  "gives it back")

    def full_screen(self, driver):
        """Alt+Enter puts the stage in full screen, where the screen is as
        large as fits it (the default size rule), and takes it out again."""
        browser.press(driver, "alt+Return")
        browser.wait_for(driver, "document.fullscreenElement && "
                         "document.fullscreenElement.id == 'stage'", what="full screen")
        # The arrangement follows the fullscreenchange event: the sizes count
        # once the screen is the largest 4:3 that fits the stage, or once a
        # hang's time has passed without.
        sizes = ("var c = document.getElementById('screen').getBoundingClientRect();"
                 "var s = document.getElementById('stage');"
                 "return [c.width, c.height, s.clientWidth, s.clientHeight, devicePixelRatio]")
        deadline = time.monotonic() + browser.HANG_S
        while True:
            got = driver.execute_script(sizes)
            if fills(*got) or time.monotonic() > deadline:
                break
            time.sleep(0.05)
        browser.press(driver, "alt+Return")
        browser.wait_for(driver, "!document.fullscreenElement", what="the end of full screen")
        width, height, room_w, room_h, ratio = got
        want = min(room_w, room_h * 4 / 3)
        if not fills(*got):
            self.fail("in full screen (%r x %r) the screen is %r x %r, want the largest 4:3 "
                      "that fits, %r wide" % (room_w, room_h, width, height, want))
        else:
            self.ok("Alt+Enter toggles full screen; the screen fills it, %.0f x %.0f" %
                    (width, height))
        # The Full screen button does the same; there Esc is the browser's
        # key, which the program never sees.
        driver.find_element("id", "full-screen").click()
        browser.wait_for(driver, "document.fullscreenElement && "
                         "document.fullscreenElement.id == 'stage' && "
                         "document.activeElement.id == 'screen'", browser.HANG_S,
                         "full screen from the button, the screen with the focus")
        keys = driver.execute_script(
            "window.escapes = 0; window.addEventListener('keydown', function (e) {"
            " if (e.key == 'Escape') escapes += 1; }, true);"
            "return zentrello.module.web.keysQueued")
        browser.press(driver, "Escape")
        # The backend's listener has had the key once the page has.
        browser.wait_for(driver, "escapes > 0", what="the Escape to reach the page")
        after = driver.execute_script("return zentrello.module.web.keysQueued")
        driver.execute_script("if (document.fullscreenElement) document.exitFullscreen()")
        browser.wait_for(driver, "!document.fullscreenElement", browser.HANG_S, "the end of full screen")
        if after != keys:
            self.fail("Esc in full screen reached the program (%d keys, then %d)" %
                      (keys, after))
        else:
            self.ok("the Full screen button makes the stage full screen; Esc there is the "
                    "browser's")

    def no_console_errors(self, driver):
        errors = [entry["message"] for entry in driver.get_log("browser")
                  if entry["level"] == "SEVERE"]
        for error in errors:
            self.fail("the page logged an error: " + error)

    def session(self):
        templates = self.shipped()
        with browser.serve(self.args.site) as url, \
                browser.chromium(self.downloads) as driver:
            browser.open_page(driver, url)
            keys = ""
            for name, step, pixels in job.steps(TEXTS):
                self.send(driver, step)
                keys += ("," if keys else "") + step
                if not self.screen_matches(driver, "session_" + name, keys, pixels):
                    return
            # Alt+N: the generation run's pop-up, its dots and completion line.
            self.send(driver, "alt+n")
            keys += ",alt+n"
            self.screen_matches(driver, "session_generated", keys,
                                folder=self.folder_with(templates))
            browser.let_read()
            self.send(driver, "t:x")
            keys += ",t:x"
            self.wait_end(driver, "after the completion key")
            code = driver.execute_script("return zentrello.exitCode")
            if code != 0:
                self.fail("exit code %r after the whole job, want 0" % code)
            got = self.download_all(driver)
            self.compare_files(got, self.reference(templates, keys), "whole job")
            self.shown_texts(driver, got)
            if "Menu.c" in got and "Menu.pas" in got:
                self.compile_and_run(got)

            # Esc on the form of a fresh run: nothing is offered.
            self.restart(driver)
            self.send(driver, "Escape")
            self.wait_end(driver, "after Escape")
            links = driver.find_elements("css selector", "#outputs a")
            code = driver.execute_script("return zentrello.exitCode")
            if links or code != 0:
                self.fail("Escape on the form: %d links offered, exit code %r; want none and 0" %
                          (len(links), code))
            else:
                self.ok("Escape on the form ends the run with nothing offered")
            self.no_console_errors(driver)

    def templates(self):
        # Every template of the table loaded as the user's own.
        own = {name: data.replace(b"the skeleton of", b"my own skeleton of")
               for name, data in self.shipped().items()}
        own_folder = self.folder_with(own)
        with browser.serve(self.args.site) as url, \
                browser.chromium(self.downloads) as driver:
            browser.open_page(driver, url)
            browser.show_templates(driver)
            for name in own:
                row = '#panel .template[data-name="%s"]' % name
                driver.find_element("css selector", row + " input[type=file]").send_keys(
                    os.path.join(own_folder, name))
                browser.wait_for(driver, "document.querySelector('%s .state').textContent"
                                 ".startsWith('your file')" % row.replace("'", "\\'"), browser.HANG_S,
                                 "the page taking " + name)
            browser.wait_for(driver, "document.activeElement.id == 'screen'", browser.HANG_S,
                             "the screen taking the focus back")
            keys = "t:x,Up,alt+n"
            self.send(driver, keys)
            self.screen_matches(driver, "templates_own", keys, folder=self.folder_with(own))
            browser.let_read()
            self.send(driver, "t:x")
            self.wait_end(driver, "with the user's templates")
            got = self.download_all(driver)
            self.compare_files(got, self.reference(own, keys + ",t:x"), "own templates")
            if b"my own skeleton" not in got.get("Menu.c", b""):
                self.fail("Menu.c was not made from the loaded cMenu.scr")

            # The loaded templates stay for the next run; without pasMenu.scr
            # that run shows the error pop-up and offers Menu.c alone.
            self.restart(driver)
            states = driver.execute_script(
                "return Array.from(document.querySelectorAll('#panel .state'))"
                ".map(function (e) { return e.textContent; })")
            if not all(s.startswith("your file") for s in states):
                self.fail("the loaded templates did not stay loaded: %r" % states)
            driver.find_element("css selector",
                                '#panel .template[data-name="pasMenu.scr"] .none').click()
            browser.wait_for(driver, "document.activeElement.id == 'screen'", browser.HANG_S,
                             "the screen taking the focus back")
            c_only = {name: data for name, data in own.items() if name != "pasMenu.scr"}
            # Sound may start only in a user gesture, and Alt+N is none: a
            # click on the screen first lets the pop-up's beep sound.
            audio_state = ("var a = zentrello.module.web.audio; "
                           "return a ? a.state : 'none'")
            before = driver.execute_script(audio_state)
            driver.find_element("id", "screen").click()
            self.send(driver, "alt+n")
            self.screen_matches(driver, "templates_missing_popup", "alt+n",
                                folder=self.folder_with(c_only))
            browser.let_read()
            audio = driver.execute_script(audio_state)
            if before != "none" or audio != "running":
                self.fail("audio before the first gesture: %s, after a click: %s; "
                          "want none, running" % (before, audio))
            else:
                self.ok("no audio before a gesture; running for the pop-up's beep")
            self.send(driver, "t:x")
            self.screen_matches(driver, "templates_missing_done", "alt+n,t:x",
                                folder=self.folder_with(c_only))
            browser.let_read()
            self.send(driver, "t:x")
            self.wait_end(driver, "without pasMenu.scr")
            got = self.download_all(driver)
            self.compare_files(got, self.reference(c_only, "alt+n,t:x,t:x"),
                               "missing pasMenu.scr")
            self.no_console_errors(driver)

    def no_graphics(self):
        cases = [
            ("no WebAssembly", "delete window.WebAssembly;", None),
            ("no 2D canvas", "HTMLCanvasElement.prototype.getContext = "
             "OffscreenCanvas.prototype.getContext = function () { return null; };", 1),
        ]
        want = "Graphics error: Graphics hardware not detected"
        with browser.serve(self.args.site) as url:
            for what, script, exit_code in cases:
                with browser.chromium() as driver:
                    driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                           {"source": script})
                    driver.get(url)
                    shown = browser.wait_for(
                        driver, "!document.getElementById('graphics-error').hidden && "
                        "document.getElementById('graphics-error').textContent", browser.HANG_S,
                        "the graphics error on the page")
                    canvas_hidden = driver.execute_script(
                        "return document.getElementById('screen').hidden")
                    if shown.strip() != want or not canvas_hidden:
                        self.fail("%s: the page shows %r (canvas hidden: %s), want %r in its "
                                  "place" % (what, shown, canvas_hidden, want))
                        continue
                    if exit_code is not None:
                        self.wait_end(driver, what)
                        code = driver.execute_script("return zentrello.exitCode")
                        if code != exit_code:
                            self.fail("%s: exit code %r, want %d" % (what, code, exit_code))
                            continue
                    self.ok("%s: the page shows %r in place of the screen" % (what, want))
        # Opened from the disk, where no module and no .wasm can be loaded:
        # the page says in plain words that it needs a web server, and how.
        with browser.chromium() as driver:
            driver.get("file://" + os.path.abspath(os.path.join(self.args.site, "index.html")))
            said = browser.wait_for(
                driver, "(function () {"
                " var e = document.getElementById('from-disk'), c = document.getElementById("
                "'screen'); return e.offsetParent !== null && [true,"
                " e.textContent.replace(/\\s+/g, ' ').trim(), c.offsetParent !== null]; })()",
                what="the page's word that it needs a web server")
            if not said[0] or "needs a web server" not in said[1] or \
                    "python3 -m http.server" not in said[1] or said[2]:
                self.fail("opened from the disk the page shows %r (its text shown: %s, the "
                          "screen shown: %s)" % (said[1], said[0], said[2]))
            else:
                self.ok("opened from the disk, the page says: %s" % said[1])


def main():
    return browser.run_case(CASES, Checks)


if __name__ == "__main__":
    sys.exit(main())
