#!/usr/bin/python3
"""Prints the member table the archive window shows for an archive, from `kelvorn-cli list
--json` on standard input: the column headers, then one line per entry, tab-separated, as
atspi-table.py reads the window's table back ("#" and the index, the name, the unpacked
length, the bytes stored (Size + 1), the offset, and "ok" or the damage).
"""
import json
import sys


def main():
    entries = json.load(sys.stdin)["entries"]
    out = ["#\tName\tLength\tStored\tOffset\tState"]
    for e in entries:
        state = "ok" if e["damage"] is None else e["damage"]
        cells = ["#%d" % e["index"], e["name"], str(e["length"]), str(e["size"] + 1),
                 str(e["offset"]), state]
        out.append("\t".join(cells))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
