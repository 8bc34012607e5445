# A PulseAudio server of a test's own with a null sink "kv", for bash scripts to source:
#
#   start_null_sink DIR    starts it with its runtime folder and home in DIR (made empty), and
#                          exports PULSE_SERVER and PULSE_COOKIE, by which alone a player
#                          reaches it; returns 1 (with the server's log) when it did not start
#   stop_null_sink         ends it, and the processes whose ids the caller added to sink_pids
#   "${sink_env[@]}" CMD...  runs a PulseAudio tool (pactl, parec) in the server's environment
#                          (env replaces itself with it: started with &, $! is the tool's own)
#
# The server has no DISPLAY (it would try D-Bus), no default script (no suspend on idle, no real
# device), and stays in the caller's process group, ended by its own process id.
sink_pids=()
sink_env=()

start_null_sink() {
  rm -rf "$1"
  mkdir -p "$1/runtime" "$1/home"
  chmod 700 "$1/runtime"
  sink_dir=$(cd "$1" && pwd)
  export PULSE_SERVER="unix:$sink_dir/runtime/pulse/native"
  export PULSE_COOKIE="$sink_dir/home/.config/pulse/cookie"
  sink_env=(env -u DISPLAY -u WAYLAND_DISPLAY HOME="$sink_dir/home" XDG_RUNTIME_DIR="$sink_dir/runtime")
  "${sink_env[@]}" pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --load=module-native-protocol-unix "--load=module-null-sink sink_name=kv" \
    >"$sink_dir/pulseaudio.log" 2>&1 &
  sink_pids+=($!)
  local _
  for _ in $(seq 100); do
    "${sink_env[@]}" pactl info 2>/dev/null | grep -q "^Default Sink: kv$" && return 0
    sleep 0.1
  done
  cat "$sink_dir/pulseaudio.log" >&2
  return 1
}

stop_null_sink() {
  local pid
  for pid in "${sink_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${sink_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  sink_pids=()
}
