#!/usr/bin/env bash
# Builds every release package into one folder (dist/ unless given):
#   kelvorn_VERSION_amd64.deb      the Debian package, by CPack from a Release build in
#                                  build-release/ (Debian's hardening flags)
#   kelvorn-VERSION-win64.zip      kelvorn.exe, kelvorn-cli.exe, README.txt and the licences, from the
#                                  cross-build in build-win/ (the one scripts/windows-test.sh uses)
#   kelvorn-VERSION-setup.exe      the Windows installer of the same files (NSIS)
# VERSION is the CMake project's. Installs the Debian packages it needs first.
#   scripts/package.sh [FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh scripts/windows-packages.txt scripts/release-packages.txt
out=$(realpath -m "${1:-dist}")
mkdir -p "$out"
jobs=$(nproc)

# Debian's hardening flags, all of them (bindnow too), for the Linux build.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# Dates inside the packages (the manual page's, the files') are the last commit's.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}

# Linux: the Debian package.
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DKELVORN_BUILD_TESTS=OFF \
  -DKELVORN_PACKAGING=ON \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
cmake --build build-release -j"$jobs"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-release/CMakeCache.txt)
rm -rf build-release/cpack
(cd build-release && cpack -G DEB -B "$PWD/cpack")
deb=kelvorn_${version}_amd64.deb
mv build-release/cpack/"$deb" "$out/$deb"

# Windows: the two programs from the cross-build, staged with the README and the licences as
# text for Notepad, then zipped and wrapped in the installer.
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DKELVORN_BUILD_UI=ON
cmake --build build-win -j"$jobs" --target kelvorn kelvorn-cli
stage=build-win/release/files
rm -rf "$stage"
mkdir -p "$stage"
cp build-win/ui/win32/kelvorn.exe build-win/cli/kelvorn-cli.exe "$stage/"
x86_64-w64-mingw32-strip "$stage"/*.exe
for text in README.md:README.txt LICENSE:LICENSE.txt THIRD-PARTY-LICENSES.txt:THIRD-PARTY-LICENSES.txt; do
  sed 's/$/\r/' "${text%%:*}" >"$stage/${text##*:}"
done
touch --date="@$SOURCE_DATE_EPOCH" "$stage"/*
zip=kelvorn-$version-win64.zip
rm -f "$out/$zip"
(cd "$stage" && zip -q -X "$out/$zip" kelvorn.exe kelvorn-cli.exe README.txt LICENSE.txt \
  THIRD-PARTY-LICENSES.txt)
setup=kelvorn-$version-setup.exe
makensis -V2 -WX -DVERSION="$version" -DFILES="$PWD/$stage" \
  -DICON="$PWD/build-win/branding/icons/kelvorn.ico" -DOUTFILE="$out/$setup" \
  packaging/windows/kelvorn.nsi

echo "Packages of Kelvorn $version in $out:"
(cd "$out" && ls -l "$deb" "$zip" "$setup")
