#!/usr/bin/env bash
# The same set-up as run.sh, then every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/setup.sh"
cd "$root/build"
# Audio tests never need a sound card or server.
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
ctest --output-on-failure --parallel "$(nproc)" --timeout 900
