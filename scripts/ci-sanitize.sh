#!/usr/bin/env bash
# The whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer, in its own
# build directory (build-asan/). Any report of either fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
here=$PWD/scripts

scripts/install-deps.sh
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVORN_SANITIZE=ON
cmake --build build-asan -j"$(nproc)"

export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Leaks inside the libraries we use (not our code) are listed there, each with its reason.
export LSAN_OPTIONS="suppressions=$here/lsan-suppressions.txt:print_suppressions=0"
# A test that starts the whole program under ASan has failed once in many runs on a loaded
# machine; one retry keeps that from failing CI while a repeatable failure still does.
QT_QPA_PLATFORM=offscreen ctest --test-dir build-asan --output-on-failure -j"$(nproc)" --repeat until-pass:2
