#!/usr/bin/env bash
# How quickly a 10 MB sound starts, for bench/run.sh: sound-play (the toolkit's sound output,
# tests/sound) plays a 60 s tone of 10 MB COUNT times into a PulseAudio null sink of its own,
# each time 2 s after making its output, as a window is open a while before a sound is played.
# Prints the medians, one line:
#
#   bench/sound-start.sh WORKDIR PLAYER COUNT
#   decode_ms=MS play_call_ms=MS started_ms=MS
#
# decode_ms: reading the file as a member's preview (on the window's worker, before any Play);
# play_call_ms: how long Play held the calling thread; started_ms: from Play until the output
# told a frame past the first played.
set -euo pipefail
work=$1 player=$2 count=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tests/sound/null-sink.sh"
trap stop_null_sink EXIT
start_null_sink "$work" || { echo "sound-start: the PulseAudio server did not start" >&2; exit 2; }
python3 "$here/../tests/sound/make-tones.py" "$sink_dir"
for ((i = 0; i < count; i++)); do
  "$player" "$sink_dir/ten-megabytes.wav" --after 2 --stop-after 0.3 --linger 0.2 >>"$sink_dir/runs"
done
grep -q "^started_ms=" "$sink_dir/runs" || { echo "sound-start: it never started" >&2; exit 2; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
line=
for key in decode_ms play_call_ms started_ms; do
  line+="$key=$(sed -n "s/^$key=//p" "$sink_dir/runs" | median) "
done
echo "${line% }"
