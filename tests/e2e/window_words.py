#!/usr/bin/python3
"""The window's screen in words on a private accessibility bus, under Xvfb:
the whole job by keys (job.py's steps, then Alt+N and a key), read through
AT-SPI at each step.

  tree  the tree's names, roles, values and states against what the screen
        shows after each step, and the events of the editor, the picker
        and the run in the order they must come;
  orca  the same job with Orca on that bus, its speech logged, against the
        table of what each step must say (SPEECH).
  quiet the window with no accessibility bus, and with NO_AT_BRIDGE=1 on
        one: the program starts, runs and ends as always, with nothing on
        standard error.

Usage: window_words.py CASE ZENTRELLO TEMPLATE_DIR built|missing (whether the
build has the words on the bus: without ATK's bridge it has not)"""
import os
import sys

from support import a11y, job, report, xwindow

CASES = ["tree", "orca", "quiet"]

TEXTS = job.PLAIN
WAIT = xwindow.WINDOW_WAIT  # bounds a hang, never a speed

# The design screen's fields, in order, with the values the screen shows at
# the start.
FIELDS = [("Program Title", "A Skeleton Program"),
          ("Author Name", "Written with Zentrello v1.01"),
          ("Menu Prompt", "Enter your choice :"),
          ("BackGround Color", "8, dark grey"), ("Border Color", "7, light grey"),
          ("Border Text Color", "0, black"), ("Menu Color", "9, light blue"),
          ("Menu Text Color", "15, white")]

# What each of job.py's steps leaves in its field (its preview pixels' colour).
AFTER = {"title": TEXTS.title, "author": TEXTS.author, "prompt": TEXTS.prompt,
         "back_color": "1, blue", "border_color": "11, light cyan",
         "border_text_color": "15, white", "menu_color": "4, red",
         "menu_text_color": "14, yellow"}
FIELD_OF = dict(zip(AFTER, (label for label, _ in FIELDS)))

# What Orca must have said by the end of each step, in order within the
# step: the words a blind user needs there (each step's move to its field
# is held apart, against the field's label and value). Orca echoes the keys as they are
# typed (a shifted letter as its Shift, where the press's text came after
# it), the erased characters now and then, and speaks each field as the
# focus comes to it and each message as it shows.
SPEECH = [
    ("start", (["Main Menu Design", "Program Title", "A Skeleton Program"], [a11y.START_WORDS])),
    ("title", ["return", "Editing Program Title: A Skeleton Program", "backspace", "o", "d",
               "o", "i", "s", "t", "return", "Program Title kept: Todo List"]),
    ("author", ["return", "backspace", "n", "n", "e", "i", "l", "return"]),
    ("prompt", ["return", "backspace", "h", "o", "o", "s", "e", "return"]),
    ("back_color", ["Colours dialog", "1, blue", "BackGround Color", "1, blue"]),
    ("border_color", ["Colours", "11, light cyan"]),
    ("border_text_color", ["Colours", "15, white"]),
    ("menu_color", ["Colours", "4, red"]),
    ("menu_text_color", ["Colours", "14, yellow"]),
    ("generate", ["Generating Menu Soure code", "[ Done ]", job.completion(job.SHOWN)]),
]


def frame(tree):
    app = tree.application("Zentrello")
    if app is None or app.get_child_count() < 1:
        return None
    return app.get_child_at_index(0)


def children(node):
    return [c for c in (node.get_child_at_index(i) for i in range(node.get_child_count()))
            if c is not None]


def entries(tree):
    """{label: (value, states)} of the frame's entries, and the focused one."""
    found, focused = {}, None
    f = frame(tree)
    for child in children(f) if f is not None else []:
        if child.get_role_name() != "entry":
            continue
        states = child.get_state_set()
        value = tree.Atspi.Text.get_text(child, 0, -1)
        found[child.get_name()] = (value, states)
        if states.contains(tree.Atspi.StateType.FOCUSED):
            focused = child.get_name()
    return found, focused


def print_tree(tree, when):
    f = frame(tree)
    print("--- the tree %s:" % when)
    print("\n".join(tree.describe(f) if f is not None else ["(none)"]), flush=True)


def wait_values(r, tree, values, focus, what):
    """Waits until the entries hold `values` ({label: value}) with `focus`
    focused and every one read-only, so out of the editor."""
    read_only = tree.Atspi.StateType.READ_ONLY

    def holds():
        found, focused = entries(tree)
        return focused == focus and all(k in found and found[k][0] == v and
                                        found[k][1].contains(read_only)
                                        for k, v in values.items())
    try:
        tree.wait_for(holds, WAIT, what)
    except report.Failure:
        print_tree(tree, "when it failed")
        r.stop("%s: the tree does not show %r with %s focused" % (what, values, focus))


def events_of(tree, start, kinds):
    return [e for e in tree.events[start:] if any(e[0].startswith(k) for k in kinds)]


def in_order(seen, wanted):
    """Whether `wanted` (predicates) match events of `seen` in that order."""
    i = 0
    for event in seen:
        if i < len(wanted) and wanted[i](event):
            i += 1
    return i == len(wanted)


def settled(tree, look):
    """look() once the events it needs have come, or at the end of WAIT
    (events come after the tree they describe has changed)."""
    try:
        return tree.wait_for(lambda: look()[0] and look(), WAIT, "the events")
    except report.Failure:
        return look()


def check_limit(r, tree, label):
    """The edited entry tells its most characters, as the screen's field
    holds them."""
    entry = [c for c in children(frame(tree)) if c.get_name() == label][0]
    limit = (entry.get_attributes() or {}).get("maxlength", "")
    if limit.isdigit() and int(limit) >= len(TEXTS.title):
        r.ok("%s: the editor tells its limit, %s characters" % (label, limit))
    else:
        r.fail("%s: the editor's limit is %r" % (label, limit))


def check_editor(r, tree, start, label, text):
    held, seen = settled(tree, lambda: _editor_events(tree, start, label, text))
    tree.pump(0.3)  # a text taken back would come at once after the end
    held, seen = _editor_events(tree, start, label, text)
    ends = [i for i, e in enumerate(seen)
            if e[0] == "object:state-changed:editable" and e[3] == 0]
    flicker = [e for e in seen[ends[-1]:] if e[0].startswith("object:text-changed")] \
        if ends else []
    if flicker:
        r.fail("%s: the kept text is taken back and said again as the editor closes: %s" %
               (label, flicker))
    elif held:
        r.ok("%s: the editor opens editable, erases, types, moves its caret and closes, "
             "in that order" % label)
    else:
        r.fail("%s: the editor's events are out of order: %s" % (label, seen))


def _editor_events(tree, start, label, text):
    seen = [e for e in events_of(tree, start, ["object:state-changed:editable",
                                               "object:text-changed", "object:text-caret-moved",
                                               "object:state-changed:read-only"])
            if e[2] == label]
    wanted = [lambda e: e[0] == "object:state-changed:editable" and e[3] == 1,
              lambda e: e[0].startswith("object:text-changed:delete"),
              lambda e: e[0].startswith("object:text-changed:insert") and e[4] == text[0],
              lambda e: e[0] == "object:text-caret-moved" and e[3] == len(text),
              lambda e: e[0] == "object:state-changed:editable" and e[3] == 0]
    return in_order(seen, wanted), seen


def check_picker(r, tree, start, label, value):
    held, seen = settled(tree, lambda: _picker_events(tree, start, label, value))
    if held:
        r.ok("%s: the picker opens as a dialog, its list's focus moves to %s, it closes and "
             "the focus is back on the field" % (label, value))
    else:
        r.fail("%s: the picker's events are out of order: %s" % (label, seen))


def _picker_events(tree, start, label, value):
    seen = events_of(tree, start, ["object:children-changed", "object:state-changed:focused",
                                   "object:state-changed:selected"])
    wanted = [lambda e: e[0] == "object:children-changed:add" and e[1] == "dialog",
              lambda e: e[0] == "object:state-changed:focused" and
              e[1] in ("list item", "table cell") and e[2] == "0, black" and e[3] == 1,
              lambda e: e[0] == "object:state-changed:focused" and e[2] == value and e[3] == 1,
              lambda e: e[0] == "object:children-changed:remove",
              lambda e: e[0] == "object:state-changed:focused" and e[2] == label and e[3] == 1]
    return in_order(seen, wanted), seen


def dialog_shows(tree, name):
    f = frame(tree)
    for child in children(f) if f is not None else []:
        if child.get_role_name() == "dialog" and child.get_name() == name:
            return child
    return None


def check_tree_at_start(r, tree):
    found, focused = entries(tree)
    labels = [c.get_name() for c in children(frame(tree)) if c.get_role_name() == "entry"]
    if labels == [label for label, _ in FIELDS]:
        r.ok("the frame's entries are the eight fields, in the screen's order")
    else:
        r.fail("the frame's entries are %s" % labels)
    if frame(tree).get_name() == "Main Menu Design" and \
            frame(tree).get_role_name() == "frame":
        r.ok("the window is a frame named by the screen's title")
    else:
        r.fail("the window is %s %r" % (frame(tree).get_role_name(), frame(tree).get_name()))
    said = " / ".join(c.get_name() for c in children(frame(tree))
                      if c.get_role_name() == "notification")
    lines = ["www.zentrello.example", "hello@zentrello.example", "Zentrello v1.01",
             "Main Menu Design", "<Arrow Keys>"]
    at = [said.find(line) for line in lines]
    if -1 not in at and at == sorted(at):
        r.ok("the start screen's lines are notifications in the screen's order: %s" % said)
    else:
        r.fail("the start screen's notifications are %r, not %s in that order" % (said, lines))


def check_generation(r, tree, program, window, start):
    def progress():
        d = dialog_shows(tree, "Generating Menu Soure code")
        if d is None:
            return None
        bars = [c for c in children(d) if c.get_role_name() == "progress bar"]
        return bars and tree.Atspi.Value.get_text(bars[0])
    text = None
    try:
        text = tree.wait_for(progress, WAIT, "the run's progress")
    except report.Failure:
        print_tree(tree, "in the run")
        r.fail("the run's dialog has no progress bar")
    if text:
        r.ok("the run is a dialog with a progress bar: %r" % text)
    tree.wait_for(lambda: xwindow.completion_shows(window), WAIT, "the completion line")
    tree.pump(0.5)
    print_tree(tree, "at the completion")
    said = [e[2] for e in events_of(tree, start, ["object:state-changed:showing"])
            if e[1] == "notification" and e[3] == 1]
    joined = " / ".join(said)
    if joined.count("[ Done ]") == 1 and \
            joined.find("Generating") < joined.find("[ Done ]") < joined.find("generated !"):
        r.ok("the run's notifications come once each, in the screen's order: %s" % said)
    else:
        r.fail("the run's notifications: %s" % said)


def job_by_keys(r, tree, program, window, heard=None):
    """The whole job; after each step the tree must show its value.
    `heard(step)` is called at the end of each step."""
    values = dict(FIELDS)
    wait_values(r, tree, values, "Program Title", "the start")
    print_tree(tree, "at the start")
    if heard:
        heard("start")
    else:
        check_tree_at_start(r, tree)
        # The marker blinks (200 and 150 ms) while nothing else changes: a
        # second and a half of it must send nothing (a slower machine only
        # sees fewer blinks, never a false failure).
        before = len(tree.events)
        tree.pump(1.5)
        blinked = tree.events[before:]
        if blinked:
            r.fail("the blinking marker sent events: %s" % blinked)
        else:
            r.ok("the blinking marker sends nothing")
    focus = "Program Title"
    for name, keys, _ in job.steps(TEXTS):
        start = len(tree.events)
        label = FIELD_OF[name]
        if name == "back_color" and not heard:
            first, rest = keys.split(",Right,")
            xwindow.send(first)
            tree.wait_for(lambda: dialog_shows(tree, "Colours"), WAIT, "the picker")
            tree.pump(0.3)
            print_tree(tree, "in the colour picker")
            xwindow.send("Right," + rest)
        elif name == "title" and not heard:
            first, typed = keys.split(",", 1)
            xwindow.send(first)
            tree.wait_for(lambda: entries(tree)[0][label][1].contains(
                tree.Atspi.StateType.EDITABLE), WAIT, "the editor")
            xwindow.send(typed.rsplit(",", 1)[0])
            tree.wait_for(lambda: entries(tree)[0][label][0] == TEXTS.title, WAIT,
                          "the typed title")
            print_tree(tree, "in the line editor")
            check_limit(r, tree, label)
            xwindow.send("Return")
        elif heard and keys.startswith("Down,"):
            # Orca speaks the field the focus comes to once it has read it:
            # the rest of the step's keys wait for that, as a listening
            # user does.
            xwindow.send("Down")
            heard(name + ":focus")
            xwindow.send(keys[len("Down,"):])
        else:
            xwindow.send(keys)
        focus = label
        values[label] = AFTER[name]
        wait_values(r, tree, values, focus, name)
        if heard:
            heard(name)
        elif "t:" in keys:
            check_editor(r, tree, start, label, AFTER[name])
        elif "Return" in keys or "space" in keys:
            if name == "border_color" or name == "back_color":
                check_picker(r, tree, start, label, AFTER[name])
        r.ok("%s: the tree shows %s = %r" % (name, label, AFTER[name]))
    start = len(tree.events)
    xwindow.key("alt+n")
    if heard:
        tree.wait_for(lambda: xwindow.completion_shows(window), WAIT, "the completion line")
        tree.pump(1.0)
        heard("generate")
    else:
        check_generation(r, tree, program, window, start)
    if xwindow.close_completion(program, window) is None:
        r.stop("the program did not end after Alt+N and a key\n" + program.output())
    program.expect_exit(r, xwindow.END_WAIT, "after Alt+N and a key")
    if program.output().count("\n") > 2:
        r.fail("the program wrote something:\n" + program.output())


def tree_case(r, zentrello, templates):
    with a11y.private_bus():
        tree = a11y.Tree()
        with xwindow.run_folder(templates) as folder:
            program, window = xwindow.open_window(r, [zentrello], folder, xwindow.SCALE_ONE)
            tree.wait_for(lambda: tree.application("Zentrello"), WAIT, "the application")
            r.ok("the window is an application on the accessibility bus")
            job_by_keys(r, tree, program, window)
            print("--- the events of the whole job:")
            for event in tree.events:
                if not event[0].startswith("object:children-changed"):
                    print("  %s %s %r %s %r" % event)


def orca_case(r, zentrello, templates):
    a11y.require_orca()
    with a11y.private_bus():
        tree = a11y.Tree(kinds=("window:",))
        with a11y.orca() as spoken, xwindow.run_folder(templates) as folder:
            program, window = xwindow.open_window(r, [zentrello], folder, xwindow.SCALE_ONE)
            tree.wait_for(lambda: tree.application("Zentrello"), WAIT, "the application")
            heard_before = [0]
            steps = dict(SPEECH)

            def heard(step):
                # Orca speaks after the tree has changed: wait for the
                # step's last words, then hold them against the table. A
                # step's focus move ("name:focus") is held against the
                # field's label and value before the move.
                if step.endswith(":focus"):
                    label = FIELD_OF[step.split(":")[0]]
                    wanted = [label, dict(FIELDS)[label]]
                else:
                    wanted = steps[step]
                try:
                    tree.wait_for(lambda: a11y.said_in_order(spoken()[heard_before[0]:], wanted),
                                  WAIT, "Orca's speech for " + step)
                except report.Failure:
                    pass
                said = spoken()[heard_before[0]:]
                heard_before[0] = len(spoken())
                print("--- Orca at %s: %s" % (step, said), flush=True)
                if a11y.said_in_order(said, wanted):
                    r.ok("Orca says %s at %s" % (wanted, step))
                else:
                    r.fail("Orca at %s said %s, not %s in that order" % (step, said, wanted))
            job_by_keys(r, tree, program, window, heard)


def quiet_case(r, zentrello, templates, built=True):
    """No bus: the program as always, nothing on standard error; NO_AT_BRIDGE=1
    on a bus: nothing on the bus either; a bus: on it, and still nothing on
    standard error."""
    def run(env, what, tree=None):
        with xwindow.run_folder(templates) as folder:
            program, window = xwindow.open_window(r, [zentrello], folder,
                                                  dict(xwindow.SCALE_ONE, **env))
            on_bus = None
            if tree is not None and "NO_AT_BRIDGE" in env:
                # Nothing may come: a second is what a start takes to show
                # on the bus when it does (a slow machine can only hide a
                # fault here, never make one).
                tree.pump(1.0)
                on_bus = tree.application("Zentrello") is not None
            elif tree is not None:
                on_bus = tree.wait_for(lambda: tree.application("Zentrello"), WAIT,
                                       "the application") is not None
            xwindow.key("Escape")
            program.expect_exit(r, xwindow.END_WAIT, "Escape at the start, " + what)
            with open(program.stderr, "rb") as f:
                err = f.read()
            if err:
                r.fail("%s: the program wrote on standard error: %r" % (what, err))
            else:
                r.ok("%s: the program ran and ended with nothing on standard error" % what)
            return on_bus
    run({"DBUS_SESSION_BUS_ADDRESS": "", "AT_SPI_BUS_ADDRESS": "", "XDG_RUNTIME_DIR": ""},
        "no bus")
    with a11y.private_bus():
        tree = a11y.Tree()
        if run({"NO_AT_BRIDGE": "1"}, "NO_AT_BRIDGE=1", tree):
            r.fail("with NO_AT_BRIDGE=1 the window is on the bus")
        else:
            r.ok("NO_AT_BRIDGE=1 keeps the window off the bus")
        if not built:
            if run({"NO_AT_BRIDGE": ""}, "a bus, in a build without the words", tree):
                r.fail("a build without the words is on the bus")
        elif run({}, "a bus", tree):
            r.ok("with a bus the window is on it")
        else:
            r.fail("with a bus the window is not on it")


def check(r, case, zentrello, templates, built):
    if built != "built" and case != "quiet":
        report.skip("the build has no screen in words on the bus (no ATK bridge at configure time)")
    if case == "quiet":
        quiet_case(r, zentrello, templates, built == "built")
    else:
        {"tree": tree_case, "orca": orca_case}[case](r, zentrello, templates)


if __name__ == "__main__":
    if len(sys.argv) < 2 or sys.argv[1] not in CASES:
        sys.exit("usage: window_words.py %s ZENTRELLO TEMPLATE_DIR built|missing" %
                 "|".join(CASES))
    xwindow.main("the window's words: " + sys.argv[1], check)
