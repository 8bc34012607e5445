#!/usr/bin/env bash
# Kelvorn against GNU tar, side by side on one machine, with the page cache warm:
#   pack and unpack of a game-like tree and of many small files, pack --rle of the tree, the
#   window's unpack against the command line's, an in-place replace of one member, the undo of
#   that replace against the replace itself, the replace with its history recorded against the
#   history turned off, peak memory for a small and a huge member, the archive window's work
#   on a 100,000-entry archive and a 16 MiB bitmap, the start of a 10 MB sound, and the work
#   over a whole game folder (find --text against grep -rlF over the members unpacked, find of
#   every member against list of each archive, duplicates, peak memory; the folder window's
#   table against list of each archive, its filter, sorts and memory). A pack (and an edit) ends with its archive on the
#   disk, so it is measured against tools given the same promise: tar followed by a flush of
#   its archive, and the disk's own floor, dd writing the archive's bytes with a flush; replace
#   against a cp of the archive flushed to the disk. Every measured pair runs both programs back
#   to back, alternating which goes first; a figure is the median of the pairs' ratios, and a
#   command of a few tens of milliseconds is timed over several runs in a row. Every output of
#   Kelvorn is checked byte for byte against the tree it came from (or the archive of the first
#   run).
# The last line of the output holds every figure.
set -euo pipefail

usage() {
    cat <<'EOF'
usage: bench/run.sh [options]
  --quick            CI size: a 50 MB tree, 3 pairs, a 64 MB big member, a 20,000-entry
                     archive for the archive window, a game folder of 100 MB and 15,000
                     members, no gating
  --size-mb N        size of the game-like tree (default 500)
  --small-count N    number of small files (default 20000)
  --pairs N          measured pairs per comparison (default 5)
  --member-mb N      size of the big member for the memory figures (default 1024)
  --window-count N   entries of the archive window's archive (default 100000)
  --folder-mb N      size of the game folder's members, all archives (default 2048)
  --folder-count N   members of the game folder (default 300000)
  --folder-archives N  archives of the game folder (default 30)
  --no-gate          print the figures but exit 0 even when a target is missed
  --keep             keep the generated trees for the next run (same work directory)
  --only LIST        measure only these, comma-separated: pack, unpack, rle_pack, replace,
                     undo, record, small_pack, small_unpack, window_unpack, memory,
                     archive_window, folder, sound_start
  -v, --verbose      show every measured time on standard error
environment:
  KELVORN_BENCH_DIR     work directory (default ${TMPDIR:-/tmp}/kelvorn-bench)
  KELVORN_CLI           kelvorn-cli to measure (default build/cli/kelvorn-cli)
  KELVORN_WINDOW_BENCH  the window's unpack driver (default build/bench/kelvorn-window-bench);
                        the window comparison is left out when it is missing
  KELVORN_ARCHIVE_WINDOW_BENCH  the archive window's driver (default
                        build/bench/kelvorn-archive-window-bench); left out when missing
  KELVORN_FOLDER_WINDOW_BENCH  the folder window's driver (default
                        build/bench/kelvorn-folder-window-bench); left out when missing
  KELVORN_SOUND_PLAY    the sound output's player (default build/tests/sound/sound-play); the
                        sound's start is left out when it or PulseAudio is missing
Exit status: 0 when every target is met (or with --quick/--no-gate), 1 when one is missed,
2 when a round trip or a command fails.
EOF
}

ROOT=$(cd "$(dirname "$0")/.." && pwd)
SIZE_MB=500
SMALL_COUNT=20000
PAIRS=5
MEMBER_MB=1024
WINDOW_COUNT=100000
FOLDER_MB=2048
FOLDER_COUNT=300000
FOLDER_ARCHIVES=30
GATE=1
KEEP=0
ONLY=
VERBOSE=0
while (($#)); do
    case $1 in
        --quick) SIZE_MB=50 PAIRS=3 MEMBER_MB=64 WINDOW_COUNT=20000 FOLDER_MB=100 FOLDER_COUNT=15000 GATE=0 ;;
        --size-mb) SIZE_MB=$2; shift ;;
        --small-count) SMALL_COUNT=$2; shift ;;
        --pairs) PAIRS=$2; shift ;;
        --member-mb) MEMBER_MB=$2; shift ;;
        --window-count) WINDOW_COUNT=$2; shift ;;
        --folder-mb) FOLDER_MB=$2; shift ;;
        --folder-count) FOLDER_COUNT=$2; shift ;;
        --folder-archives) FOLDER_ARCHIVES=$2; shift ;;
        --no-gate) GATE=0 ;;
        --keep) KEEP=1 ;;
        --only) ONLY=$2; shift ;;
        -v | --verbose) VERBOSE=1 ;;
        -h | --help) usage; exit 0 ;;
        *) usage >&2; exit 2 ;;
    esac
    shift
done

CLI=${KELVORN_CLI:-$ROOT/build/cli/kelvorn-cli}
WINDOW=${KELVORN_WINDOW_BENCH:-$ROOT/build/bench/kelvorn-window-bench}
AWINDOW=${KELVORN_ARCHIVE_WINDOW_BENCH:-$ROOT/build/bench/kelvorn-archive-window-bench}
FWINDOW=${KELVORN_FOLDER_WINDOW_BENCH:-$ROOT/build/bench/kelvorn-folder-window-bench}
SOUND=${KELVORN_SOUND_PLAY:-$ROOT/build/tests/sound/sound-play}
WORK=${KELVORN_BENCH_DIR:-${TMPDIR:-/tmp}/kelvorn-bench}
TREES=$WORK/trees
RUN=$WORK/run
TIME=/usr/bin/time

say() { printf '%s\n' "$*" >&2; }
die() { say "bench: $*"; exit 2; }

[[ -x $CLI ]] || die "no kelvorn-cli at $CLI (build first, or set KELVORN_CLI)"
[[ -x $TIME ]] || die "$TIME is missing (Debian package 'time')"
command -v python3 >/dev/null || die "python3 is missing"

mkdir -p "$WORK"
# What Kelvorn keeps for the user (the history of every edit) goes to a folder of the run's own,
# never to the user's.
export XDG_STATE_HOME=$RUN/state
unset KELVORN_HISTORY_BUDGET
cleanup() {
    rm -rf -- "$RUN"
    if ((KEEP == 0)); then
        rm -rf -- "$TREES"
        rmdir -- "$WORK" 2>/dev/null || true
    fi
}
trap cleanup EXIT
rm -rf -- "$RUN"
mkdir -p "$TREES" "$RUN"

# ---- Trees, made once and kept with --keep ----

# tree KIND NAME ARGS...: the directory of a generated tree, generating it when missing.
tree() {
    local kind=$1 name=$2
    shift 2
    local dir=$TREES/$name
    if [[ ! -e $TREES/$name.done ]]; then
        rm -rf -- "$dir"
        say "generating $name ..."
        python3 "$ROOT/bench/gentree.py" "$kind" "$dir" "$@"
        touch "$TREES/$name.done"
    fi
    printf '%s\n' "$dir"
}

warm() { find "$1" -type f -exec cat {} + >/dev/null; }

# ---- Timing ----

# measure NAME: prep_NAME untimed, then run_NAME timed, then check_NAME and clean_NAME untimed
# when there are such; REPEAT times over (default once), the times added up. WALL and CPU
# (user + system, children included) receive the seconds.
# Outputs go as soon as they are checked: written back to disk, they would leave the next runs
# sharing the machine with the disk's work of writing and discarding them.
WALL=0 CPU=0 REPEAT=1
measure() {
    local k wall=0 cpu=0
    for ((k = 0; k < REPEAT; k++)); do
        measure_once "$1"
        wall=$(awk -v a="$wall" -v b="$WALL" 'BEGIN { printf "%.3f", a + b }')
        cpu=$(awk -v a="$cpu" -v b="$CPU" 'BEGIN { printf "%.3f", a + b }')
    done
    WALL=$wall CPU=$cpu
}
measure_once() {
    "prep_$1"
    sync
    local TIMEFORMAT='%3R %3U %3S' real user sys
    { time quiet "run_$1"; } 2>"$RUN/time" || die "$1 failed"
    read -r real user sys <"$RUN/time"
    # A driver that times its own command (the window's) prints the three figures itself.
    if declare -F "self_timed_$1" >/dev/null; then read -r real user sys <"$RUN/stdout"; fi
    WALL=$real CPU=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.3f", u + s }')
    ((VERBOSE == 0)) || say "  $1: $WALL s (user $user s, system $sys s)"
    if declare -F "check_$1" >/dev/null; then "check_$1" || die "$1: round trip differs"; fi
    if declare -F "clean_$1" >/dev/null; then "clean_$1"; fi
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f", (b > 0 ? a / b : 0) }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

# compare LABEL A B: PAIRS pairs of A and B, alternating which runs first; sets RATIO to the
# median of the pairs' wall-time ratios A/B and prints it with the median times. The ratio of
# processor times goes beside it (CPU_RATIO): on a busy machine it shows what the wall times
# blur.
RATIO=0 CPU_RATIO=0
compare() {
    local label=$1 a=$2 b=$3 i wa wb ca cb walls_a=() walls_b=() ratios=() cpu_ratios=()
    # A pair left out: the first runs after a burst of writing come out slow on both sides.
    measure "$a"; measure "$b"
    for ((i = 0; i < PAIRS; i++)); do
        if ((i % 2 == 0)); then
            measure "$a"; wa=$WALL ca=$CPU
            measure "$b"; wb=$WALL cb=$CPU
        else
            measure "$b"; wb=$WALL cb=$CPU
            measure "$a"; wa=$WALL ca=$CPU
        fi
        walls_a+=("$wa") walls_b+=("$wb")
        ratios+=("$(ratio "$wa" "$wb")") cpu_ratios+=("$(ratio "$ca" "$cb")")
    done
    RATIO=$(printf '%.2f' "$(printf '%s\n' "${ratios[@]}" | median)")
    CPU_RATIO=$(printf '%.2f' "$(printf '%s\n' "${cpu_ratios[@]}" | median)")
    printf '%-34s %9.3f s %9.3f s   %s   (cpu %s)\n' "$label" \
        "$(printf '%s\n' "${walls_a[@]}" | median)" "$(printf '%s\n' "${walls_b[@]}" | median)" \
        "$RATIO" "$CPU_RATIO"
}

# ---- What is measured; TREE, REF_JFL, REF_RLE and REF_TAR name the current tree's files ----
# Every program works from the directory that holds the tree (tar's -C), so that all of them
# reach the members by paths of the same depth.

TREE= REF_JFL= REF_RLE= REF_TAR=
base() { basename "$TREE"; }

# Each run that writes an archive out to the disk starts with nothing left to write out, and a
# second later: a file system mounted with "discard" goes on discarding the blocks of the last
# run's archive after sync returns, and the disk's work then slows whichever run comes next.
settle() { sync; sleep 1; }

prep_pack() { rm -f -- "$RUN/k.jfl"; settle; }
run_pack() { (cd "$(dirname "$TREE")" && "$CLI" pack "$(base)" "$RUN/k.jfl"); }
check_pack() { cmp -s "$RUN/k.jfl" "$REF_JFL"; }
clean_pack() { rm -f -- "$RUN/k.jfl"; }

prep_pack_rle() { rm -f -- "$RUN/k.jfl"; settle; }
run_pack_rle() { (cd "$(dirname "$TREE")" && "$CLI" pack "$(base)" "$RUN/k.jfl" --rle); }
check_pack_rle() { cmp -s "$RUN/k.jfl" "$REF_RLE"; }
clean_pack_rle() { rm -f -- "$RUN/k.jfl"; }

prep_tar_c() { rm -f -- "$RUN/t.tar"; settle; }
run_tar_c() { tar cf "$RUN/t.tar" -C "$(dirname "$TREE")" "$(base)"; }
clean_tar_c() { rm -f -- "$RUN/t.tar"; }

# tar with the promise pack gives: the archive on the disk when the command ends.
prep_tar_c_sync() { prep_tar_c; }
run_tar_c_sync() { run_tar_c && sync "$RUN/t.tar"; }
clean_tar_c_sync() { clean_tar_c; }

# The disk's floor for a pack: the archive's own bytes (in the page cache) written to a new file
# and flushed. In blocks of 128 KiB, dd's fastest here: in blocks of 1 MiB the page cache takes
# them in large folios, which a virtual machine's host has to fault in, and dd took three times
# as long.
prep_dd_floor() { rm -f -- "$RUN/d.jfl"; settle; }
run_dd_floor() { dd if="$REF_JFL" of="$RUN/d.jfl" bs=128K conv=fdatasync status=none; }
clean_dd_floor() { rm -f -- "$RUN/d.jfl"; }

prep_unpack() { rm -rf -- "$RUN/uk"; mkdir "$RUN/uk"; }
run_unpack() { (cd "$RUN/uk" && "$CLI" unpack "$REF_JFL" .); }
check_unpack() { diff -r -q "$TREE" "$RUN/uk/$(base)" >&2; }
clean_unpack() { rm -rf -- "$RUN/uk"; }

prep_tar_x() { rm -rf -- "$RUN/ut"; mkdir "$RUN/ut"; }
run_tar_x() { tar xf "$REF_TAR" -C "$RUN/ut"; }
clean_tar_x() { rm -rf -- "$RUN/ut"; }

# The window's Unpack from the click to the last paint; the driver starts the program and its
# windows before it starts its clock.
prep_window() { rm -rf -- "$RUN/uw"; mkdir "$RUN/uw"; }
run_window() { (cd "$RUN/uw" && QT_QPA_PLATFORM=offscreen "$WINDOW" "$REF_JFL" .); }
self_timed_window() { :; }
check_window() { diff -r -q "$TREE" "$RUN/uw/$(base)" >&2; }
clean_window() { rm -rf -- "$RUN/uw"; }

# replace: one 1 MiB member of the tree's archive replaced in place (a copy of the archive made
# untimed), against cp of the same archive followed by a flush of the copy: replace flushes the
# new archive to the disk before it takes the old one's name, and cp with a flush gives the same
# promise. The edited archive must hold the new member and be the old one's size less the old
# member's stored bytes plus the new one's. Replacing a file frees the old one's blocks, and
# the rename is the file system's work on top of the copy. The archive to edit is on disk
# before the clock starts, as an archive a modder edits is, and so is the file cp replaces;
# each run starts with nothing left to write out, and a second later, since a file system
# mounted with "discard" goes on discarding freed blocks after sync returns.
REPLACED= REPLACED_OLD_SIZE=0
prep_replace() { rm -f -- "$RUN/e.jfl"; cp -- "$REF_JFL" "$RUN/e.jfl"; settle; }
run_replace() { "$CLI" replace "$RUN/e.jfl" "$REPLACED" "$RUN/new-member"; }
check_replace() {
    rm -rf -- "$RUN/ex"; mkdir "$RUN/ex"
    quiet "$CLI" extract "$RUN/e.jfl" "$REPLACED" "$RUN/ex" && cmp -s "$RUN/ex/$REPLACED" "$RUN/new-member" &&
        (($(stat -c %s "$RUN/e.jfl") == $(stat -c %s "$REF_JFL") - REPLACED_OLD_SIZE + 1048576 + 8257))
}
clean_replace() { rm -rf -- "$RUN/e.jfl" "$RUN/ex"; }

# undo of that replace (made untimed) against the replace itself: both write the whole archive
# anew and flush it; undo puts back what the replace kept of the old member and the old table,
# and keeps the new ones for a redo, as the replace kept the old.
prep_undo() { prep_replace; quiet run_replace || return 1; settle; }
run_undo() { "$CLI" undo "$RUN/e.jfl"; }
check_undo() { cmp -s "$RUN/e.jfl" "$REF_JFL"; }
clean_undo() { clean_replace; }

# The replace with its history turned off: what recording the change costs.
prep_replace_off() { prep_replace; }
run_replace_off() { KELVORN_HISTORY_BUDGET=0 "$CLI" replace "$RUN/e.jfl" "$REPLACED" "$RUN/new-member"; }
check_replace_off() { check_replace; }
clean_replace_off() { clean_replace; }

# cp onto an earlier copy (the file replaced, its old blocks freed, as replace frees the old
# archive's) and cp to a new file, each flushed to the disk.
prep_cp_over() { [[ -e $RUN/c.jfl ]] || cp -- "$REF_JFL" "$RUN/c.jfl"; settle; }
run_cp_over() { cp -- "$REF_JFL" "$RUN/c.jfl" && sync -- "$RUN/c.jfl"; }
prep_cp_new() { rm -f -- "$RUN/c.jfl"; settle; }
run_cp_new() { cp -- "$REF_JFL" "$RUN/c.jfl" && sync -- "$RUN/c.jfl"; }
clean_cp_new() { rm -f -- "$RUN/c.jfl"; }

# The archive window, through its own behaviour and a driver that shows nothing: the table of
# an archive of many entries shown after opening it, against kelvorn-cli list of it; its
# background check against check --deep; a 16 MiB bitmap previewed against kelvorn-cli
# extract writing it. The driver starts its clock after the program's own start.
WIN_JFL= BMP_JFL=
prep_awin_table() { :; }
prep_list() { :; }
prep_awin_check() { :; }
prep_deep() { :; }
prep_awin_preview() { :; }
run_awin_table() { "$AWINDOW" "$WIN_JFL" --span table; }
self_timed_awin_table() { :; }
run_list() { "$CLI" list "$WIN_JFL"; }
run_awin_check() { "$AWINDOW" "$WIN_JFL" --span check; }
self_timed_awin_check() { :; }
run_deep() { "$CLI" check "$WIN_JFL" --deep; }
run_awin_preview() { "$AWINDOW" "$BMP_JFL" --preview big.bmp --span preview; }
self_timed_awin_preview() { :; }
prep_extract_bmp() { rm -rf -- "$RUN/xb"; mkdir "$RUN/xb"; }
run_extract_bmp() { "$CLI" extract "$BMP_JFL" big.bmp "$RUN/xb"; }
clean_extract_bmp() { rm -rf -- "$RUN/xb"; }

# The game folder: FOLDER_SRC holds each archive's members unpacked (SRC/<path>/), FOLDER_GAME
# the archives (GAME/<path>.jfl); both programs work from the folder that holds both, so their
# paths are alike. NEEDLE lies in a few text members; FOUND lists them ("path/name", sorted) as
# grep finds them.
FOLDER_BASE= FOLDER_SRC= FOLDER_GAME= NEEDLE=kelvorn-bench-needle FOUND=
FOLDER_ARCHIVES_LIST=()
prep_find_text() { :; }
run_find_text() { (cd "$FOLDER_BASE" && "$CLI" find game --text "$NEEDLE"); }
check_find_text() {
    awk 'NR > 1 { sub(/\.jfl$/, "", $1); print $1 "/" $3 }' "$RUN/stdout" | sort | cmp -s - "$FOUND"
}
prep_grep_text() { :; }
run_grep_text() { (cd "$FOLDER_BASE" && LC_ALL=C grep -rlF -- "$NEEDLE" src); }
check_grep_text() { sed 's|^src/||' "$RUN/stdout" | sort | cmp -s - "$FOUND"; }
prep_find_all() { :; }
run_find_all() { (cd "$FOLDER_BASE" && "$CLI" find game); }
prep_list_all() { :; }
run_list_all() {
    local a
    for a in "${FOLDER_ARCHIVES_LIST[@]}"; do "$CLI" list "$a" || return 1; done
}
prep_duplicates() { :; }
run_duplicates() { (cd "$FOLDER_BASE" && "$CLI" duplicates game); }
prep_fwin_table() { :; }
run_fwin_table() { "$FWINDOW" "$FOLDER_GAME" --span table; }
self_timed_fwin_table() { :; }

# quiet CMD...: runs CMD with its output kept back, shown only when it fails.
quiet() { "$@" >"$RUN/stdout" 2>"$RUN/stderr" || { cat "$RUN/stderr" >&2; return 1; }; }

# Reference archives of the current tree, and a checked round trip of each; these runs also
# warm the page cache and the programs.
references() {
    local with_rle=$1
    TREE=$2
    mkdir -p "$RUN/ref"
    REF_JFL=$RUN/ref/$(base).jfl REF_RLE=$RUN/ref/$(base).rle.jfl REF_TAR=$RUN/ref/$(base).tar
    rm -f -- "$REF_JFL" "$REF_RLE" "$REF_TAR"
    warm "$TREE"
    quiet "$CLI" pack "$TREE" "$REF_JFL" || die "pack of $(base) failed"
    quiet tar cf "$REF_TAR" -C "$(dirname "$TREE")" "$(base)" || die "tar cf of $(base) failed"
    prep_unpack; quiet run_unpack || die "unpack of $(base) failed"
    check_unpack || die "$(base): the unpacked tree differs from the original"
    clean_unpack
    prep_tar_x; quiet run_tar_x || die "tar xf of $(base) failed"
    clean_tar_x
    if ((with_rle)); then
        quiet "$CLI" pack "$TREE" "$REF_RLE" --rle || die "pack --rle of $(base) failed"
        prep_unpack  # the archive's base name is the tree's: its name up to the first "."
        quiet "$CLI" unpack "$REF_RLE" "$RUN/uk" || die "unpack of the --rle archive failed"
        check_unpack || die "$(base): the --rle archive unpacks to a different tree"
        clean_unpack
    fi
    warm "$RUN/ref"
}

# ---- Targets ----

MISSED=()
# target KEY LABEL VALUE OP LIMIT: VALUE OP LIMIT must hold (OP is <= or <).
target() {
    local verdict=met
    awk -v v="$3" -v l="$5" -v op="$4" 'BEGIN { exit !(op == "<" ? v < l : v <= l) }' ||
        verdict=MISSED MISSED+=("$1")
    printf '  %-30s %8s %-2s %-6s %s\n' "$2" "$3" "$4" "$5" "$verdict"
}

# ---- The run ----

wanted() { [[ -z $ONLY || ,$ONLY, == *,$1,* ]]; }
R_PACK=n/a R_PACK_DISK=n/a R_PACK_PLAIN=n/a R_REPLACE_CPU=n/a R_UNPACK=n/a R_RLE=n/a R_REPLACE=n/a R_REPLACE_NEW=n/a R_SPACK=n/a R_SUNPACK=n/a R_WINDOW=n/a
R_UNDO=n/a R_RECORD=n/a
R_AW_TABLE=n/a R_AW_CHECK=n/a R_AW_PREVIEW=n/a AW_FILTER=n/a AW_SORT=n/a AW_PEAK=n/a
R_FIND_TEXT=n/a R_FIND_ALL=n/a LIST_ALL_S=n/a DUPS_S=n/a FOLDER_PEAK=n/a
R_FW_TABLE=n/a FW_BACKGROUND=n/a FW_FILTER=n/a FW_PLAIN=n/a FW_FIRST_SORT=n/a FW_SORT=n/a
FW_SLOWEST=n/a FW_SORTED_FILTER=n/a FW_PEAK=n/a
P1=n/a PB=n/a U1=n/a UB=n/a E1=n/a EB=n/a

# The trees only the comparisons asked for need.
GAME= SMALL= game_files=0 game_mib=0
if wanted pack || wanted unpack || wanted rle_pack || wanted replace || wanted undo ||
    wanted record; then
    GAME=$(tree game "game-${SIZE_MB}m" --size-mb "$SIZE_MB")
    game_files=$(find "$GAME" -type f | wc -l)
    game_mib=$(du -sm --apparent-size "$GAME" | cut -f1)
fi
if wanted small_pack || wanted small_unpack || wanted window_unpack; then
    SMALL=$(tree small "small-${SMALL_COUNT}" --count "$SMALL_COUNT")
fi

echo "Kelvorn vs GNU tar: $(nproc) cores, $PAIRS pairs each, medians"
[[ -z $GAME ]] || echo "  tree: $game_mib MiB in $game_files files"
[[ -z $SMALL ]] || echo "  small files: $SMALL_COUNT"
printf '%-34s %11s %11s   %s\n' "" "kelvorn" "other" "ratio"

if wanted pack || wanted unpack || wanted rle_pack || wanted replace || wanted undo || wanted record; then
    references 1 "$GAME"
    if wanted pack; then
        compare "pack, tree (vs tar cf + sync)" pack tar_c_sync; R_PACK=$RATIO
        compare "pack, tree (vs dd: the disk floor)" pack dd_floor; R_PACK_DISK=$RATIO
        compare "pack, tree (vs plain tar cf)" pack tar_c; R_PACK_PLAIN=$RATIO
    fi
    if wanted unpack; then compare "unpack, tree (vs tar xf)" unpack tar_x; R_UNPACK=$RATIO; fi
    if wanted rle_pack; then
        compare "pack --rle, tree (vs tar cf+sync)" pack_rle tar_c_sync; R_RLE=$RATIO
    fi
    if wanted replace || wanted undo || wanted record; then
        # The member in the middle of the table; its stored length from the listing.
        read -r REPLACED REPLACED_OLD_SIZE < <("$CLI" list "$REF_JFL" |
            awk 'NR > 1 { row[NR] = $2 " " ($4 + 1) } END { print row[int((NR + 1) / 2)] }')
        head -c 1048576 /dev/urandom >"$RUN/new-member"
    fi
    if wanted replace; then
        compare "replace 1 MiB (vs cp onto it+sync)" replace cp_over
        R_REPLACE=$RATIO R_REPLACE_CPU=$CPU_RATIO
        rm -f -- "$RUN/c.jfl"
        compare "replace 1 MiB (vs cp, new, +sync)" replace cp_new; R_REPLACE_NEW=$RATIO
    fi
    if wanted undo; then compare "undo of that replace (vs the replace)" undo replace; R_UNDO=$RATIO; fi
    if wanted record; then
        compare "replace, recorded (vs history off)" replace replace_off; R_RECORD=$RATIO
    fi
    rm -rf -- "$RUN/ref" "$RUN/uk" "$RUN/ut" "$RUN/k.jfl" "$RUN/t.tar" "$RUN/new-member"
fi

if wanted small_pack || wanted small_unpack || wanted window_unpack; then
    references 0 "$SMALL"
    if wanted small_pack; then
        compare "pack, small files (vs tar cf+sync)" pack tar_c_sync; R_SPACK=$RATIO
    fi
    if wanted small_unpack; then compare "unpack, small files (vs tar xf)" unpack tar_x; R_SUNPACK=$RATIO; fi
    if ! wanted window_unpack; then
        :
    elif [[ -x $WINDOW ]]; then
        prep_window; quiet run_window || die "the window's unpack failed"
        check_window || die "the window's unpack differs from the original"
        clean_window
        compare "window unpack, small (vs cli)" window unpack; R_WINDOW=$RATIO
    else
        say "no window driver at $WINDOW: the window comparison is left out"
    fi
    rm -rf -- "$RUN/ref" "$RUN/uk" "$RUN/ut" "$RUN/uw" "$RUN/k.jfl" "$RUN/t.tar"
fi

if wanted archive_window; then
    if [[ -x $AWINDOW ]]; then
        WTREE=$(tree small "small-${WINDOW_COUNT}" --count "$WINDOW_COUNT")
        WIN_JFL=$RUN/window.jfl BMP_JFL=$RUN/bitmap.jfl
        quiet "$CLI" pack "$WTREE" "$WIN_JFL" || die "pack of the archive window's archive failed"
        mkdir -p "$RUN/bmp"
        python3 - "$RUN/bmp/big.bmp" <<'PY'
import struct, sys
# 4096 x 4096, 8 bits a pixel, bands of flat colour: a 16 MiB bitmap.
w = h = 4096
palette = b"".join(struct.pack("<BBBB", (i * 7) % 256, (i * 13) % 256, (i * 29) % 256, 0) for i in range(256))
off = 14 + 40 + len(palette)
head = b"BM" + struct.pack("<IHHI", off + w * h, 0, 0, off)
info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 0, w * h, 2835, 2835, 256, 0)
with open(sys.argv[1], "wb") as f:
    f.write(head + info + palette)
    for y in range(h):
        f.write(bytes([y // 16 % 256]) * w)
PY
        quiet "$CLI" pack "$RUN/bmp" "$BMP_JFL" || die "pack of the bitmap failed"
        warm "$RUN/bmp"; cat "$WIN_JFL" "$BMP_JFL" >/dev/null
        compare "archive window table (vs list)" awin_table list; R_AW_TABLE=$RATIO
        compare "archive window check (vs --deep)" awin_check deep; R_AW_CHECK=$RATIO
        # A few tens of milliseconds each: ten in a row make one figure of each pair.
        REPEAT=10
        compare "16 MiB preview x10 (vs extract)" awin_preview extract_bmp
        R_AW_PREVIEW=$RATIO REPEAT=1
        figures=()
        for ((i = 0; i < PAIRS; i++)); do figures+=("$("$AWINDOW" "$WIN_JFL")"); done
        pick() { printf '%s\n' "${figures[@]}" | sed -n "s/.*$1=\([0-9.]*\).*/\1/p" | median; }
        AW_FILTER=$(pick filter_ms) AW_SORT=$(pick sort_ms)
        AW_PEAK=$(awk -v k="$(pick peak_kib)" 'BEGIN { printf "%.1f", k / 1024 }')
        printf '%-34s %9s ms\n' "filter keystroke, $WINDOW_COUNT rows" "$AW_FILTER" \
            "sort by name, $WINDOW_COUNT rows" "$AW_SORT"
        printf '%-34s %9s MiB\n' "archive window, peak memory" "$AW_PEAK"
        rm -rf -- "$RUN/bmp" "$WIN_JFL" "$BMP_JFL"
    else
        say "no archive window driver at $AWINDOW: its figures are left out"
    fi
fi

if wanted folder; then
    name="folder-${FOLDER_MB}m-${FOLDER_COUNT}-${FOLDER_ARCHIVES}"
    FOLDER_BASE=$TREES/$name
    FOLDER_SRC=$FOLDER_BASE/src FOLDER_GAME=$FOLDER_BASE/game
    if [[ ! -e $TREES/$name.done ]]; then
        rm -rf -- "$FOLDER_BASE"
        say "generating $name ..."
        python3 "$ROOT/bench/gentree.py" folder "$FOLDER_SRC" --size-mb "$FOLDER_MB" \
            --count "$FOLDER_COUNT" --archives "$FOLDER_ARCHIVES" --needle "$NEEDLE"
        while read -r rel; do
            mkdir -p "$FOLDER_GAME/$(dirname "$rel")"
            quiet "$CLI" pack "$FOLDER_SRC/$rel" "$FOLDER_GAME/$rel.jfl" || die "pack of $rel failed"
        done < <(cd "$FOLDER_SRC" && find . -mindepth 1 -type d -name 'pack*' | sed 's|^\./||' | sort)
        touch "$TREES/$name.done"
    fi
    mapfile -t FOLDER_ARCHIVES_LIST < <(find "$FOLDER_GAME" -name '*.jfl' | sort)
    folder_members=$(find "$FOLDER_SRC" -type f | wc -l)
    folder_mib=$(du -sm --apparent-size "$FOLDER_GAME" | cut -f1)
    warm "$FOLDER_SRC"; warm "$FOLDER_GAME"
    FOUND=$RUN/found
    (cd "$FOLDER_BASE" && LC_ALL=C grep -rlF -- "$NEEDLE" src) | sed 's|^src/||' | sort >"$FOUND" || true
    [[ -s $FOUND ]] || die "the game folder holds no member with \"$NEEDLE\""
    echo "  game folder: ${#FOLDER_ARCHIVES_LIST[@]} archives, $folder_mib MiB, $folder_members members, $(wc -l <"$FOUND") holding the text"
    compare "find --text (vs grep -rlF)" find_text grep_text; R_FIND_TEXT=$RATIO
    compare "find, every member (vs list each)" find_all list_all; R_FIND_ALL=$RATIO
    walls=() dups=()
    for ((i = 0; i < PAIRS; i++)); do
        measure list_all; walls+=("$WALL")
        measure duplicates; dups+=("$WALL")
    done
    LIST_ALL_S=$(printf '%s\n' "${walls[@]}" | median) DUPS_S=$(printf '%s\n' "${dups[@]}" | median)
    printf '%-34s %9.3f s\n' "list of every archive" "$LIST_ALL_S" "duplicates" "$DUPS_S"
    peaks=()
    for what in "find game --text $NEEDLE" "find game" "duplicates game"; do
        # shellcheck disable=SC2086 # the words of the command
        (cd "$FOLDER_BASE" && $TIME -f %M -o "$RUN/folder.kib" "$CLI" $what >/dev/null 2>&1) ||
            die "kelvorn-cli $what failed"
        peaks+=("$(tail -n1 "$RUN/folder.kib")")
    done
    FOLDER_PEAK=$(mib "$(printf '%s\n' "${peaks[@]}" | sort -n | tail -n1)")
    printf '%-34s %9s MiB (find --text %s, find %s, duplicates %s)\n' "game folder, peak memory" \
        "$FOLDER_PEAK" "$(mib "${peaks[0]}")" "$(mib "${peaks[1]}")" "$(mib "${peaks[2]}")"
    # The folder window, through its own behaviour and a view that shows nothing: its table
    # against list of each archive, then one run for its other figures.
    if [[ -x $FWINDOW ]]; then
        compare "folder window table (vs list each)" fwin_table list_all; R_FW_TABLE=$RATIO
        figures=()
        for ((i = 0; i < PAIRS; i++)); do figures+=("$("$FWINDOW" "$FOLDER_GAME")"); done
        pick() { printf '%s\n' "${figures[@]}" | sed -n "s/.*$1=\([0-9.]*\).*/\1/p" | median; }
        FW_BACKGROUND=$(pick background) FW_FILTER=$(pick " filter_ms") FW_PLAIN=$(pick plain_ms)
        FW_FIRST_SORT=$(pick first_sort_ms) FW_SORT=$(pick " sort_ms")
        FW_SLOWEST=$(printf '%s\n' "${figures[@]}" | sed -n 's/.*slowest_sort=\([^ ]*\).*/\1/p' |
            sort | uniq -c | sort -rn | awk 'NR == 1 { print $2 }')
        FW_SORTED_FILTER=$(pick sorted_filter_ms) FW_PEAK=$(mib "$(pick peak_kib)")
        printf '%-34s %9.3f s\n' "folder window: copies and check" "$FW_BACKGROUND"
        printf '%-34s %9s ms\n' "folder window: filter \"*1*\"" "$FW_FILTER" \
            "folder window: filter \"123\"" "$FW_PLAIN" \
            "folder window: first sort by name" "$FW_FIRST_SORT" \
            "folder window: slowest other sort" "$FW_SORT ($FW_SLOWEST)" \
            "folder window: filter, sorted" "$FW_SORTED_FILTER"
        printf '%-34s %9s MiB\n' "folder window, peak memory" "$FW_PEAK"
    else
        say "no folder window driver at $FWINDOW: its figures are left out"
    fi
fi

SOUND_START=n/a SOUND_DECODE=n/a
if wanted sound_start; then
    if [[ -x $SOUND ]] && command -v pulseaudio >/dev/null && command -v pactl >/dev/null; then
        figures=$("$ROOT/bench/sound-start.sh" "$RUN/sound" "$SOUND" "$PAIRS") ||
            die "the sound's start could not be measured"
        SOUND_START=$(sed -n 's/.*started_ms=\([0-9.]*\).*/\1/p' <<<"$figures")
        SOUND_DECODE=$(sed -n 's/.*decode_ms=\([0-9.]*\).*/\1/p' <<<"$figures")
        printf '%-34s %9s ms\n' "10 MB sound, decoded (worker)" "$SOUND_DECODE" \
            "10 MB sound, Play to playing" "$SOUND_START"
        rm -rf -- "$RUN/sound"
    else
        say "no sound player at $SOUND or no PulseAudio: the sound's start is left out"
    fi
fi

# Peak resident memory (KiB) of pack and unpack of a one-member directory.
peak() {
    local dir=$1 name
    name=$(basename "$dir")
    rm -rf -- "$RUN/mem"; mkdir -p "$RUN/mem/out"
    $TIME -f %M -o "$RUN/mem/pack.kib" "$CLI" pack "$dir" "$RUN/mem/$name.jfl" >/dev/null 2>&1 ||
        die "pack of $name failed"
    $TIME -f %M -o "$RUN/mem/unpack.kib" "$CLI" unpack "$RUN/mem/$name.jfl" "$RUN/mem/out" >/dev/null 2>&1 ||
        die "unpack of $name failed"
    diff -r -q "$dir" "$RUN/mem/out/$name" >&2 || die "$name: the round trip differs"
    # An edit copies every member it leaves alone through: here the whole member.
    printf 'x' >"$RUN/mem/extra"
    $TIME -f %M -o "$RUN/mem/edit.kib" "$CLI" add "$RUN/mem/$name.jfl" "$RUN/mem/extra" >/dev/null 2>&1 ||
        die "add to $name.jfl failed"
    PEAK_PACK=$(tail -n1 "$RUN/mem/pack.kib") PEAK_UNPACK=$(tail -n1 "$RUN/mem/unpack.kib")
    PEAK_EDIT=$(tail -n1 "$RUN/mem/edit.kib")
    rm -rf -- "$RUN/mem"
}

if wanted memory; then
    peak "$(tree member member-1m --size-mb 1)"
    P1=$PEAK_PACK U1=$PEAK_UNPACK E1=$PEAK_EDIT
    peak "$(tree member "member-${MEMBER_MB}m" --size-mb "$MEMBER_MB")"
    PB=$PEAK_PACK UB=$PEAK_UNPACK EB=$PEAK_EDIT
    echo "peak memory (MiB)                   1 MiB member  $MEMBER_MB MiB member"
    printf '  %-32s %12s %12s\n' pack "$(mib "$P1")" "$(mib "$PB")" unpack "$(mib "$U1")" "$(mib "$UB")" \
        "edit (add)" "$(mib "$E1")" "$(mib "$EB")"
fi

echo "targets:"
[[ $R_PACK == n/a ]] || target pack "pack, tree vs tar + sync" "$R_PACK" "<=" 0.50
[[ $R_PACK_DISK == n/a ]] || target pack_vs_disk "pack, tree vs the disk's floor" "$R_PACK_DISK" "<=" 1.15
[[ $R_UNPACK == n/a ]] || target unpack "unpack, tree" "$R_UNPACK" "<=" 0.50
[[ $R_SPACK == n/a ]] || target small_pack "pack, small files vs tar + sync" "$R_SPACK" "<=" 0.75
[[ $R_SUNPACK == n/a ]] || target small_unpack "unpack, small files" "$R_SUNPACK" "<=" 0.90
[[ $R_RLE == n/a ]] || target rle_pack "pack --rle, tree vs tar + sync" "$R_RLE" "<=" 1.00
[[ $R_WINDOW == n/a ]] || target window_unpack "window unpack vs cli" "$R_WINDOW" "<=" 1.30
[[ $R_REPLACE == n/a ]] || target replace "replace vs cp onto it + sync" "$R_REPLACE" "<=" 1.05
[[ $R_UNDO == n/a ]] || target undo "undo vs the replace" "$R_UNDO" "<=" 1.10
[[ $R_RECORD == n/a ]] || target record "replace recorded vs not" "$R_RECORD" "<=" 1.05
[[ $R_AW_TABLE == n/a ]] || target archive_window "archive window table vs list" "$R_AW_TABLE" "<=" 1.00
[[ $R_AW_CHECK == n/a ]] || target archive_window "archive window check vs deep" "$R_AW_CHECK" "<=" 1.10
[[ $R_AW_PREVIEW == n/a ]] || target archive_window "bitmap preview vs extract" "$R_AW_PREVIEW" "<=" 2.00
[[ $AW_FILTER == n/a ]] || target archive_window "filter keystroke (ms)" "$AW_FILTER" "<=" 50
[[ $AW_SORT == n/a ]] || target archive_window "sort by name (ms)" "$AW_SORT" "<=" 50
[[ $AW_PEAK == n/a ]] || target archive_window "archive window memory (MiB)" "$AW_PEAK" "<" 64
[[ $R_FIND_TEXT == n/a ]] || target folder "find --text vs grep -rlF" "$R_FIND_TEXT" "<=" 1.00
[[ $FOLDER_PEAK == n/a ]] || target folder "game folder memory (MiB)" "$FOLDER_PEAK" "<" 128
[[ $R_FW_TABLE == n/a ]] || target folder "folder window table vs list" "$R_FW_TABLE" "<=" 1.00
[[ $FW_FILTER == n/a ]] || target folder "folder filter keystroke (ms)" "$FW_FILTER" "<=" 50
[[ $FW_SORT == n/a ]] || target folder "folder sort (ms)" \
    "$(awk -v a="$FW_FIRST_SORT" -v b="$FW_SORT" 'BEGIN { print (a > b ? a : b) }')" "<=" 50
[[ $FW_PEAK == n/a ]] || target folder "folder window memory (MiB)" "$FW_PEAK" "<" 128
[[ $SOUND_START == n/a ]] || target sound_start "10 MB sound, start (ms)" "$SOUND_START" "<=" 100
PEAK_P=n/a PEAK_U=n/a PEAK_E=n/a
if [[ $P1 != n/a ]]; then
    peak_max=$(printf '%s\n' "$P1" "$PB" "$U1" "$UB" "$E1" "$EB" | sort -n | tail -n1)
    target peak "peak memory (MiB)" "$(awk -v k="$peak_max" 'BEGIN { printf "%.2f", k / 1024 }')" "<" 16
    # "The same" for both member sizes: within 1 MiB of each other.
    target peak_growth "peak growth, pack (MiB)" "$(mib $((PB > P1 ? PB - P1 : P1 - PB)))" "<=" 1.0
    target peak_growth "peak growth, unpack (MiB)" "$(mib $((UB > U1 ? UB - U1 : U1 - UB)))" "<=" 1.0
    target peak_growth "peak growth, edit (MiB)" "$(mib $((EB > E1 ? EB - E1 : E1 - EB)))" "<=" 1.0
    PEAK_P="$(mib "$P1")/$(mib "$PB")MiB" PEAK_U="$(mib "$U1")/$(mib "$UB")MiB"
    PEAK_E="$(mib "$E1")/$(mib "$EB")MiB"
fi

verdict=met
((${#MISSED[@]} == 0)) || verdict="missed:$(IFS=,; echo "${MISSED[*]}")"
echo "RESULT tree=${game_mib}MiB/${game_files} small=${SMALL_COUNT} pack=$R_PACK pack_vs_disk=$R_PACK_DISK" \
    "pack_vs_plain_tar=$R_PACK_PLAIN unpack=$R_UNPACK" \
    "small_pack=$R_SPACK small_unpack=$R_SUNPACK rle_pack=$R_RLE replace=$R_REPLACE" \
    "replace_cpu=$R_REPLACE_CPU replace_vs_new_cp=$R_REPLACE_NEW undo=$R_UNDO record=$R_RECORD" \
    "window_unpack=$R_WINDOW peak_pack=$PEAK_P peak_unpack=$PEAK_U peak_edit=$PEAK_E" \
    "aw_table=$R_AW_TABLE aw_check=$R_AW_CHECK aw_preview=$R_AW_PREVIEW aw_filter_ms=$AW_FILTER" \
    "aw_sort_ms=$AW_SORT aw_peak=${AW_PEAK}MiB aw_entries=$WINDOW_COUNT" \
    "find_text=$R_FIND_TEXT find_all_vs_list=$R_FIND_ALL list_all_s=$LIST_ALL_S duplicates_s=$DUPS_S" \
    "folder_peak=${FOLDER_PEAK}MiB folder=${FOLDER_ARCHIVES}/${FOLDER_MB}MiB/${FOLDER_COUNT}" \
    "fw_table=$R_FW_TABLE fw_background_s=$FW_BACKGROUND fw_filter_ms=$FW_FILTER" \
    "fw_plain_ms=$FW_PLAIN fw_first_sort_ms=$FW_FIRST_SORT fw_sort_ms=$FW_SORT" \
    "fw_sorted_filter_ms=$FW_SORTED_FILTER fw_peak=${FW_PEAK}MiB" \
    "sound_start_ms=$SOUND_START sound_decode_ms=$SOUND_DECODE" \
    "member=1/${MEMBER_MB}MiB roundtrip=ok targets=$verdict"
((GATE == 0 || ${#MISSED[@]} == 0)) || exit 1
