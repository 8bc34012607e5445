#!/usr/bin/env bash
# The folder window driven as a person drives it, with xdotool on a virtual X display, and what
# it does compared with kelvorn-cli: `kelvorn DIR` opens it on a game folder (archives in two
# levels of folders, names held twice with the same and with other bytes, names in CP1251, a
# member whose data ends early, a file named as an archive that is none); its rows, read
# through AT-SPI, are `find --json`'s with the copies `duplicates --json` tells; a sound shows
# its waveform and Play button in the preview, Space plays it and Escape stops it; a filter,
# Ctrl+A, Ctrl+E and a typed folder give the files `extract --to` writes of each archive below
# its own folder; a bitmap's colour shows in the preview; Ctrl+Shift+F and a text narrow the
# rows to `find --text`'s; Enter opens the member's archive in its window with that member
# selected; the main window's Ctrl+Shift+O opens a folder window beside it.
#   tests/ui/qt/folder-window-test.sh KELVORN KELVORN_CLI WORK_DIR
# Screenshots of each state stay in WORK_DIR. Exit 77 (skipped) when Xvfb, xdotool,
# ImageMagick, dbus-run-session or pyatspi is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
kelvorn=$(realpath "$1")
cli=$(realpath "$2")
work=$(realpath -m "$3")
NAME=folder-window-test
. "$here/driven-session.sh"

rm -rf "$work"
mkdir -p "$work"
cd "$work"

# ---- The game folder, and what kelvorn-cli says of it ----
"$here/../game-folder-fixture.py" "$work"
pack() { "$cli" pack "$@" >/dev/null 2>&1 || fail "pack $* failed"; }
pack sources/sprites game/sprites.jfl
pack sources/sounds/music game/sounds/music.jfl
pack sources/sounds/patch/fix1 game/sounds/patch/fix1.jfl
pack sources/texts game/texts.jfl --names CP1251
head -c -3 game/sounds/music.jfl >game/cut.jfl
# find exits 2 for the archive that is none; its document is whole all the same.
"$cli" find game --json >find.json 2>/dev/null || true
"$cli" duplicates game --json >duplicates.json 2>/dev/null || true
"$cli" find game '*.txt' --json >find-txt.json 2>/dev/null || true
"$cli" find game --text needle --json >find-needle.json 2>/dev/null || true
# The dialog gives the folder by its whole path, and errors name archives by the path opened.
"$cli" find "$work/game" --json >find-whole-path.json 2>/dev/null || true

start_session
TABLE="Folder members"
# A sound server of the test's own with a null sink, for the sound to play into (without
# PulseAudio, the window has no device and says so).
if command -v pulseaudio >/dev/null && command -v pactl >/dev/null; then
  . "$here/../../sound/null-sink.sh"
  start_null_sink "$work/sink" || fail "the PulseAudio server did not start"
  trap 'kill "${pids[@]}" $holder 2>/dev/null || true; stop_null_sink; xvfb_stop' EXIT
fi
# Whether the rows read back are what the document says (folder-rows-match.py).
rows_are() { # FIND-JSON [--narrowed]
  local json=$1
  shift
  rows >rows.tsv && "$here/../folder-rows-match.py" "$json" duplicates.json rows.tsv "$@" 2>rows.diff
}
rows_become() { wait_until 30 rows_are "$@"; } # FIND-JSON [--narrowed]
# The row (from 0) of the archive's member, as the table shows it now.
row_of() { # ARCHIVE NAME
  rows | awk -F'\t' -v a="$1" -v n="$2" '
    NR == 1 { for (i = 1; i <= NF; i++) col[$i] = i; next }
    $col["Archive"] == a && $col["Name"] == n { print NR - 2; exit }'
}

# ---- Opening: the rows are find --json's ----
start=$(date +%s%N)
start_window 1000x600 'game - Kelvorn' game
step "kelvorn game showed its window in $((($(date +%s%N) - start) / 1000000)) ms"
[ "$(xdotool search --onlyvisible --classname '^kelvorn$' | wc -l)" -eq 1 ] ||
  fail "kelvorn DIR showed more than the folder window"
rows_become find.json || fail "the rows differ from find --json's: $(cat rows.diff)"
step "the rows read back through AT-SPI are find --json's, with duplicates --json's copies"
click_cell 0 1
press_keys b l o c k
shows_colour() { # FILE COLOUR LEAST
  screenshot "$1" "$win" && [ "$(colour_pixels "$1" "$2")" -ge "$3" ]
}
wait_until 10 shows_colour opened.png '#3C9A1E' 2000 ||
  fail "the preview shows $(colour_pixels opened.png '#3C9A1E') pixels of #3C9A1E"
read -r wx wy ww wh < <(window_geometry "$win")
left=$(colour_pixels opened.png '#3C9A1E' "$((ww * 2 / 3))x${wh}+0+0")
[ "$left" -eq 0 ] || fail "the bitmap's colour shows in the table: $left pixels"
step "type-ahead selects block.bmp, and its colour shows in the preview"

# ---- A sound: the archive window's pane, its waveform and its Play button; Space plays it ----
controls() { "$tools/atspi-controls.py" kelvorn 2>>"$work/atspi.err"; }
button() { # the preview's button's words, once it shows one
  local shown
  shown=$(controls) && awk -F'\t' '$1 == "push button" && ($2 == "Play" || $2 == "Stop" ||
    $2 == "No sound device") { print $2; exit }' <<<"$shown" | grep .
}
button_says() { [ "$(button)" = "$1" ]; }
at=$(row_of sounds/music.jfl theme.wav)
[ -n "$at" ] || fail "no row of theme.wav in sounds/music.jfl"
click_cell "$at" 3
wait_until 10 button >/dev/null || fail "theme.wav shows no Play button: $(controls)"
screenshot sound.png "$win"
# Without a sound server to reach (no device), the button says so and Space plays nothing.
if [ "$(button)" = Play ]; then
  press_keys space
  wait_until 5 button_says Stop || fail "Space did not play theme.wav: $(button)"
  press_keys Escape
  wait_until 5 button_says Play || fail "Escape did not stop theme.wav: $(button)"
fi
step "a sound's waveform and its $(button) button show in the preview pane"

# ---- A filter, Ctrl+A, Ctrl+E: each archive's members as extract --to writes them ----
press_keys ctrl+f
type_text '*.txt'
rows_become find-txt.json --narrowed || fail "the filter *.txt left: $(cat rows.diff)"
screenshot filtered.png "$win"
mkdir -p extracted-cli extracted-window
python3 -c 'import json, sys
print("\n".join(sorted({m["archive"] for m in json.load(open(sys.argv[1]))["matches"]})))' \
  find-txt.json >txt-archives.txt
while read -r archive; do
  mkdir -p "extracted-cli/${archive%.jfl}"
  "$cli" extract "game/$archive" '*.txt' --to "extracted-cli/${archive%.jfl}" >/dev/null 2>&1 ||
    fail "extract --to of $archive failed"
done <txt-archives.txt
press_keys Tab ctrl+a ctrl+e
answer_dialog 'Extract into folder' "$work/extracted-window/"
wait_until 20 same_tree extracted-cli extracted-window ||
  fail "the window's extraction differs from extract --to's: $(diff -r extracted-cli extracted-window | head)"
step "a filter, Ctrl+A and Ctrl+E write each archive's members as extract --to writes them"
pointer_to 300 300
press_keys ctrl+f Escape
rows_become find.json || fail "Escape in the filter did not bring every row back"

# ---- A find in members: the rows find --text gives, with their first hits ----
press_keys ctrl+shift+f
window_wait '^Find in members$' 20 >/dev/null || fail "Ctrl+Shift+F showed no find dialog"
sleep 0.3
type_text needle
screenshot find-dialog.png
press_keys Return
wait_until 10 window_gone '^Find in members$' || fail "the find dialog stayed open"
window_focus "$win"
rows_become find-needle.json --narrowed || fail "the find narrowed to: $(cat rows.diff)"
screenshot found.png "$win"
pointer_to 300 300
press_keys Escape
rows_become find.json || fail "Escape did not show every member again"
step "Ctrl+Shift+F and a text narrow the rows to find --text's, Escape shows every member"

# ---- Enter: the member in its archive's window, selected ----
at=$(row_of sounds/patch/fix1.jfl new.txt)
[ -n "$at" ] || fail "no row of new.txt in sounds/patch/fix1.jfl"
click_cell "$at" 3
press_keys Return
archive_win=$(window_wait '^fix1\.jfl - Kelvorn$' 20) || fail "Enter opened no archive window"
window_focus "$archive_win"
sleep 1
screenshot entered.png
# Ctrl+E there extracts what it selected: the member the row showed.
folder_win=$win
win=$archive_win
read -r ax ay aw ah < <(window_geometry "$archive_win")
pointer_to $((ax + aw / 2)) $((ay + ah / 2))
mkdir -p entered entered-cli
press_keys ctrl+e
answer_dialog 'Extract into folder' "$work/entered/"
"$cli" extract game/sounds/patch/fix1.jfl new.txt entered-cli >/dev/null 2>&1
wait_until 20 same_tree entered-cli entered ||
  fail "the archive window had another member selected: $(ls entered)"
press_keys ctrl+w
wait_until 10 window_gone '^fix1\.jfl - Kelvorn$' || fail "Ctrl+W left the archive window"
win=$folder_win
step "Enter opens the member's archive in its window with that member selected"

# Ctrl+W closes the folder window, and with it the program.
window_focus "$win"
pointer_to 300 300
press_keys ctrl+w
ended() { ! kill -0 "$window_pid" 2>/dev/null; }
wait_until 10 ended || fail "Ctrl+W left the program running"
wait "$window_pid" || fail "the program ended with status $?"
window_pid=

# ---- The main window: Ctrl+Shift+O opens a folder window beside it ----
"$kelvorn" 2>>"$work/kelvorn.err" &
window_pid=$!
pids+=("$window_pid")
main=$(window_wait '^Kelvorn \(Zembrola compatible\)' 30) || fail "the main window did not show"
window_focus "$main"
read -r mx my mw mh < <(window_geometry "$main")
pointer_to $((mx + mw / 2)) $((my + mh / 2))
press_keys ctrl+shift+o
win=$main
answer_dialog 'Open game folder' "$work/game/"
win=$(window_wait '^game - Kelvorn$' 20) || fail "Ctrl+Shift+O in the main window opened nothing"
window_focus "$win"
rows_become find-whole-path.json ||
  fail "the folder window from the main window differs: $(cat rows.diff)"
screenshot main-and-folder-window.png
stop_window
step "the main window's Ctrl+Shift+O opens a folder window beside it"
echo "$NAME: every step passed"
