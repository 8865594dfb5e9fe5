#!/usr/bin/env bash
# The long soak of the real program: FRAMES frames (a million unless given) of
# random play with random frame durations, the test RobustSoak.DISABLED_LongRandomPlay,
# split over RUNS processes side by side (the number of cores unless given, at
# most 16), each one continuous run from its own seed. Prints every run's
# figures and the totals; exits with 1 when a run broke a rule.
#     bench/soak.sh                 a million frames
#     bench/soak.sh 200000 4
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
frames="${1:-1000000}"
cores="$(nproc)"
runs="${2:-$((cores < 16 ? cores : 16))}"
tests="$root/build/tests/robustness/robustness_tests"
[ -x "$tests" ] || "$root/scripts/setup.sh"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT
pids=()
for ((run = 0; run < runs; ++run)); do
  share=$((frames / runs + (run < frames % runs ? 1 : 0)))
  FUSEWICK_SOAK_FRAMES="$share" FUSEWICK_SOAK_SEED="$((19700101 + run))" \
    "$tests" --gtest_also_run_disabled_tests --gtest_filter=RobustSoak.DISABLED_LongRandomPlay \
    >"$logs/$run.log" 2>&1 &
  pids+=($!)
done
failed=0
for ((run = 0; run < runs; ++run)); do
  wait "${pids[$run]}" || { failed=1; echo "run $run failed:"; grep -v '^\[' "$logs/$run.log" | head -20; }
done

grep -h '^soak:' "$logs"/*.log
awk '/^soak:/ { frames += $2; seconds = ($5 > seconds ? $5 : seconds); started += $7; ended += $10;
                matches += $12; if ($16 > longest) longest = $16; if ($20 > growth) growth = $20 }
     END { printf "total: %d frames in %.1f s (%d runs side by side), %d rounds started, %d ended, %d matches, " \
                  "longest round %d frames, largest heap growth %d bytes\n",
                  frames, seconds, '"$runs"', started, ended, matches, longest, growth }' "$logs"/*.log
exit "$failed"
