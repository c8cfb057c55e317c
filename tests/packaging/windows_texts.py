#!/usr/bin/python3
"""The Windows edition's texts are made from the target languages' table
(ZENTRELLO_TARGETS_TABLE): a Windows build configured over it (cross-built
with mingw-w64; configuring makes the texts, nothing is compiled) has a
read-me that names every template to copy from the zip and every program a
run writes, a version resource and a Start menu entry that name every
language, and an installer that installs and removes every template.

Usage: windows_texts.py SOURCE WORK"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from support import job, report  # noqa: E402


def text_of(path):
    """The file's words, each run of blanks and line ends one blank."""
    with open(path, encoding="utf-8") as f:
        return " ".join(f.read().split())


def check(r, source, work):
    report.require("x86_64-w64-mingw32-g++", "makensis")
    configured = subprocess.run(
        ["cmake", "-S", source, "-B", work,
         "-DCMAKE_TOOLCHAIN_FILE=" + os.path.join(source, "cmake", "mingw-w64-x86_64.cmake"),
         "-DZENTRELLO_TARGETS_TABLE=" + os.environ["ZENTRELLO_TARGETS_TABLE"], "-DZENTRELLO_TESTS=OFF",
         "-DZENTRELLO_BENCH=OFF"], capture_output=True, text=True)
    if configured.returncode != 0:
        r.stop("the Windows build does not configure:\n" + configured.stderr[-2000:])
    folder = os.path.join(work, "packaging", "windows")
    readme = text_of(os.path.join(folder, "stage", "README.txt"))
    rc = text_of(os.path.join(folder, "zentrello.rc"))
    nsi = text_of(os.path.join(folder, "installer.nsi"))
    languages = job.words(job.LANGUAGES)
    wanted = [
        ("README.txt", readme, "put %s in one folder" % job.words(("zentrello.exe",) +
                                                               job.TEMPLATES)),
        ("README.txt", readme, "reads the templates %s" % job.words(job.TEMPLATES)),
        ("README.txt", readme, "writes %s into it" % job.words(job.OUTPUTS)),
        ("zentrello.rc", rc, "generate its %s programs" % languages),
        ("installer.nsi", nsi, "generate its %s programs" % languages),
    ]
    for template in job.TEMPLATES:
        wanted.append(("installer.nsi", nsi, "File \"%s\"" % os.path.join(folder, "stage",
                                                                          template)))
        wanted.append(("installer.nsi", nsi, "Delete \"$INSTDIR\\templates\\%s\"" % template))
    for name, text, words in wanted:
        if words not in text:
            r.fail("%s does not say %r" % (name, words))
    if not r.failures:
        r.ok("the read-me, the version resource and the installer name the table's %d "
             "templates and languages (%s)" % (len(job.TEMPLATES), languages))


if __name__ == "__main__":
    report.main("the Windows texts", lambda r: check(r, *sys.argv[1:3]))
