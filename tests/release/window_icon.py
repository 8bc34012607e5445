#!/usr/bin/env python3
"""Tells whether an X window shows Kelvorn's icon, for the release checks.

Reads the window's _NET_WM_ICON as xprop prints it in numbers
(xprop -id ID -notype -f _NET_WM_ICON 32c ' = $0+\\n' _NET_WM_ICON) on standard input: one
icon after another, each its width, its height and its pixels as ARGB. Kelvorn's icon is an
amber crate; a toolkit's generic icon has next to no amber. Exits 0 when every icon the window
offers is mostly amber, 1 otherwise (no icon included), and prints what it found.
"""
import re
import sys


def amber_share(pixels):
    opaque = [p for p in pixels if (p >> 24) >= 128]
    if not opaque:
        return 0.0
    amber = 0
    for p in opaque:
        r, g, b = (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF
        if r >= 150 and 80 <= g <= 215 and b <= 120:
            amber += 1
    return amber / len(opaque)


def main():
    numbers = [int(n) for n in re.findall(r"\d+", sys.stdin.read().partition("=")[2])]
    icons = []
    while len(numbers) >= 2:
        width, height = numbers[0], numbers[1]
        pixels = numbers[2:2 + width * height]
        if width == 0 or len(pixels) != width * height:
            break
        icons.append((width, height, amber_share(pixels)))
        numbers = numbers[2 + width * height:]
    print("icons: " + (", ".join(f"{w}x{h} {share:.0%} amber" for w, h, share in icons)
                       or "none"))
    return 0 if icons and all(share >= 0.3 for _, _, share in icons) else 1


if __name__ == "__main__":
    sys.exit(main())
