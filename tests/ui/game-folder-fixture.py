#!/usr/bin/python3
"""Writes the files of the folder window's driven tests into FOLDER, for the test to pack:

    game-folder-fixture.py FOLDER

FOLDER/sources/<archive>/ holds each archive's members; the test packs each into
FOLDER/game/<archive>.jfl (texts with --names CP1251), so that the game folder has archives in
two levels of folders:

    game/sprites.jfl             block.bmp (an 8-bit bitmap whose middle is the rare colour
                                 #3C9A1E), logo.bmp, dlg.txt, intro.txt
    game/sounds/music.jfl        theme.wav (a 440 Hz tone, a WAVE), data.dat
    game/sounds/patch/fix1.jfl   dlg.txt (other bytes: its copies differ), logo.bmp (the same
                                 bytes: its copies are the same), new.txt
    game/texts.jfl               names in CP1251, one text holding the word the find looks for

and FOLDER/game/readme.jfl, a text file named as an archive that is none. The test makes
game/cut.jfl itself: music.jfl without its last bytes (a member whose data ends early; no text
among them, so that the texts extract whole). The word "needle" is in intro.txt, new.txt and
the Cyrillic text; the bytes DE AD BE EF in data.dat only. The same bytes on every run.
"""
import math
import random
import struct
import sys
from pathlib import Path

BLOCK = (0x3C, 0x9A, 0x1E)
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
            row[x] = 1 if width // 6 <= x < width * 5 // 6 and height // 6 <= y < height * 5 // 6 else 0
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


def tone(hz, seconds, rate=8000):
    samples = b"".join(struct.pack("<h", int(12000 * math.sin(2 * math.pi * hz * i / rate)))
                       for i in range(int(rate * seconds)))
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate * 2, 2, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + \
        struct.pack("<I", len(samples)) + samples
    return b"RIFF" + struct.pack("<I", len(body)) + body


def header(width, height, bits, colours, palette, pixels):
    offset = 14 + 40 + len(palette)
    file_header = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(pixels), 2835, 2835,
                       colours, 0)
    return file_header + info + bytes(palette) + bytes(pixels)


def main():
    folder = Path(sys.argv[1])
    rng = random.Random(32)
    noise = lambda n: bytes(rng.randrange(256) for _ in range(n))
    logo = bitmap24(16, 16)
    data = noise(2000) + bytes((0xDE, 0xAD, 0xBE, 0xEF)) + noise(1000)
    archives = {
        "sprites": {
            "block.bmp": bitmap8(240, 180),
            "logo.bmp": logo,
            "dlg.txt": b"The first words.\r\n",
            "intro.txt": b"A needle in the first archive.\r\n",
        },
        "sounds/music": {"theme.wav": tone(440, 0.75), "data.dat": data},
        "sounds/patch/fix1": {
            "dlg.txt": b"Other words in the patch.\r\n",
            "logo.bmp": logo,
            "new.txt": b"A needle the patch brought.\r\n",
        },
        "texts": {
            "\u041f\u0440\u0438\u0432\u0435\u0442.txt":
                "\u0418\u0433\u043e\u043b\u043a\u0430: needle\r\n".encode("utf-8"),
            "plain.txt": b"Nothing to find here.\r\n",
        },
    }
    for archive, members in archives.items():
        source = folder / "sources" / archive
        source.mkdir(parents=True, exist_ok=True)
        for name, content in members.items():
            (source / name).write_bytes(content)
    (folder / "game" / "sounds" / "patch").mkdir(parents=True, exist_ok=True)
    (folder / "game" / "readme.jfl").write_bytes(b"Not an archive: the game's readme.\r\n")


if __name__ == "__main__":
    main()
