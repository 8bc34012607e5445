#!/usr/bin/env bash
# Builds the archive fuzz target (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) into build-fuzz/ and runs it for a bounded time, starting from the
# seed archives in fuzz/corpus/. Exits non-zero on a finding; the input that caused it is kept
# in build-fuzz/findings/.
#
#   scripts/ci-fuzz.sh [seconds]        default 90 (or KELVORN_FUZZ_SECONDS)
#
# Inputs the fuzzer finds interesting collect in build-fuzz/corpus/, so a later run goes on
# from where this one stopped. Extra libFuzzer flags can follow the seconds, e.g.
#   scripts/ci-fuzz.sh 3600 -jobs=4 -workers=4
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-${KELVORN_FUZZ_SECONDS:-90}}
shift || true

scripts/install-deps.sh
cmake -S fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-fuzz -j"$(nproc)"

mkdir -p build-fuzz/corpus build-fuzz/findings
# The target writes a scratch directory per input; a RAM disk makes that cheap.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# -malloc_limit_mb: the largest table a 4 KB input can hold is a few KB and a stream buffer is
# 256 KB, so any single allocation past this limit was sized from an unchecked field.
build-fuzz/fuzz_archive \
  -max_total_time="$seconds" -max_len=4096 -timeout=10 \
  -rss_limit_mb=1024 -malloc_limit_mb=64 \
  -dict=fuzz/archive.dict -artifact_prefix=build-fuzz/findings/ -print_final_stats=1 \
  "$@" build-fuzz/corpus fuzz/corpus
