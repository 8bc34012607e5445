#!/usr/bin/env bash
# Cross-builds the engine, kelvorn-cli and their tests for 64-bit Windows with mingw-w64 and
# runs the tests under wine, headless and without any display. Everything goes into
# build-win/, the wine prefix included, so a fresh checkout starts from nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh scripts/windows-packages.txt

build="$PWD/build-win"

export WINEPREFIX="$build/wineprefix" WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no offer to install Mono or Gecko
unset DISPLAY WAYLAND_DISPLAY

cmake -S . -B "$build" \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release \
  -DKELVORN_BUILD_UI=OFF \
  -DKELVORN_WINEPREFIX="$WINEPREFIX" \
  -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST
cmake --build "$build" -j"$(nproc)"

# The prefix is made once per build directory; the wine server ends with the run.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot --init >"$build/wineboot.log" 2>&1 || { cat "$build/wineboot.log"; exit 1; }
fi
trap 'wineserver -k 2>/dev/null || true' EXIT

# Each suite runs as one program: starting wine once per test would cost more than the
# tests. (ctest --test-dir build-win runs them one by one, under wine as well.)
failed=0
for suite in "$build"/tests/*/*_tests.exe; do
  echo "== $(basename "$suite") under wine"
  wine "$suite" --gtest_brief=1 || failed=1
done
[ "$failed" -eq 0 ] || { echo "windows-test: failures under wine" >&2; exit 1; }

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
fi
