#!/usr/bin/env bash
# The Win32 test tools against each other under wine, on an X display, driven by
# tests/tools/window-drive.sh: listview-rows.exe reads every row of listview-fixture.exe's list
# (held or virtual) and where its rows are, window-controls.exe its controls, and a drag from
# drop-source.exe to drop-target.exe delivers files with awkward names byte for byte (wine
# passes no drag out to Linux programs: both ends run in wine). Escape cancels a drag, and a screenshot finds each window's colour
# where it is. fake-editor.exe changes the file it is given; hold-file.exe keeps others out of
# a file until told to let go.
# Run by scripts/windows-test.sh with wine's environment (WINEPREFIX and the rest), a wine
# server and an X display (DISPLAY, Xvfb) set; the timings go to WORK_DIR/timings.txt.
#   tests/tools/win32-tools-test.sh TOOLS_DIR WORK_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/window-drive.sh"
tools=$(realpath "$1")
work=$(realpath -m "$2")
: "${DISPLAY:?an X display is needed (Xvfb)}"
rm -rf "$work"
mkdir -p "$work"

fail() {
  echo "win32-tools-test: $*" >&2
  screenshot "$work/failure.png" 2>/dev/null || true
  exit 1
}
# wine sees the build machine's root as drive Z:.
winpath() { printf 'Z:%s' "$(realpath -m "$1" | tr / '\\')"; }
milliseconds_since() { echo $((($(date +%s%N) - $1) / 1000000)); }
# Closes a tool's window as a person does (the keys go to the window under the pointer) and
# waits for the program to end.
close() { # WINDOW-ID PID
  local x y
  read -r x y < <(window_centre "$1")
  pointer_to "$x" "$y"
  press_keys alt+F4
  wait "$2" || fail "a tool ended with exit code $?"
}

# listview-rows.exe: every row, the headers first, from a list that holds its items and from a
# virtual one; the window found by a part of its caption; a list chosen by its id.
"$here/fixture-rows.sh" 2000 >"$work/expected.tsv"
for model in held virtual; do
  options=()
  [ $model = virtual ] && options=(--virtual)
  wine "$tools/listview-fixture.exe" "${options[@]}" &
  fixture=$!
  window=$(window_wait '^List view fixture$') || fail "the list view fixture did not show"
  started=$(date +%s%N)
  wine "$tools/listview-rows.exe" "List view fixture" >"$work/$model.tsv" ||
    fail "listview-rows.exe failed on the $model list"
  echo "2000 rows of a $model list view read under wine: $(milliseconds_since "$started") ms" |
    tee -a "$work/timings.txt"
  diff "$work/expected.tsv" "$work/$model.tsv" >"$work/$model.diff" ||
    fail "the $model list read back differs: $(head -n 20 "$work/$model.diff")"
  if [ $model = held ]; then
    wine "$tools/listview-rows.exe" "view fix" >"$work/part.tsv"
    cmp -s "$work/expected.tsv" "$work/part.tsv" || fail "a part of the caption found another list"
    [ "$(wine "$tools/listview-rows.exe" "List view fixture" --id 101)" = "$(printf 'Other\nother row')" ] ||
      fail "--id 101 did not read the second list"
    # --rect: the rows lie one under the other at the top of the rows area, inside the window.
    read -r lx ly lw lh < <(wine "$tools/listview-rows.exe" "List view fixture" --rect list)
    read -r ax ay aw ah < <(wine "$tools/listview-rows.exe" "List view fixture" --rect 0)
    read -r bx by bw bh < <(wine "$tools/listview-rows.exe" "List view fixture" --rect 1)
    read -r wx wy ww wh < <(window_geometry "$window")
    [ "$ay" -eq "$ly" ] && [ "$by" -eq $((ay + ah)) ] && [ "$ah" -gt 0 ] && [ "$bh" -eq "$ah" ] &&
      [ "$ax" -ge "$wx" ] && [ $((ax + aw)) -le $((wx + ww)) ] && [ "$ly" -gt "$wy" ] &&
      [ $((ly + lh)) -le $((wy + wh)) ] ||
      fail "--rect: list $lx $ly $lw $lh, row 0 $ax $ay $aw $ah, row 1 $bx $by $bw $bh in $wx $wy $ww $wh"
    if wine "$tools/listview-rows.exe" "List view fixture" --rect 2000 >/dev/null 2>&1; then
      fail "--rect gave a row past the last"
    fi
    # window-controls.exe: the fixture's two lists (and their headers), enabled, each inside
    # the window where it is.
    wine "$tools/window-controls.exe" "List view fixture" >"$work/controls.tsv" ||
      fail "window-controls.exe failed"
    awk -F'\t' -v x="$wx" -v y="$wy" -v w="$ww" -v h="$wh" '
      $1 == "SysListView32" { split($4, r, " "); lists++
        if ($3 != "enabled" || r[1] < x || r[2] < y || r[1] + r[3] > x + w || r[2] + r[4] > y + h) bad++ }
      END { exit !(lists == 2 && !bad) }' "$work/controls.tsv" ||
      fail "window-controls.exe read: $(cat "$work/controls.tsv")"
  fi
  close "$window" "$fixture"
done
if wine "$tools/listview-rows.exe" "No such window" >/dev/null 2>"$work/none.err"; then
  fail "a missing window was read"
fi
grep -q '^listview-rows: no window "No such window"' "$work/none.err" ||
  fail "a missing window was reported as: $(cat "$work/none.err")"

# A drag from drop-source.exe to drop-target.exe.
mkdir -p "$work/files" "$work/dropped"
printf 'plain text\r\n' >"$work/files/a.txt"
head -c 100000 /dev/urandom >"$work/files/файл с пробелом.bin"
: >"$work/files/empty.dat"
printf '#%%' >"$work/files/hash#and%percent.txt"
files=()
for f in "$work/files"/*; do files+=("$(winpath "$f")"); done
wine "$tools/drop-target.exe" "$(winpath "$work/dropped")" --log "$(winpath "$work/target.log")" &
target_pid=$!
wine "$tools/drop-source.exe" "${files[@]}" --log "$(winpath "$work/source.log")" &
source_pid=$!
target=$(window_wait '^Drop target$') || fail "the drop target did not show"
source=$(window_wait '^Drop source$') || fail "the drop source did not show"

# The windows are where they say, in their colours, whole.
sleep 0.5
screenshot "$work/windows.png"
read -r tx ty tw th < <(window_geometry "$target")
read -r sx sy sw sh < <(window_geometry "$source")
[ "$tx $ty $tw $th" = "700 50 300 300" ] || fail "the drop target is at $tx $ty $tw $th"
[ "$(colour_pixels "$work/windows.png" '#3366CC' "${tw}x${th}+$tx+$ty")" -eq $((tw * th)) ] ||
  fail "the screenshot does not show the drop target's colour where it is"
[ "$(colour_pixels "$work/windows.png" '#CC6633' "${sw}x${sh}+$sx+$sy")" -eq $((sw * sh)) ] ||
  fail "the screenshot does not show the drop source's colour where it is"

# Every file arrives with its bytes; the target's log names each, as Windows paths.
read -r sx sy < <(window_centre "$source")
read -r tx ty < <(window_centre "$target")
started=$(date +%s%N)
drag "$sx" "$sy" "$tx" "$ty"
wait_until 20 grep -qs '^drop' "$work/target.log" || fail "no drop reached the target"
echo "a drag of 4 files under wine: $(milliseconds_since "$started") ms" | tee -a "$work/timings.txt"
wait_until 10 grep -qs '^effect' "$work/source.log" || fail "the source reported no end of its drag"
[ "$(cat "$work/source.log")" = "$(printf 'effect\tcopy')" ] ||
  fail "the source reported: $(cat "$work/source.log")"
diff -r "$work/files" "$work/dropped" || fail "the files dropped differ from those dragged"
expected=$(for f in "$work/files"/*; do
  printf 'file\t%s\t%s\n' "$(winpath "$f")" "$(winpath "$work/dropped/${f##*/}")"
done)
[ "$(sort "$work/target.log")" = "$(printf '%s\ndrop\t4' "$expected" | sort)" ] ||
  fail "the target's log: $(cat "$work/target.log")"

# Escape during a drag: no effect, and nothing is dropped where the button then comes up.
# (X gives keys to the window under the pointer, and wine's drag loop hears only the keys of
# its own windows: Escape is pressed while the pointer is still over the source.)
: >"$work/source.log"
: >"$work/target.log"
xdotool mousemove --sync "$sx" "$sy" mousedown 1
sleep 0.2
xdotool mousemove --sync $((sx + 20)) $((sy + 20))
sleep 0.2
press_keys Escape
sleep 0.2
for i in 1 2 3 4 5 6; do
  xdotool mousemove --sync $((sx + (tx - sx) * i / 6)) $((sy + (ty - sy) * i / 6))
  sleep 0.05
done
sleep 0.3
xdotool mouseup 1
wait_until 10 grep -qs '^effect' "$work/source.log" || fail "the source reported no end of the cancelled drag"
[ "$(cat "$work/source.log")" = "$(printf 'effect\tnone')" ] ||
  fail "after Escape the source reported: $(cat "$work/source.log")"
sleep 0.5
[ ! -s "$work/target.log" ] || fail "a cancelled drag dropped: $(cat "$work/target.log")"

close "$source" "$source_pid"
close "$target" "$target_pid"

# fake-editor.exe appends its line and says so; a file it cannot open fails.
printf 'text\r\n' >"$work/edit me.txt"
wine "$tools/fake-editor.exe" "$(winpath "$work/edit me.txt")" --log "$(winpath "$work/editor.log")" ||
  fail "fake-editor.exe failed on a file it can edit"
[ "$(cat "$work/edit me.txt")" = "$(printf 'text\r\nedited by fake-editor\r')" ] ||
  fail "fake-editor.exe left: $(cat -A "$work/edit me.txt")"
[ "$(cat "$work/editor.log")" = "$(printf 'edited\t%s' "$(winpath "$work/edit me.txt")")" ] ||
  fail "fake-editor.exe logged: $(cat "$work/editor.log")"
if wine "$tools/fake-editor.exe" "$(winpath "$work/missing.txt")" >/dev/null; then
  fail "fake-editor.exe edited a missing file"
fi

# hold-file.exe: while it holds a file nobody else opens it; once released, others can.
wine "$tools/hold-file.exe" "$(winpath "$work/edit me.txt")" "$(winpath "$work/release")" \
  >"$work/hold.out" &
holder=$!
wait_until 30 grep -qs '^held' "$work/hold.out" || fail "hold-file.exe did not hold the file"
if timeout 60 wine "$tools/hold-file.exe" "$(winpath "$work/edit me.txt")" "$(winpath "$work/release")" \
  >/dev/null 2>&1; then
  fail "a held file was opened again"
fi
: >"$work/release"
wait "$holder" || fail "hold-file.exe ended with exit code $?"
wine "$tools/fake-editor.exe" "$(winpath "$work/edit me.txt")" >/dev/null ||
  fail "a released file could not be opened"
echo "win32-tools-test: listview-rows.exe reads every row and finds rows; window-controls.exe lists the controls; a drag delivers the files whole; Escape cancels it; fake-editor.exe edits, hold-file.exe holds"
