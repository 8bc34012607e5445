#!/usr/bin/env bash
# The benchmark at its CI size (a 50 MB tree), on the build that scripts/test.sh made.
# It prints the figures; noisy timings are not a gate, but a failed round trip is.
set -euo pipefail
cd "$(dirname "$0")/.."
[[ -d build ]] || cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
exec bench/run.sh --quick "$@"
