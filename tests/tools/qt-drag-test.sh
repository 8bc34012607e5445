#!/usr/bin/env bash
# qt-drop-source and qt-drop-target against each other on a virtual X display, driven by
# tests/tools/window-drive.sh: a drag of files with awkward names arrives byte for byte, Escape
# cancels a drag, and a screenshot finds each window's colour where the window is.
#   tests/tools/qt-drag-test.sh QT_DROP_SOURCE QT_DROP_TARGET WORK_DIR
# Exit 77 (skipped) when Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/window-drive.sh"
source_exe=$(realpath "$1")
target_exe=$(realpath "$2")
work=$(realpath -m "$3")

for tool in Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "qt-drag-test: skipped, $tool is not installed"; exit 77; }
done
fail() {
  echo "qt-drag-test: $*" >&2
  screenshot "$work/failure.png" 2>/dev/null || true
  exit 1
}

rm -rf "$work"
mkdir -p "$work/files" "$work/dropped"
printf 'plain text\n' >"$work/files/a.txt"
head -c 100000 /dev/urandom >"$work/files/файл с пробелом.bin"
: >"$work/files/empty.dat"
printf '#%%?' >"$work/files/hash#and%percent?.txt"  # characters a file: URL escapes

xvfb_start || { echo "qt-drag-test: skipped, no virtual display"; exit 77; }
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; xvfb_stop' EXIT
export QT_QPA_PLATFORM=xcb

"$target_exe" "$work/dropped" --log "$work/target.log" &
pids+=($!)
"$source_exe" "$work/files"/* --log "$work/source.log" &
pids+=($!)
target=$(window_wait '^Drop target$' 30) || fail "the drop target did not show"
source=$(window_wait '^Drop source$' 30) || fail "the drop source did not show"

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
[ "$(colour_pixels "$work/windows.png" '#3366CC' "${sw}x${sh}+$sx+$sy")" -eq 0 ] ||
  fail "the drop target's colour shows in the drop source"

# A drag from the source's middle to the target's: every file arrives with its bytes.
read -r sx sy < <(window_centre "$source")
read -r tx ty < <(window_centre "$target")
started=$(date +%s%N)
drag "$sx" "$sy" "$tx" "$ty"
wait_until 20 grep -qs '^drop' "$work/target.log" || fail "no drop reached the target"
echo "a drag of 4 files, Qt to Qt: $((($(date +%s%N) - started) / 1000000)) ms"
wait_until 10 grep -qs '^effect' "$work/source.log" || fail "the source reported no end of its drag"
[ "$(cat "$work/source.log")" = "$(printf 'effect\tcopy')" ] ||
  fail "the source reported: $(cat "$work/source.log")"
diff -r "$work/files" "$work/dropped" || fail "the files dropped differ from those dragged"
expected=$(for f in "$work/files"/*; do printf 'file\t%s\t%s\n' "$f" "$work/dropped/${f##*/}"; done)
[ "$(sort "$work/target.log")" = "$(printf '%s\ndrop\t4' "$expected" | sort)" ] ||
  fail "the target's log: $(cat "$work/target.log")"

# Escape during a drag: the source reports no effect, and nothing is dropped.
: >"$work/source.log"
: >"$work/target.log"
xdotool mousemove --sync "$sx" "$sy" mousedown 1
for i in 1 2 3 4 5 6; do
  xdotool mousemove --sync $((sx + (tx - sx) * i / 6)) $((sy + (ty - sy) * i / 6))
  sleep 0.05
done
sleep 0.3
press_keys Escape  # over the target
sleep 0.3
xdotool mouseup 1
wait_until 10 grep -qs '^effect' "$work/source.log" || fail "the source reported no end of the cancelled drag"
[ "$(cat "$work/source.log")" = "$(printf 'effect\tnone')" ] ||
  fail "after Escape the source reported: $(cat "$work/source.log")"
sleep 0.5
[ ! -s "$work/target.log" ] || fail "a cancelled drag dropped: $(cat "$work/target.log")"

echo "qt-drag-test: the files arrive whole, Escape cancels, the screenshot shows the windows"
