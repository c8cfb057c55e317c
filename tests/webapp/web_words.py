#!/usr/bin/python3
"""The screen in words in headless Chromium: a whole job by keys, the
accessibility tree (CDP Accessibility.getFullAXTree) read at each step once
the canvas shows what the desktop program draws after the same keys, so the
words are never behind the screen; every live announcement captured in
order; and, as a measurement, what the words cost while the marker blinks,
beside the same page with them taken away.

Usage: web_words.py CASE --site DIR --tools DIR --templates DIR --pictures DIR
  CASE: words | words-large | words-cost   (words-large: a generation run
  with a 100 MB template, its progress said in order; words-cost prints
  figures, asserts only that nothing is said while nothing changes)
Exit 0 when every check of the case holds, 1 when one fails, 77 (skipped)
when Chromium, chromedriver or selenium is missing."""
import os
import re
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from support import report  # noqa: E402

try:
    import browser
    import web_checks
except ImportError as missing:  # selenium not installed
    report.skip(str(missing))

# The cases, for the command line and for CMake, which makes a test of each.
CASES = ["words", "words-large", "words-cost"]
MEASURES = ["words-cost"]

# Installed before the page's own scripts: every line added to a live region,
# in order, with its politeness.
CAPTURE = """
    window.zentrelloSaid = [];
    new MutationObserver(function (changes) {
        changes.forEach(function (change) {
            var live = change.target.getAttribute && change.target.getAttribute('aria-live');
            if (!live) return;
            change.addedNodes.forEach(function (node) {
                zentrelloSaid.push([live, node.textContent]);
            });
        });
    }).observe(document, {childList: true, subtree: true});"""

# The marker's rows, field by field, at x 95; the panel under it is magenta.
MARKER_ROWS = [145, 165, 185, 215, 234, 253, 272, 291]
MAGENTA = (0xAA, 0x00, 0xAA)
FORM = ["Program Title", "Author Name", "Menu Prompt", "BackGround Color", "Border Color",
        "Border Text Color", "Menu Color", "Menu Text Color"]
DEFAULTS = ["A Skeleton Program", "Written with Zentrello v1.01", "Enter your choice :",
            "8, dark grey", "7, light grey", "0, black", "9, light blue", "15, white"]
LEGEND = "<Arrow Keys> Move Option, <Spacebar> Change, <Alt>+<N> Proceed Next"
ERROR = "cMenu.scr: not found Menu.c not written. Press anykey to continue"
AFTER = "Press any key to end the run; the downloads follow"

# The job, a step a row: the keys, then what the tree must show once the
# canvas shows what they draw, and what is said because of them, in order.
#   focus: (role, name, value, editable) of the canvas's active descendant
#   popup: the name of the pop-up's group, or None when none shows
#   fields: the form's values by label, where a step changes one
# ("polite", text) and ("assertive", text) are the announcements.
START = ("www.zentrello.example. hello@zentrello.example. Zentrello v1.01 for Pascal & C. "
         "Main Menu Design. " + LEGEND)
STEPS = [
    ("the start and design screens: one message in the screen's order", "",
     {"focus": ("textbox", "Program Title", "A Skeleton Program", False), "popup": None,
      "fields": dict(zip(FORM, DEFAULTS))},
     [("polite", START)]),
    ("Down: the author, the focus alone", "Down",
     {"focus": ("textbox", "Author Name", "Written with Zentrello v1.01", False)}, []),
    ("Enter: the line editor opens", "Return",
     {"focus": ("textbox", "Author Name", "Written with Zentrello v1.01", True)},
     [("polite", "Editing Author Name: Written with Zentrello v1.01")]),
    ("Backspace: one character erased", "BackSpace",
     {"focus": ("textbox", "Author Name", "Written with Zentrello v1.0", True)},
     [("polite", "1")]),
    ("two typed", "t:Me",
     {"focus": ("textbox", "Author Name", "Written with Zentrello v1.0Me", True)}, []),
    ("a character code page 437 lacks", "t:\u20ac",
     {"focus": ("textbox", "Author Name", "Written with Zentrello v1.0Me", True)},
     [("polite", "\u20ac cannot be typed")]),
    ("Enter keeps the text", "Return",
     {"focus": ("textbox", "Author Name", "Written with Zentrello v1.0Me", False),
      "fields": {"Author Name": "Written with Zentrello v1.0Me"}},
     [("polite", "Author Name kept: Written with Zentrello v1.0Me")]),
    ("the prompt filled: the sentence once, then a cue a refused key", "Down,Return,t:abcdefgh",
     {"focus": ("textbox", "Menu Prompt", "Enter your choice :abcdef", True)},
     [("polite", "Editing Menu Prompt: Enter your choice :"),
      ("polite", "Full: 25 characters"), ("polite", "Full"), ("polite", "Full")]),
    ("Esc gives the text back", "Escape",
     {"focus": ("textbox", "Menu Prompt", "Enter your choice :", False),
      "fields": {"Menu Prompt": "Enter your choice :"}},
     [("polite", "Menu Prompt unchanged: Enter your choice :")]),
    ("Down: the background colour", "Down",
     {"focus": ("textbox", "BackGround Color", "8, dark grey", False)}, []),
    # The grid carries the pop-up's name, heard as the focus comes to it:
    # nothing more is said.
    ("Enter: the colour picker, a grid named once", "Return",
     {"focus": ("gridcell", "0, black", None, False), "popup": "Colours"}, []),
    ("Right, Down: magenta, a row down", "Right,Down",
     {"focus": ("gridcell", "5, magenta", None, False), "popup": "Colours"}, []),
    ("Esc: nothing picked", "Escape",
     {"focus": ("textbox", "BackGround Color", "8, dark grey", False), "popup": None},
     [("polite", "Nothing picked")]),
    ("Space, Right, Enter: blue picked, heard as the field's value", "space,Right,Return",
     {"focus": ("textbox", "BackGround Color", "1, blue", False), "popup": None,
      "fields": {"BackGround Color": "1, blue"}}, []),
]
# Said twice in a row only as the answer to a key that changed nothing.
CUES = {"Full"}


def marker_field(rgb):
    """The field whose marker cell the canvas shows drawn (yellow or black on
    the panel), or None when no cell or more than one shows it."""
    drawn = []
    for field, top in enumerate(MARKER_ROWS):
        for y in range(top, top + 8):
            row = [tuple(rgb[3 * (y * browser.WIDTH + x):3 * (y * browser.WIDTH + x) + 3])
                   for x in range(95, 103)]
            if any(p != MAGENTA for p in row):
                drawn.append(field)
                break
    return drawn[0] if len(drawn) == 1 else None


class WordsChecks(web_checks.Checks):
    def tree(self, driver):
        """What the accessibility tree says of the screen: the canvas's active
        descendant, the heading, the pop-up, the form's fields, the
        progress."""
        nodes = driver.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
        by_dom = {n.get("backendDOMNodeId"): n for n in nodes}

        def value(node, key):
            return (node.get(key) or {}).get("value")

        def prop(node, name):
            for p in node.get("properties", []):
                if p["name"] == name:
                    return p["value"]
            return None
        got = {"focus": None, "popup": None, "fields": {}, "heading": None, "progress": None}
        fields = []
        for n in nodes:
            if n.get("ignored"):
                continue
            role, name = value(n, "role"), value(n, "name")
            if role == "application":
                active = prop(n, "activedescendant")
                related = (active or {}).get("relatedNodes") or []
                target = by_dom.get(related[0]["backendDOMNodeId"]) if related else None
                if target:
                    readonly = prop(target, "readonly")
                    got["focus"] = (value(target, "role"), value(target, "name"),
                                    value(target, "value"),
                                    value(target, "role") == "textbox" and
                                    not (readonly or {}).get("value"))
            elif role == "heading" and name == "Main Menu Design":
                got["heading"] = name
            elif role in ("grid", "listbox", "group") and name == "Colours":
                got["popup"] = name
            elif role == "progressbar":
                # CDP gives every progressbar's valuetext as "": the
                # attribute is read from the page.
                got["progress"] = driver.execute_script(
                    "var p = document.querySelector('[role=progressbar]');"
                    "return p && [p.getAttribute('aria-valuetext'),"
                    " p.getAttribute('aria-valuemax')];")
            elif role == "textbox" and name in FORM:
                fields.append((name, value(n, "value")))
        got["fields"] = dict(fields)
        return got

    def said(self, driver):
        return [tuple(x) for x in driver.execute_script("return window.zentrelloSaid")]

    def compare(self, what, got, want, heard, want_heard):
        bad = False
        for key, wanted in want.items():
            have = got[key]
            if key == "fields":
                have = {k: v for k, v in got["fields"].items() if k in wanted}
            if have != wanted:
                self.fail("%s: the tree's %s is %r, want %r" % (what, key, have, wanted))
                bad = True
        if heard != want_heard:
            self.fail("%s: said %r, want %r" % (what, heard, want_heard))
            bad = True
        if not bad:
            self.ok("%s: the tree shows %r; said %r" % (what, got["focus"], heard))

    def words(self):
        with browser.serve(self.args.site) as url, browser.chromium() as driver:
            driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": CAPTURE})
            driver.execute_cdp_cmd("Accessibility.enable", {})
            browser.open_page(driver, url)
            keys, heard = "", 0
            for what, step, want, want_said in STEPS:
                if step:
                    self.send(driver, step)
                    keys += ("," if keys else "") + step
                # The words are written in the program's turn that draws,
                # so once the canvas shows the keys' picture they hold.
                if not self.screen_matches(driver, "words_%d" % len(keys.split(",")), keys):
                    return
                # On the form the marker says where the keys have gone:
                # once it blinks at a field, the words name that field.
                focus = want["focus"]
                if focus[1] in FORM and not focus[3]:
                    field = FORM.index(focus[1])
                    report.wait_for(lambda: marker_field(browser.canvas_rgb(driver)) == field,
                                    browser.HANG_S, "the marker at %s" % focus[1])
                got = self.tree(driver)
                if got["heading"] != "Main Menu Design":
                    self.fail("%s: no heading \"Main Menu Design\" in the tree" % what)
                said = self.said(driver)
                self.compare(what, got, want, said[heard:], want_said)
                heard = len(said)

            # Alt+N with no C template: the run's start, its "[ Done ]" and
            # the error pop-up in one assertive message, in the order shown;
            # then the completion, which says that a key ends the run and the
            # downloads follow.
            driver.execute_script(
                "document.querySelector('.template[data-name=\"cMenu.scr\"] .none').click();"
                "document.getElementById('screen').focus();")
            pointed = driver.execute_script(
                "return document.getElementById('screen').getAttribute('aria-activedescendant')")
            self.send(driver, "alt+n")
            browser.wait_for(driver, "window.zentrelloSaid.some(function (s) {"
                             " return s[0] == 'assertive'; })", browser.HANG_S,
                             "the error pop-up's words")
            # The run's pop-up has no control of its own: the focus stays,
            # so nothing (the canvas's name above all) is read again.
            now = driver.execute_script(
                "return document.getElementById('screen').getAttribute('aria-activedescendant')")
            if now != pointed or not now:
                self.fail("Alt+N moved the active descendant from %r to %r" % (pointed, now))
            else:
                self.ok("Alt+N leaves the active descendant on %s: no focus move" % now)
            # The page shows a task's progress on the frame after it comes,
            # and the tree follows the page: the check waits for it there.
            progress = report.wait_for(lambda: self.tree(driver)["progress"], browser.HANG_S,
                                       "the run's progress in the tree")
            browser.let_read()
            self.send(driver, "t:x")
            browser.wait_for(driver, "window.zentrelloSaid.length >= %d" % (heard + 2),
                             browser.HANG_S, "the completion line's words")
            # The run's start may be said on its own, as the run keeps the
            # page alive, or with what follows: the order is what holds.
            said = self.said(driver)[heard:]
            joined = ". ".join(text for _, text in said)
            want = ("Generating Menu Soure code. 0%. [ Done ]. " + ERROR + ". Menu.PAS generated ! " +
                    AFTER)
            urgent = [text for live, text in said if live == "assertive"]
            if joined != want or len(urgent) != 1 or not urgent[0].endswith(ERROR):
                self.fail("the generation run said %r, want %r with the error assertive" %
                          (said, want))
            else:
                self.ok("the generation run said, in order: %r" % said)
            if progress != ["100%", "100"]:
                self.fail("the run's progress in the tree is %r, want 100%% of 100" % progress)
            else:
                self.ok("the run's progress in the tree: %s of %s" % tuple(progress))
            repeats = [a for a, b in zip(self.said(driver), self.said(driver)[1:])
                       if a == b and a[1] not in CUES]
            if repeats:
                self.fail("said again with nothing changed: %r" % repeats)
            else:
                self.ok("no announcement repeats but a refused key's cue")
            browser.let_read()
            self.send(driver, "t:x")
            self.wait_end(driver, "after the completion key")
            left = driver.execute_script(
                "return document.querySelectorAll('.zentrello-words').length + ' ' +"
                " document.getElementById('screen').hasAttribute('aria-activedescendant')")
            if left != "0 false":
                self.fail("after the end the words are still there (%s)" % left)
            else:
                self.ok("after the end the screen's words are gone")
            self.no_console_errors(driver)

    def words_large(self):
        """A run with a 100 MB C template: the run's start and its share read
        so far are said in order, each share larger than the one before (as
        many as the run's length brings, none on a fast machine), then the
        end and the key the run waits for; the progress bar ends at its
        maximum."""
        shipped = self.shipped()
        body, end = shipped["cMenu.scr"].rsplit(b"\x02#", 1)
        size = 100 * 1024 * 1024
        big = body * (size // len(body) + 1) + b"\x02#" + end
        path = os.path.join(self.folder_with({"cMenu.scr": big}), "cMenu.scr")
        with browser.serve(self.args.site) as url, browser.chromium() as driver:
            driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": CAPTURE})
            browser.open_page(driver, url)
            browser.show_templates(driver)
            row = '.template[data-name="cMenu.scr"]'
            before = driver.execute_script(
                "return document.querySelector('%s .state').textContent" % row)
            driver.find_element("css selector", row + " input[type=file]").send_keys(path)
            browser.wait_for(driver, "document.querySelector('%s .state').textContent != %r" %
                             (row, before), 60, "the page taking the 100 MB template")
            driver.execute_script("document.getElementById('screen').focus();")
            heard = len(self.said(driver))
            self.send(driver, "alt+n")
            browser.wait_completion(driver, 280)
            browser.wait_for(driver, "window.zentrelloSaid.slice(%d).some(function (s) {"
                             " return s[1].indexOf(%r) >= 0; })" % (heard, AFTER),
                             browser.HANG_S, "the completion's words")
            said = self.said(driver)[heard:]
            progress = report.wait_for(lambda: self.tree(driver)["progress"], browser.HANG_S,
                                       "the run's progress in the tree")
            # One message a wait: the pieces in order, whichever waits they
            # fell into.
            pieces = [p for _, text in said for p in re.split(r"(?<=[.!]) ", text)]
            pieces = [p.rstrip(".") for p in pieces]
            shares = [int(p[:-1]) for p in pieces[2:-3] if re.fullmatch(r"\d+%", p)]
            want_tail = ["[ Done ]", "Menu.C & Menu.PAS generated !", AFTER]
            if (pieces[:2] != ["Generating Menu Soure code", "0%"] or
                    pieces[-3:] != want_tail or len(shares) != len(pieces) - 5 or
                    shares != sorted(set(shares)) or any(not 0 < n < 100 for n in shares)):
                self.fail("the run with a 100 MB template said %r; want its start at 0%%, "
                          "rising shares, then %r" % (said, want_tail))
            else:
                self.ok("the run with a 100 MB template said, in order: %r" % said)
            if progress != ["100%", "100"]:
                self.fail("the run's progress in the tree is %r, want 100%% of 100" % progress)
            else:
                self.ok("the run's progress bar ends at 100 of 100")
            self.no_console_errors(driver)

    def words_cost(self):
        """Ten seconds of the blinking marker with the words, ten without:
        the page's main-thread time (CDP Performance metrics), printed. The
        words must not change at all meanwhile."""
        seconds = 10
        with browser.serve(self.args.site) as url, browser.chromium() as driver:
            driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": CAPTURE})
            driver.execute_cdp_cmd("Performance.enable", {})
            browser.open_page(driver, url)
            time.sleep(1)

            def busy():
                metrics = driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]
                got = {m["name"]: m["value"] for m in metrics}
                return got["TaskDuration"], got["ScriptDuration"]
            figures = []
            for what in ("with the words", "without them"):
                if what == "without them":
                    driver.execute_script("var w = zentrello.module.web;"
                                          " w.words.close(); w.words = null;")
                said = len(self.said(driver))
                mutations = driver.execute_script("""
                    window.wordsMutations = 0;
                    var root = document.querySelector('.zentrello-words');
                    if (root) new MutationObserver(function (m) {
                        wordsMutations += m.length; }).observe(root,
                        {childList: true, subtree: true, attributes: true, characterData: true});
                    return 0;""")
                task0, script0 = busy()
                time.sleep(seconds)
                task1, script1 = busy()
                mutations = driver.execute_script("return window.wordsMutations")
                new = len(self.said(driver)) - said
                figures.append((what, task1 - task0, script1 - script0))
                print("words cost %s: main thread %.1f ms (script %.1f ms) in %d s of blinking" %
                      (what, 1000 * (task1 - task0), 1000 * (script1 - script0), seconds))
                if mutations or new:
                    self.fail("%s: the words changed %d times and said %d things while the "
                              "marker blinked" % (what, mutations, new))
                else:
                    self.ok("%s: the words did not change while the marker blinked" % what)
            print("words cost difference: %.1f ms of main thread in %d s" %
                  (1000 * (figures[0][1] - figures[1][1]), seconds))


def main():
    return browser.run_case(CASES, WordsChecks)


if __name__ == "__main__":
    sys.exit(main())
