#!/usr/bin/env python3
"""Writes the sample notice page's pictures into a folder: "crest.bmp" (a 32 x 32 emblem), "stripe.bmp"
(the banner's 4 x 40 band, repeated across) and "paper.bmp" (the page's 8 x 8 background, repeated).

    pictures.py FOLDER
"""
import os
import struct
import sys


def write_bmp(path, width, height, pixel):
    """A 24-bit BMP; pixel(x, y) gives (r, g, b) with y from the top."""
    row = (width * 3 + 3) & ~3
    body = bytearray()
    for y in reversed(range(height)):
        line = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            line += bytes((b, g, r))
        body += line + b"\0" * (row - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + body)


def crest(x, y):
    # A gold diamond with a red heart on dark blue.
    dx, dy = abs(x - 15.5), abs(y - 15.5)
    if dx + dy < 7:
        return (200, 40, 40)
    if dx + dy < 14:
        return (230, 190, 60)
    return (30, 50, 100)


def stripe(x, y):
    shade = 60 + y * 3
    return (shade // 3, shade // 2, min(255, shade + 40))


def paper(x, y):
    return (244, 241, 232) if (x + y) % 4 else (236, 230, 214)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    write_bmp(os.path.join(folder, "crest.bmp"), 32, 32, crest)
    write_bmp(os.path.join(folder, "stripe.bmp"), 4, 40, stripe)
    write_bmp(os.path.join(folder, "paper.bmp"), 8, 8, paper)


if __name__ == "__main__":
    main()
