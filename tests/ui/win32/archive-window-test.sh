#!/usr/bin/env bash
# The Windows archive window (kelvorn.exe ARCHIVE) driven under wine as a person drives it, with
# the keyboard, the mouse and the test tools (tests/tools/win32): its table read back with
# listview-rows.exe equals kelvorn-cli.exe list --json; the filter keeps the members extract --to
# takes; Ctrl+A, Ctrl+E and a typed folder write what extract --to writes; a bitmap's colours
# reach the preview pane; a drag into drop-target.exe delivers the members; and every edit (F2,
# Del, Insert, files dropped from drop-source.exe, a member changed by the program its kind is
# opened with) leaves the archive byte for byte as the kelvorn-cli command does on a copy, while
# a refused rename, an edit of an archive another program holds and a cancelled edit leave it
# as it was; Ctrl+Z and Ctrl+Y step through the history kelvorn-cli.exe keeps, whichever of
# them made the change. The main window opens the archive window with Ctrl+O and a dropped .jfl; a bad
# argument gets a box and exit code 2. Screenshots of each state stay in WORK_DIR.
# Run by scripts/windows-test.sh with wine's environment (WINEPREFIX and the rest), a wine
# server and an X display (DISPLAY, Xvfb) set.
#   tests/ui/win32/archive-window-test.sh KELVORN_EXE KELVORN_CLI_EXE TOOLS_DIR WORK_DIR
set -euo pipefail
trap 'echo "windows-archive-window-test: failed (exit $?) at line $LINENO: $BASH_COMMAND" >&2' ERR
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../tools/window-drive.sh"
exe=$(realpath "$1")
cli_exe=$(realpath "$2")
tools=$(realpath "$3")
work=$(realpath -m "$4")
: "${DISPLAY:?an X display is needed (Xvfb)}"
rm -rf "$work"
mkdir -p "$work" "$work/state"

program=
fail() {
  echo "windows-archive-window-test: $*" >&2
  screenshot "$work/failure.png" 2>/dev/null || true
  [ -n "$program" ] && kill "$program" 2>/dev/null
  exit 1
}
# wine sees the build machine's root as drive Z:.
winpath() { printf 'Z:%s' "$(realpath -m "$1" | tr / '\\')"; }
# The history of the edits goes to a state folder of the test's own. wine gives its programs
# %LOCALAPPDATA% from the session's volatile environment (whatever the Unix one says): set there
# for the test, and put back at its end.
volatile='HKCU\Volatile Environment'
state_before=$(wine reg query "$volatile" /v LOCALAPPDATA 2>/dev/null | tr -d '\r' |
  sed -n 's/^ *LOCALAPPDATA *REG_[A-Z_]* *//p')
wine reg add "$volatile" /v LOCALAPPDATA /d "$(winpath "$work/state")" /f >/dev/null 2>&1
put_state_back() {
  [ -z "$state_before" ] ||
    wine reg add "$volatile" /v LOCALAPPDATA /d "$state_before" /f >/dev/null 2>&1 || true
}
trap put_state_back EXIT
cli() { wine "$cli_exe" "$@" >"$work/cli-out" 2>"$work/cli-err" || { cat "$work/cli-err" >&2; return 1; }; }
# Ends a test tool (its own tests close it as a person does).
stop() { kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }
milliseconds_since() { echo $((($(date +%s%N) - $1) / 1000000)); }
shot() { screenshot "$work/$1.png"; }
same() { cmp -s "$1" "$2"; }

# ---- The archive and what the commands make of it ----
src=$work/src
mkdir -p "$src" "$work/new"
# An 8-bit bitmap with a palette: a 120 x 80 block of a colour no other pixel has (#12C45E)
# inside a grey ramp, 160 x 120, rows bottom-up.
python3 - "$src/block.bmp" <<'EOF'
import struct, sys
w, h = 160, 120
palette = [(i, i, i) for i in range(256)]
palette[7] = (0x12, 0xC4, 0x5E)
def pixel(x, y):
    if 20 <= x < 140 and 20 <= y < 100:
        return 7
    v = (x + y) % 256
    return 8 if v == 7 else v
stride = (w + 3) // 4 * 4
rows = b''.join(bytes(pixel(x, y) for x in range(w)) + b'\0' * (stride - w) for y in range(h))
colours = b''.join(bytes((b, g, r, 0)) for r, g, b in palette)
start = 14 + 40 + len(colours)
open(sys.argv[1], 'wb').write(
    struct.pack('<2sIHHI', b'BM', start + len(rows), 0, 0, start) +
    struct.pack('<IiiHHIIiiII', 40, w, h, 1, 8, 0, len(rows), 2835, 2835, 256, 0) + colours + rows)
EOF
printf 'first line\r\nsecond line\r\n' >"$src/readme.txt"
printf '[setup]\r\nkey=value\r\n' >"$src/setup.ifc"
head -c 3000 /dev/urandom >"$src/noise.dat"
: >"$src/empty.dat"
printf 'notes to edit\r\n' >"$src/notes.kvtest"
printf 'added by a drop\r\n' >"$work/new/dropped.txt"
head -c 700 /dev/urandom >"$work/new/other.bin"
printf 'a new readme\r\n' >"$work/new/readme.txt"
printf 'inserted\r\n' >"$work/new/inserted.txt"

archive=$work/game.jfl
cli pack "$(winpath "$src")" "$(winpath "$archive")"
expected=$work/expected.jfl
cp "$archive" "$expected"
# The bytes kelvorn-cli leaves in a copy of the archive as it is now: in $expected.
expect_cli() { # kelvorn-cli command and arguments; the archive is the copy
  local command=$1
  shift
  cp "$archive" "$expected"
  cli "$command" "$(winpath "$expected")" "$@"
}

# The program a .kvtest file opens with: fake-editor.exe, which changes the file and returns.
# (wine 8 reads HKEY_CLASSES_ROOT from the machine's classes only.)
classes='HKLM\Software\Classes'
wine reg add "$classes\\.kvtest" /ve /d KelvornTest.kvtest /f >/dev/null 2>&1
wine reg add "$classes\\KelvornTest.kvtest\\shell\\open\\command" /ve \
  /d "\"$(winpath "$tools/fake-editor.exe")\" \"%1\" --log \"$(winpath "$work/editor.log")\"" \
  /f >/dev/null 2>&1

# ---- Driving the window ----
title='^game\.jfl - Kelvorn$'
caption='game.jfl - Kelvorn'
window=
# The table as listview-rows.exe reads it: the list's columns in their index order (the name is
# the item's label, shown in second place), the headers first.
rows() { wine "$tools/listview-rows.exe" "$caption" >"$work/rows.tsv" && cat "$work/rows.tsv"; }
# Where row N (or "list": the rows area) is on the screen: "X Y WIDTH HEIGHT".
rect() { wine "$tools/listview-rows.exe" "$caption" --rect "$1"; }
# The row showing a member, counted from 0 (the headers are line 1).
row_of() { rows | awk -F'\t' -v name="$1" 'NR > 1 && $1 == name { print NR - 2; exit }'; }
# Clicks on a member's row, which selects it alone. Another row is clicked first: a click on
# the row that is current already would start the name's edit.
click_row() { # NAME
  local at x y w h
  at=$(row_of "$1")
  [ -n "$at" ] || fail "no row shows $1"
  read -r x y w h < <(rect $((at == 0 ? 1 : 0)))
  click_at $((x + 40)) $((y + h / 2))
  sleep 0.7 # no double click
  read -r x y w h < <(rect "$at")
  click_at $((x + 40)) $((y + h / 2))
}
# Clicks the status bar: the window takes the keys, nothing else changes.
activate() {
  local x y w h
  read -r x y w h < <(window_geometry "$window")
  click_at $((x + 300)) $((y + h - 8))
}
# The box or question the window shows (titled with the program's name), answered with a key.
answer() { # KEY
  local box x y
  box=$(window_wait '^kelvorn$' 30) || fail "no box showed"
  sleep 0.3
  read -r x y < <(window_centre "$box")
  pointer_to "$x" "$y"
  press_keys "$1"
  wait_until 20 box_gone "$box" || fail "$1 did not close the box"
}
box_gone() { ! windows_named '^kelvorn$' | grep -qx "$1"; }
# The rows compared with list --json: index, name, length, stored bytes, offset, and whether
# the member is damaged (the window's State holds check --deep's words for it).
rows_match_listing() { # ARCHIVE [NAMES-ENCODING]
  wine "$cli_exe" list --json "$(winpath "$1")" ${2:+--names "$2"} >"$work/listing.json" 2>/dev/null || true
  rows >/dev/null || return 1
  python3 - "$work/listing.json" "$work/rows.tsv" <<'EOF'
import json, sys
listing = json.load(open(sys.argv[1], encoding='ascii'))
want = [[e['name'], '#%d' % e['index'], str(e['length']), str(e['size'] + 1 if e['size'] >= 0 else 0),
         str(e['offset']), 'ok' if e['damage'] is None else 'damaged'] for e in listing['entries']]
lines = open(sys.argv[2], encoding='utf-8').read().split('\n')
got = [l.split('\t') for l in lines[1:] if l]
got = [r[:5] + ['ok' if r[5] == 'ok' else 'damaged' if r[5] else ''] for r in got]
sys.exit(0 if lines[0] == 'Name\t#\tLength\tStored\tOffset\tState' and got == want else 1)
EOF
}
# Waits until the archive has the bytes kelvorn-cli gave the copy, and the table shows them.
edited_as_cli() { # WHAT
  wait_until 30 same "$archive" "$expected" || fail "$1: the archive differs from kelvorn-cli's"
  wait_until 30 rows_match_listing "$archive" || fail "$1: the table does not show the archive"
}
# The archive's new version, being written beside it.
new_version() { compgen -G "$work/.game.jfl.kelvorn-new-*" >/dev/null; }
# Archive > Open (Ctrl+O) with a typed path; waits for its rows.
open_archive() { # PATH
  local picker px py name
  activate
  press_keys ctrl+o
  picker=$(window_wait '^Open archive$') || fail "Ctrl+O showed no picker"
  read -r px py < <(window_centre "$picker")
  pointer_to "$px" "$py"
  type_text "$(winpath "$1")"
  press_keys Return
  name=$(basename "$1")
  caption="$name - Kelvorn"
  window=$(window_wait "^${name//./\\.} - Kelvorn\$") || fail "Ctrl+O did not open $name"
  wait_until 30 rows_match_listing "$1" || fail "$name's rows differ from list --json: $(cat "$work/rows.tsv")"
}
# How many pixels of the colour the preview pane (right of the table) shows.
pane_pixels() { # COLOUR
  local lx ly lw lh wx wy ww wh
  read -r lx ly lw lh < <(rect list)
  read -r wx wy ww wh < <(window_geometry "$window")
  screenshot "$work/pane.png"
  colour_pixels "$work/pane.png" "$1" "$((wx + ww - lx - lw))x${wh}+$((lx + lw))+$wy"
}
shows_colour() { [ "$(pane_pixels "$1")" -ge "$2" ]; } # COLOUR LEAST-PIXELS

# ---- Opening: kelvorn.exe ARCHIVE shows the archive window alone, its table at once ----
started=$(date +%s%N)
wine "$exe" "$(winpath "$archive")" >"$work/kelvorn.out" 2>&1 &
program=$!
window=$(window_wait "$title") || fail "the archive window did not show"
shown=$(milliseconds_since "$started")
wait_until 60 rows_match_listing "$archive" || fail "the rows differ from list --json: $(cat "$work/rows.tsv")"
checked=$(milliseconds_since "$started")
{
  echo "start-up to a visible archive window under wine: $shown ms"
  echo "start-up to every row read back, checked: $checked ms (listview-rows.exe included)"
} | tee "$work/timings.txt"
window_gone '^Kelvorn \(Zembrola compatible\)' || fail "the main window shows beside the archive window"
activate
sleep 0.5
shot archive-window

# The bitmap: its block of one colour is in the preview pane, right of the table, whole.
click_row block.bmp
wait_until 20 shows_colour '#12C45E' 9600 || fail "the preview pane does not show the bitmap's colour"
cp "$work/pane.png" "$work/preview-bitmap.png"

# A tooltip over a damaged row says what the check found (a copy cut short: its last member's
# data ends early); its rows too equal list --json.
head -c -3 "$archive" >"$work/damaged.jfl"
open_archive "$work/damaged.jfl"
last=$(($(rows | wc -l) - 2))
read -r x y w h < <(rect "$last")
pointer_to $((x + 60)) $((y + h / 2))
sleep 0.3
pointer_to $((x + 64)) $((y + h / 2 + 1))
sleep 2
shot tooltip

# Every kind of bitmap the game holds, drawn by GDI from its own header: each one's block of a
# colour of its own reaches the pane. A picture over the preview limit shows only its facts and
# "Preview anyway", which draws it.
mkdir -p "$work/bitmaps"
python3 - "$work/bitmaps" <<'EOF'
import struct, sys
out = sys.argv[1]
W, H = 64, 48  # each picture; its block 48 x 32 at 8, 8
block = lambda x, y: 8 <= x < 56 and 8 <= y < 40
def write(name, info, pixels, palette=b'', masks=b''):
    start = 14 + len(info) + len(masks) + len(palette)
    open(f'{out}/{name}', 'wb').write(struct.pack('<2sIHHI', b'BM', start + len(pixels), 0, 0, start)
                                      + info + masks + palette + pixels)
def header(bits, compression=0, height=H, size=40, colours=0, extra=b''):
    return struct.pack('<IiiHHIIiiII', size, W, height, 1, bits, compression, 0, 2835, 2835,
                       colours, 0) + extra
def padded(row):
    return row + b'\0' * (-len(row) % 4)
def rows(make):  # bottom-up
    return b''.join(padded(make(y)) for y in range(H))
def palette(n, rare_index, rare):
    return b''.join(bytes((b, g, r, 0)) for r, g, b in
                    [rare if i == rare_index else (i * 255 // (n - 1),) * 3 for i in range(n)])
def rle(codes_of_row):  # each row's codes, its end of line, and the end of the picture
    return b''.join(codes_of_row(y) + b'\0\0' for y in range(H)) + b'\0\1'
def pixels(colour, size):  # the block in the colour, greys elsewhere
    return lambda y: b''.join(colour if block(x, y) else bytes(((x * 4) & 0xF8,) * size)
                              for x in range(W))
# 1 bit: black and the colour.
write('one-bit.bmp', header(1, colours=2),
      rows(lambda y: bytes(sum(1 << (7 - b) for b in range(8) if block(x8 * 8 + b, y))
                           for x8 in range(W // 8))),
      palette(2, 1, (0xC8, 0x1E, 0x8C)))
# 4 bits, plain and run-length coded: index 5 the colour, the rest greys.
index4 = lambda x, y: 5 if block(x, y) else (x // 8) % 4
write('four-bit.bmp', header(4, colours=16),
      rows(lambda y: bytes(index4(2 * i, y) << 4 | index4(2 * i + 1, y) for i in range(W // 2))),
      palette(16, 5, (0x1E, 0x8C, 0xC8)))
write('rle4.bmp', header(4, compression=2, colours=16),
      rle(lambda y: b''.join(bytes((8, index4(x, y) * 17)) for x in range(0, W, 8))),
      palette(16, 5, (0x8C, 0xC8, 0x1E)))
# 8 bits run-length coded: index 200 the colour.
index8 = lambda x, y: 200 if block(x, y) else x
write('rle8.bmp', header(8, compression=1, colours=256),
      rle(lambda y: b''.join(bytes((8, index8(x, y))) for x in range(0, W, 8))),
      palette(256, 200, (0x7D, 0x1E, 0xE6)))
# 16 bits, 5-5-5 and (bit fields) 5-6-5: full and empty channels, exact once widened.
write('rgb555.bmp', header(16),
      rows(lambda y: b''.join(struct.pack('<H', 0x7C1F if block(x, y) else (x % 16) * 0x421)
                              for x in range(W))))
write('rgb565.bmp', header(16, compression=3),
      rows(lambda y: b''.join(struct.pack('<H', 0x07FF if block(x, y) else (x % 16) * 0x841)
                              for x in range(W))),
      masks=struct.pack('<III', 0xF800, 0x07E0, 0x001F))
# 24 bits; 32 bits; 32 bits top-down with bit fields in a version 5 header; an old 12-byte
# header with 24 bits.
write('rgb24.bmp', header(24), rows(pixels(bytes((0x28, 0xA0, 0x3C)), 3)))
write('rgb32.bmp', header(32), rows(pixels(bytes((0x0F, 0xD2, 0x5A, 0)), 4)))
# masks, the colour space ('sRGB'), its end points and gammas, the intent, no profile
v5 = struct.pack('<IIII', 0x00FF0000, 0x0000FF00, 0x000000FF, 0) + b'BGRs' + b'\0' * 48 + \
     struct.pack('<IIII', 4, 0, 0, 0)
write('v5-top-down.bmp', header(32, compression=3, height=-H, size=124, extra=v5),
      b''.join(padded(pixels(bytes((0x1E, 0x6E, 0xE6, 0)), 4)(y)) for y in reversed(range(H))))
write('old-header.bmp', struct.pack('<IHHHH', 12, W, H, 1, 24),
      rows(pixels(bytes((0xB4, 0xB4, 0x28)), 3)))
# Over the preview limit (64 MiB): 4800 x 4800 at 24 bits, one colour, which RLE packs small.
side = 4800
with open(f'{out}/large.bmp', 'wb') as f:
    f.write(struct.pack('<2sIHHI', b'BM', 54 + side * side * 3, 0, 0, 54))
    f.write(struct.pack('<IiiHHIIiiII', 40, side, side, 1, 24, 0, 0, 2835, 2835, 0, 0))
    f.write(bytes((0x2D, 0x96, 0xAF)) * side * side)
EOF
cli pack "$(winpath "$work/bitmaps")" "$(winpath "$work/bitmaps.jfl")" --rle
open_archive "$work/bitmaps.jfl"
for kind in one-bit.bmp:C81E8C four-bit.bmp:1E8CC8 rle4.bmp:8CC81E rle8.bmp:7D1EE6 \
  rgb555.bmp:FF00FF rgb565.bmp:00FFFF rgb24.bmp:3CA028 rgb32.bmp:5AD20F \
  v5-top-down.bmp:E66E1E old-header.bmp:28B4B4; do
  click_row "${kind%:*}"
  wait_until 20 shows_colour "#${kind#*:}" $((48 * 32)) ||
    fail "the preview pane does not show ${kind%:*}'s colour"
  cp "$work/pane.png" "$work/preview-${kind%.bmp:*}.png"
done
click_row large.bmp
sleep 1
! shows_colour '#AF962D' 1 || fail "a picture over the limit was drawn unasked"
shot preview-too-large
press_keys ctrl+f Tab Return space # to the table, its preview (the button), pressed
wait_until 60 shows_colour '#AF962D' 10000 || fail "Preview anyway did not draw the picture"
cp "$work/pane.png" "$work/preview-anyway.png"

# View > Names: the names read in a code page, as list --names reads them.
mkdir -p "$work/named"
printf 'hello\r\n' >"$work/named/Привет.txt"
printf 'world\r\n' >"$work/named/plain.txt"
cli pack "$(winpath "$work/named")" "$(winpath "$work/named.jfl")" --names CP1251
open_archive "$work/named.jfl"
press_keys alt+v n Down Down Down Return # from As stored past UTF-8 and CP1250 to CP1251
wait_until 20 rows_match_listing "$work/named.jfl" CP1251 ||
  fail "View > Names > CP1251 shows: $(cat "$work/rows.tsv")"
grep -q $'^Привет.txt\t' "$work/rows.tsv" || fail "the name was not read in CP1251"
shot names-cp1251
open_archive "$archive"

# The filter: the rows extract --to takes for the pattern; Escape gives every row back.
activate
press_keys ctrl+f
type_text '*.d?t'
mkdir -p "$work/by-pattern"
cli extract "$(winpath "$archive")" '*.d?t' --to "$(winpath "$work/by-pattern")"
filtered() { [ "$(rows | awk 'NR > 1 { print $1 }' | sort)" = "$(ls "$work/by-pattern" | sort)" ]; }
wait_until 10 filtered || fail "the filter shows: $(cat "$work/rows.tsv")"
shot filtered
press_keys Escape
wait_until 10 rows_match_listing "$archive" || fail "Escape did not clear the filter"

# Ctrl+A, Ctrl+E and a typed folder: what extract --to writes for every member.
mkdir -p "$work/extracted" "$work/by-cli"
cli extract "$(winpath "$archive")" '*' --to "$(winpath "$work/by-cli")"
press_keys ctrl+f Tab ctrl+a ctrl+e
picker=$(window_wait '^Extract into folder$') || fail "Ctrl+E showed no folder picker"
read -r px py < <(window_centre "$picker")
pointer_to "$px" "$py"
type_text "$(winpath "$work/extracted")"
press_keys Return
wait_until 30 diff -r "$work/by-cli" "$work/extracted" >/dev/null ||
  fail "Ctrl+E wrote: $(diff -r "$work/by-cli" "$work/extracted" | head -n 5)"

# A drag of the selected rows into drop-target.exe: the receiver gets the members' bytes.
mkdir -p "$work/dropped"
wine "$tools/drop-target.exe" "$(winpath "$work/dropped")" --log "$(winpath "$work/target.log")" \
  --at 700,440 &
target_pid=$!
target=$(window_wait '^Drop target$') || fail "the drop target did not show"
read -r x y w h < <(rect 0)
read -r tx ty < <(window_centre "$target")
started=$(date +%s%N)
drag $((x + 40)) $((y + h / 2)) "$tx" "$ty"
wait_until 30 grep -qs '^drop' "$work/target.log" || fail "no drop reached the target"
echo "a drag of $(ls "$work/by-cli" | wc -l) members into drop-target.exe under wine: $(milliseconds_since "$started") ms" |
  tee -a "$work/timings.txt"
diff -r "$work/by-cli" "$work/dropped" >/dev/null || fail "the dropped files differ from the members"
stop "$target_pid"
# A drag onto the table itself is refused: nothing is added, nothing asked.
activate
read -r x y w h < <(rect 0)
read -r lx ly lw lh < <(rect list)
drag $((x + 40)) $((y + h / 2)) $((lx + 60)) $((ly + lh - 40))
sleep 2
window_gone '^kelvorn$' || fail "a drag onto the table itself asked a question"
same "$archive" "$expected" || fail "a drag onto the table itself changed the archive"

# ---- Edits: each as kelvorn-cli does it on a copy ----
# F2, a typed name, Return: rename.
activate
click_row noise.dat
press_keys F2
sleep 0.5
type_text 'renamed.dat'
sleep 0.3
shot rename
expect_cli rename noise.dat renamed.dat
press_keys Return
edited_as_cli "F2 + a name + Return"

# A name that is taken is refused with its reason, and nothing is written.
click_row renamed.dat
press_keys F2
sleep 0.5
type_text 'readme.txt'
press_keys Return
refusal=$(window_wait '^kelvorn$' 30) || fail "a taken name was not refused"
sleep 0.3
shot rename-refused
# A refusal is a box with OK alone: the error box's Abort (its key A) is not there to end the
# program, so A leaves the box as it is, and Return closes it with the window still running.
read -r x y < <(window_centre "$refusal")
pointer_to "$x" "$y"
press_keys a
sleep 1
windows_named '^kelvorn$' | grep -qx "$refusal" || fail "the refusal box had another button than OK"
answer Return
sleep 1
windows_named ' - Kelvorn$' | grep -qx "$window" || fail "the window ended with the refusal box"
same "$archive" "$expected" || fail "a refused rename changed the archive"

# Del, Return: remove, after the question.
activate
click_row empty.dat
press_keys Delete
window_wait '^kelvorn$' 30 >/dev/null || fail "Del asked nothing"
sleep 0.3
shot delete-question
expect_cli remove empty.dat
answer Return
edited_as_cli "Del + Return"

# Insert and a typed path: add.
activate
press_keys Insert
picker=$(window_wait '^Add files$') || fail "Insert showed no file picker"
read -r px py < <(window_centre "$picker")
pointer_to "$px" "$py"
type_text "$(winpath "$work/new/inserted.txt")"
expect_cli add "$(winpath "$work/new/inserted.txt")"
press_keys Return
edited_as_cli "Insert + a path"

# Files dropped from drop-source.exe on the table below the rows: added at the end.
dropped_from() { # X Y FILE...: drop-source.exe's files dropped at X Y
  local x=$1 y=$2 files=() f source_pid source sx sy
  shift 2
  for f in "$@"; do files+=("$(winpath "$f")"); done
  : >"$work/source.log"
  wine "$tools/drop-source.exe" "${files[@]}" --log "$(winpath "$work/source.log")" --at 700,560 &
  source_pid=$!
  source=$(window_wait '^Drop source$') || fail "the drop source did not show"
  read -r sx sy < <(window_centre "$source")
  drag "$sx" "$sy" "$x" "$y"
  wait_until 20 grep -qs '^effect' "$work/source.log" || fail "the drag from drop-source.exe did not end"
  stop "$source_pid"
}
read -r lx ly lw lh < <(rect list)
expect_cli add "$(winpath "$work/new/dropped.txt")" "$(winpath "$work/new/other.bin")"
dropped_from $((lx + 60)) $((ly + lh - 40)) "$work/new/dropped.txt" "$work/new/other.bin"
edited_as_cli "a drop of two files below the rows"

# One file dropped on a row: it replaces that member.
at=$(row_of setup.ifc)
read -r x y w h < <(rect "$at")
expect_cli replace setup.ifc "$(winpath "$work/new/inserted.txt")"
dropped_from $((x + 60)) $((y + h / 2)) "$work/new/inserted.txt"
edited_as_cli "a file dropped on a row"

# Files whose names the archive holds: one question; its first answer replaces them...
read -r lx ly lw lh < <(rect list)
expect_cli add "$(winpath "$work/new/readme.txt")" "$(winpath "$work/new/other.bin")" --replace
dropped_from $((lx + 60)) $((ly + lh - 40)) "$work/new/readme.txt" "$work/new/other.bin"
window_wait '^kelvorn$' 30 >/dev/null || fail "a drop of names held asked nothing"
sleep 0.3
shot drop-question
answer Return
edited_as_cli "a drop of names held, replaced"
# ... and Escape (Cancel) leaves the archive as it was.
cp "$archive" "$expected"
dropped_from $((lx + 60)) $((ly + lh - 40)) "$work/new/readme.txt"
answer Escape
sleep 1
same "$archive" "$expected" || fail "a cancelled drop changed the archive"

# Open with default program: fake-editor.exe changes the member's file; Yes puts it back.
activate
click_row notes.kvtest
{ printf 'notes to edit\r\n'; printf 'edited by fake-editor\r\n'; } >"$work/notes-edited.kvtest"
expect_cli replace notes.kvtest "$(winpath "$work/notes-edited.kvtest")"
press_keys shift+Return
wait_until 30 grep -qs '^edited' "$work/editor.log" || fail "Shift+Return opened no program"
window_wait '^kelvorn$' 30 >/dev/null || fail "the changed member was not offered back"
sleep 0.3
shot open-with-question
answer Return
edited_as_cli "a member changed in its program, put back"

# An archive another program holds: the edit says so and changes nothing.
cp "$archive" "$expected"
rm -f "$work/release"
wine "$tools/hold-file.exe" "$(winpath "$archive")" "$(winpath "$work/release")" >"$work/hold.out" &
holder=$!
wait_until 30 grep -qs '^held' "$work/hold.out" || fail "hold-file.exe did not hold the archive"
activate
click_row dropped.txt
press_keys Delete
answer Return
window_wait '^kelvorn$' 30 >/dev/null || fail "an edit of a held archive said nothing"
sleep 0.3
shot held-archive
answer Return
: >"$work/release"
wait "$holder" || fail "hold-file.exe ended with exit code $?"
same "$archive" "$expected" || fail "an edit of a held archive changed it"

# Edit > Options... shows the options dialog; with RLE ticked an add compresses as add --rle.
activate
press_keys alt+e o
options=$(window_wait '^Additional options$') || fail "Edit > Options... showed no dialog"
read -r ox oy ow oh < <(window_geometry "$options")
click_at $((ox + 115)) $((oy + 105)) # "Use RLE compression"
sleep 0.3
shot options-rle
press_keys alt+F4 # its close box hides it
wait_until 10 window_gone '^Additional options$' || fail "the options dialog stays"
activate
press_keys Insert
picker=$(window_wait '^Add files$') || fail "Insert showed no file picker"
read -r px py < <(window_centre "$picker")
pointer_to "$px" "$py"
cp "$src/block.bmp" "$work/new/packed.bmp"
type_text "$(winpath "$work/new/packed.bmp")"
expect_cli add "$(winpath "$work/new/packed.bmp")" --rle
press_keys Return
edited_as_cli "an add with RLE chosen in the options dialog"

# A long edit cancelled with Escape while it writes: the archive stays as it was, and nothing
# is left beside it.
head -c 1000000000 /dev/urandom >"$work/new/large.bin"
cp "$archive" "$expected"
activate
press_keys Insert
picker=$(window_wait '^Add files$') || fail "Insert showed no file picker"
read -r px py < <(window_centre "$picker")
pointer_to "$px" "$py"
type_text "$(winpath "$work/new/large.bin")"
press_keys Return
wait_until 30 new_version || fail "the large add did not start"
activate
press_keys Escape
wait_until 30 eval '! new_version' || fail "the cancelled add left its new version"
rm -f "$work/new/large.bin"
sleep 1
shot cancelled
same "$archive" "$expected" || fail "a cancelled add changed the archive"

# ---- Undo and redo: one history with kelvorn-cli.exe ----
# Ctrl+Z undoes a remove made with kelvorn-cli.exe, Ctrl+Y makes it again; the Edit menu names
# the change.
cp "$archive" "$work/v1.jfl"
cli remove "$(winpath "$archive")" readme.txt
cp "$archive" "$work/v2.jfl"
compgen -G "$work/state/Kelvorn/history/*" >/dev/null ||
  fail "the history is not in the test's own state folder"
activate
click_row block.bmp
press_keys ctrl+z
cp "$work/v1.jfl" "$expected"
edited_as_cli "Ctrl+Z after kelvorn-cli's remove"
press_keys alt+e
sleep 0.5
shot edit-menu
press_keys Escape Escape
activate
press_keys ctrl+y
cp "$work/v2.jfl" "$expected"
edited_as_cli "Ctrl+Y"

# Del in the window, undone with kelvorn-cli.exe, made again with Ctrl+Y once the window has
# read the archive again.
click_row block.bmp
press_keys Delete
expect_cli remove block.bmp
answer Return
edited_as_cli "Del + Return"
cp "$expected" "$work/v3.jfl"
cli undo "$(winpath "$archive")"
same "$archive" "$work/v2.jfl" || fail "kelvorn-cli.exe undo did not give back the version before Del"
press_keys alt+e h
history=$(window_wait '^History of game\.jfl$') || fail "Edit > History... showed nothing"
sleep 0.3
screenshot "$work/history.png" "$history"
press_keys Return
wait_until 10 window_gone '^History of game\.jfl$' || fail "Return did not close the history"
activate
press_keys ctrl+y
cp "$work/v3.jfl" "$expected"
edited_as_cli "Ctrl+Y after kelvorn-cli.exe's undo"

# Help > About: the program's name and version.
press_keys alt+h a
about=$(window_wait '^About Kelvorn$') || fail "Help > About showed nothing"
sleep 0.3
screenshot "$work/about.png" "$about"
read -r x y < <(window_centre "$about")
pointer_to "$x" "$y"
press_keys Return
wait_until 10 window_gone '^About Kelvorn$' || fail "Return did not close the About box"

# Ctrl+W closes the window and ends the program.
activate
closing=$(date +%s%N)
press_keys ctrl+w
wait "$program" || fail "kelvorn.exe ended with exit code $?"
echo "Ctrl+W to the program's end under wine: $(milliseconds_since "$closing") ms" | tee -a "$work/timings.txt"
program=

# ---- The main window: Ctrl+O and a dropped .jfl open the archive window beside it ----
wine "$exe" >"$work/kelvorn-main.out" 2>&1 &
program=$!
main=$(window_wait '^Kelvorn \(Zembrola compatible\) - !ALPHA2!$') || fail "the main window did not show"
[ "$(xwininfo -id "$main" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')" = 594x454 ] ||
  fail "the main window's size changed"
read -r x y < <(window_centre "$main")
click_at $((x + 200)) $((y + 210)) # below the log pane: nothing there
press_keys ctrl+o
picker=$(window_wait '^Open archive$') || fail "Ctrl+O in the main window showed no picker"
read -r px py < <(window_centre "$picker")
pointer_to "$px" "$py"
type_text "$(winpath "$archive")"
press_keys Return
window=$(window_wait "$title") || fail "Ctrl+O in the main window opened no archive window"
wait_until 30 rows_match_listing "$archive" || fail "the archive window from the main window differs"
shot main-and-archive-window
activate
press_keys ctrl+w
wait_until 10 window_gone "$title" || fail "Ctrl+W did not close the archive window"
window_shown '^Kelvorn \(Zembrola compatible\)' || fail "closing the archive window closed the main window"
read -r x y w h < <(window_geometry "$main")
dropped_from $((x + 100)) $((y + 250)) "$archive"
window=$(window_wait "$title") || fail "a .jfl dropped on the main window opened no archive window"
activate
press_keys ctrl+w
wait_until 10 window_gone "$title" || fail "Ctrl+W did not close the archive window"
read -r x y < <(window_centre "$main")
pointer_to "$x" "$y"
press_keys alt+F4
wait "$program" || fail "kelvorn.exe ended with exit code $?"
program=

# ---- --names at the start: the names read in that code page ----
wine "$exe" --names CP1251 "$(winpath "$work/named.jfl")" >/dev/null 2>&1 &
program=$!
caption='named.jfl - Kelvorn'
window=$(window_wait '^named\.jfl - Kelvorn$') || fail "kelvorn.exe --names CP1251 ARCHIVE showed nothing"
wait_until 30 rows_match_listing "$work/named.jfl" CP1251 ||
  fail "kelvorn.exe --names CP1251 shows: $(cat "$work/rows.tsv")"
activate
press_keys ctrl+w
wait "$program" || fail "kelvorn.exe ended with exit code $?"
program=

# ---- A bad argument: a box with the usage, exit code 2 ----
wine "$exe" --bogus >/dev/null 2>&1 &
program=$!
answer Return
code=0
wait "$program" || code=$?
program=
[ "$code" -eq 2 ] || fail "a bad argument ended with exit code $code"

echo "windows-archive-window-test: the archive window shows, filters, previews, extracts, drags out and edits as kelvorn-cli does"
