#!/usr/bin/python3
"""Writes the files of the archive window's driven test into FOLDER:

    archive-window-fixture.py FOLDER

block.bmp, an 8-bit palette bitmap of 240 x 180 pixels whose middle (160 x 120) is the rare
colour #12AB34 on #E0E0E0 (a screenshot of the preview finds it); logo.bmp, a small 24-bit
bitmap; texts (readme.txt, settings.ifc, notes.kvtest, a name in Cyrillic); sounds and data of
fixed random bytes. The same bytes on every run.
"""
import random
import struct
import sys
from pathlib import Path

BLOCK = (0x12, 0xAB, 0x34)
BACKGROUND = (0xE0, 0xE0, 0xE0)


def bitmap8(width, height):
    stride = (width + 3) // 4 * 4
    palette = bytearray(256 * 4)
    palette[0:4] = bytes((BACKGROUND[2], BACKGROUND[1], BACKGROUND[0], 0))
    palette[4:8] = bytes((BLOCK[2], BLOCK[1], BLOCK[0], 0))
    pixels = bytearray()
    for y in range(height):
        row = bytearray(stride)
        for x in range(width):
            inside = width // 6 <= x < width * 5 // 6 and height // 6 <= y < height * 5 // 6
            row[x] = 1 if inside else 0
        pixels += row
    return header(width, height, 8, 256, palette, pixels)


def bitmap24(width, height):
    stride = (width * 3 + 3) // 4 * 4
    pixels = bytearray()
    for y in range(height):
        row = bytearray(stride)
        for x in range(width):
            row[3 * x:3 * x + 3] = bytes((x * 8 % 256, y * 8 % 256, 0x80))
        pixels += row
    return header(width, height, 24, 0, b"", pixels)


def header(width, height, bits, colours, palette, pixels):
    offset = 14 + 40 + len(palette)
    file_header = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(pixels), 2835, 2835,
                       colours, 0)
    return file_header + info + bytes(palette) + bytes(pixels)


def main():
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    rng = random.Random(23)
    files = {
        "readme.txt": b"Read me first.\r\nThe second line.\r\n",
        "block.bmp": bitmap8(240, 180),
        "logo.bmp": bitmap24(16, 16),
        "settings.ifc": b"width=640\r\nheight=480\r\n",
        "notes.kvtest": b"Notes for the associated program.\n",
        "\u043a\u0430\u0440\u0442\u0430.txt":
            "\u041a\u0430\u0440\u0442\u0430 \u043c\u0438\u0440\u0430\n".encode(),
        "intro1.wav": bytes(rng.randrange(256) for _ in range(5000)),
        "intro2.wav": bytes(rng.randrange(256) for _ in range(7000)),
        "data.dat": bytes(rng.randrange(256) for _ in range(3000)),
    }
    for name, data in files.items():
        (folder / name).write_bytes(data)


if __name__ == "__main__":
    main()
