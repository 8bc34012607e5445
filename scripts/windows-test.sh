#!/usr/bin/env bash
# Cross-builds the engine, kelvorn-cli, the window (kelvorn.exe) and their tests for 64-bit
# Windows with mingw-w64 and runs them under wine, on a virtual X display (Xvfb) of its own:
# the test suites, the sound output heard, kelvorn-cli against the Linux one, and the windows
# (the main window, the archive window, whose sounds are heard too, and the folder window)
# driven as a person drives them. Everything goes into build-win/, the wine prefix and the
# windows' screenshots included, so a fresh checkout starts from nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh scripts/windows-packages.txt

build="$PWD/build-win"

export WINEPREFIX="$build/wineprefix" WINEARCH=win64 WINEDEBUG=-all
# No offer to install Mono or Gecko, no menu entries written outside the prefix.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

cmake -S . -B "$build" \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release \
  -DKELVORN_BUILD_UI=ON \
  -DKELVORN_WINEPREFIX="$WINEPREFIX" \
  -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST
cmake --build "$build" -j"$(nproc)"

# wine makes windows only on an X display: one Xvfb for the whole run, on a free display.
unset WAYLAND_DISPLAY
exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 1024x768x24 -nolisten tcp >"$build/xvfb.log" 2>&1 &
xvfb=$!
read -r -t 30 -u "$displayfd" display || { cat "$build/xvfb.log"; exit 1; }
exec {displayfd}<&-
export DISPLAY=:$display
# The prefix is made once per build directory; one wine server serves the whole run and ends
# with it, and so does the display.
trap 'wineserver -k 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true' EXIT
mkdir -p "$WINEPREFIX"
wineserver -k 2>/dev/null || true  # one left over from an interrupted run
wineserver -p
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot --init >"$build/wineboot.log" 2>&1 || { cat "$build/wineboot.log"; exit 1; }
fi

# Each suite runs as one program: starting wine once per test would cost more than the
# tests. (ctest --test-dir build-win runs them one by one, under wine as well.)
failed=0
for suite in "$build"/tests/*/*_tests.exe "$build"/tests/ui/*/*_tests.exe; do
  echo "== $(basename "$suite") under wine"
  wine "$suite" --gtest_brief=1 || failed=1
done
[ "$failed" -eq 0 ] || { echo "windows-test: failures under wine" >&2; exit 1; }

# The tools that window tests drive and read windows with, against each other.
tests/tools/win32-tools-test.sh "$build/tests/tools/win32" "$build/tools-test"

# The sound output (waveOut) heard through wine's PulseAudio driver, from a null sink of the
# test's own (skipped, 77, without PulseAudio).
sound=0
tests/sound/sound-output-test.sh "$build/sound-test" wine "$build/tests/sound/sound-play.exe" ||
  sound=$?
[ "$sound" -eq 0 ] || [ "$sound" -eq 77 ] || { echo "windows-test: the sound output" >&2; exit 1; }

# The Windows kelvorn-cli against the Linux one: $KELVORN_LINUX_CLI when given, else one
# built here for the purpose.
if [ -f "$build/cli/kelvorn-cli.exe" ]; then
  linux_cli=${KELVORN_LINUX_CLI:-}
  if [ -z "$linux_cli" ]; then
    cmake -S . -B "$build/host" -DCMAKE_BUILD_TYPE=Release \
      -DKELVORN_BUILD_UI=OFF -DKELVORN_BUILD_TESTS=OFF
    cmake --build "$build/host" --target kelvorn-cli -j"$(nproc)"
    linux_cli=$build/host/cli/kelvorn-cli
  fi
  scripts/windows-roundtrip.sh "$linux_cli" "$build/cli/kelvorn-cli.exe" "$build/roundtrip"
  # The window against kelvorn-cli; its screenshots stay in build-win/window-test/.
  tests/ui/win32/main-window-test.sh "$build/ui/win32/kelvorn.exe" "$build/cli/kelvorn-cli.exe" \
    "$build/window-test"
  # The archive window against kelvorn-cli; its screenshots stay in build-win/archive-window-test/.
  tests/ui/win32/archive-window-test.sh "$build/ui/win32/kelvorn.exe" "$build/cli/kelvorn-cli.exe" \
    "$build/tests/tools/win32" "$build/archive-window-test"
  tests/ui/win32/folder-window-test.sh "$build/ui/win32/kelvorn.exe" "$build/cli/kelvorn-cli.exe" \
    "$build/tests/tools/win32" "$build/folder-window-test"
  # Its sound, heard from a PulseAudio null sink (skipped, 77, without PulseAudio); its
  # screenshots stay in build-win/archive-window-sound-test/.
  heard=0
  tests/ui/win32/archive-window-sound-test.sh "$build/ui/win32/kelvorn.exe" \
    "$build/cli/kelvorn-cli.exe" "$build/tests/tools/win32" "$build/archive-window-sound-test" ||
    heard=$?
  [ "$heard" -eq 0 ] || [ "$heard" -eq 77 ] ||
    { echo "windows-test: the archive window's sound" >&2; exit 1; }
fi
