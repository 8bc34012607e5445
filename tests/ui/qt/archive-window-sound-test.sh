#!/usr/bin/env bash
# The archive window's sound driven as a person drives it, and heard: kelvorn plays into a
# PulseAudio null sink of the test's own, recorded from its monitor with parec (tests/sound).
# A tone member shows its waveform, facts and Play button; Space plays it (a 440 Hz tone comes
# out, a line moves across the waveform) and Space again brings silence; selecting another
# member, Escape and closing the window stop it too; the table filters while it plays, and
# Space still types into the filter field; a WAVE Kelvorn does not decode shows its facts, why,
# and its bytes, and plays nothing; with no sound server to reach, the button says "No sound
# device" and the window works on.
#   tests/ui/qt/archive-window-sound-test.sh KELVORN KELVORN_CLI WORK_DIR
# Screenshots stay in WORK_DIR. Exit 77 (skipped) when Xvfb, xdotool, ImageMagick,
# dbus-run-session, pyatspi or PulseAudio's server and tools are missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tools=$(cd "$here/../../tools" && pwd)
sound=$(cd "$here/../../sound" && pwd)
. "$tools/window-drive.sh"
. "$sound/null-sink.sh"
kelvorn=$(realpath "$1")
cli=$(realpath "$2")
work=$(realpath -m "$3")

skip() { echo "archive-window-sound-test: skipped, $*"; exit 77; }
for tool in Xvfb xdotool import convert dbus-run-session pulseaudio pactl parec; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is not installed"
# The window and the reader of its controls meet on one session bus, with a runtime folder of
# their own (archive-window-test.sh says why).
if [ -z "${ARCHIVE_WINDOW_SOUND_TEST_SESSION:-}" ]; then
  runtime=$(mktemp -d)
  status=0
  env ARCHIVE_WINDOW_SOUND_TEST_SESSION=1 XDG_RUNTIME_DIR="$runtime" \
    dbus-run-session -- "$0" "$@" || status=$?
  rm -rf "$runtime"
  exit "$status"
fi

fail() {
  echo "archive-window-sound-test: $*" >&2
  screenshot "$work/failure.png" 2>/dev/null || true
  [ -s "$work/kelvorn.err" ] && sed 's/^/kelvorn: /' "$work/kelvorn.err" >&2
  exit 1
}
step() { echo "archive-window-sound-test: [$SECONDS s] $*"; }

rm -rf "$work"
mkdir -p "$work"
cd "$work"
"$sound/window-sounds.py" files
"$cli" pack files sounds.jfl >/dev/null 2>&1

# ---- The sink, its recorder, the display and the accessibility bus ----
start_null_sink "$work/sink" || fail "the PulseAudio server did not start"
# One recorder for the whole test, started first: a null sink's monitor only gets data flowing
# after a while (tests/sound/sound-output-test.sh).
"${sink_env[@]}" parec -d kv.monitor --format=s16le --rate=44100 --channels=1 --raw \
  --latency-msec=20 >recorded.raw 2>parec.log &
sink_pids+=($!)
recorded() { stat -c %s recorded.raw; }
flowing() { [ "$(recorded)" -gt 44100 ]; }
xvfb_start || skip "no virtual display"
pids=()
if [ -x /usr/libexec/at-spi-bus-launcher ]; then
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/bus.log" 2>&1 &
  pids+=($!)
fi
trap 'kill "${pids[@]}" 2>/dev/null || true; stop_null_sink; xvfb_stop' EXIT
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
wait_until 10 flowing || fail "nothing recorded from the sink"

# ---- Helpers ----
window_pid=
start_window() { # [ENVIRONMENT...]: `kelvorn sounds.jfl` at 0,0, 900 x 560
  env "$@" "$kelvorn" -geometry 900x560+0+0 sounds.jfl 2>>"$work/kelvorn.err" &
  window_pid=$!
  pids+=("$window_pid")
  win=$(window_wait '^sounds\.jfl - Kelvorn$' 30) || fail "no window for sounds.jfl"
  pointer_to 300 300
  window_focus "$win"
}
ended() { ! kill -0 "$window_pid" 2>/dev/null; }
# The controls the window shows (atspi-controls.py), and whether one line is among them.
controls() { "$tools/atspi-controls.py" kelvorn 2>>"$work/atspi.err"; }
shows() { # LINE-PART (read whole first: grep -q would end the reader early)
  local shown
  shown=$(controls) && grep -qF -- "$1" <<<"$shown"
}
button_says() { shows "$(printf 'push button\t%s\t\t%s' "$1" "${2:-enabled}")"; } # WORDS [disabled]
# What was recorded from byte FROM on, by heard.py (its further arguments check it).
heard() { python3 "$sound/heard.py" recorded.raw "$@"; } # FROM [--tone HZ --seconds S ...]
sounding() { # FROM (read whole first: grep -q would end heard.py early)
  local said
  said=$(heard "$1") && grep -q '^sounds at' <<<"$said"
}
silent() { ! sounding "$1"; }
# How many pixels of the colour the preview pane (the window's right part) shows.
pane_pixels() { # COLOUR [FILE]
  screenshot "${2:-pane.png}" "$win"
  colour_pixels "${2:-pane.png}" "$1" "360x560+540+0"
}
shows_colour() { [ "$(pane_pixels "$1" "${3:-pane.png}")" -ge "$2" ]; } # COLOUR LEAST [FILE]
ink='#1F4E9A' line='#D02020'                           # kWaveInk, kWavePlayLine
now() { date +%s%N; }
seconds_since() { python3 -c "print(($(now) - $1) / 1e9)"; }
# Space (or the keys given) once a sound plays; FROM and the moment are kept for checks.
press_playing() { # KEYS...
  from=$(recorded)
  pressed=$(now)
  press_keys "$@"
  wait_until 10 sounding "$from" || fail "$*: nothing was heard"
}
# The recording since FROM holds one 440 Hz tone, then silence to its end; the tone lasted at
# least PLAYED seconds less a start's delay, and ended well before tone.wav's own end (20 s).
# Not its exact length: on a busy machine a null sink runs ahead of the wall clock by a block,
# which grows to several hundred milliseconds.
stopped_early() { # FROM PLAYED
  local range
  range=$(python3 -c "low, high = $2 - 0.3, 19.0; print((low + high) / 2, (high - low) / 2)")
  heard "$1" --tone 440 --seconds "${range% *}" --within "${range#* }"
}
# The keys given stop what plays: the tone stops early, and silence follows.
stops_it() { # WHAT KEYS...
  local what=$1 played
  shift
  played=$(seconds_since "$pressed")
  press_keys "$@"
  sleep 0.6
  stopped_early "$from" "$played" >heard.txt || fail "$what: $(cat heard.txt)"
}

# ---- A sound member: its waveform, facts and Play button ----
start_window
press_keys t o n e # type-ahead: tone.wav
wait_until 10 shows_colour "$ink" 20000 || fail "tone.wav's waveform does not show"
wait_until 10 button_says Play || fail "no Play button: $(controls)"
shows "16-bit PCM, 44100 Hz, stereo, 20.000 s" || fail "no sound facts: $(controls)"
screenshot sound.png "$win"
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
shows $'text\tHex dump\t00000000  52 49 46 46' || fail "adpcm.wav's bytes: $(controls)"
from=$(recorded)
press_keys space
sleep 0.6
silent "$from" || fail "Space played adpcm.wav"
screenshot not-played.png "$win"
step "adpcm.wav shows its facts, why it is not played, and its bytes; Space plays nothing"

# The table filters while it plays; Escape stops it, and a second Escape clears the filter.
press_keys t o n e
wait_until 10 button_says Play || fail "tone.wav's Play button did not come back"
press_playing space
press_keys ctrl+f
type_text 't*'
sleep 0.5
shows $'text\tFilter\tt*' || fail "the filter did not take the text: $(controls)"
from_filter=$(recorded)
sleep 0.5
sounding "$from_filter" || fail "the sound stopped while the table filtered"
stops_it "Escape" Escape
shows $'text\tFilter\tt*' || fail "the Escape that stopped the sound cleared the filter too"
press_keys Escape
wait_until 5 shows $'text\tFilter\t\t' || fail "a second Escape did not clear the filter"
step "the table filters while it plays; Escape stops it, a second Escape clears the filter"

# Space in the filter field is typed, not played.
press_keys ctrl+f
type_text 'to'
from=$(recorded)
press_keys space
sleep 0.6
silent "$from" || fail "Space in the filter field played the sound"
shows $'text\tFilter\tto \t' || fail "Space was not typed into the filter: $(controls)"
press_keys Escape
step "Space in the filter field types a space"

# The Play button, clicked, plays; closing the window while it plays: silence, and the
# program ends well.
press_keys Tab t o n e # to the table, and tone.wav
wait_until 10 button_says Play || fail "no Play button after the filter was cleared"
read -r x y w h < <(controls | awk -F'\t' '$1 == "push button" && $2 == "Play" { print $5 }')
[ -n "${h:-}" ] || fail "the Play button has no place on the screen"
from=$(recorded)
pressed=$(now)
click_at $((x + w / 2)) $((y + h / 2))
wait_until 10 sounding "$from" || fail "the Play button played nothing"
sleep 0.5
played=$(seconds_since "$pressed")
press_keys ctrl+w
wait_until 10 ended || fail "Ctrl+W left the program running"
status=0
wait "$window_pid" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status while a sound played"
sleep 0.6
stopped_early "$from" "$played" >heard.txt || fail "closed while playing: $(cat heard.txt)"
step "the Play button plays; Ctrl+W while it plays: silence, and the program ends with status 0"

# ---- No sound server to reach: the button says so, and the window works on ----
start_window PULSE_SERVER="unix:$work/nothing-here"
press_keys t o n e
wait_until 10 shows_colour "$ink" 20000 || fail "without a device the waveform does not show"
wait_until 10 button_says "No sound device" disabled ||
  fail "without a device the button does not say so: $(controls)"
screenshot no-device.png "$win"
press_keys space a d p c m
wait_until 10 shows "Not played: Kelvorn does not decode IMA ADPCM" ||
  fail "without a device the window stopped working: $(controls)"
press_keys ctrl+w
wait_until 10 ended || fail "Ctrl+W left the program running"
wait "$window_pid" || fail "the program without a device ended with status $?"
step "without a sound device the button says \"No sound device\" and the window works on"
echo "archive-window-sound-test: every step passed"
