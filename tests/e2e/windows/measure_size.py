#!/usr/bin/python3
"""The Windows edition's files. Mode check: zentrello.exe is static (it
imports only Windows' own DLLs), stripped and under 1 MB; the zip's
LICENSE.txt names only files the zip holds and carries the notice of every
library whose code the .exe holds; the .exe, its launcher and the installer
give one version, 1.01, as Windows' numbers (1.0.1.0) and as the strings,
and each of them and the installer's uninstaller says what it is and who
makes it (FileDescription, CompanyName);
the icon has each of Windows' sizes, each of whole pixels of the program's
sixteen colours, none blended, none half transparent (those up to 48 pixels
drawn for their grid, the larger ones enlarged by whole factors). Mode figures:
prints the sizes of the .exe, the zip and the installer and the DLLs the
.exe imports, and fails only when it cannot read them.

Usage: measure_size.py check|figures BUILD_WIN"""
import os
import re
import struct
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from support import job, report  # noqa: E402

# Windows' own DLLs, and the C runtime every Windows has.
SYSTEM = {"KERNEL32.DLL", "USER32.DLL", "GDI32.DLL", "WINMM.DLL", "MSVCRT.DLL", "SHELL32.DLL",
          "OLE32.DLL", "ADVAPI32.DLL"}


# Calls that only Windows 10 has: the program looks them up as it runs, so
# that an older Windows starts it; imported, they would stop it at start.
LOOKED_UP = ["GetDpiForWindow", "AdjustWindowRectExForDpi"]


# The libraries linked into the .exe, each known by a trace of its code in
# it, and the heading of its notice in LICENSE.txt.
LIBRARIES = [
    (b"winpthreads", "winpthreads, the POSIX thread library of mingw-w64"),
    (b"Mingw-w64 runtime failure", "The mingw-w64 C runtime"),
    (b"__gnu_cxx", "GCC's runtime libraries (libgcc and libstdc++)"),
]


def check_notices(r, build, exe):
    with zipfile.ZipFile(os.path.join(build, "zentrello-1.01-win64.zip")) as z:
        names = set(z.namelist())
        licence = z.read("LICENSE.txt").decode("utf-8")
    for named in re.findall(r"(\S+\.\w+)\s+beside\s+this\s+file", licence):
        if named not in names:
            r.fail("LICENSE.txt names %s beside it, which the zip does not hold" % named)
    with open(exe, "rb") as f:
        code = f.read()
    for trace, heading in LIBRARIES:
        if trace not in code:
            r.fail("zentrello.exe no longer holds %r: is %s still linked?" % (trace, heading))
        elif heading not in licence:
            r.fail("LICENSE.txt lacks the notice of %s" % heading)
    if not r.failures:
        r.ok("LICENSE.txt names the zip's files and carries the notices of %d libraries" %
             len(LIBRARIES))


VERSION = "1.01"
VERSION_NUMBERS = (1, 0, 1, 0)  # the minor version's two digits as two numbers
VERSIONED = ["zentrello.exe", "zentrello-launcher.exe", "zentrello-1.01-setup.exe"]


def versions(data):
    """The fixed version's file and product numbers, the FileVersion and
    ProductVersion strings, and the manifest's version (None where absent)."""
    fixed = data.find(struct.pack("<I", 0xFEEF04BD))
    numbers = []
    if fixed >= 0:
        ms_ls = struct.unpack_from("<4I", data, fixed + 8)
        for ms, ls in ((ms_ls[0], ms_ls[1]), (ms_ls[2], ms_ls[3])):
            numbers.append((ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF))
    strings = [string_value(data, key) for key in ("FileVersion", "ProductVersion")]
    manifest = re.search(rb'<assemblyIdentity[^>]*version="([^"]+)"', data)
    return numbers, strings, manifest.group(1).decode() if manifest else None


# What each program's version resource calls it: words its FileDescription
# holds and words it must not.
DESCRIBED = [
    ("zentrello.exe", ["design a menu", job.words(job.LANGUAGES)], ["setup"]),
    ("zentrello-launcher.exe", ["Documents\\Zentrello"], ["setup"]),
    ("zentrello-1.01-setup.exe", ["setup"], ["uninstall"]),
    ("packaging/windows/uninstall.exe", ["uninstaller"], ["setup"]),
]
COMPANY = "The Zentrello developers"


def string_value(data, key):
    found = re.search((key + "\0").encode("utf-16-le") + b"(?:\0\0)*((?:[^\0]\0)+)", data)
    return found.group(1).decode("utf-16-le") if found else None


def check_descriptions(r, build):
    for name, words, foreign in DESCRIBED:
        with open(os.path.join(build, name), "rb") as f:
            data = f.read()
        description = string_value(data, "FileDescription")
        company = string_value(data, "CompanyName")
        print("%s: FileDescription %r, CompanyName %r" % (name, description, company))
        text = (description or "").lower()
        if any(w.lower() not in text for w in words) or any(w in text for w in foreign):
            r.fail("%s: FileDescription %r, want %s in it and not %s" % (
                name, description, " and ".join(map(repr, words)), " or ".join(foreign)))
        if company != COMPANY:
            r.fail("%s: CompanyName %r, want %r" % (name, company, COMPANY))
    if not r.failures:
        r.ok("each program's version resource says what it is and who makes it")


def check_versions(r, build):
    for name in VERSIONED:
        with open(os.path.join(build, name), "rb") as f:
            numbers, strings, manifest = versions(f.read())
        want = ".".join(map(str, VERSION_NUMBERS))
        said = "%s: fixed %s, strings %s, manifest %s" % (
            name, " and ".join(".".join(map(str, n)) for n in numbers) or "none",
            " and ".join(map(str, strings)), manifest)
        print(said)
        if numbers != [VERSION_NUMBERS] * 2 or strings != [VERSION] * 2:
            r.fail("%s: want fixed %s and strings %s" % (said, want, VERSION))
        if name != "zentrello-1.01-setup.exe" and manifest != want:
            r.fail("%s: want the manifest's version %s" % (said, want))
    if not r.failures:
        r.ok("one version in each of %s" % ", ".join(VERSIONED))


ICON_SIDES = [16, 20, 24, 32, 40, 48, 64, 256]
# The sixteen colours as RGB.
SIXTEEN = {(0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
           (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
           (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
           (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF)}


def icon_entries(path):
    """The side and PNG bytes of each entry of an ICO made of PNGs."""
    with open(path, "rb") as f:
        data = f.read()
    count = struct.unpack_from("<H", data, 4)[0]
    entries = []
    for i in range(count):
        width, _, _, _, _, _, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        entries.append((width or 256, data[offset:offset + size]))
    return entries


def check_icon(r, build):
    report.require("convert")
    entries = icon_entries(os.path.join(build, "packaging", "windows", "zentrello.ico"))
    sides = sorted(side for side, _ in entries)
    if sides != ICON_SIDES:
        r.fail("the icon's sizes are %s, want %s" % (sides, ICON_SIDES))
    for side, png in entries:
        with tempfile.NamedTemporaryFile(suffix=".png") as f:
            f.write(png)
            f.flush()
            counted = subprocess.run(["convert", f.name, "-format", "%c", "histogram:info:-"],
                                     capture_output=True, text=True).stdout
        colours = [tuple(map(int, c)) for c in re.findall(
            r"^\s*\d+:\s*\(\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)\)", counted, re.M)]
        opaque = {c[:3] for c in colours if c[3] == 255}
        print("icon %d x %d: %d colours%s" % (side, side, len(opaque),
                                               " and transparent" if len(opaque) < len(colours)
                                               else ""))
        blended = [c for c in colours if c[3] not in (0, 255) or
                   (c[3] == 255 and c[:3] not in SIXTEEN)]
        if not colours or blended:
            r.fail("the %d-pixel icon has blended pixels: %s" % (side, blended[:4] or counted))
    if not r.failures:
        r.ok("the icon has sizes %s, each of whole pixels of the sixteen colours" %
             " ".join(map(str, sides)))


def check(r, mode, build):
    checking = mode == "check"
    report.require("x86_64-w64-mingw32-objdump")
    exe = os.path.join(build, "zentrello.exe")
    dump = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", "-h", exe],
                          capture_output=True, text=True)
    if dump.returncode != 0:
        r.stop("objdump cannot read %s" % exe)
    dlls = re.findall(r"DLL Name: (\S+)", dump.stdout)
    print("zentrello.exe imports: " + " ".join(dlls))
    foreign = [dll for dll in dlls if dll.upper() not in SYSTEM]
    if checking and foreign:
        r.fail("zentrello.exe needs DLLs that Windows does not have: " + " ".join(foreign))
    imported = set(re.findall(r"^\s+[0-9a-f]+\s+\d+\s+(\w+)$", dump.stdout, re.M))
    late = [name for name in LOOKED_UP if name in imported]
    if checking and (late or "CreateWindowExW" not in imported):
        r.fail("zentrello.exe imports %s, which only Windows 10 has" % " ".join(late) if late
               else "the import table was not read: no CreateWindowExW in it")
    if checking and re.search(r"\.debug_", dump.stdout):
        r.fail("zentrello.exe is not stripped")
    size = os.path.getsize(exe)
    for name in ("zentrello.exe", "zentrello-1.01-win64.zip", "zentrello-1.01-setup.exe"):
        path = os.path.join(build, name)
        if os.path.exists(path):
            print("%s: %d bytes (%.0f KB)" % (name, os.path.getsize(path),
                                              os.path.getsize(path) / 1024))
    if checking and size >= 1024 * 1024:
        r.fail("zentrello.exe is %d bytes, not under 1 MB" % size)
    if checking:
        check_notices(r, build, exe)
        check_versions(r, build)
        check_descriptions(r, build)
        check_icon(r, build)
    if checking and not r.failures:
        r.ok("zentrello.exe: static, stripped, %d KB" % (size // 1024))


if __name__ == "__main__":
    report.main("the Windows edition's files", lambda r: check(r, *sys.argv[1:3]))
