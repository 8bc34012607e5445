#!/usr/bin/env python3
"""Writes the sound tests' WAVE files into a folder, each a 440 Hz sine at half of full scale:
tone.wav (3 s, 16-bit stereo, 44100 Hz), short.wav (1 s, 8-bit mono, 11025 Hz) and
ten-megabytes.wav (60 s, 16-bit stereo, 44100 Hz: 10,584,044 bytes)."""
import math
import struct
import sys


def wave(path, rate, channels, seconds, bits):
    width = bits // 8
    period = []
    for i in range(rate):
        v = 0.5 * math.sin(2 * math.pi * 440 * i / rate)
        period.append(struct.pack("<h", round(v * 32767)) * channels if bits == 16
                      else bytes([128 + round(v * 127)]) * channels)
    data = b"".join(period[i % rate] for i in range(int(rate * seconds)))
    fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * width * channels, width * channels, bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", 16) + fmt + b"data" + \
        struct.pack("<I", len(data)) + data
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


wave(sys.argv[1] + "/tone.wav", 44100, 2, 3, 16)
wave(sys.argv[1] + "/short.wav", 11025, 1, 1, 8)
wave(sys.argv[1] + "/ten-megabytes.wav", 44100, 2, 60, 16)
