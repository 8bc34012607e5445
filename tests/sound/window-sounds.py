#!/usr/bin/env python3
"""Writes the files of the archive windows' sound tests into FOLDER:

    window-sounds.py FOLDER

tone.wav: 20 s of 440 Hz, 16-bit stereo at 44100 Hz, each channel swelling and fading between a
quarter and three quarters of full scale at its own pace (two lanes that differ on screen,
never quiet enough to count as silence); adpcm.wav: a WAVE whose header says IMA ADPCM, which
Kelvorn names and does not play; readme.txt: a text to select instead. The same bytes on every
run."""
import math
import struct
import sys
from pathlib import Path

RATE = 44100


def wave(fmt, data):
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + \
        struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def tone(seconds):
    frames = []
    for i in range(int(RATE * seconds)):
        t = i / RATE
        v = math.sin(2 * math.pi * 440 * t)
        left = 0.5 + 0.25 * math.sin(2 * math.pi * t / 3)
        right = 0.5 + 0.25 * math.cos(2 * math.pi * t / 1.5)
        frames.append(struct.pack("<hh", round(32767 * left * v), round(32767 * right * v)))
    fmt = struct.pack("<HHIIHH", 1, 2, RATE, RATE * 4, 4, 16)
    return wave(fmt, b"".join(frames))


def adpcm():
    # IMA ADPCM (0x0011), mono, 4 bits, 256-byte blocks, with its extra word.
    fmt = struct.pack("<HHIIHHHH", 0x11, 1, 22050, 11100, 256, 4, 2, 505)
    return wave(fmt, bytes(range(256)) * 8)


def main():
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "tone.wav").write_bytes(tone(20))
    (folder / "adpcm.wav").write_bytes(adpcm())
    (folder / "readme.txt").write_bytes(b"Not a sound.\r\n")


if __name__ == "__main__":
    main()
