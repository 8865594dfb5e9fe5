#!/usr/bin/env bash
# The same set-up as run.sh, then every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/setup.sh" --with-tests
cd "$root/build"
# Audio tests never need a sound card or server.
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
ctest --output-on-failure --parallel "$(nproc)" --timeout 900

# Second pass: the whole suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer, in build-asan (no benchmarks).
FUSEWICK_BUILD_DIR="$root/build-asan" FUSEWICK_CMAKE_ARGS="-DFUSEWICK_SANITIZE=ON -DFUSEWICK_BENCH=OFF" \
  "$root/scripts/setup.sh" --with-tests
cd "$root/build-asan"
"$root/tests/robustness/sanitized.sh" ctest --output-on-failure --parallel "$(nproc)" --timeout 900

# A short run of every fuzz target.
"$root/fuzz/run.sh" 30
