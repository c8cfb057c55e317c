#!/usr/bin/python3
"""Packs PNG pictures into one Windows icon file: an ICO whose entries are
the PNGs themselves, which Windows reads from Vista on.

Usage: make_ico.py OUTPUT.ico PICTURE.png..."""
import struct
import sys


def size_of(png):
    """Width and height from a PNG's header chunk."""
    if png[:8] != b"\x89PNG\r\n\x1a\n" or png[12:16] != b"IHDR":
        raise SystemExit("not a PNG")
    return struct.unpack(">II", png[16:24])


def main(output, *pictures):
    images = []
    for path in pictures:
        with open(path, "rb") as f:
            images.append(f.read())
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    directory, data = b"", b""
    for png in images:
        width, height = size_of(png)
        # 0 stands for 256 in the one-byte sizes.
        directory += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32,
                                 len(png), offset + len(data))
        data += png
    with open(output, "wb") as f:
        f.write(header + directory + data)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    main(*sys.argv[1:])
