#!/usr/bin/python3
"""Prints the controls a running program shows, read through its accessibility interface, as a
person reads a button's words or a label off the screen.

    atspi-controls.py APPLICATION [--timeout SECONDS]

APPLICATION is the program's accessible name (a Qt program's applicationName(), by default its
executable's name). Output, UTF-8, one control a line, in the order of the program's tree: its
role, its accessible name, its text (a label's or a field's; empty for others), "enabled" or
"disabled", and where it is on the screen, "X Y WIDTH HEIGHT" (so a test can click it),
separated by tabs; a tab, line feed or carriage return inside is written as \\t, \\n or \\r. Only controls that show are printed, and a table's cells are not (atspi-table.py
reads those). Like atspi-table.py, it shares the program's D-Bus session, needs
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 in a Qt program's environment, and waits up to --timeout
seconds (20 by default) for the program. Exit status: 0 read, 1 no such program, 2 usage.
"""
import argparse
import sys
import time

import pyatspi


def escaped(text):
    return text.replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def text_of(accessible):
    try:
        return accessible.queryText().getText(0, -1)
    except NotImplementedError:
        return ""


def place_of(accessible):
    try:
        box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    except NotImplementedError:
        return ""
    return f"{box.x} {box.y} {box.width} {box.height}"


def walk(accessible, out):
    for child in accessible:
        if child is None:
            continue
        states = child.getState()
        if not states.contains(pyatspi.STATE_SHOWING):
            continue
        out.write("\t".join([escaped(child.getRoleName()), escaped(child.name),
                             escaped(text_of(child)),
                             "enabled" if states.contains(pyatspi.STATE_ENABLED) else "disabled",
                             place_of(child)]) + "\n")
        if child.getRole() != pyatspi.ROLE_TABLE:
            walk(child, out)


def find_application(name):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == name:
            return app
    return None


def main():
    parser = argparse.ArgumentParser(description="Prints a program's controls through AT-SPI.")
    parser.add_argument("application")
    parser.add_argument("--timeout", type=float, default=20.0)
    args = parser.parse_args()
    deadline = time.monotonic() + args.timeout
    app = find_application(args.application)
    while app is None and time.monotonic() < deadline:
        time.sleep(0.2)
        app = find_application(args.application)
    if app is None:
        print(f"atspi-controls: no program {args.application!r}", file=sys.stderr)
        return 1
    walk(app, sys.stdout)
    return 0


if __name__ == "__main__":
    sys.exit(main())
