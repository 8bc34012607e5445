#!/usr/bin/env python3
"""What a recording of a PulseAudio null sink's monitor holds from a byte on: the stretches
that sound (10 ms blocks whose peak is above 1000; silences shorter than GAP inside one do not
end it), each with its length, frequency (from its zero crossings), peak and dropouts (the
silences inside it: a player starved of the processor, as wine's sound driver is on a busy
machine, drops a few milliseconds now and then).

  heard.py RAW FROM [--tone HZ --seconds S [--within S]]

RAW: 16-bit little-endian mono at 44100 Hz, as parec --raw writes it. With --tone, checks that
exactly one stretch sounds, at HZ (within 1%), for S seconds (within --within, default 0.25),
with at most a tenth of it dropped, and that silence (level 0) follows it to the end; exits 1
saying what differs.
"""
import argparse
import struct
import sys

RATE = 44100
BLOCK = RATE // 100
LOUD = 1000
GAP = RATE // 10


def stretches(samples):
    found, start = [], None
    for b in range(len(samples) // BLOCK):
        loud = max(abs(x) for x in samples[b * BLOCK:(b + 1) * BLOCK]) > LOUD
        if loud and start is None:
            start = b
        if not loud and start is not None:
            found.append([start * BLOCK, b * BLOCK])
            start = None
    if start is not None:
        found.append([start * BLOCK, len(samples) // BLOCK * BLOCK])
    merged = []
    for s in found:
        if merged and s[0] - merged[-1][1] < GAP:
            merged[-1][1] = s[1]
        else:
            merged.append(s)
    return merged


def dropped(part):
    """The samples of silence (runs of more than 4 zeros) inside a stretch."""
    total = run = 0
    for x in part:
        if x == 0:
            run += 1
        else:
            total += run if run > 4 else 0
            run = 0
    return total


def main():
    p = argparse.ArgumentParser()
    p.add_argument("raw")
    p.add_argument("start", type=int)
    p.add_argument("--tone", type=float)
    p.add_argument("--seconds", type=float)
    p.add_argument("--within", type=float, default=0.25)
    a = p.parse_args()
    with open(a.raw, "rb") as f:
        f.seek(a.start - a.start % 2)
        raw = f.read()
    samples = struct.unpack("<%dh" % (len(raw) // 2), raw[:len(raw) // 2 * 2])
    found = []
    for begin, end in stretches(samples):
        part = samples[begin:end]
        # The frequency from the half periods between zero crossings, leaving out those that a
        # dropout lengthens or cuts short (and the stretch's silent ends: it is whole blocks).
        crossings = [i for i in range(1, len(part)) if (part[i - 1] < 0) != (part[i] < 0)]
        halves = sorted(b - a for a, b in zip(crossings, crossings[1:]))
        usual = halves[len(halves) // 2] if halves else 0
        kept = [h for h in halves if 0.7 * usual <= h <= 1.3 * usual]
        hz = len(kept) / 2 / (sum(kept) / RATE) if kept else 0
        found.append((begin / RATE, len(part) / RATE, hz, max(abs(x) for x in part),
                      1000 * dropped(part[crossings[0]:crossings[-1]] if crossings else part) / RATE))
        print("sounds at %.2f s for %.2f s: %.1f Hz, peak %d, %.0f ms dropped" % found[-1])
    print("recorded %.2f s" % (len(samples) / RATE))
    if a.tone is None:
        return 0
    if len(found) != 1:
        print("heard: %d stretches sound, not one" % len(found))
        return 1
    at, seconds, hz, _, lost = found[0]
    tail = samples[int((at + seconds) * RATE) + BLOCK:]
    problems = []
    if abs(hz - a.tone) > a.tone / 100:
        problems.append("%.1f Hz, not %.0f Hz" % (hz, a.tone))
    if abs(seconds - a.seconds) > a.within:
        problems.append("%.2f s of sound, not %.2f s" % (seconds, a.seconds))
    if lost > seconds * 100:
        problems.append("%.0f ms of it dropped" % lost)
    if any(tail):
        problems.append("no silence after it (level %d)" % max(abs(x) for x in tail))
    for problem in problems:
        print("heard: " + problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
