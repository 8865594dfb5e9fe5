#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need (only the
# missing ones), then configures and builds in build/ (Release). Sourced by
# run.sh and test.sh.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libgl-dev libegl-dev libgl1-mesa-dri
  libjpeg-dev libfreetype-dev libmp3lame-dev libmpg123-dev
  fonts-liberation2 fonts-dejavu-core fonts-league-spartan
  libgtest-dev libbenchmark-dev zlib1g-dev
  libx11-dev xvfb xauth x11-utils xdotool imagemagick sox libsox-fmt-mp3
  clang libclang-rt-14-dev
  assimp-testmodels
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build_dir="${FUSEWICK_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release ${FUSEWICK_CMAKE_ARGS:-} >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"
