#!/usr/bin/env bash
# atspi-table.py against qt-table-fixture on a virtual X display, in a D-Bus session of its
# own: every one of 2,000 rows reads back, from a model that holds its cells and from one that
# makes them when asked, a cell's place on the screen is where the window shows it, and a table
# that is not there is reported; atspi-controls.py lists the window's table.
#   tests/tools/atspi-table-test.sh QT_TABLE_FIXTURE WORK_DIR
# Exit 77 (skipped) when Xvfb, dbus-run-session or pyatspi is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/window-drive.sh"
fixture=$(realpath "$1")
work=$(realpath -m "$2")

skip() { echo "atspi-table-test: skipped, $*"; exit 77; }
command -v Xvfb >/dev/null || skip "Xvfb is not installed"
command -v dbus-run-session >/dev/null || skip "dbus-run-session is not installed (dbus)"
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is not installed"
# The program and the reader meet on one session bus: the rest runs inside one.
# A runtime folder of its own too: the accessibility bus's socket lives there (without one,
# in ~/.cache for every session), and tests that ran at once met on one socket.
if [ -z "${ATSPI_TABLE_TEST_SESSION:-}" ]; then
  runtime=$(mktemp -d)
  status=0
  env ATSPI_TABLE_TEST_SESSION=1 XDG_RUNTIME_DIR="$runtime" \
    dbus-run-session -- "$0" "$@" || status=$?
  rm -rf "$runtime"
  exit "$status"
fi
fail() {
  echo "atspi-table-test: $*" >&2
  exit 1
}

rm -rf "$work"
mkdir -p "$work"
xvfb_start || skip "no virtual display"
fixture_pid=
# The accessibility bus for the whole test, started now rather than on demand: started by the
# first reader, it may go with it and leave the next one without a bus.
bus_pid=
if [ -x /usr/libexec/at-spi-bus-launcher ]; then
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/bus.log" 2>&1 &
  bus_pid=$!
fi
trap 'kill $fixture_pid $bus_pid 2>/dev/null || true; xvfb_stop' EXIT
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

rows=2000
"$here/fixture-rows.sh" $rows >"$work/expected.tsv"

for model in stored virtual; do
  options=(--rows "$rows")
  [ $model = virtual ] && options+=(--virtual)
  "$fixture" "${options[@]}" >"$work/$model.out" 2>&1 &
  fixture_pid=$!
  window_wait '^Table fixture$' 30 >/dev/null ||
    fail "the fixture did not show: $(cat "$work/$model.out")"
  started=$(date +%s%N)
  "$here/atspi-table.py" qt-table-fixture Members >"$work/$model.tsv" ||
    fail "the $model table was not read"
  echo "$rows rows of a $model model read through AT-SPI: $((($(date +%s%N) - started) / 1000000)) ms"
  diff "$work/expected.tsv" "$work/$model.tsv" >"$work/$model.diff" ||
    fail "the $model table read back differs: $(head -n 20 "$work/$model.diff")"

  if [ $model = stored ]; then
    # The Name cells of the first two rows: inside the window (500x400 at 0,0), one below the
    # other; a cell past the table's end is reported.
    read -r x0 y0 w0 h0 < <("$here/atspi-table.py" qt-table-fixture Members --cell 0 1) ||
      fail "no place for the cell 0 1"
    read -r x1 y1 w1 h1 < <("$here/atspi-table.py" qt-table-fixture Members --cell 1 1) ||
      fail "no place for the cell 1 1"
    [ "$x0" -gt 0 ] && [ $((x0 + w0)) -le 500 ] && [ "$y0" -gt 0 ] && [ $((y1 + h1)) -le 400 ] &&
      [ "$x1" -eq "$x0" ] && [ "$y1" -ge $((y0 + h0)) ] && [ "$w0" -gt 0 ] && [ "$h0" -gt 0 ] ||
      fail "the cells are placed at $x0 $y0 $w0 $h0 and $x1 $y1 $w1 $h1"
    if "$here/atspi-table.py" qt-table-fixture Members --cell $rows 0 2>"$work/cell.err"; then
      fail "a cell past the end was placed"
    fi
    # A table of another name is not there: a clear failure, after the timeout.
    if "$here/atspi-table.py" qt-table-fixture Nothing --timeout 1 2>"$work/none.err"; then
      fail "a missing table was read"
    fi
    grep -q "no table 'Nothing' in 'qt-table-fixture'" "$work/none.err" ||
      fail "a missing table was reported as: $(cat "$work/none.err")"
    # atspi-controls.py: the table among the window's controls, enabled, inside the window; a
    # program that is not there is reported.
    "$here/atspi-controls.py" qt-table-fixture >"$work/controls.tsv" ||
      fail "atspi-controls.py failed"
    awk -F'\t' '$1 == "table" && $2 == "Members" && $4 == "enabled" { split($5, r, " ")
        if (r[1] >= 0 && r[2] >= 0 && r[1] + r[3] <= 500 && r[2] + r[4] <= 400) found++ }
      END { exit !found }' "$work/controls.tsv" ||
      fail "atspi-controls.py read: $(cat "$work/controls.tsv")"
    if "$here/atspi-controls.py" nothing-here --timeout 1 2>"$work/no-program.err"; then
      fail "a missing program was read"
    fi
    grep -q "no program 'nothing-here'" "$work/no-program.err" ||
      fail "a missing program was reported as: $(cat "$work/no-program.err")"
  fi
  kill "$fixture_pid"
  wait "$fixture_pid" 2>/dev/null || true
  fixture_pid=
done
echo "atspi-table-test: every row of both tables reads back"
