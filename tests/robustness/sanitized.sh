#!/usr/bin/env bash
# Runs a command of the sanitizer build (build-asan) with the sanitizers'
# settings: undefined behaviour stops the program, LeakSanitizer ignores the
# system libraries listed in lsan.supp, and libraries opened at run time stay
# loaded so that leaks are checked against them (KeepLibrariesLoaded.c).
#     tests/robustness/sanitized.sh ctest --output-on-failure
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${FUSEWICK_SANITIZE_BUILD_DIR:-$here/../../build-asan}"
keep="$build/tests/robustness/libkeep_libraries_loaded.so"
[ -f "$keep" ] || { echo "missing $keep: build $build with -DFUSEWICK_SANITIZE=ON first" >&2; exit 1; }
# The preloaded library comes before the ASan runtime; it has no code ASan needs to see first.
export ASAN_OPTIONS="verify_asan_link_order=0:detect_leaks=1:${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0:${LSAN_OPTIONS:-}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:${UBSAN_OPTIONS:-}"
export LD_PRELOAD="$keep${LD_PRELOAD:+:$LD_PRELOAD}"
exec "$@"
