#!/usr/bin/env bash
# The Windows packages checked under wine, in a fresh wine prefix as a new Windows user:
# the installer run silently (/S) puts the programs where it says, the Start menu entry and
# the .jfl association in place, and its uninstaller (/S) takes all of it away again, giving
# .jfl back only while it is still Kelvorn's; the zip unpacked into a new folder runs from
# there; each program carries its icon and the version resource, read back as Windows reads
# it. Needs an X display (DISPLAY) for the windows.
#   scripts/release-check-windows.sh kelvorn-VERSION-setup.exe kelvorn-VERSION-win64.zip VERSION WORK_DIR
set -euo pipefail
export LC_ALL=C
trap 'echo "release-check-windows: failed (exit $?) at line $LINENO: $BASH_COMMAND" >&2' ERR
setup=$(realpath "$1")
zip=$(realpath "$2")
version=$3
work=$(realpath -m "$4")
: "${DISPLAY:?an X display is needed (Xvfb)}"
here=$(cd "$(dirname "$0")" && pwd)

rm -rf "$work"
mkdir -p "$work"
export WINEPREFIX="$work/wineprefix" WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# One wine server for the whole check, ended with it.
trap 'wineserver -k 2>/dev/null || true' EXIT
mkdir -p "$WINEPREFIX"
wineserver -p
wineboot --init >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log"; exit 1; }

fail() {
  echo "release-check-windows: $*" >&2
  import -window root "$work/failure.png" 2>/dev/null || true
  exit 1
}
expect() { # what got wanted
  [ "$2" = "$3" ] || fail "$1: got \"$2\", wanted \"$3\""
}
wait_for() { # what command...: up to 60 s
  local what=$1
  shift
  for _ in $(seq 300); do
    "$@" && return 0
    sleep 0.2
  done
  fail "gave up waiting: $what"
}
# wine's output ends its lines with CR LF.
win() { wine "$@" 2>/dev/null | tr -d '\r'; }
# A registry value (the key's default one without NAME), or nothing.
reg_value() { # KEY [NAME]
  local query=(/ve)
  [ $# -gt 1 ] && query=(/v "$2")
  win reg query "$1" "${query[@]}" | sed -n 's/^ *[^ ].*REG_[A-Z_]* *//p' | head -n1
}
key_exists() { wine reg query "$1" >/dev/null 2>&1; }
unix_path() { winepath -u "$1" 2>/dev/null; }
# wine sees the build machine's root as drive Z:.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

classes='HKCU\Software\Classes'
app_key='HKCU\Software\Kelvorn'
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kelvorn'
start_menu=$(unix_path "$(win cmd /c echo '%APPDATA%')")/Microsoft/Windows/Start\ Menu/Programs
install_dir_wanted=$(win cmd /c echo '%LOCALAPPDATA%')'\Programs\Kelvorn'

# The version resource of a program, as Windows reads it, and the icon resource.
x86_64-w64-mingw32-g++-posix -O2 -municode -static -o "$work/read_version_info.exe" \
  "$here/../tests/release/read_version_info.cpp" -lversion
check_version() { # EXE DESCRIPTION
  local info name
  info=$(win "$work/read_version_info.exe" "$1")
  name=$(basename "$1")
  expect "$name: FixedVersion" "$(sed -n 's/^FixedVersion=//p' <<<"$info")" "$version.0"
  expect "$name: ProductName" "$(sed -n 's/^ProductName=//p' <<<"$info")" Kelvorn
  expect "$name: ProductVersion" "$(sed -n 's/^ProductVersion=//p' <<<"$info")" "$version"
  expect "$name: FileDescription" "$(sed -n 's/^FileDescription=//p' <<<"$info")" "$2"
}
check_icon() { # EXE
  wrestool --list --type=14 "$1" | grep -q . || fail "$(basename "$1") has no icon"
}
# Starts a Windows program, waits for its window, checks the window's icon and ends the
# program.
window_of() { xdotool search --onlyvisible --classname '^kelvorn\.exe$' 2>/dev/null | head -n1; }
window_shown() { [ -n "$(window_of)" ]; }
window_gone() { [ -z "$(window_of)" ]; }
check_window() { # wine arguments...
  (cd "$work" && wine "$@" >/dev/null 2>&1 &) 2>/dev/null
  wait_for "a Kelvorn window after wine $*" window_shown
  local id
  id=$(window_of)
  xprop -id "$id" -notype -f _NET_WM_ICON 32c ' = $0+\n' _NET_WM_ICON |
    "$here/../tests/release/window_icon.py" || fail "the window does not show Kelvorn's icon"
  kill "$(xdotool getwindowpid "$id")"
  wait_for "the Kelvorn window to close" window_gone
}

run_installer() {
  wine "$setup" /S
  install_dir=$(reg_value "$app_key" InstallDir)
  expect "the installed folder" "$install_dir" "$install_dir_wanted"
  installed=$(unix_path "$install_dir")
}
run_uninstaller() {
  # The uninstaller goes on from a copy of itself in the temporary folder and returns at once.
  wine "$installed/uninstall.exe" /S
  wait_for "the uninstaller to remove the folder" test ! -e "$installed"
  wait_for "the uninstaller to remove its keys" eval "! key_exists '$app_key'"
}

echo "== the installer, silent"
check_version "$setup" "Kelvorn $version Setup"
run_installer
for f in kelvorn.exe kelvorn-cli.exe README.txt LICENSE.txt THIRD-PARTY-LICENSES.txt uninstall.exe; do
  [ -f "$installed/$f" ] || fail "not installed: $install_dir\\$f"
done
[ -f "$start_menu/Kelvorn.lnk" ] || fail "no Start menu entry: $start_menu/Kelvorn.lnk"
expect ".jfl" "$(reg_value "$classes\\.jfl")" Kelvorn.jfl
expect ".jfl's command" "$(reg_value "$classes\\Kelvorn.jfl\\shell\\open\\command")" \
  "\"$install_dir\\kelvorn.exe\" \"%1\""
expect ".jfl's verb" "$(reg_value "$classes\\Kelvorn.jfl\\shell\\open")" "Open with Kelvorn"
expect "the uninstaller's entry" "$(reg_value "$uninstall_key" DisplayVersion)" "$version"
expect "kelvorn-cli.exe --version" "$(win "$installed/kelvorn-cli.exe" --version)" \
  "kelvorn-cli $version"
check_version "$installed/kelvorn.exe" Kelvorn
check_version "$installed/kelvorn-cli.exe" "Kelvorn command line"
check_icon "$installed/kelvorn.exe"
check_icon "$installed/kelvorn-cli.exe"
# An archive opened as Explorer opens it, with the command the association holds (checked
# above). wine (8) does not see HKEY_CURRENT_USER's classes in HKEY_CLASSES_ROOT as Windows
# does, so "start" on the file would find no program under wine.
mkdir -p "$work/tree"
printf 'hello\r\n' >"$work/tree/readme.txt"
win "$installed/kelvorn-cli.exe" pack "$(windows_path "$work/tree")" \
  "$(windows_path "$work/opened.jfl")" >/dev/null
check_window "$installed/kelvorn.exe" "$(windows_path "$work/opened.jfl")"

echo "== the uninstaller, silent"
run_uninstaller
[ ! -e "$start_menu/Kelvorn.lnk" ] || fail "the Start menu entry is left"
for key in "$classes\\.jfl" "$classes\\Kelvorn.jfl" "$uninstall_key" "$app_key"; do
  ! key_exists "$key" || fail "left in the registry: $key"
done

echo "== the association given back only while it is Kelvorn's"
wine reg add "$classes\\.jfl" /ve /d Before.jfl /f >/dev/null 2>&1
run_installer
expect ".jfl over another class" "$(reg_value "$classes\\.jfl")" Kelvorn.jfl
run_uninstaller
expect ".jfl after uninstalling" "$(reg_value "$classes\\.jfl")" Before.jfl
run_installer
wine reg add "$classes\\.jfl" /ve /d Since.jfl /f >/dev/null 2>&1
run_uninstaller
expect ".jfl taken over since" "$(reg_value "$classes\\.jfl")" Since.jfl
! key_exists "$classes\\Kelvorn.jfl" || fail "Kelvorn.jfl left in the registry"
wine reg delete "$classes\\.jfl" /f >/dev/null 2>&1

echo "== the zip, in a new folder"
folder=$work/unzipped
mkdir -p "$folder"
unzip -q "$zip" -d "$folder"
files_in() { find "$1" -mindepth 1 -printf '%P\n' | sort | tr '\n' ' '; }
zip_files="LICENSE.txt README.txt THIRD-PARTY-LICENSES.txt kelvorn-cli.exe kelvorn.exe "
expect "the zip's files" "$(files_in "$folder")" "$zip_files"
expect "kelvorn-cli.exe --version from the zip" "$(win "$folder/kelvorn-cli.exe" --version)" \
  "kelvorn-cli $version"
check_window "$folder/kelvorn.exe"
expect "the zip's folder after both ran" "$(files_in "$folder")" "$zip_files"
echo "release-check-windows: the installer, its uninstaller and the zip work"
