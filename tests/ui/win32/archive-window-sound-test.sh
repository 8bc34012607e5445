#!/usr/bin/env bash
# The Windows archive window's sound (kelvorn.exe ARCHIVE) driven under wine as a person drives
# it, and heard: wine's PulseAudio driver plays into a null sink of the test's own, recorded
# from its monitor with parec (tests/sound). A tone member shows its waveform, facts and Play
# button; Space plays it (a 440 Hz tone comes out, a line moves across the waveform) and Space
# again brings silence; selecting another member, Escape and closing the window stop it too;
# the table filters while it plays, and Space still types into the filter field; a WAVE Kelvorn
# does not decode shows its facts, why, and its bytes, and plays nothing; with no sound server
# to reach, the button says "No sound device" and the window works on. The controls are read
# with window-controls.exe, the rows placed with listview-rows.exe (TOOLS_DIR).
# Run by scripts/windows-test.sh with wine's environment (WINEPREFIX and the rest), a wine
# server and an X display (DISPLAY, Xvfb) set. Exit 77 (skipped) without PulseAudio's server
# and tools. Screenshots stay in WORK_DIR.
#   tests/ui/win32/archive-window-sound-test.sh KELVORN_EXE KELVORN_CLI_EXE TOOLS_DIR WORK_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
sound=$(cd "$here/../../sound" && pwd)
. "$here/../../tools/window-drive.sh"
. "$sound/null-sink.sh"
exe=$(realpath "$1")
cli_exe=$(realpath "$2")
tools=$(realpath "$3")
work=$(realpath -m "$4")
: "${DISPLAY:?an X display is needed (Xvfb)}"
for tool in pulseaudio pactl parec; do
  command -v "$tool" >/dev/null || { echo "windows-archive-window-sound-test: skipped, $tool is missing"; exit 77; }
done

program=
fail() {
  echo "windows-archive-window-sound-test: $*" >&2
  screenshot "$work/failure.png" 2>/dev/null || true
  [ -n "$program" ] && kill "$program" 2>/dev/null
  exit 1
}
step() { echo "windows-archive-window-sound-test: [$SECONDS s] $*"; }
winpath() { printf 'Z:%s' "$(realpath -m "$1" | tr / '\\')"; }

rm -rf "$work"
mkdir -p "$work"
cd "$work"
"$sound/window-sounds.py" files
wine "$cli_exe" pack "$(winpath files)" "$(winpath sounds.jfl)" >cli.out 2>&1 ||
  fail "kelvorn-cli.exe pack: $(cat cli.out)"

# ---- The sink and its recorder (tests/sound/sound-output-test.sh says why one, first) ----
start_null_sink "$work/sink" || fail "the PulseAudio server did not start"
trap 'stop_null_sink' EXIT
"${sink_env[@]}" parec -d kv.monitor --format=s16le --rate=44100 --channels=1 --raw \
  --latency-msec=20 >recorded.raw 2>parec.log &
sink_pids+=($!)
recorded() { stat -c %s recorded.raw; }
flowing() { [ "$(recorded)" -gt 44100 ]; }
wait_until 10 flowing || fail "nothing recorded from the sink"

# ---- Helpers ----
caption='sounds.jfl - Kelvorn'
start_window() { # [ENVIRONMENT...]
  env "$@" wine "$exe" "$(winpath sounds.jfl)" >kelvorn.out 2>&1 &
  program=$!
  window=$(window_wait '^sounds\.jfl - Kelvorn$') || fail "the archive window did not show"
  wait_until 30 list_shows tone.wav || fail "the rows did not show"
  activate
}
ended() { ! kill -0 "$program" 2>/dev/null; }
rect() { wine "$tools/listview-rows.exe" "$caption" --rect "$1"; } # ROW|list
list_shows() { wine "$tools/listview-rows.exe" "$caption" 2>/dev/null | grep -q "^$1"$'\t'; }
# Clicks the status bar: the window takes the keys, nothing else changes.
activate() {
  local x y w h
  read -r x y w h < <(window_geometry "$window")
  click_at $((x + 300)) $((y + h - 8))
}
# The controls the window shows (window-controls.exe), and whether one line is among them.
controls() { wine "$tools/window-controls.exe" "$caption" 2>/dev/null | tr -d '\r'; }
shows() { # LINE-PART (read whole first: grep -q would end the reader early)
  local shown
  shown=$(controls) && grep -qF -- "$1" <<<"$shown"
}
button_says() { shows "$(printf 'Button\t%s\t%s' "$1" "${2:-enabled}")"; } # WORDS [disabled]
heard() { python3 "$sound/heard.py" recorded.raw "$@"; } # FROM [--tone HZ --seconds S ...]
sounding() { # FROM
  local said
  said=$(heard "$1") && grep -q '^sounds at' <<<"$said"
}
silent() { ! sounding "$1"; }
# How many pixels of the colour the preview pane (right of the table) shows.
pane_pixels() { # COLOUR [FILE]
  local lx ly lw lh wx wy ww wh
  read -r lx ly lw lh < <(rect list)
  read -r wx wy ww wh < <(window_geometry "$window")
  screenshot "${2:-pane.png}"
  colour_pixels "${2:-pane.png}" "$1" "$((wx + ww - lx - lw))x${wh}+$((lx + lw))+$wy"
}
shows_colour() { [ "$(pane_pixels "$1" "${3:-pane.png}")" -ge "$2" ]; } # COLOUR LEAST [FILE]
ink='#1F4E9A' line='#D02020'                                                # kWaveInk, kWavePlayLine
now() { date +%s%N; }
seconds_since() { python3 -c "print(($(now) - $1) / 1e9)"; }
press_playing() { # KEYS...: pressed once a sound plays; FROM and the moment kept
  from=$(recorded)
  pressed=$(now)
  press_keys "$@"
  wait_until 15 sounding "$from" || fail "$*: nothing was heard"
}
# One 440 Hz tone since FROM, then silence; it lasted at least PLAYED seconds less a start's
# delay and ended well before tone.wav's own end (the Qt test says why not its exact length).
stopped_early() { # FROM PLAYED
  local range
  range=$(python3 -c "low, high = $2 - 0.3, 19.0; print((low + high) / 2, (high - low) / 2)")
  heard "$1" --tone 440 --seconds "${range% *}" --within "${range#* }"
}
stops_it() { # WHAT KEYS...
  local what=$1 played
  shift
  played=$(seconds_since "$pressed")
  press_keys "$@"
  sleep 0.8
  stopped_early "$from" "$played" >heard.txt || fail "$what: $(cat heard.txt)"
}

# ---- A sound member: its waveform, facts and Play button ----
start_window
press_keys t o n e # type-ahead: tone.wav
wait_until 20 shows_colour "$ink" 20000 || fail "tone.wav's waveform does not show"
wait_until 10 button_says Play || fail "no Play button: $(controls)"
shows "16-bit PCM, 44100 Hz, stereo, 20.000 s" || fail "no sound facts: $(controls)"
screenshot sound.png
step "tone.wav shows its waveform ($(pane_pixels "$ink") pixels), its facts and Play"

# ---- Space plays it, Space again brings silence ----
press_playing space
step "Space to sound: $(heard "$from" | sed -n '1s/^sounds at \([0-9.]*\) s.*/\1/p') s"
wait_until 5 shows_colour "$line" 100 playing.png || fail "no play line moves across the waveform"
button_says Stop || fail "the button does not say Stop: $(controls)"
cp playing.png sound-playing.png
stops_it "Space again" space
button_says Play || fail "the button does not say Play again: $(controls)"
[ "$(pane_pixels "$line")" -eq 0 ] || fail "the play line stayed"
step "Space plays tone.wav as a 440 Hz tone, with a line across its waveform; Space again: silence"

# ---- What else stops it, and what does not ----
press_playing space
sleep 0.5
stops_it "another member selected" a d p c m # type-ahead: adpcm.wav
step "selecting another member stops it"

# A WAVE Kelvorn does not decode: its facts, why, its bytes; Space plays nothing.
wait_until 10 shows "Not played: Kelvorn does not decode IMA ADPCM" ||
  fail "adpcm.wav does not say why it is not played: $(controls)"
shows "4-bit IMA ADPCM, 22050 Hz, mono" || fail "adpcm.wav's facts: $(controls)"
shows $'Edit\t00000000  52 49 46 46' || fail "adpcm.wav's bytes: $(controls)"
from=$(recorded)
press_keys space
sleep 0.8
silent "$from" || fail "Space played adpcm.wav"
screenshot not-played.png
step "adpcm.wav shows its facts, why it is not played, and its bytes; Space plays nothing"

# The table filters while it plays; Escape stops it, and a second Escape clears the filter.
press_keys t o n e
wait_until 10 button_says Play || fail "tone.wav's Play button did not come back"
press_playing space
press_keys ctrl+f
type_text 't*'
wait_until 5 shows $'Edit\tt*\tenabled' || fail "the filter did not take the text: $(controls)"
from_filter=$(recorded)
sleep 0.5
sounding "$from_filter" || fail "the sound stopped while the table filtered"
stops_it "Escape" Escape
shows $'Edit\tt*\tenabled' || fail "the Escape that stopped the sound cleared the filter too"
press_keys Escape
wait_until 5 list_shows readme.txt || fail "a second Escape did not clear the filter"
step "the table filters while it plays; Escape stops it, a second Escape clears the filter"

# Space in the filter field is typed, not played.
press_keys ctrl+f
type_text 'to'
from=$(recorded)
press_keys space
sleep 0.8
silent "$from" || fail "Space in the filter field played the sound"
wait_until 5 shows $'Edit\tto \tenabled' || fail "Space was not typed into the filter: $(controls)"
press_keys Escape
step "Space in the filter field types a space"

# The Play button, clicked, plays; closing the window while it plays: silence, and the
# program ends well.
press_keys Tab t o n e # to the table, and tone.wav
wait_until 10 button_says Play || fail "no Play button after the filter was cleared"
read -r x y w h < <(controls | awk -F'\t' '$1 == "Button" && $2 == "Play" { print $4 }')
[ -n "${h:-}" ] || fail "the Play button has no place on the screen"
from=$(recorded)
pressed=$(now)
click_at $((x + w / 2)) $((y + h / 2))
wait_until 15 sounding "$from" || fail "the Play button played nothing"
sleep 0.5
played=$(seconds_since "$pressed")
press_keys ctrl+w
wait_until 20 ended || fail "Ctrl+W left the program running"
wait "$program" || fail "kelvorn.exe ended with exit code $? while a sound played"
program=
sleep 0.5
stopped_early "$from" "$played" >heard.txt || fail "closed while playing: $(cat heard.txt)"
step "the Play button plays; Ctrl+W while it plays: silence, and the program ends with exit code 0"

# ---- No sound server to reach: the button says so, and the window works on ----
start_window PULSE_SERVER="unix:$work/nothing-here"
press_keys t o n e
wait_until 20 shows_colour "$ink" 20000 || fail "without a device the waveform does not show"
wait_until 20 button_says "No sound device" disabled ||
  fail "without a device the button does not say so: $(controls)"
screenshot no-device.png
press_keys space a d p c m
wait_until 10 shows "Not played: Kelvorn does not decode IMA ADPCM" ||
  fail "without a device the window stopped working: $(controls)"
press_keys ctrl+w
wait_until 20 ended || fail "Ctrl+W left the program running"
wait "$program" || fail "kelvorn.exe without a device ended with exit code $?"
program=
step "without a sound device the button says \"No sound device\" and the window works on"
echo "windows-archive-window-sound-test: every step passed"
