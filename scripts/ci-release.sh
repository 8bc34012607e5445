#!/usr/bin/env bash
# CI's release stage: builds the three packages (scripts/package.sh) into build-release/dist/
# and checks each as a user gets it, on an Xvfb display of its own: the Debian package with
# lintian and installed on this machine (scripts/release-check-deb.sh; needs root), the
# installer and the zip under wine (scripts/release-check-windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
dist=$PWD/build-release/dist
rm -rf "$dist"
scripts/package.sh "$dist"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-release/CMakeCache.txt)

unset WAYLAND_DISPLAY
exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 1024x768x24 -nolisten tcp >build-release/xvfb.log 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
read -r -t 30 -u "$displayfd" display || { cat build-release/xvfb.log; exit 1; }
exec {displayfd}<&-
export DISPLAY=:$display

scripts/release-check-deb.sh "$dist/kelvorn_${version}_amd64.deb" "$version"
scripts/release-check-windows.sh "$dist/kelvorn-$version-setup.exe" \
  "$dist/kelvorn-$version-win64.zip" "$version" build-release/windows-check
echo "ci-release: the packages of Kelvorn $version are checked:"
(cd "$dist" && du -k --apparent-size -- * | awk '{printf "  %-32s %6d KiB\n", $2, $1}')
