"""The whole job as a user does it, one table for the window and the browser:
edit the three texts and the five colours, one step each. A step's keys are
a key script (comma-separated xdotool key names, t:TEXT typed); its pixels
are preview pixels that the edit must show, as "X,Y,COLOUR" (a colour
index), checked on top of the whole screen's comparison with the program's
own drawing."""
import collections
import os

# The target languages, one row each, from the build's one table of them:
# the templates a run reads and the programs it writes, in the run's order.
# The build tells its checks which table it was made from
# (ZENTRELLO_TARGETS_TABLE, tests/checks.cmake); run by hand, a check reads
# the shipped one.
_TABLE = os.environ.get("ZENTRELLO_TARGETS_TABLE") or os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scrdsign", "generator",
    "targets.txt")


def _rows():
    with open(_TABLE) as f:
        return [line.split() for line in f if line.strip() and not line.startswith("#")]


TEMPLATES = tuple(row[0] for row in _rows())
OUTPUTS = tuple(row[1] for row in _rows())
# Each output's name in the completion message ("Menu.PAS").
SHOWN = tuple(row[2] for row in _rows())
LANGUAGES = tuple(row[3] for row in _rows())
# The command that builds each output, as the page offers it ("" for none).
BUILDS = tuple("" if row[5:] == ["-"] else " ".join(row[5:]) for row in _rows())


def _template_file(name):
    """Where the build takes template `name` from: beside the table when it
    is there, otherwise the shipped templates/ folder."""
    beside = os.path.join(os.path.dirname(os.path.abspath(_TABLE)), name)
    if os.path.exists(beside):
        return beside
    return os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "templates",
                        name)


# {template name: its file}, for the templates of the table.
TEMPLATE_FILES = {name: _template_file(name) for name in TEMPLATES}


def template_path(folder, name):
    """The template `name` from `folder` (a check's templates), or where the
    table has it (beside the table) when that folder lacks it."""
    path = os.path.join(folder, name)
    return path if os.path.exists(path) else TEMPLATE_FILES[name]


def words(names):
    """The names as a sentence lists them: "a", "a and b", "a, b and c"."""
    names = list(names)
    return names[0] if len(names) == 1 else ", ".join(names[:-1]) + " and " + names[-1]


def completion(shown):
    """The completion message for the written outputs' `shown` names, in
    words, its lines joined by a blank: "Menu.C & Menu.PAS generated !"."""
    return " & ".join(shown) + " generated !" if shown else "No source generated !"


def read_outputs(folder):
    """{name: bytes} of the programs that a run wrote into `folder`."""
    files = {}
    for name in OUTPUTS:
        path = os.path.join(folder, name)
        if os.path.exists(path):
            with open(path, "rb") as f:
                files[name] = f.read()
    return files


Texts = collections.namedtuple("Texts", "title author prompt")

# Plain texts, which the window types with xdotool.
PLAIN = Texts("Todo List", "Ann O'Neil", "Choose 1-5 :")

# Hostile texts, which the browser types: quotes, backslashes, printf and
# trigraph sequences, an apostrophe for Pascal, and letters beyond ASCII,
# one of which code page 437 lacks. No commas: key scripts are
# comma-separated.
HOSTILE = Texts('Say "Hi" \\n 100%s ??= O\'Brien', "J\u00fcrgen \u00c7a\u011f \"x\" %d \\",
                "Pick ??/ 'a' \u00e9 %s:")

# The default texts' lengths: that many BackSpaces empty each field.
_ERASE = {"title": 18, "author": 28, "prompt": 19}

# name, keys ({title}, {author}, {prompt}: the field's erasing and the new
# text), pixels of the preview after the step.
_STEPS = [
    ("title", "Return,{title},Return", ["441,273,7"]),
    ("author", "Down,Return,{author},Return", ["441,386,7"]),
    ("prompt", "Down,Return,{prompt},Return", ["445,300,8"]),
    ("back_color", "Down,Return,Right,Return",
     ["445,300,1", "441,279,1", "115,214,0", "118,217,1"]),
    ("border_color", "Down,space,Down,Down,Right,Right,Right,space",
     ["441,273,11", "441,386,11", "118,235,11"]),
    ("border_text_color", "Down,Return,Down,Down,Down,Right,Right,Right,Return",
     ["118,256,15", "441,273,11"]),
    ("menu_color", "Down,Return,Down,Return", ["465,292,4", "565,300,0", "118,274,4"]),
    ("menu_text_color", "Down,Return,Down,Down,Down,Right,Right,Return",
     ["118,292,14", "465,292,4"]),
]


def steps(texts):
    """The job's steps typing `texts`: (name, keys, pixels) each."""
    fields = {name: ",".join(["BackSpace"] * count + ["t:" + getattr(texts, name)])
              for name, count in _ERASE.items()}
    return [(name, keys.format(**fields), list(pixels)) for name, keys, pixels in _STEPS]
