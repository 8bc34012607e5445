#!/usr/bin/python3
"""Prints the cells of a table in a running program, read through its accessibility interface.

    atspi-table.py APPLICATION TABLE [--timeout SECONDS] [--cell ROW COLUMN]

APPLICATION is the program's accessible name (a Qt program's applicationName(), by default its
executable's name), TABLE the table's accessible name (QWidget::setAccessibleName). Output,
UTF-8: the column headers, then every row, one line each, the cells separated by tabs; a tab,
line feed or carriage return inside a cell is written as \\t, \\n or \\r. Rows that a view has
not drawn are read as well: the table answers for its model, not for its screen. With --cell,
it prints instead where that cell is on the screen, "X Y WIDTH HEIGHT" (rows and columns
counted from 0), so a test can click it; exit status 1 when the table has no such cell.

The program and this script must share one D-Bus session, and a Qt program must have
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 in its environment. A test runs both under one
`dbus-run-session -- ...` (Debian: dbus, at-spi2-core, python3-pyatspi); the script waits up
to --timeout seconds (20 by default) for the table to appear. Exit status: 0 the table was
read, 1 it did not appear, 2 usage. Run it with Debian's /usr/bin/python3, which has pyatspi.
"""
import argparse
import sys
import time

import pyatspi


def find_table(application, table):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == application:
            found = find_in(app, table)
            if found is not None:
                return found
    return None


def find_in(accessible, table):
    """The table named so among the descendants; a table's own cells are not searched (each
    is a call over D-Bus, and a table holds thousands)."""
    for child in accessible:
        if child is None:
            continue
        if child.getRole() == pyatspi.ROLE_TABLE:
            if child.name == table:
                return child
        else:
            found = find_in(child, table)
            if found is not None:
                return found
    return None


def cell_text(accessible):
    text = accessible.name if accessible is not None else ""
    return text.replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def main():
    parser = argparse.ArgumentParser(description="Prints a table's cells through AT-SPI.")
    parser.add_argument("application")
    parser.add_argument("table")
    parser.add_argument("--timeout", type=float, default=20.0)
    parser.add_argument("--cell", type=int, nargs=2, metavar=("ROW", "COLUMN"))
    args = parser.parse_args()

    deadline = time.monotonic() + args.timeout
    accessible = find_table(args.application, args.table)
    while accessible is None and time.monotonic() < deadline:
        time.sleep(0.2)
        accessible = find_table(args.application, args.table)
    if accessible is None:
        print(f"atspi-table: no table {args.table!r} in {args.application!r}", file=sys.stderr)
        return 1

    table = accessible.queryTable()
    if args.cell is not None:
        row, column = args.cell
        if not (0 <= row < table.nRows and 0 <= column < table.nColumns):
            print(f"atspi-table: no cell {row} {column} in a table of {table.nRows} x "
                  f"{table.nColumns}", file=sys.stderr)
            return 1
        box = table.getAccessibleAt(row, column).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        print(box.x, box.y, box.width, box.height)
        return 0
    columns = range(table.nColumns)
    out = sys.stdout
    out.write("\t".join(cell_text(table.getColumnHeader(c)) for c in columns) + "\n")
    for r in range(table.nRows):
        out.write("\t".join(cell_text(table.getAccessibleAt(r, c)) for c in columns) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
