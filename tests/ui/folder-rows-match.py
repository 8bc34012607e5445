#!/usr/bin/python3
"""Whether the folder window's rows, as a test read them back, are what kelvorn-cli says of the
game folder:

    folder-rows-match.py FIND_JSON DUPLICATES_JSON ROWS_TSV [--narrowed]

FIND_JSON is `kelvorn-cli find DIR --json` (no pattern: every member; with --text, the hits),
DUPLICATES_JSON `kelvorn-cli duplicates DIR --json`. ROWS_TSV is the table as a reader gives it:
the column headers on the first line, then a row a line, tab-separated, the columns in any
order. Each member row must be find's match (archive, "#" index, name, length; First hit
where the table has it) with the copies duplicates tells ("N, same" or "N, differs", empty
for a name one archive holds) and a state (the check has reached it); each archive that
could not be read a row with its error as the state, but with --narrowed (a filter or a find
shows members only). Exit 0 when they are, else 1 with the first difference on standard error.
"""
import json
import sys


def main():
    found = json.load(open(sys.argv[1], encoding="utf-8"))
    duplicates = json.load(open(sys.argv[2], encoding="utf-8"))
    lines = open(sys.argv[3], encoding="utf-8").read().split("\n")
    headers = lines[0].split("\t")
    got = [dict(zip(headers, line.split("\t"))) for line in lines[1:] if line]

    copies = {}
    for name in duplicates["names"]:
        archives = len({c["archive"] for c in name["copies"]})
        same = len({c["group"] for c in name["copies"]}) == 1
        for c in name["copies"]:
            copies[(c["archive"], c["index"])] = "%d, %s" % (archives, "same" if same else "differs")

    want = []
    for u in [] if "--narrowed" in sys.argv[4:] else found["unreadable"]:
        want.append({"Archive": u["archive"], "#": "", "Name": "", "State": u["error"]})
    for m in found["matches"]:
        row = {"Archive": m["archive"], "#": "#%d" % m["index"], "Name": m["name"],
               "Length": str(m["length"]), "Copies": copies.get((m["archive"], m["index"]), "")}
        if m["first_hit"] is not None:
            row["First hit"] = str(m["first_hit"])
        want.append(row)

    key = lambda r: (r["Archive"], r["#"])
    got_by_key = {key(r): r for r in got}
    if len(got) != len(want) or len(got_by_key) != len(got):
        print("%d rows, %d wanted" % (len(got), len(want)), file=sys.stderr)
        return 1
    for w in want:
        g = got_by_key.get(key(w))
        if g is None:
            print("no row %s %s" % key(w), file=sys.stderr)
            return 1
        for column, value in w.items():
            if column in g and g[column] != value:
                print("%s %s: %s is %r, %r wanted" % (*key(w), column, g[column], value),
                      file=sys.stderr)
                return 1
        if not g.get("State"):
            print("%s %s: not checked yet" % key(w), file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
