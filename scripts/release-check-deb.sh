#!/usr/bin/env bash
# The Debian package checked as a user gets it: lintian and desktop-file-validate on the
# file, then installed on this machine with apt, every check made from PATH in a fresh home
# (the version, a pack/unpack round trip, the manual page, the .jfl file type and its
# application, bash completion, the window and its icon), then removed, leaving none of its
# files. Needs root (apt) and an X display (DISPLAY) for the window.
#   scripts/release-check-deb.sh kelvorn_VERSION_amd64.deb VERSION
set -euo pipefail
export LC_ALL=C
trap 'echo "release-check-deb: failed (exit $?) at line $LINENO: $BASH_COMMAND" >&2' ERR
deb=$(realpath "$1")
version=$2
here=$(cd "$(dirname "$0")" && pwd)
: "${DISPLAY:?an X display is needed (Xvfb)}"
work=$(mktemp -d)
window=""
cleanup() {
  [ -n "$window" ] && kill "$window" 2>/dev/null
  dpkg-query -W kelvorn >/dev/null 2>&1 && apt-get remove -y -qq kelvorn >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "release-check-deb: $*" >&2
  exit 1
}
expect() { # what got wanted
  [ "$2" = "$3" ] || fail "$1: got \"$2\", wanted \"$3\""
}
apt() { apt-get -o DPkg::Lock::Timeout=600 -y -qq "$@"; }

echo "== lintian $(basename "$deb")"
lintian --fail-on error,warning --display-info --pedantic "$deb"
dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$work" ./usr/share/applications/kelvorn.desktop
desktop-file-validate "$work/usr/share/applications/kelvorn.desktop"

echo "== installed with apt"
DEBIAN_FRONTEND=noninteractive apt install "$deb" >/dev/null
mapfile -t files < <(dpkg -L kelvorn | while read -r f; do [ -d "$f" ] || echo "$f"; done)

# A user's session: a new home, the system's PATH.
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME="" XDG_DATA_HOME=""
export XDG_CURRENT_DESKTOP="" PATH=/usr/local/bin:/usr/bin:/bin
mkdir -p "$HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
cd "$work"

expect "kelvorn-cli on PATH" "$(command -v kelvorn-cli)" /usr/bin/kelvorn-cli
expect "kelvorn on PATH" "$(command -v kelvorn)" /usr/bin/kelvorn
expect "kelvorn-cli --version" "$(kelvorn-cli --version)" "kelvorn-cli $version"

mkdir -p tree
printf 'hello\r\n' >tree/readme.txt
head -c 70000 /dev/urandom >tree/data.bin
printf 'AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA' >tree/runs.bmp
kelvorn-cli pack tree game.jfl --rle
mkdir out
kelvorn-cli unpack game.jfl out
diff -r tree out/game || fail "the round trip changed the files"
kelvorn-cli verify game.jfl out/game >/dev/null

expect "man -w kelvorn-cli" "$(man -w kelvorn-cli)" /usr/share/man/man1/kelvorn-cli.1.gz
manual=$(MANWIDTH=80 man kelvorn-cli 2>"$work/man-errors")
[ ! -s "$work/man-errors" ] || fail "man kelvorn-cli: $(cat "$work/man-errors")"
grep -q "unpack" <<<"$manual" || fail "the manual page names no commands"

expect "xdg-mime query filetype" "$(xdg-mime query filetype game.jfl)" application/x-zembrola-jfl
expect "xdg-mime query default" "$(xdg-mime query default application/x-zembrola-jfl)" \
  kelvorn.desktop

# Completion as bash loads it on demand, for the first word and an option.
complete_line() {
  bash -c 'source /usr/share/bash-completion/bash_completion
    __load_completion kelvorn-cli || exit 1
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
    function=$(complete -p kelvorn-cli | sed -n "s/.*-F \([^ ]*\).*/\1/p")
    "$function" kelvorn-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf "%s\n" "${COMPREPLY[@]}"' complete "$@"
}
expect "completion of \"kelvorn-cli unp\"" "$(complete_line kelvorn-cli unp)" unpack
expect "completion of \"kelvorn-cli list --j\"" "$(complete_line kelvorn-cli list --j)" --json

# The archive opened as the desktop opens it (xdg-open: the file type's application, its
# Exec line): a Kelvorn window shows, with the program's icon.
xdg-open "$work/game.jfl" &
for _ in $(seq 150); do
  id=$(xdotool search --onlyvisible --classname '^kelvorn$' 2>/dev/null | head -n1 || true)
  [ -n "$id" ] && break
  sleep 0.2
done
[ -n "$id" ] || fail "xdg-open game.jfl showed no Kelvorn window"
window=$(xdotool getwindowpid "$id")
expect "the window's program" "$(readlink "/proc/$window/exe")" /usr/bin/kelvorn
expect "the window's argument" "$(tr '\0' '\n' <"/proc/$window/cmdline" | sed -n 2p)" \
  "$work/game.jfl"
xprop -id "$id" -notype -f _NET_WM_ICON 32c ' = $0+\n' _NET_WM_ICON |
  "$here/../tests/release/window_icon.py" || fail "the window does not show Kelvorn's icon"
kill "$window"
window=""

echo "== removed with apt"
DEBIAN_FRONTEND=noninteractive apt remove kelvorn >/dev/null
for f in "${files[@]}"; do
  [ ! -e "$f" ] || fail "left behind by apt-get remove: $f"
done
[ ! -e /usr/share/doc/kelvorn ] || fail "left behind by apt-get remove: /usr/share/doc/kelvorn"
[ "$(xdg-mime query filetype game.jfl)" != application/x-zembrola-jfl ] ||
  fail "the .jfl file type outlived the package"
echo "release-check-deb: ${#files[@]} files installed, checked and removed"
