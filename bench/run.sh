#!/usr/bin/env bash
# Runs the game's benchmarks under a virtual X server of 800 x 600 (Xvfb, Mesa's
# software renderer) and prints their figures next to the goals:
#   - frames per second, uncapped, after a warm-up: the menu next to a bare
#     SDL2 + GL loop, and a quiet and a busy round next to a program that draws
#     a recorded frame's triangles and quads (bench/loads) with none of the
#     game's work;
#   - start-up from process start to the first presented frame, and the
#     share of each loading step;
#   - the peak resident memory of a busy round.
# Needs a build (./run.sh or scripts/setup.sh). See bench/README.
#
#     bench/run.sh [rounds]     # rounds of the interleaved frame-rate runs (default 5)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${FUSEWICK_BUILD_DIR:-$root/build}"
rounds="${1:-5}"

if [ "${FUSEWICK_BENCH_INSIDE_X:-}" != 1 ]; then
  for program in bench/bare_loop bench/same_load bench/game_frames game/fusewick; do
    [ -x "$build/$program" ] || { echo "missing $build/$program: build first (./run.sh or scripts/setup.sh)" >&2; exit 1; }
  done
  export FUSEWICK_BENCH_INSIDE_X=1
  exec xvfb-run -a -s "-screen 0 800x600x24 -nolisten tcp" "${BASH_SOURCE[0]}" "$@"
fi

export SDL_AUDIODRIVER=dummy  # no sound card needed; the mixing still runs
export vblank_mode=0          # Mesa's drivers: never wait for the vertical blank (Xvfb has none anyway)
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
export FUSEWICK_UNCAPPED=1             # no frame cap and no vertical sync, whatever the settings say
export XDG_CONFIG_HOME="$work/config"  # and not the user's settings: the default ones

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
fps() { sed -n 's/^fps [^:]*: \([0-9.]*\).*/\1/p'; }
cpu() { sed -n 's/.*, \([0-9.]*\) ms of the frame thread.*/\1/p'; }
others() { sed -n "s/.*, \([0-9.]*\) ms of the other threads'.*/\1/p"; }

echo "Fusewick benchmarks, $(date -u "+%Y-%m-%d %H:%M UTC"), $(nproc) processors, load average $(cut -d" " -f1-3 /proc/loadavg), LP_NUM_THREADS=${LP_NUM_THREADS:-default}"
echo

# The yardstick's loads: frames of the game's recorded once on the recording
# device (game_frames STATE --warm-up 3 --record-load FILE) and kept in
# bench/loads, so that same_load keeps drawing the game's frames as they were
# drawn then, whatever the game's drawing has become since.
for state in menu quiet busy; do
  gzip -dc "$root/bench/loads/$state.load.gz" >"$work/$state.load"
done

# Interleaved, so that a change in the machine's load touches every program alike.
declare -A results cpus renderers
run() {  # name command...
  local name="$1" line
  shift
  line="$("$@" --warm-up 1 --seconds 3 2>>"$work/stderr.txt" | grep '^fps')"
  results[$name]+="$(fps <<<"$line") "
  cpus[$name]+="$(cpu <<<"$line") "
  renderers[$name]+="$(others <<<"$line") "
}
for ((round = 1; round <= rounds; ++round)); do
  run bare "$build/bench/bare_loop"
  run menu "$build/bench/game_frames" menu
  run same_menu "$build/bench/same_load" "$work/menu.load"
  run quiet "$build/bench/game_frames" quiet
  run same_quiet "$build/bench/same_load" "$work/quiet.load"
  run busy "$build/bench/game_frames" busy
  run same_busy "$build/bench/same_load" "$work/busy.load"
done
for name in "${!results[@]}"; do
  results[$name]="$(tr ' ' '\n' <<<"${results[$name]}" | grep . | median)"
  cpus[$name]="$(tr ' ' '\n' <<<"${cpus[$name]}" | grep . | median)"
  renderers[$name]="$(tr ' ' '\n' <<<"${renderers[$name]}" | grep . | median)"
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
echo "median of $rounds runs of 3 s after 1 s of warm-up:"
# CPU per frame: the main thread's (which runs the frames), and the process's
# other threads' (the software renderer's rasterizing threads, and the mixer's).
printf '  %-40s %10s %22s %18s\n' "" "frames/s" "frame thread ms/frame" "renderer ms/frame"
for name in bare menu same_menu quiet same_quiet busy same_busy; do
  case $name in
    bare) label="bare SDL2 + GL loop (clear, present)" ;;
    menu) label="game: main menu" ;;
    same_menu) label="same load as the menu" ;;
    quiet) label="game: quiet round" ;;
    same_quiet) label="same load as the quiet round" ;;
    busy) label="game: busy round" ;;
    same_busy) label="same load as the busy round" ;;
  esac
  printf '  %-40s %10.1f %22.2f %18.2f\n' "$label" "${results[$name]}" "${cpus[$name]}" "${renderers[$name]}"
done
echo "ratios:"
echo "  menu / bare loop:             $(ratio "${results[menu]}" "${results[bare]}")   (goal: at least 0.9)"
echo "  menu / same load:             $(ratio "${results[menu]}" "${results[same_menu]}")"
echo "  quiet round / same load:      $(ratio "${results[quiet]}" "${results[same_quiet]}")   (goal: at least 1.4)"
echo "  busy round / same load:       $(ratio "${results[busy]}" "${results[same_busy]}")   (goal: at least 1.7)"
echo "  busy round, frame thread:     ${cpus[busy]} ms per frame   (goal: under 10 ms)"
echo

# Start-up: the real program in a folder of its own, traced, five times; the median run is shown.
mkdir -p "$work/game"
for folder in models textures sounds; do ln -s "$build/game/$folder" "$work/game/$folder"; done
cd "$work/game"
for run in 1 2 3 4 5; do
  rm -f trace.txt
  start="$(date +%s.%N)"
  FUSEWICK_TRACE=1 "$build/game/fusewick" 2>trace.txt &
  game=$!
  for _ in $(seq 200); do grep -q 'first frame presented' trace.txt && break; sleep 0.05; done
  kill -TERM "$game"  # SDL turns it into its quit event (a background job ignores SIGINT)
  wait "$game" || true
  awk -v start="$start" -f "$root/bench/startup_steps.awk" trace.txt >"steps.$run"
done
best="$(for run in 1 2 3 4 5; do echo "$(sed -n 's/^start-up[^:]*: \([0-9.]*\) s$/\1/p' "steps.$run") $run"; done | sort -n | sed -n 3p | cut -d' ' -f2)"
echo "start-up, median of 5 runs (goal: under 0.3 s):"
sed 's/^/  /' "steps.$best"
echo

cd "$work"
"$build/bench/game_frames" busy --warm-up 1 --seconds 10 2>>"$work/stderr.txt" | grep -v '^fps' | sed 's/^/busy round, /;s/$/   (goal: under 120 MB)/'
