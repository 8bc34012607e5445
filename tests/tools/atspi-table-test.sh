#!/usr/bin/env bash
# atspi-table.py against qt-table-fixture on a virtual X display, in a D-Bus session of its
# own: every one of 2,000 rows reads back, from a model that holds its cells and from one that
# makes them when asked, and a table that is not there is reported.
#   tests/tools/atspi-table-test.sh QT_TABLE_FIXTURE WORK_DIR
# Exit 77 (skipped) when Xvfb, dbus-run-session or pyatspi is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/window-drive.sh"
fixture=$(realpath "$1")
work=$(realpath -m "$2")

skip() { echo "atspi-table-test: skipped, $*"; exit 77; }
command -v Xvfb >/dev/null || skip "Xvfb is not installed"
command -v dbus-run-session >/dev/null || skip "dbus-run-session is not installed (dbus)"
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is not installed"
# The program and the reader meet on one session bus: the rest runs inside one.
if [ -z "${ATSPI_TABLE_TEST_SESSION:-}" ]; then
  exec env ATSPI_TABLE_TEST_SESSION=1 dbus-run-session -- "$0" "$@"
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
    # A table of another name is not there: a clear failure, after the timeout.
    if "$here/atspi-table.py" qt-table-fixture Nothing --timeout 1 2>"$work/none.err"; then
      fail "a missing table was read"
    fi
    grep -q "no table 'Nothing' in 'qt-table-fixture'" "$work/none.err" ||
      fail "a missing table was reported as: $(cat "$work/none.err")"
  fi
  kill "$fixture_pid"
  wait "$fixture_pid" 2>/dev/null || true
  fixture_pid=
done
echo "atspi-table-test: every row of both tables reads back"
