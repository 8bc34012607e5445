#!/usr/bin/env bash
# The Windows folder window (kelvorn.exe DIR) driven under wine as a person drives it, on the
# game folder the Qt test drives (tests/ui/game-folder-fixture.py): its table read back with
# listview-rows.exe is kelvorn-cli.exe find --json's with duplicates --json's copies; a filter,
# Ctrl+A, Ctrl+E and a typed folder write each archive's members as extract --to writes them;
# Ctrl+Shift+F and a text narrow the rows to find --text's; Enter opens the member's archive in
# its window with that member selected; a bitmap's colour reaches the preview pane, and a sound
# shows its waveform and Play button there (window-controls.exe reads it).
# Run by scripts/windows-test.sh with wine's environment (WINEPREFIX and the rest), a wine
# server and an X display (DISPLAY, Xvfb) set. Screenshots stay in WORK_DIR.
#   tests/ui/win32/folder-window-test.sh KELVORN_EXE KELVORN_CLI_EXE TOOLS_DIR WORK_DIR
set -euo pipefail
trap 'echo "windows-folder-window-test: failed (exit $?) at line $LINENO: $BASH_COMMAND" >&2' ERR
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../tools/window-drive.sh"
exe=$(realpath "$1")
cli_exe=$(realpath "$2")
tools=$(realpath "$3")
work=$(realpath -m "$4")
: "${DISPLAY:?an X display is needed (Xvfb)}"
rm -rf "$work"
mkdir -p "$work"
cd "$work"

program=
fail() {
  echo "windows-folder-window-test: $*" >&2
  screenshot "$work/failure.png" 2>/dev/null || true
  [ -n "$program" ] && kill "$program" 2>/dev/null
  exit 1
}
step() { echo "windows-folder-window-test: [$SECONDS s] $*"; }
# wine sees the build machine's root as drive Z:.
winpath() { printf 'Z:%s' "$(realpath -m "$1" | tr / '\\')"; }
cli() { wine "$cli_exe" "$@" 2>>cli.err; }
same_tree() { diff -r "$1" "$2" >/dev/null 2>&1; }

# ---- The game folder, and what kelvorn-cli.exe says of it ----
"$here/../game-folder-fixture.py" "$work"
pack() { cli pack "$(winpath "$1")" "$(winpath "$2")" "${@:3}" >/dev/null || fail "pack $1 failed"; }
pack sources/sprites game/sprites.jfl
pack sources/sounds/music game/sounds/music.jfl
pack sources/sounds/patch/fix1 game/sounds/patch/fix1.jfl
pack sources/texts game/texts.jfl --names CP1251
head -c -3 game/sounds/music.jfl >game/cut.jfl
# find exits 2 for the archive that is none; its document is whole all the same. The window
# is given the folder as find is, so that errors name the archives alike.
game=$(winpath game)
cli find "$game" --json >find.json || true
cli duplicates "$game" --json >duplicates.json || true
cli find "$game" '*.txt' --json >find-txt.json || true
cli find "$game" --text needle --json >find-needle.json || true
[ -s find.json ] && [ -s duplicates.json ] || fail "find or duplicates wrote nothing: $(cat cli.err)"

# ---- Driving the window ----
caption='game - Kelvorn'
window=
rows() { wine "$tools/listview-rows.exe" "$caption" >rows.tsv && cat rows.tsv; }
rect() { wine "$tools/listview-rows.exe" "$caption" --rect "$1"; }
# Whether the rows read back are what the document says (folder-rows-match.py).
rows_are() { # FIND-JSON [--narrowed]
  local json=$1
  shift
  rows >/dev/null && "$here/../folder-rows-match.py" "$json" duplicates.json rows.tsv "$@" 2>rows.diff
}
rows_become() { wait_until 60 rows_are "$@"; }
# The row (from 0) of the archive's member, as the table shows it now.
# (Through the environment: awk -v would read the backslashes of a path as escapes.)
row_of() { # ARCHIVE NAME
  rows | A="$1" N="$2" awk -F'\t' '
    NR == 1 { for (i = 1; i <= NF; i++) col[$i] = i; next }
    $col["Archive"] == ENVIRON["A"] && $col["Name"] == ENVIRON["N"] { print NR - 2; exit }'
}
# Clicks a row, which selects it alone (another row first: no double click).
click_row() { # ROW
  local x y w h
  read -r x y w h < <(rect $(($1 == 0 ? 1 : 0)))
  click_at $((x + 40)) $((y + h / 2))
  sleep 0.7
  read -r x y w h < <(rect "$1")
  click_at $((x + 40)) $((y + h / 2))
}
# Clicks the status bar: the window takes the keys, nothing else changes.
activate() {
  local x y w h
  read -r x y w h < <(window_geometry "$window")
  click_at $((x + 300)) $((y + h - 8))
}
# Answers the folder picker TITLE with a typed path.
answer_picker() { # TITLE PATH
  local picker px py
  picker=$(window_wait "^$1\$") || fail "no \"$1\" picker showed"
  read -r px py < <(window_centre "$picker")
  pointer_to "$px" "$py"
  type_text "$(winpath "$2")"
  press_keys Return
}
# How many pixels of the colour the preview pane (right of the table) shows.
pane_pixels() { # COLOUR
  local lx ly lw lh wx wy ww wh
  read -r lx ly lw lh < <(rect list)
  read -r wx wy ww wh < <(window_geometry "$window")
  screenshot pane.png
  colour_pixels pane.png "$1" "$((wx + ww - lx - lw))x${wh}+$((lx + lw))+$wy"
}
shows_colour() { [ "$(pane_pixels "$1")" -ge "$2" ]; } # COLOUR LEAST-PIXELS
# The archive of a member as find --json names it (its path relative to the folder).
archive_of() { # NAME ENDING
  python3 -c 'import json, sys
print(next(m["archive"] for m in json.load(open("find.json"))["matches"]
           if m["name"] == sys.argv[1] and m["archive"].endswith(sys.argv[2])))' "$1" "$2"
}

# ---- Opening: the rows are find --json's ----
wine "$exe" "$game" >kelvorn.out 2>&1 &
program=$!
window=$(window_wait "^$caption\$") || fail "the folder window did not show"
rows_become find.json || fail "the rows differ from find --json's: $(cat rows.diff)"
step "the rows read back are find --json's, with duplicates --json's copies"
activate
click_row "$(row_of sprites.jfl block.bmp)"
wait_until 20 shows_colour '#3C9A1E' 2000 || fail "the preview pane does not show block.bmp's colour"
screenshot folder-window.png
step "block.bmp's colour shows in the preview pane"

# A sound: the archive window's pane, its waveform and its Play button (or, where wine reaches
# no sound server, the button saying so).
controls() { wine "$tools/window-controls.exe" "$caption" 2>/dev/null | tr -d '\r'; }
sound_button() {
  local shown
  shown=$(controls) && grep -qE $'^Button\t(Play|No sound device)\t' <<<"$shown"
}
click_row "$(row_of "$(archive_of theme.wav music.jfl)" theme.wav)"
wait_until 20 sound_button || fail "theme.wav shows no Play button: $(controls)"
screenshot sound.png
step "theme.wav shows its waveform and its button in the preview pane"

# ---- A filter, Ctrl+A, Ctrl+E: each archive's members as extract --to writes them ----
press_keys ctrl+f
type_text '*.txt'
rows_become find-txt.json --narrowed || fail "the filter *.txt left: $(cat rows.diff)"
mkdir -p extracted-cli extracted-window
python3 -c 'import json
print("\n".join(sorted({m["archive"] for m in json.load(open("find-txt.json"))["matches"]})))' |
  tr -d '\r' | while read -r archive; do
  below=extracted-cli/$(printf '%s' "${archive%.jfl}" | tr '\\' /)
  mkdir -p "$below"
  cli extract "$(winpath "game/$(printf '%s' "$archive" | tr '\\' /)")" '*.txt' --to "$(winpath "$below")" \
    >/dev/null || fail "extract --to of $archive failed"
done
press_keys Tab ctrl+a ctrl+e
answer_picker 'Extract into folder' extracted-window
wait_until 30 same_tree extracted-cli extracted-window ||
  fail "the window's extraction differs from extract --to's: $(diff -r extracted-cli extracted-window | head -n 5)"
step "a filter, Ctrl+A and Ctrl+E write each archive's members as extract --to writes them"
press_keys ctrl+f Escape
rows_become find.json || fail "Escape in the filter did not bring every row back: $(cat rows.diff)"

# ---- A find in members: the rows find --text gives, with their first hits ----
activate
press_keys ctrl+shift+f
dialog=$(window_wait '^Find in members$' 20) || fail "Ctrl+Shift+F showed no find dialog"
read -r px py < <(window_centre "$dialog")
pointer_to "$px" "$py"
sleep 0.3
type_text needle
screenshot find-dialog.png
press_keys Return
wait_until 20 window_gone '^Find in members$' || fail "the find dialog stayed open"
rows_become find-needle.json --narrowed || fail "the find narrowed to: $(cat rows.diff)"
activate
screenshot found.png
press_keys Escape
rows_become find.json || fail "Escape did not show every member again: $(cat rows.diff)"
step "Ctrl+Shift+F and a text narrow the rows to find --text's, Escape shows every member"

# ---- Enter: the member in its archive's window, selected ----
patch=$(archive_of new.txt fix1.jfl)
at=$(row_of "$patch" new.txt)
[ -n "$at" ] || fail "no row of new.txt in $patch"
click_row "$at"
press_keys Return
archive_window=$(window_wait '^fix1\.jfl - Kelvorn$' 30) || fail "Enter opened no archive window"
sleep 1
screenshot entered.png
read -r ax ay aw ah < <(window_geometry "$archive_window")
click_at $((ax + 300)) $((ay + ah - 8))
mkdir -p entered entered-cli
press_keys ctrl+e
answer_picker 'Extract into folder' entered
cli extract "$(winpath game/sounds/patch/fix1.jfl)" new.txt "$(winpath entered-cli)" >/dev/null
wait_until 30 same_tree entered-cli entered ||
  fail "the archive window had another member selected: $(ls entered)"
press_keys ctrl+w
wait_until 20 window_gone '^fix1\.jfl - Kelvorn$' || fail "Ctrl+W left the archive window"
step "Enter opens the member's archive in its window with that member selected"

# Ctrl+W closes the folder window, and with it the program.
activate
press_keys ctrl+w
wait "$program" || fail "kelvorn.exe ended with exit code $?"
program=
echo "windows-folder-window-test: every step passed"
