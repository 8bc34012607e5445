#!/usr/bin/env python3
"""Writes a deterministic game-like resource directory for the benchmark.

Kinds:
  game    about SIZE megabytes in files of 1 KB to 2 MB, one directory as the packer takes it:
          palettised and true-colour bitmaps with flat colour areas, text and script files,
          and incompressible sound and data files (2,000 files at 500 MB)
  small   COUNT files of 0.1 to 4 KB: text, small bitmaps and data
  member  one incompressible file of SIZE megabytes
  folder  a game's resources as ARCHIVES directories of about SIZE megabytes and COUNT files
          in all, each to be packed into one archive of a game folder (DIR/<path>.jfl), in
          two levels of folders: data/, data/levels/ and patches/. Each patch repeats names of
          the data before it, half with the same bytes and half with others; a few text files
          hold the line NEEDLE (--needle), for a search to find

The same arguments always give the same bytes and names.
"""

import argparse
import hashlib
import itertools
import os
import random
import struct
import sys

MB = 1024 * 1024
POOL_SIZE = 16 * MB

WORDS = (
    "the of and to in is was for on that with as by at from his her it an were are which "
    "sword shield potion gold level quest dragon castle village forest cave door key chest "
    "spell mana health armor knight wizard goblin orc troll bridge river tower gate north "
    "south east west attack defend cast open close take give talk walk run jump fire ice"
).split()


class Source:
    """Deterministic bytes: a pseudo-random pool, and a generator for every choice."""

    def __init__(self, seed):
        self.rng = random.Random(seed)
        self.pool = hashlib.shake_128(b"kelvorn-bench-%d" % seed).digest(POOL_SIZE)

    def noise(self, n):
        """n incompressible bytes, stitched from slices of the pool at random offsets."""
        parts = []
        while n > 0:
            take = min(n, 256 * 1024)
            at = self.rng.randrange(0, POOL_SIZE - take)
            parts.append(self.pool[at : at + take])
            n -= take
        return b"".join(parts)


def bitmap(src, size, palettised):
    """A BMP of about `size` bytes: flat rectangles on a background, some noisy areas."""
    bpp = 1 if palettised else 3
    header = 14 + 40 + (1024 if palettised else 0)
    pixels = max(size - header, 16 * bpp)
    width = max(4, int((pixels / bpp) ** 0.5) // 4 * 4)
    height = max(1, pixels // (width * bpp))
    stride = width * bpp
    rng = src.rng

    def colour():
        if palettised:
            return bytes([rng.randrange(256)])
        if rng.random() < 0.4:  # black or grey: runs in every channel
            v = rng.choice((0, 0, 255, rng.randrange(256)))
            return bytes([v, v, v])
        return bytes([rng.randrange(256) for _ in range(3)])

    img = bytearray(colour() * (width * height))
    for _ in range(rng.randrange(4, 16)):
        x0, y0 = rng.randrange(width), rng.randrange(height)
        w, h = rng.randrange(1, width - x0 + 1), rng.randrange(1, height - y0 + 1)
        row = (colour() * w) if rng.random() < 0.75 else None
        for y in range(y0, y0 + h):
            start = y * stride + x0 * bpp
            img[start : start + w * bpp] = row if row is not None else src.noise(w * bpp)

    body = bytes(img)
    file_size = header + len(body)
    out = [b"BM", struct.pack("<IHHI", file_size, 0, 0, header)]
    out.append(struct.pack("<IiiHHIIiiII", 40, width, height, 1, bpp * 8, 0, len(body), 2835, 2835,
                           256 if palettised else 0, 0))
    if palettised:
        out.append(bytes(rng.randrange(256) if i % 4 != 3 else 0 for i in range(1024)))
    out.append(body)
    return b"".join(out)


def text(src, size, lines):
    """CR LF text of about `size` bytes picked from a pool of lines."""
    out, n = [], 0
    while n < size:
        line = src.rng.choice(lines)
        out.append(line)
        n += len(line)
    return b"".join(out)[:size]


def make_lines(src):
    lines = []
    for i in range(4000):
        k = src.rng.randrange(3, 14)
        words = " ".join(src.rng.choice(WORDS) for _ in range(k))
        if i % 3 == 0:
            lines.append(("%s=%d\r\n" % (words.replace(" ", "_"), src.rng.randrange(100000))).encode())
        else:
            lines.append((words.capitalize() + ".\r\n").encode())
    return lines


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def game(out, size_mb, seed):
    src = Source(seed)
    lines = make_lines(src)
    total = size_mb * MB
    count = max(8, round(2000 * size_mb / 500))
    # Log-uniform sizes from 1 KB to 2 MB, scaled so the tree comes to the asked size.
    raw = [2 ** src.rng.uniform(10, 21) for _ in range(count)]
    scale = total / sum(raw)
    sizes = [max(64, int(s * scale)) for s in raw]
    kinds = (
        ["bmp8"] * 30 + ["bmp24"] * 15 + ["txt"] * 10 + ["ifc"] * 5 + ["wav"] * 20 + ["dat"] * 20
    )
    for i, size in enumerate(sizes):
        kind = src.rng.choice(kinds)
        if kind == "bmp8":
            name, data = "tex%04d.bmp" % i, bitmap(src, size, True)
        elif kind == "bmp24":
            name, data = "spr%04d.bmp" % i, bitmap(src, size, False)
        elif kind == "txt":
            name, data = "dlg%04d.txt" % i, text(src, size, lines)
        elif kind == "ifc":
            name, data = "lvl%04d.ifc" % i, text(src, size, lines)
        elif kind == "wav":
            name, data = "snd%04d.wav" % i, src.noise(size)
        else:
            name, data = "res%04d.dat" % i, src.noise(size)
        write(os.path.join(out, name), data)


def small(out, count, seed):
    src = Source(seed)
    lines = make_lines(src)
    for i in range(count):
        size = src.rng.randrange(100, 4097)
        pick = i % 3
        if pick == 0:
            name, data = "msg%05d.txt" % i, text(src, size, lines)
        elif pick == 1:
            name, data = "ico%05d.bmp" % i, bitmap(src, size, True)
        else:
            name, data = "obj%05d.dat" % i, src.noise(size)
        write(os.path.join(out, name), data)


def member(out, size_mb, seed):
    src = Source(seed)
    with open(os.path.join(out, "member%dm.dat" % size_mb), "wb") as f:
        left = size_mb * MB
        while left > 0:
            take = min(left, 8 * MB)
            f.write(src.noise(take))
            left -= take


def folder(out, size_mb, count, archives, needle, seed):
    src = Source(seed)
    lines = make_lines(src)
    rng = src.rng
    groups = ("data", "data/levels", "patches")
    paths = ["%s/pack%02d" % (groups[k % len(groups)], k) for k in range(archives)]
    per = [count // archives + (1 if k < count % archives else 0) for k in range(archives)]
    # Log-uniform sizes from 128 bytes to 128 KB, scaled so the folder comes to the asked size.
    raw = [2 ** rng.uniform(7, 17) for _ in range(count)]
    scale = size_mb * MB / sum(raw)
    sizes = itertools.cycle([max(16, int(s * scale)) for s in raw])
    written = []  # (name, seed of its bytes, size) of the data archives so far, for the patches

    def content(name, size, seed):
        r = random.Random(seed)
        kind = name[-3:]
        if kind == "txt":
            out, n = [], 0
            while n < size:
                line = lines[r.randrange(len(lines))]
                out.append(line)
                n += len(line)
            data = b"".join(out)[:size]
            if r.random() < 0.001:  # the needle, somewhere in one text in a thousand
                at = r.randrange(len(data) + 1)
                data = data[:at] + needle + data[at:]
            return data
        if kind == "bmp":  # a header, flat bands and a noisy patch
            body = bytearray()
            while len(body) < size:
                body += bytes([r.randrange(256)]) * r.randrange(16, 4096)
                if r.random() < 0.3:
                    at = r.randrange(POOL_SIZE - 512)
                    body += src.pool[at : at + r.randrange(16, 512)]
            return b"BM" + struct.pack("<IHHI", size + 14, 0, 0, 54) + bytes(body[: max(0, size - 14)])
        at = r.randrange(POOL_SIZE - size) if size < POOL_SIZE else 0
        return src.pool[at : at + size]

    kinds = (("dlg", "txt"), ("spr", "bmp"), ("snd", "wav"), ("res", "dat"))
    serial = 0
    for k, path in enumerate(paths):
        d = os.path.join(out, path)
        os.makedirs(d)
        patch = path.startswith("patches")
        taken = set()
        for i in range(per[k]):
            size = next(sizes)
            if patch and written and rng.random() < 0.1:
                name, seed, size = rng.choice(written)
                if name in taken:
                    continue
                if rng.random() < 0.5:  # the same name, other bytes
                    seed, size = rng.randrange(1 << 30), next(sizes)
            else:
                serial += 1
                stem, ext = kinds[serial % len(kinds)]
                name, seed = "%s%06d.%s" % (stem, serial, ext), rng.randrange(1 << 30)
                if not patch:
                    written.append((name, seed, size))
            taken.add(name)
            write(os.path.join(d, name), content(name, size, seed))


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("kind", choices=("game", "small", "member", "folder"))
    p.add_argument("dir", help="directory to create (must not exist)")
    p.add_argument("--size-mb", type=int, default=500, help="game and member: size in megabytes")
    p.add_argument("--count", type=int, default=20000, help="small: number of files")
    p.add_argument("--archives", type=int, default=30, help="folder: number of archives")
    p.add_argument("--needle", default="kelvorn-bench-needle", help="folder: the text to find")
    p.add_argument("--seed", type=int, default=1)
    a = p.parse_args()
    os.makedirs(a.dir)
    if a.kind == "game":
        game(a.dir, a.size_mb, a.seed)
    elif a.kind == "small":
        small(a.dir, a.count, a.seed)
    elif a.kind == "folder":
        folder(a.dir, a.size_mb, a.count, a.archives, a.needle.encode(), a.seed)
    else:
        member(a.dir, a.size_mb, a.seed)


if __name__ == "__main__":
    sys.exit(main())
