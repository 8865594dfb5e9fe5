#!/usr/bin/env bash
# Runs one test program of the sanitizer build, and runs it once more when
# LeakSanitizer's own tracer crashed while it stopped the process's threads at
# exit ("Tracer caught signal 11 ... LeakSanitizer has encountered a fatal
# error"), in the program or in a game it started. Then the tool failed, not
# the code under test. A run with a leak report, an AddressSanitizer report or
# undefined behaviour is never run again: its output and status stand.
#     rerun_if_leak_checker_crashed.sh PROGRAM [ARGUMENTS...]
set -uo pipefail

out="$(mktemp)"
err="$(mktemp)"
trap 'rm -f "$out" "$err"' EXIT

run_once() {
    # stdout streams as it comes (test discovery reads it); stderr follows it.
    "$@" 2>"$err" | tee "$out"
    status=${PIPESTATUS[0]}
    cat "$err" >&2
}

only_the_leak_checker_crashed() {
    grep -q "LeakSanitizer has encountered a fatal error" "$out" "$err" &&
        ! grep -q -e "ERROR: LeakSanitizer: detected memory leaks" \
                  -e "ERROR: AddressSanitizer" \
                  -e "runtime error:" "$out" "$err"
}

run_once "$@"
if [ "$status" -ne 0 ] && only_the_leak_checker_crashed; then
    echo "--- LeakSanitizer's tracer crashed at exit; the program runs once more ---" >&2
    run_once "$@"
fi
exit "$status"
