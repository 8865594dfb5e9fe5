#!/usr/bin/env bash
# Installs what is missing, builds, generates the game data and starts the game.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/setup.sh"

game="$root/build/game"
cd "$game"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting Fusewick on a virtual display (xvfb-run). See $game/log.txt."
  # The virtual display runs as a job of its own (set -m: its own process
  # group, with Ctrl+C not ignored), so that Ctrl+C reaches only this script,
  # which passes it on to the game alone: the game quits cleanly, then
  # xvfb-run stops the display and returns the game's exit code.
  pidfile="$(mktemp)"
  set -m
  xvfb-run -a -s "-screen 0 1024x768x24" bash -c 'echo $$ >"$0"; exec ./fusewick' "$pidfile" &
  runner=$!
  trap 'kill -INT "$(cat "$pidfile")" 2>/dev/null || true' INT TERM
  status=0
  while :; do
    wait "$runner" && status=0 || status=$?
    kill -0 "$runner" 2>/dev/null || break
  done
  rm -f "$pidfile"
  exit "$status"
fi
exec ./fusewick
