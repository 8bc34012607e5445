#!/usr/bin/env bash
# The engine's, kelvorn-cli's and the windows' own logic's suites (ui/core) built with
# AddressSanitizer and UndefinedBehaviorSanitizer, in their own build directory (build-asan/).
# Any report of either fails the run. The toolkit views and the windows driven on a display
# are left to the plain build's suite: under the sanitizers they took as long again as
# everything else here, and what they run of ours beyond the views is the same logic.
set -euo pipefail
cd "$(dirname "$0")/.."
here=$PWD/scripts

scripts/install-deps.sh
# -O1 and line tables, as the sanitizers' own advice has it: half the compile time of -O2 -g,
# with every report's stack still named by file and line.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVORN_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
cmake --build build-asan -j"$(nproc)" --target engine_tests cli_tests ui_core_tests

export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Leaks inside the libraries we use (not our code) are listed there, each with its reason.
export LSAN_OPTIONS="suppressions=$here/lsan-suppressions.txt:print_suppressions=0"
# A test that starts the whole program under ASan has failed once in many runs on a loaded
# machine; one retry keeps that from failing CI while a repeatable failure still does.
# The suites not built register a placeholder test (..._NOT_BUILT); the scripts drive programs
# that are not built here either.
QT_QPA_PLATFORM=offscreen ctest --test-dir build-asan --output-on-failure -j"$(nproc)" \
  --repeat until-pass:2 -E '^(ui|sound|tools)\.|_NOT_BUILT$'

