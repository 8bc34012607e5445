#!/usr/bin/env bash
# Installs what is missing, builds the program and starts its window. Arguments go to Qt
# (for example -style fusion). Without a display the window starts on a virtual X server
# (Xvfb), whose display is printed with a screenshot command that works while it runs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target kelvorn
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ] || [ -n "${QT_QPA_PLATFORM:-}" ]; then
  exec build/ui/kelvorn "$@"
fi
echo "No display: starting the window under Xvfb." >&2
# xvfb-run lets in only clients that hold its authority file (XAUTHORITY, in a folder of its
# own until the server ends): the screenshot command names it.
exec xvfb-run -a -s "-screen 0 1024x768x24" \
  bash -c 'echo "Display $DISPLAY; a screenshot: XAUTHORITY=$XAUTHORITY import -display $DISPLAY -window root shot.png" >&2; exec build/ui/kelvorn "$@"' kelvorn "$@"
