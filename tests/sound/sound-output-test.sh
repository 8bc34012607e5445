#!/usr/bin/env bash
# Hears the sound output from outside: starts a PulseAudio server of its own with a null sink,
# records the sink's monitor with parec, and has PLAYER (sound-play, or wine and sound-play.exe)
# play WAVE files through the toolkit's output:
#   - a 3 s 440 Hz tone stopped after 1.5 s: 440 Hz for about 1.5 s, then silence while the
#     player still runs (Stop silences, not the player's end);
#   - a 1 s 440 Hz tone of 8-bit samples at 11025 Hz played to its end: 440 Hz for 1 s, and the
#     output tells the end;
#   - a 10 MB tone: how long its decoding took, how long Play held the caller and when the
#     output started (printed);
#   - with no server to reach: the output says "No sound device" and the player ends well.
#
#   sound-output-test.sh WORKDIR PLAYER...
#
# Exits 77 (skipped) when PulseAudio's server or tools are missing. What was recorded and said
# stays in WORKDIR.
set -uo pipefail
work=$1
shift
player=("$@")
here=$(cd "$(dirname "$0")" && pwd)
for tool in pulseaudio pactl parec python3; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
done

. "$here/null-sink.sh"
trap stop_null_sink EXIT
fail() { echo "sound-output-test: $*" >&2; exit 1; }
start_null_sink "$work" || fail "the PulseAudio server did not start"
work=$sink_dir
python3 "$here/make-tones.py" "$work"

# One recorder for the whole test, started first: a null sink hands its monitor out in blocks,
# and a recorder only gets data flowing after a while.
"${sink_env[@]}" parec -d kv.monitor --format=s16le --rate=44100 --channels=1 --raw \
  --latency-msec=20 >"$work/recorded.raw" 2>"$work/parec.log" &
sink_pids+=($!)
for _ in $(seq 100); do
  [ "$(stat -c %s "$work/recorded.raw")" -gt 44100 ] && break
  sleep 0.1
done
[ "$(stat -c %s "$work/recorded.raw")" -gt 44100 ] || fail "nothing recorded from the sink"

# Plays one file (the player's further arguments after it), keeps what it said in NAME.out,
# and checks what was recorded meanwhile with heard.py's further arguments.
play() {
  local name=$1 file=$2
  shift 2
  local args=() checks=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do args+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  checks=("$@")
  local from
  from=$(stat -c %s "$work/recorded.raw")
  # (A Windows program ends its lines with CR LF.)
  "${player[@]}" "$file" "${args[@]}" 2>"$work/$name.err" | tr -d '\r' >"$work/$name.out" ||
    { cat "$work/$name.out" "$work/$name.err"; fail "$name: the player failed"; }
  sleep 0.5
  echo "== $name"
  cat "$work/$name.out"
  python3 "$here/heard.py" "$work/recorded.raw" "$from" "${checks[@]}" ||
    fail "$name: not heard as played"
}

play stopped "$work/tone.wav" --after 2 --stop-after 1.5 --linger 1.5 -- --tone 440 --seconds 1.5
grep -q "^stopped=-1$" "$work/stopped.out" || fail "stopped: the output still told a position"
play ended "$work/short.wav" --after 2 --linger 1 -- --tone 440 --seconds 1
grep -q "^ended_s=" "$work/ended.out" || fail "ended: the output did not tell the end"
play ten-megabytes "$work/ten-megabytes.wav" --after 2 --stop-after 0.5 --linger 0.2 -- --tone 440 \
  --seconds 0.5
grep -q "^started_ms=" "$work/ten-megabytes.out" || fail "ten-megabytes: the output never started"

PULSE_SERVER="unix:$work/nothing-here" "${player[@]}" "$work/short.wav" --linger 0 \
  2>"$work/no-device.err" | tr -d '\r' >"$work/no-device.out" ||
  { cat "$work/no-device.out" "$work/no-device.err"; fail "no device: the player failed"; }
echo "== no device"
cat "$work/no-device.out"
grep -q "^unavailable=No sound device$" "$work/no-device.out" ||
  fail "no device: the output did not say so"
echo "sound-output-test: heard as played"
