#!/usr/bin/python3
"""The Windows edition's files. Mode check: zentrello.exe is static (it
imports only Windows' own DLLs), stripped and under 1 MB. Mode figures:
prints the sizes of the .exe, the zip and the installer and the DLLs the
.exe imports, and fails only when it cannot read them.

Usage: measure_size.py check|figures BUILD_WIN"""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from support import report  # noqa: E402

# Windows' own DLLs, and the C runtime every Windows has.
SYSTEM = {"KERNEL32.DLL", "USER32.DLL", "GDI32.DLL", "WINMM.DLL", "MSVCRT.DLL", "SHELL32.DLL",
          "OLE32.DLL", "ADVAPI32.DLL"}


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
    if checking and not r.failures:
        r.ok("zentrello.exe: static, stripped, %d KB" % (size // 1024))


if __name__ == "__main__":
    report.main("the Windows edition's files", lambda r: check(r, *sys.argv[1:3]))
