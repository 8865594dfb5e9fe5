#!/usr/bin/env bash
# The same set-up as run.sh, then every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/setup.sh" --with-tests
cd "$root/build"
# Audio tests never need a sound card or server.
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
ctest --output-on-failure --parallel "$(nproc)" --timeout 900

# Second pass: a Debug build (no optimiser, assertions on), where a fault that
# the optimiser hides shows (two types of one name in one program did), and
# every test but the end-to-end match and the damaged-file start-ups (the real
# program under wall-clock limits, which an unoptimised build overruns), in build-debug.
FUSEWICK_BUILD_DIR="$root/build-debug" FUSEWICK_CMAKE_ARGS="-DCMAKE_BUILD_TYPE=Debug -DFUSEWICK_BENCH=OFF" \
  "$root/scripts/setup.sh"
cd "$root/build-debug"
ctest --output-on-failure --parallel "$(nproc)" --timeout 900 --label-exclude realgame

# Third pass: the whole suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer, in build-asan (no benchmarks).
FUSEWICK_BUILD_DIR="$root/build-asan" FUSEWICK_CMAKE_ARGS="-DFUSEWICK_SANITIZE=ON -DFUSEWICK_BENCH=OFF" \
  "$root/scripts/setup.sh" --with-tests
cd "$root/build-asan"
"$root/tests/robustness/sanitized.sh" ctest --output-on-failure --parallel "$(nproc)" --timeout 900

# A short run of every fuzz target.
"$root/fuzz/run.sh" 30
