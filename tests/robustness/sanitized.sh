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
# GCC 12's runtime guesses the bounds of a library's thread-local block from
# the words before it, a layout of old C libraries; where a block happens to
# start 16 bytes into a page, LeakSanitizer then scans a made-up range at exit
# and its tracer crashes ("DTLS 13 at 0x...d5a-0x1800001e5c"). Those blocks are
# heap blocks the thread's own records point to, so leaks are still checked
# through them without the guess.
export ASAN_OPTIONS="verify_asan_link_order=0:detect_leaks=1:intercept_tls_get_addr=0:${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0:${LSAN_OPTIONS:-}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:${UBSAN_OPTIONS:-}"
# With no session bus named, libdbus (which SDL opens) forks to autolaunch
# one. A forked child of a sanitized program can wait for ever in the
# sanitizer's allocator, whose lock another thread held at the fork (seen in
# a damaged start-up: the orphaned child stuck in malloc under opendir, the
# game never showing its window). No test needs a session bus: name one that
# is not there, so that nothing is forked.
export DBUS_SESSION_BUS_ADDRESS="${DBUS_SESSION_BUS_ADDRESS:-unix:path=/nonexistent/fusewick-no-session-bus}"
export LD_PRELOAD="$keep${LD_PRELOAD:+:$LD_PRELOAD}"
exec "$@"
