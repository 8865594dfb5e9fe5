#!/usr/bin/env bash
# Runs every fuzz target (or the ones named: scene, ase, md2, level, replay, settings) side by
# side for SECONDS each (default 30), then prints per target the executions,
# the coverage and the findings.
#     fuzz/run.sh 600          ten minutes each
#     fuzz/run.sh 60 md2 ase
#
# The targets are built in build-fuzz (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer). Seeds: the data tool's output in build/game
# (built first when missing), the small seeds in fuzz/seeds/<target> and the
# regression inputs of the tests in tests/robustness/inputs/<target>. The
# corpora grow in build-fuzz/corpus/<target> from run to run; a finding is
# written to build-fuzz/findings/<target>/ and stops that target. Each input
# may use 2 GB and 10 seconds. Exits with 1 when a target found something.
set -euo pipefail
seconds="${1:-30}"
shift || true
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-fuzz"
game="$root/build/game"

[ -f "$game/models/scene.geo" ] || "$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DFUSEWICK_FUZZ=ON -DFUSEWICK_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzzers --parallel "$(nproc)" >/dev/null

# The data tool's files each target starts from, and its longest input in
# bytes: long enough for a quadratic cost to show, short enough for thousands
# of executions a second. The arena is too long whole, so its seed keeps all
# groups and every 20th face.
declare -A generated=([ase]="kockas.ase kockav.ase" [md2]="bomba.md2" [level]="level.txt")
declare -A max_len=([scene]=65536 [ase]=65536 [md2]=32768 [level]=1024 [replay]=16384 [settings]=4096)
targets=(scene ase md2 level replay settings)
(($#)) && targets=("$@")

# The scene file's header lines and groups, and every `every`th face renumbered.
thin_scene() {
  awk -v every="$1" '
    NR <= 3 { header[NR] = $0; next }
    $1 == "Face" { inFace = 1; keep = (seen++ % every == 0); if (keep) out = out $0 "\n"; next }
    inFace && $1 == "Index" { if (keep) out = out " Index " kept++ "\n"; next }
    !inFace || keep { out = out $0 "\n" }
    END { print header[1]; print header[2]; print "NumFaces " kept; printf "%s", out }'
}

# The targets work in a temporary folder each: in memory where there is /dev/shm.
[ -d /dev/shm ] && export TMPDIR=/dev/shm
# Shorter allocation stacks than the default 30 frames: several times the
# executions on inputs that build large octrees.
export ASAN_OPTIONS="${ASAN_OPTIONS:-malloc_context_size=8}"
marker="$build/fuzz-run-start"
touch "$marker"
pids=()
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  seeds="$build/seeds/$target"
  findings="$build/findings/$target"
  rm -rf "$seeds"
  mkdir -p "$corpus" "$seeds" "$findings" "$build/logs"
  for file in ${generated[$target]:-}; do cp "$game/models/$file" "$seeds/"; done
  [ "$target" != scene ] || thin_scene 20 <"$game/models/scene.geo" >"$seeds/arena.geo"
  extra=()
  [ -f "$root/fuzz/$target.dict" ] && extra+=("-dict=$root/fuzz/$target.dict")
  for dir in "$root/fuzz/seeds/$target" "$root/tests/robustness/inputs/$target"; do
    [ -d "$dir" ] && extra+=("$dir")
  done
  "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
    -max_len="${max_len[$target]}" -print_final_stats=1 -artifact_prefix="$findings/" \
    "$corpus" "$seeds" "${extra[@]}" >"$build/logs/$target.log" 2>&1 &
  pids+=($!)
done

failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done

printf '%-7s %12s %8s %9s %9s %8s  %s\n' target executions exec/s coverage features corpus findings
for target in "${targets[@]}"; do
  log="$build/logs/$target.log"
  stat() { sed -n "s/^stat::$1: *//p" "$log" | tail -1; }
  last="$(grep -E '^#[0-9]+.*cov: ' "$log" | tail -1 || true)"
  field() { sed -n "s/.* $1: \([0-9]*\).*/\1/p" <<<"$last"; }
  new_findings="$(find "$build/findings/$target" -type f -newer "$marker" | sort)"
  printf '%-7s %12s %8s %9s %9s %8s  %s\n' "$target" "$(stat number_of_executed_units)" \
    "$(stat average_exec_per_sec)" "$(field cov)" "$(field ft)" "$(field corp)" "${new_findings:-none}"
  [ -z "$new_findings" ] || failed=1
done
if ((failed)); then
  echo "Fuzzing found something: see $build/logs/ and $build/findings/." >&2
  exit 1
fi
