#!/usr/bin/env python3
"""Writes the fuzzer's seed archives into fuzz/corpus/, each named after what it holds.

Run once; the archives are committed. Each is a few hundred bytes at most, built by hand
from the layout: count, 216-byte records (Offset, Hlam0, Size, Hlam1, 200-byte name), five
zero bytes, then the members' chunk streams.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus")


def record(offset, size, name, hlam0=0, hlam1=0):
    raw = name.encode("latin-1") if isinstance(name, str) else name
    return struct.pack("<iiii", offset, hlam0, size, hlam1) + raw[:200].ljust(200, b"\0")


def archive(entries, data=b""):
    """entries: (offset, size, name)."""
    return struct.pack("<i", len(entries)) + b"".join(record(*e) for e in entries) + b"\0" * 5 + data


def streams(members):
    """Members as (name, chunk stream), laid out back to back after the table."""
    at = 4 + 216 * len(members) + 5
    entries, data = [], b""
    for name, stream in members:
        entries.append((at, len(stream) - 1, name))
        data += stream
        at += len(stream)
    return archive(entries, data)


def literal(content):
    out = b""
    for i in range(0, len(content), 127):
        block = content[i:i + 127]
        out += bytes([len(block)]) + block
    return out


def distinct(n):
    return bytes((i * 37 + 11) % 251 for i in range(n))


def chunk(cid, body):
    return cid + struct.pack("<I", len(body)) + body + (b"\0" if len(body) % 2 else b"")


def wave(tag, channels, rate, bits, data, extensible=False):
    """A WAVE file: its format chunk (WAVE_FORMAT_EXTENSIBLE around `tag` when asked), an odd
    LIST chunk, and `data` as its samples."""
    align = channels * ((bits + 7) // 8)
    fmt = struct.pack("<HHIIHH", 0xFFFE if extensible else tag, channels, rate, rate * align,
                      align, bits)
    if extensible:
        fmt += struct.pack("<HHIH", 22, bits, 3, tag) + bytes.fromhex("000000001000800000aa00389b71")
    return b"RIFF" + struct.pack("<I", 4 + len(chunk(b"fmt ", fmt)) + len(chunk(b"LIST", b"odd"))
                                 + len(chunk(b"data", data))) + b"WAVE" + chunk(b"fmt ", fmt) \
        + chunk(b"LIST", b"odd") + chunk(b"data", data)


def square16(frames, channels):
    return b"".join(struct.pack("<h", 12000 if (f // 8) % 2 else -12000) * channels
                    for f in range(frames))


SEEDS = {
    "empty-archive": archive([]),
    "worked-example": streams([("a.txt", literal(b"abc")), ("b.bin", literal(distinct(200)))]),
    "chunk-kinds": streams([("m", b"\x00\x03abc\x80A\xffZ\x01x\x82y")]),
    "empty-members": archive([(230, -1, "e1"), (230, 0, "e0")], b"zz"),
    "shared-data-out-of-order": archive(
        [(657, 2, "c"), (657, 2, "a"), (660, 1, "b")], b"\x02aa\x81b"),
    "data-ends-early": archive([(873, 1, "good"), (100000, 5, "far"), (-100, 300, "before"),
                                (875, 3, "cut")], b"\x80g\x03ab"),
    "end-mark-wraps": archive([(225, 0x7FFFFFFF, "wrap")], b"\x7f" + b"w" * 20),
    "duplicate-names": streams([("x", literal(b"one")), ("x", literal(b"two")),
                                ("0_x", literal(b"three")), ("x", literal(b"four"))]),
    "unsafe-names": streams([("ok", b"\x80k"), ("/abs", b"\x80e"), ("../up", b"\x80e"),
                             ("a/../../up2", b"\x80e")]),
    "unsafe-short-names": streams([("", b"\x80e"), (".", b"\x80e"), ("..", b"\x80e"),
                                   ("C:x", b"\x80e")]),
    "names-with-folders": streams([("plain", b"\x80p"), ("plain/x", b"\x80r"),
                                   ("missing/x", b"\x80r"), ("x/", b"\x80r"), ("./dot", b"\x80d")]),
    "planted-links": streams([("link", b"\x80l"), ("up/x", b"\x80u"), ("up", b"\x80u"),
                              ("up/../target.txt", b"\x80u")]),
    "long-name": streams([("n" * 200, literal(b"long")), ("n" * 199, literal(b"short"))]),
    "case-names": streams([("Readme.TXT", b"\x80r"), ("README.txt", b"\x80R")]),
    "names-off-the-probe-path": streams([("b", b"\x80b"), ("a", b"\x80a"), ("z", b"\x80z"),
                                         ("a", b"\x80A"), ("c", b"\x80c")]),
    "negative-count": struct.pack("<i", -1) + b"\0" * 5,
    "count-beyond-file": struct.pack("<i", 0x7FFFFFFF) + b"\0" * 5,
    "table-one-byte-short": struct.pack("<i", 1) + b"\0" * 215,
    "sounds": streams([("pcm16.wav", literal(wave(1, 2, 22050, 16, square16(40, 2)))),
                       ("law.wav", literal(wave(7, 1, 8000, 8, distinct(60)))),
                       ("float.snd", literal(wave(3, 1, 44100, 32, distinct(64), True))),
                       ("adpcm.wav", literal(wave(2, 1, 22050, 4, distinct(30))))]),
    "high-bytes-name": streams([(b"\xe9t\xe9\xff.bmp", b"\x80h"), (b"\xc3\xa9t\xc3\xa9.bmp", b"\x80u")]),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(OUT, name + ".jfl"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
