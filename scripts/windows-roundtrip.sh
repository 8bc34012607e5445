#!/usr/bin/env bash
# The Windows kelvorn-cli against the Linux one, on the same directory: in the same member
# order both write the same archive bytes, and each unpacks what the other packed back to
# the directory's files. Run by scripts/windows-test.sh, with wine's environment
# (WINEPREFIX and the rest) set.
#   scripts/windows-roundtrip.sh LINUX_CLI WINDOWS_CLI WORK_DIR
set -euo pipefail
trap 'echo "windows-roundtrip: failed (exit $?) at line $LINENO: $BASH_COMMAND" >&2' ERR
linux_cli=$(realpath "$1")
windows_cli=$(realpath "$2")
work=$(realpath -m "$3")
rm -rf "$work"
mkdir -p "$work"
# The Linux side's history of packs over its archives goes to a folder of the run's own.
export XDG_STATE_HOME=$work/state

# wine sees the build machine's root as drive Z:.
winpath() { printf 'Z:%s' "$(realpath -m "$1" | tr / '\\')"; }
# Each program's summary stays quiet unless it fails.
linux() { "$linux_cli" "$@" >/dev/null 2>"$work/stderr" || { cat "$work/stderr" >&2; return 1; }; }
windows() {
  local args=() a
  for a in "$@"; do
    case $a in
      /*) args+=("$(winpath "$a")") ;;
      *) args+=("$a") ;;
    esac
  done
  wine "$windows_cli" "${args[@]}" >/dev/null 2>"$work/stderr" || { cat "$work/stderr" >&2; return 1; }
}
fail() {
  echo "windows-roundtrip: $*" >&2
  exit 1
}

bytes() { head -c "$1" /dev/urandom >"$2"; }
run() { head -c "$1" /dev/zero | tr '\0' "$2"; }

# Members of every kind the format cares about, ASCII names only: without --names a name outside
# ASCII is stored as UTF-8 bytes by the Linux build and in the ANSI code page by the Windows one.
src=$work/src
mkdir -p "$src/sub"
: >"$src/empty.bin"
bytes 127 "$src/block127.bin"
bytes 128 "$src/block128.bin"
bytes 200000 "$src/random.dat"
{ run 300 A; run 5 B; head -c 50 /dev/urandom; run 1000 C; } >"$src/runs.bmp"
{ run 400 x; echo " notes"; } >"$src/NOTES.txt"
{ run 400 y; echo " level"; } >"$src/level.ifc"
printf 'no extension\n' >"$src/NOEXT"
printf 'dot file\n' >"$src/.hidden"
printf 'not packed\n' >"$src/sub/inner.bin"

expect=$work/expect
cp -r "$src" "$expect"
rm -r "$expect/sub"

# Each side packs in its own enumeration order and then in the other's, taken from the
# description file of the other's archive: in the same order the bytes must be the same. And
# each side unpacks the other's archive back to the directory's files, subdirectory left out.
for mode in "" --rle --rle-bitmaps-only; do
  what=${mode:-plain}
  linux pack "$src" "$work/linux.jfl" $mode
  linux describe "$work/linux.jfl" "$work/linux.txt"
  windows pack "$src" "$work/windows-in-linux-order.jfl" --order "$work/linux.txt" $mode
  cmp -s "$work/linux.jfl" "$work/windows-in-linux-order.jfl" ||
    fail "$what: the Windows build packs the Linux order into other bytes"

  windows pack "$src" "$work/windows.jfl" $mode
  windows describe "$work/windows.jfl" "$work/windows.txt"
  linux pack "$src" "$work/linux-in-windows-order.jfl" --order "$work/windows.txt" $mode
  cmp -s "$work/windows.jfl" "$work/linux-in-windows-order.jfl" ||
    fail "$what: the Linux build packs the Windows order into other bytes"

  rm -rf "$work/out"
  mkdir -p "$work/out/by-windows" "$work/out/by-linux"
  windows unpack "$work/linux.jfl" "$work/out/by-windows"
  linux unpack "$work/windows.jfl" "$work/out/by-linux"
  diff -r "$expect" "$work/out/by-windows/linux" >/dev/null ||
    fail "$what: the Windows build unpacks the Linux archive into other files"
  diff -r "$expect" "$work/out/by-linux/windows" >/dev/null ||
    fail "$what: the Linux build unpacks the Windows archive into other files"
done
# Names in a code page (--names): for the same text names both builds store the same bytes, and
# each unpacks the other's archive back to those names; on Windows they are wide-character
# names. The second byte of "ソ" in CP932 is the byte of "\".
for encoding in CP1251 CP932; do
  names=$work/names-$encoding
  mkdir -p "$names"
  case $encoding in
    CP1251) printf 'privet' >"$names/Привет.txt"; printf 'yolka' >"$names/Ёлка.bmp" ;;
    CP932) printf 'soft' >"$names/ソフト.txt"; printf 'nihon' >"$names/日本語.bmp" ;;
  esac
  printf 'plain' >"$names/plain.txt"
  linux pack "$names" "$work/linux-$encoding.jfl" --names $encoding
  linux describe "$work/linux-$encoding.jfl" "$work/linux-$encoding.txt" --names $encoding
  windows pack "$names" "$work/windows-$encoding.jfl" --names $encoding \
    --order "$work/linux-$encoding.txt"
  cmp -s "$work/linux-$encoding.jfl" "$work/windows-$encoding.jfl" ||
    fail "--names $encoding: the Windows build stores the names in other bytes"
  rm -rf "$work/out"
  mkdir -p "$work/out/by-windows" "$work/out/by-linux"
  windows unpack "$work/linux-$encoding.jfl" "$work/out/by-windows" --names $encoding
  linux unpack "$work/windows-$encoding.jfl" "$work/out/by-linux" --names $encoding
  diff -r "$names" "$work/out/by-windows/linux-$encoding" >/dev/null ||
    fail "--names $encoding: the Windows build unpacks the Linux archive into other files"
  diff -r "$names" "$work/out/by-linux/windows-$encoding" >/dev/null ||
    fail "--names $encoding: the Linux build unpacks the Windows archive into other files"
done
echo "windows-roundtrip: the Windows and Linux kelvorn-cli agree"
