#!/usr/bin/env bash
# The Windows window (kelvorn.exe) driven under wine as a person drives it: paths typed into
# its fields, its buttons clicked, its file dialog answered, its error box closed with Return.
# What it writes is compared with what kelvorn-cli.exe writes for the same paths, and
# screenshots of the main window, the error box and the options dialog are kept in WORK_DIR.
# Run by scripts/windows-test.sh with wine's environment (WINEPREFIX and the rest) and an X
# display (DISPLAY, Xvfb) set.
#   tests/ui/win32/main-window-test.sh KELVORN_EXE KELVORN_CLI_EXE WORK_DIR
set -euo pipefail
trap 'echo "windows-window-test: failed (exit $?) at line $LINENO: $BASH_COMMAND" >&2' ERR
exe=$(realpath "$1")
cli=$(realpath "$2")
work=$(realpath -m "$3")
rm -rf "$work"
mkdir -p "$work"
: "${DISPLAY:?an X display is needed (Xvfb)}"

fail() {
  echo "windows-window-test: $*" >&2
  [ -n "${main:-}" ] && import -window root "$work/failure.png" 2>/dev/null
  exit 1
}
# wine sees the build machine's root as drive Z:.
winpath() { printf 'Z:%s' "$(realpath -m "$1" | tr / '\\')"; }
cli() { wine "$cli" "$@" 2>"$work/cli-stderr" || { cat "$work/cli-stderr" >&2; return 1; }; }
# Waits for a condition, up to 60 s (the first window of a fresh prefix on a busy machine can
# take 15 s).
wait_for() {
  local what=$1
  shift
  for _ in $(seq 300); do
    "$@" && return 0
    sleep 0.2
  done
  fail "gave up waiting: $what"
}
# The visible top-level windows whose title matches (a regular expression).
windows_named() { xdotool search --onlyvisible --name "$1" 2>/dev/null || true; }
shown() { [ -n "$(windows_named "$1")" ]; }
gone() { [ -z "$(windows_named "$1")" ]; }
# The window, once it shows.
window_named() {
  wait_for "a window \"$1\"" shown "$1"
  windows_named "$1" | head -n1
}
size_of() { xwininfo -id "$1" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }

# Without a window manager the X window is the client area, so the design's coordinates
# (client area, left and top) add to the window's origin.
click() { # window x y
  local X Y
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove --sync $((X + $2)) $((Y + $3)) click 1
}
# A command's files are whole a moment before the command ends, and the window drops the
# clicks and keys that come while it runs: give it that moment before the next input.
settle() { sleep 1.5; }
# Replaces an edit field's text as a person does: click into it, select the line, type.
type_into() { # window x y text
  click "$1" "$2" "$3"
  xdotool key Home shift+End
  xdotool type --delay 4 "$4"
}
# Keys go to the window under the pointer.
keys_to() { # window keys...
  local id=$1 X Y WIDTH HEIGHT
  shift
  eval "$(xdotool getwindowgeometry --shell "$id")"
  xdotool mousemove --sync $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
  xdotool "$@"
}

# Centres of the controls in the main window's client area (left, top, width and height of
# the design; the edit fields lie in the group "Archive" at 8, 9, below its caption) and in
# the options dialog's.
txt_dirForFiles=(237 33)
txt_JFLfilename=(236 63)
btn_pack=(173 104)
btn_unpack=(280 104)
save_log=(481 417)
options=(529 73)
chk_desc_create=(60 18)
txt_descriptor=(236 39)

# The directory packed: members of the kinds the format cares about, ASCII names.
src=$work/src
mkdir -p "$src"
printf 'first member\r\n' >"$src/a.txt"
: >"$src/empty.dat"
head -c 5000 /dev/urandom >"$src/random.bin"
{ head -c 300 /dev/zero | tr '\0' A; head -c 50 /dev/urandom; } >"$src/runs.bmp"

archive=$work/win.jfl
out=$work/out
mkdir -p "$out"

# Start: the time until the main window shows.
started=$(date +%s%N)
wine "$exe" >"$work/kelvorn.out" 2>&1 &
program=$!
main=$(window_named '^Kelvorn \(Zembrola compatible\) - !ALPHA2!$')
shown=$(date +%s%N)
echo "start-up under wine: $(((shown - started) / 1000000)) ms" | tee "$work/timings.txt"
[ "$(size_of "$main")" = 594x454 ] || fail "main window's client area is $(size_of "$main")"
gone '^Additional options$' || fail "the options dialog shows at start"

# Pack: the archive the window writes is the one kelvorn-cli writes for the same files.
cli pack "$(winpath "$src")" "$(winpath "$work/cli.jfl")" --verbose >"$work/cli-pack.txt"
type_into "$main" "${txt_dirForFiles[@]}" "$(winpath "$src")"
type_into "$main" "${txt_JFLfilename[@]}" "$(winpath "$archive")"
click "$main" "${btn_pack[@]}"
wait_for "Pack writes the archive kelvorn-cli writes" cmp -s "$archive" "$work/cli.jfl"
settle

# Unpack: the directory's files come back.
type_into "$main" "${txt_dirForFiles[@]}" "$(winpath "$out")"
click "$main" "${btn_unpack[@]}"
wait_for "Unpack gives back the files" diff -r "$src" "$out/win" >/dev/null
settle
import -window "$main" "$work/main-window.png"
cli unpack "$(winpath "$archive")" "$(winpath "$out")" --verbose >"$work/cli-unpack.txt"

# save log: the pane's empty line at start, then the lines of both commands, with CR LF.
click "$main" "${save_log[@]}"
dialog=$(window_named '^Save file as$')
keys_to "$dialog" type --delay 4 "$(winpath "$work/window.log")"
keys_to "$dialog" key Return
{ printf '\r\n'; cat "$work/cli-pack.txt" "$work/cli-unpack.txt" | sed 's/\r$//; s/$/\r/'; } \
  >"$work/expected.log"
wait_for "save log writes the pane's lines" cmp -s "$work/window.log" "$work/expected.log"

# A missing archive: the error box, titled with the program's name; Return closes it, and the
# next Unpack works.
type_into "$main" "${txt_JFLfilename[@]}" "$(winpath "$work/missing.jfl")"
click "$main" "${btn_unpack[@]}"
box=$(window_named '^kelvorn$')
sleep 0.3
import -window "$box" "$work/error-box.png"
[ "$(windows_named '^kelvorn$' | wc -l)" -eq 1 ] || fail "more than one error box"
keys_to "$box" key Return
wait_for "Return closes the error box" gone '^kelvorn$'
rm -r "$out/win"
type_into "$main" "${txt_JFLfilename[@]}" "$(winpath "$archive")"
click "$main" "${btn_unpack[@]}"
wait_for "Unpack after the error box works" diff -r "$src" "$out/win" >/dev/null
settle

# Options: "Options..." shows the dialog; the tick enables the path; Unpack then writes the
# description file that kelvorn-cli writes.
click "$main" "${options[@]}"
dialog=$(window_named '^Additional options$')
[ "$(size_of "$dialog")" = 466x130 ] || fail "options dialog's client area is $(size_of "$dialog")"
sleep 0.3
import -window "$dialog" "$work/options-dialog.png"
click "$dialog" "${chk_desc_create[@]}"
type_into "$dialog" "${txt_descriptor[@]}" "$(winpath "$work/window-description.txt")"
sleep 0.3
import -window "$dialog" "$work/options-dialog-ticked.png"
cli describe "$(winpath "$archive")" "$(winpath "$work/cli-description.txt")"
click "$main" "${btn_unpack[@]}"
wait_for "Unpack writes the description file" \
  cmp -s "$work/window-description.txt" "$work/cli-description.txt"
settle
click "$main" "${options[@]}"
wait_for "Options... hides the dialog" gone '^Additional options$'

# Closing the main window ends the program normally.
closing=$(date +%s%N)
keys_to "$main" key alt+F4
wait "$program" || fail "kelvorn.exe ended with exit code $?"
echo "exit under wine: $((($(date +%s%N) - closing) / 1000000)) ms" | tee -a "$work/timings.txt"
main=
echo "windows-window-test: the window packs, unpacks, saves its log, shows its error box and writes the description file as kelvorn-cli does"
