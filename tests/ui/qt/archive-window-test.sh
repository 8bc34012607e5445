#!/usr/bin/env bash
# The archive window driven as a person drives it, with xdotool on a virtual X display, and
# what it does compared with kelvorn-cli byte for byte: `kelvorn ARCHIVE` opens it; its rows,
# read through AT-SPI, are `list --json`'s; a filter leaves the rows `extract --to` takes;
# Ctrl+A, Ctrl+E and a typed folder extract what `extract --to` writes; a bitmap's colour
# shows in the preview; a drag into a drop target gives the files; F2, Del, Insert, a drop of
# files, and a member changed in its associated program give the archive the edit commands
# give; a refused rename, an edit of an archive another program holds, a cancelled question
# and an edit cancelled with Escape leave the archive's bytes; Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z
# step through the history kelvorn-cli keeps, whichever of them made the change.
#   tests/ui/qt/archive-window-test.sh KELVORN KELVORN_CLI QT_DROP_SOURCE QT_DROP_TARGET WORK_DIR
# Screenshots of each state stay in WORK_DIR. Exit 77 (skipped) when Xvfb, xdotool,
# ImageMagick, dbus-run-session or pyatspi is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
kelvorn=$(realpath "$1")
cli=$(realpath "$2")
source_exe=$(realpath "$3")
target_exe=$(realpath "$4")
work=$(realpath -m "$5")
NAME=archive-window-test
. "$here/driven-session.sh"
for tool in xdg-open update-mime-database mimetype flock; do
  command -v "$tool" >/dev/null ||
    { echo "archive-window-test: $tool is missing (scripts/debian-packages.txt)" >&2; exit 1; }
done

rm -rf "$work"
mkdir -p "$work"
cd "$work"
# The history of the edits goes to a state folder of the test's own, never the user's.
export XDG_STATE_HOME=$work/xdg/state

# ---- The fixture, and an associated program for a test file type ----
"$here/archive-window-fixture.py" files
"$cli" pack files game.jfl >/dev/null 2>&1
printf 'a file added from the window\n' >new.txt
printf 'a member replaced by a drop\n' >replacement.txt
truncate -s 1900M sparse.dat  # zeros: an edit that encodes them runs for seconds

export XDG_CONFIG_HOME=$work/xdg/config XDG_DATA_HOME=$work/xdg/data
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME/applications" "$XDG_DATA_HOME/mime/packages"
cat >"$XDG_DATA_HOME/mime/packages/kelvorn-test.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="application/x-kelvorn-test">
    <comment>Kelvorn test file</comment>
    <glob pattern="*.kvtest"/>
  </mime-type>
</mime-info>
XML
update-mime-database "$XDG_DATA_HOME/mime"
# An editor that changes the file and returns at once, as many do.
cat >"$work/xdg/editor.sh" <<EOF
#!/bin/sh
printf 'changed by the associated program\n' >>"\$1"
printf '%s\n' "\$1" >>"$work/editor.log"
EOF
chmod +x "$work/xdg/editor.sh"
cat >"$XDG_DATA_HOME/applications/kelvorn-test-editor.desktop" <<EOF
[Desktop Entry]
Type=Application
Name=Kelvorn test editor
Exec=$work/xdg/editor.sh %f
MimeType=application/x-kelvorn-test;
NoDisplay=true
EOF
printf '[Default Applications]\napplication/x-kelvorn-test=kelvorn-test-editor.desktop\n' \
  >"$XDG_CONFIG_HOME/mimeapps.list"
[ "$(xdg-mime query default application/x-kelvorn-test)" = kelvorn-test-editor.desktop ] ||
  fail "the test file type has no associated program"

start_session

# ---- Helpers ----
# The row (from 0) whose Name is NAME, as the table shows it now.
row_of() { # NAME
  rows | awk -F'\t' -v name="$1" 'NR > 1 && $2 == name { print NR - 2; exit }'
}
# Selects the member named so by clicking its Length cell (any column selects the row).
select_member() { # NAME
  local row
  row=$(row_of "$1")
  [ -n "$row" ] || fail "no row named $1"
  click_cell "$row" 2
}
# Waits until the rows read back are the expected ones (the background check fills in the
# lengths and states after the table shows).
rows_are() { rows >"$2" && cmp -s "$1" "$2"; } # EXPECTED-FILE ACTUAL-FILE
rows_become() { wait_until 20 rows_are "$1" "$2"; }
# The table `list --json` describes, as the window shows it.
expected_rows() { # ARCHIVE
  "$cli" list "$1" --json | "$here/list-json-rows.py"
}
# Waits until the archive is no longer the bytes of BEFORE (an edit has swapped it), compares
# it with EXPECTED, and waits until the window shows the table it reads from it again.
differs() { ! cmp -s "$1" "$2"; }
edit_gives() { # ARCHIVE BEFORE EXPECTED WHAT
  wait_until 30 differs "$1" "$2" || fail "$4: the archive did not change"
  cmp "$1" "$3" || fail "$4: the archive differs from kelvorn-cli's"
  expected_rows "$1" >"$work/expected-rows.tsv"
  rows_become "$work/expected-rows.tsv" "$work/rows.tsv" ||
    fail "$4: the table read again differs from list --json's: $(diff "$work/expected-rows.tsv" "$work/rows.tsv" | head)"
}
# Checks the archive still has the bytes of BEFORE, a moment after the action.
unchanged() { # ARCHIVE BEFORE WHAT
  sleep 1
  cmp "$1" "$2" || fail "$3: the archive changed"
  ls -a "$(dirname "$1")" | grep -q 'kelvorn-new' && fail "$3: a new version was left beside it"
  return 0
}
# ---- Opening: the rows are list --json's ----
start=$(date +%s%N)
start_window 640x560 'game.jfl - Kelvorn' game.jfl
step "kelvorn game.jfl showed its window in $((($(date +%s%N) - start) / 1000000)) ms"
[ "$(xdotool search --onlyvisible --classname '^kelvorn$' | wc -l)" -eq 1 ] ||
  fail "kelvorn ARCHIVE showed more than the archive window"
expected_rows game.jfl >expected-rows.tsv
rows_become expected-rows.tsv rows.tsv ||
  fail "the rows differ from list --json's: $(diff expected-rows.tsv rows.tsv | head -20)"
screenshot opened.png "$win"
step "the rows read back through AT-SPI are list --json's"

# ---- The filter leaves the rows extract --to takes; Ctrl+A, Ctrl+E extract them ----
pattern='*o*.bmp'
press_keys ctrl+f
type_text "$pattern"
mkdir -p extracted-cli extracted-window
"$cli" extract game.jfl "$pattern" --to extracted-cli >/dev/null 2>&1
ls extracted-cli >expected-names.txt
names_are() { rows | tail -n +2 | cut -f2 | sort >"$2" && cmp -s "$1" "$2"; }
wait_until 10 names_are expected-names.txt filtered.txt ||
  fail "the filter $pattern left: $(cat filtered.txt)"
screenshot filtered.png "$win"
press_keys Tab ctrl+a ctrl+e
answer_dialog 'Extract into folder' "$work/extracted-window/"
wait_until 20 same_tree extracted-cli extracted-window ||
  fail "the window's extraction differs from the CLI's: $(diff -r extracted-cli extracted-window | head)"
step "a filter leaves the rows extract --to takes, and Ctrl+A Ctrl+E writes what it writes"

# Escape in the filter clears it: every row again.
pointer_to 300 300
press_keys ctrl+f Escape
rows_become expected-rows.tsv rows.tsv || fail "Escape in the filter did not bring every row back"

# ---- The preview of a bitmap shows its colour ----
click_cell 0 0
press_keys b l o c k
shows_colour() { # FILE COLOUR LEAST
  screenshot "$1" "$win" && [ "$(colour_pixels "$1" "$2")" -ge "$3" ]
}
wait_until 10 shows_colour preview.png '#12AB34' 5000 ||
  fail "the preview shows $(colour_pixels preview.png '#12AB34') pixels of #12AB34"
read -r wx wy ww wh < <(window_geometry "$win")
left=$(colour_pixels preview.png '#12AB34' "$((ww / 2))x${wh}+0+0")
[ "$left" -eq 0 ] || fail "the bitmap's colour shows in the table's half: $left pixels"
step "type-ahead selects block.bmp, and its colour shows in the preview ($(colour_pixels preview.png '#12AB34') pixels)"

# ---- A drag of every member into a drop target gives their files with their bytes ----
mkdir -p dropped all-cli
"$cli" extract game.jfl '*' --to all-cli >/dev/null 2>&1
# The test's own Qt programs keep away from the accessibility bus.
plain() { env -u QT_LINUX_ACCESSIBILITY_ALWAYS_ON "$@"; }
plain "$target_exe" dropped --log target.log --at 700,50 &
pids+=($!)
target=$(window_wait '^Drop target$' 30) || fail "the drop target did not show"
window_focus "$win"
press_keys ctrl+a
read -r fx fy < <(cell_centre 1 1)
read -r tx ty < <(window_centre "$target")
started=$(date +%s%N)
drag "$fx" "$fy" "$tx" "$ty"
wait_until 20 grep -qs '^drop' target.log || fail "no drop reached the target"
step "a drag of 9 members into the drop target: $((($(date +%s%N) - started) / 1000000)) ms"
screenshot dragged.png
diff -r all-cli dropped || fail "the files dropped differ from what extract --to writes"
[ "$(grep -c '^file' target.log)" -eq 9 ] || fail "the target's log: $(cat target.log)"
grep -q "^drop"$'\t'"9\$" target.log || fail "the target's log: $(cat target.log)"
step "a drag into the drop target gives every member's file with its bytes"

# ---- Edits: each gives the bytes kelvorn-cli's edit gives on a copy ----
# F2 on the Length column edits the name; Enter writes it.
cp game.jfl before.jfl
cp game.jfl expected.jfl
"$cli" rename expected.jfl intro2.wav music.wav >/dev/null 2>&1
select_member intro2.wav
press_keys F2
settle
type_text music.wav
settle
screenshot rename.png "$win"
press_keys Return
edit_gives game.jfl before.jfl expected.jfl "F2, a typed name, Enter"
step "F2 + a typed name + Enter gives what rename gives"

# A name that is taken is refused, with the reason in a box, and nothing is written.
cp game.jfl before.jfl
select_member music.wav
press_keys F2
settle
type_text readme.txt
press_keys Return
box=$(window_wait '^kelvorn$' 10) || fail "no box said why the name was refused"
sleep 0.3
screenshot rename-refused.png
press_keys Return
wait_until 10 window_gone '^kelvorn$' || fail "the refusal's box stayed open"
window_focus "$win"
unchanged game.jfl before.jfl "a refused rename"
step "a taken name is refused in a box and leaves the archive's bytes"

# Del asks; Enter (Yes, the default) removes.
cp game.jfl before.jfl
cp game.jfl expected.jfl
"$cli" remove expected.jfl data.dat >/dev/null 2>&1
select_member data.dat
press_keys Delete
window_wait '^kelvorn$' 10 >/dev/null || fail "Del asked nothing"
sleep 0.3
screenshot delete-question.png
press_keys Return
edit_gives game.jfl before.jfl expected.jfl "Del, Enter"
window_focus "$win"
step "Del + Enter gives what remove gives"

# Del, then Escape at the question: nothing is removed.
cp game.jfl before.jfl
select_member logo.bmp
press_keys Delete
window_wait '^kelvorn$' 10 >/dev/null || fail "Del asked nothing"
press_keys Escape
wait_until 10 window_gone '^kelvorn$' || fail "Escape left the question open"
window_focus "$win"
unchanged game.jfl before.jfl "a question answered with Escape"
step "Escape at Del's question leaves the archive's bytes"

# Insert and a typed path add the file.
cp game.jfl before.jfl
cp game.jfl expected.jfl
"$cli" add expected.jfl new.txt >/dev/null 2>&1
press_keys Insert
answer_dialog 'Add files' "$work/new.txt"
edit_gives game.jfl before.jfl expected.jfl "Insert, a typed path"
step "Insert + a typed path gives what add gives"

# Files dropped from another program: below the rows they are added, on a row one replaces it.
cp game.jfl before.jfl
cp game.jfl expected.jfl
mkdir -p drop
printf 'dropped in\n' >drop/dropped.txt
"$cli" add expected.jfl drop/dropped.txt >/dev/null 2>&1
plain "$source_exe" drop/dropped.txt --log source.log --at 700,400 &
source=$!
pids+=("$source")
window_wait '^Drop source$' 30 >/dev/null || fail "the drop source did not show"
read -r lx ly lw lh < <(atspi --cell "$(($(rows | wc -l) - 2))" 1)
drag 800 450 $((lx + lw / 2)) $((ly + lh + 60))  # below the last row
edit_gives game.jfl before.jfl expected.jfl "a drop below the rows"
kill "$source"
wait "$source" 2>/dev/null || true
step "files dropped below the rows give what add gives"

cp game.jfl before.jfl
cp game.jfl expected.jfl
"$cli" replace expected.jfl settings.ifc replacement.txt >/dev/null 2>&1
plain "$source_exe" replacement.txt --log source.log --at 700,400 &
source=$!
pids+=("$source")
window_wait '^Drop source$' 30 >/dev/null || fail "the drop source did not show"
read -r cx cy < <(cell_centre "$(row_of settings.ifc)" 1)
drag 800 450 "$cx" "$cy"
edit_gives game.jfl before.jfl expected.jfl "a file dropped on a row"
kill "$source"
wait "$source" 2>/dev/null || true
step "a file dropped on a row gives what replace gives"

# Open with default program: the associated program changes the file; Yes puts it back.
cp game.jfl before.jfl
cp game.jfl expected.jfl
mkdir -p opened-cli
"$cli" extract game.jfl notes.kvtest opened-cli >/dev/null 2>&1
printf 'changed by the associated program\n' >>opened-cli/notes.kvtest
"$cli" replace expected.jfl notes.kvtest opened-cli/notes.kvtest >/dev/null 2>&1
window_focus "$win"
select_member notes.kvtest
press_keys shift+Return
wait_until 20 test -s editor.log || fail "the associated program did not run"
window_wait '^kelvorn$' 20 >/dev/null || fail "the window did not ask to put the change back"
sleep 0.3
screenshot put-back-question.png
press_keys Return
edit_gives game.jfl before.jfl expected.jfl "Open with default program, Yes"
window_focus "$win"
step "a member changed in its associated program, then Yes, gives what replace gives"

# An archive another program holds: the edit says so and changes nothing.
cp game.jfl before.jfl
flock --no-fork game.jfl sleep 600 &  # one process: killing it lets go
holder=$!
held() { ! flock -n game.jfl true; }
wait_until 10 held || fail "flock did not take the archive"
select_member logo.bmp
press_keys Delete
question=$(window_wait '^kelvorn$' 10) || fail "Del asked nothing"
press_keys Return
question_gone() { ! windows_named '^kelvorn$' | grep -qx "$question"; }
wait_until 10 question_gone || fail "the question stayed open"
window_wait '^kelvorn$' 20 >/dev/null || fail "no error box for a held archive"
sleep 0.3
screenshot held.png
press_keys Return
wait_until 10 window_gone '^kelvorn$' || fail "the error box stayed open"
sleep 0.5
window_gone '^kelvorn$' || fail "a second box followed the error box"
kill "$holder"
wait "$holder" 2>/dev/null || true
holder=
window_focus "$win"
unchanged game.jfl before.jfl "an edit of a held archive"
step "an edit of an archive another program holds leaves its bytes"

# An edit cancelled with Escape while it runs: RLE compression on (Edit > Options...), a file
# of 1.9 GB of zeros added, Escape while the window reads it.
cp game.jfl before.jfl
press_keys alt+e o
options=$(window_wait '^Additional options$' 10) || fail "Edit > Options... showed no options"
read -r ox oy ow oh < <(window_geometry "$options")
click_at $((ox + 58)) $((oy + 105))  # "Use RLE compression"
sleep 0.3
screenshot options.png
pointer_to 300 300
window_focus "$win"
press_keys Insert
answer_dialog 'Add files' "$work/sparse.dat"
reading() { ls -l "/proc/$window_pid/fd" 2>/dev/null | grep -q sparse.dat; }
wait_until 20 reading || fail "the window did not start adding the file"
screenshot adding.png
press_keys Escape
not_reading() { ! reading; }
wait_until 30 not_reading || fail "Escape did not stop the edit"
screenshot cancelled.png
unchanged game.jfl before.jfl "an edit cancelled with Escape"
step "Escape while an edit runs cancels it and leaves the archive's bytes"

# ---- Undo and redo: one history with kelvorn-cli ----
# Ctrl+Z undoes a remove made with kelvorn-cli; Ctrl+Y and Ctrl+Shift+Z make it again.
window_focus "$win"
cp game.jfl v1.jfl
"$cli" remove game.jfl readme.txt >/dev/null 2>&1
cp game.jfl v2.jfl
press_keys ctrl+z
edit_gives game.jfl v2.jfl v1.jfl "Ctrl+Z after kelvorn-cli's remove"
press_keys alt+e
sleep 0.5
screenshot edit-menu.png
press_keys Escape Escape
press_keys ctrl+y
edit_gives game.jfl v1.jfl v2.jfl "Ctrl+Y"
press_keys ctrl+z
edit_gives game.jfl v2.jfl v1.jfl "Ctrl+Z again"
press_keys ctrl+shift+z
edit_gives game.jfl v1.jfl v2.jfl "Ctrl+Shift+Z"
step "Ctrl+Z undoes kelvorn-cli's remove, Ctrl+Y and Ctrl+Shift+Z make it again"

# An edit made in the window, undone with kelvorn-cli, and made again in the window.
cp game.jfl v3.jfl
"$cli" remove v3.jfl logo.bmp >/dev/null 2>&1
select_member logo.bmp
press_keys Delete
window_wait '^kelvorn$' 10 >/dev/null || fail "Del asked nothing"
press_keys Return
edit_gives game.jfl v2.jfl v3.jfl "Del, Enter"
window_focus "$win"
"$cli" undo game.jfl >/dev/null 2>&1 || fail "kelvorn-cli undo refused the window's delete"
cmp game.jfl v2.jfl || fail "kelvorn-cli undo did not give back the version before the delete"
press_keys alt+e h
window_wait '^History of game.jfl$' 10 >/dev/null || fail "Edit > History... showed no history"
sleep 0.3
screenshot history.png
press_keys Return
wait_until 10 window_gone '^History of game.jfl$' || fail "the history stayed open"
window_focus "$win"
press_keys ctrl+y
edit_gives game.jfl v2.jfl v3.jfl "Ctrl+Y after kelvorn-cli's undo"
step "Del in the window, undone with kelvorn-cli, is made again with Ctrl+Y"

# Ctrl+W closes the window, and with it the program.
press_keys ctrl+w
ended() { ! kill -0 "$window_pid" 2>/dev/null; }
wait_until 10 ended || fail "Ctrl+W left the program running"
wait "$window_pid" || fail "the program ended with status $?"
window_pid=
step "Ctrl+W closes the window and ends the program"
# A bad argument: a box says what is wrong, and the program ends with status 2.
plain "$kelvorn" --names nonsense game.jfl 2>>"$work/kelvorn.err" &
bad=$!
pids+=("$bad")
window_wait '^kelvorn$' 20 >/dev/null || fail "no box for a bad argument"
screenshot bad-argument.png
pointer_to 500 380
press_keys Return
status=0
wait "$bad" || status=$?
[ "$status" -eq 2 ] || fail "a bad argument ended the program with status $status"
step "a bad argument is shown in a box and ends the program with status 2"
echo "archive-window-test: every step passed"
