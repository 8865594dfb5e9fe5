#!/usr/bin/env bash
# Installs what is missing, builds, generates the game data and starts the game.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/setup.sh"

game="$root/build/game"
cd "$game"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting Fusewick on a virtual display (xvfb-run). See $game/log.txt."
  exec xvfb-run -a -s "-screen 0 1024x768x24" ./fusewick
fi
exec ./fusewick
