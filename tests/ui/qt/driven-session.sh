# The session a driven window test runs in, for tests to source after setting NAME (the test's
# name in messages) and `work` (its folder): the test itself run again inside a D-Bus session of
# its own, on a virtual X display with the accessibility bus started, and the helpers that
# drive the windows as a person does and read their tables back through AT-SPI.
#   NAME=folder-window-test work=... . "$here/driven-session.sh" "$@"
# Exits 77 (skipped) when Xvfb, xdotool, ImageMagick, dbus-run-session or pyatspi is missing.
. "$here/../../tools/window-drive.sh"
tools=$(cd "$here/../../tools" && pwd)

skip() { echo "$NAME: skipped, $*"; exit 77; }
for tool in Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
command -v dbus-run-session >/dev/null || skip "dbus-run-session is not installed (dbus)"
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is not installed"
# The window and the reader of its table meet on one session bus: the rest runs inside one.
# A runtime folder of its own too: the accessibility bus's socket lives there (without one,
# in ~/.cache for every session), and tests that ran at once met on one socket.
if [ -z "${DRIVEN_TEST_SESSION:-}" ]; then
  runtime=$(mktemp -d)
  status=0
  env DRIVEN_TEST_SESSION=1 XDG_RUNTIME_DIR="$runtime" dbus-run-session -- "$0" "$@" || status=$?
  rm -rf "$runtime"
  exit "$status"
fi

fail() {
  echo "$NAME: $*" >&2
  screenshot "$work/failure.png" 2>/dev/null || true
  [ -s "$work/kelvorn.err" ] && sed 's/^/kelvorn: /' "$work/kelvorn.err" >&2
  [ -s "$work/atspi.err" ] && tail -n 5 "$work/atspi.err" | sed 's/^/atspi-table: /' >&2
  exit 1
}
step() { echo "$NAME: $*"; }

# The display and the accessibility bus, for the whole test: started now rather than on demand,
# since the bus started by the first reader may go with it and leave the next one without one.
start_session() {
  xvfb_start || skip "no virtual display"
  pids=()
  holder=
  if [ -x /usr/libexec/at-spi-bus-launcher ]; then
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/bus.log" 2>&1 &
    pids+=($!)
  fi
  trap 'kill "${pids[@]}" $holder 2>/dev/null || true; xvfb_stop' EXIT
  export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

window_pid=
# Starts `kelvorn ARGUMENT...` (the window at 0,0 in the size given: Qt's own -geometry) and
# waits for the caption; `win` is its X window.
start_window() { # SIZE CAPTION ARGUMENT...
  local size=$1 caption=$2
  shift 2
  "$kelvorn" -geometry "$size+0+0" "$@" 2>>"$work/kelvorn.err" &
  window_pid=$!
  pids+=("$window_pid")
  win=$(window_wait "^$caption\$" 30) || fail "no window \"$caption\""
  pointer_to 300 300
  window_focus "$win"
}
stop_window() {
  kill "$window_pid" 2>/dev/null || true
  wait "$window_pid" 2>/dev/null || true
  window_pid=
}
# atspi-table.py on the table TABLE names (the window's table's accessible name). Tried again
# when it fails: a reader that meets the accessibility bus busy with another program
# registering gets no answer now and then.
TABLE=Members
atspi() {
  local try
  for try in 1 2 3; do
    "$tools/atspi-table.py" kelvorn "$TABLE" "$@" 2>>"$work/atspi.err" && return 0
    sleep 0.5
  done
  return 1
}
rows() { atspi; }
# Returns once the window has handled the keys and clicks sent so far: a question through
# AT-SPI is answered by the window's event loop after the input that came before it.
settle() { atspi --cell 0 0 >/dev/null; }
# Clicks the middle of a cell of the table.
click_cell() { # ROW COLUMN
  local x y w h
  read -r x y w h < <(atspi --cell "$1" "$2") || fail "no cell $1 $2"
  click_at $((x + w / 2)) $((y + h / 2))
}
cell_centre() { # ROW COLUMN
  local x y w h
  read -r x y w h < <(atspi --cell "$1" "$2") || fail "no cell $1 $2"
  echo $((x + w / 2)) $((y + h / 2))
}
# Answers a file dialog titled TITLE by typing PATH and pressing Enter (again when a completion
# list took the first one), and waits for it to close.
answer_dialog() { # TITLE PATH
  local dialog
  dialog=$(window_wait "^$1\$" 20) || fail "no dialog \"$1\""
  sleep 0.3
  type_text "$2"
  sleep 0.3
  screenshot "$work/dialog-$(echo "$1" | tr ' A-Z' '-a-z').png"
  press_keys Return
  wait_until 3 window_gone "^$1\$" || press_keys Return
  wait_until 10 window_gone "^$1\$" || fail "the dialog \"$1\" stayed open"
  window_focus "$win"
}
# Whether two folders hold the same files with the same bytes.
same_tree() { diff -r "$1" "$2" >/dev/null 2>&1; }
