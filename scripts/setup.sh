#!/usr/bin/env bash
# Installs the Debian packages the build and the game need (only the missing
# ones), then configures and builds in build/ (Release). Run by run.sh; with
# --with-tests (test.sh) also the tools the tests use. Without them the game
# is built without its tests and benchmarks.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Building and playing: the compiler and build tools, SDL2 and OpenGL, the
# data tool's libraries, zlib (replay files), inih (the settings file), ENet
# (online play), the fonts, and Xvfb, which run.sh starts when there is no
# display.
packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libgl-dev libegl-dev libgl1-mesa-dri libx11-dev libxext-dev
  libjpeg-dev libfreetype-dev libmp3lame-dev libpng-dev zlib1g-dev libinih-dev libenet-dev
  fonts-liberation2 fonts-dejavu-core fonts-league-spartan
  xvfb xauth
)
# Testing: GoogleTest and Google Benchmark, the sound decoder and tools the
# tests measure pictures and sounds with, the fuzzers' compiler and runtime,
# sample models, the validators of the installed menu entry and metadata,
# the 64-bit ARM cross compiler and emulator (scripts/check-aarch64.sh), and
# the network namespaces, switches, delaying filter and packet loss of the
# online match over a bad link (tests/online/bad_link.sh).
test_packages=(
  libgtest-dev libbenchmark-dev libmpg123-dev
  x11-utils xdotool imagemagick sox libsox-fmt-mp3
  clang libclang-rt-14-dev
  assimp-testmodels
  desktop-file-utils appstream
  g++-aarch64-linux-gnu qemu-user
  iproute2 vde2 nftables
)
tests=OFF
if [ "${1:-}" = --with-tests ]; then
  packages+=("${test_packages[@]}")
  tests=ON  # also in a build folder first configured without them
fi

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
tests_arg=()
[ "$tests" = OFF ] || tests_arg=(-DFUSEWICK_TESTS=ON)
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "${tests_arg[@]}" ${FUSEWICK_CMAKE_ARGS:-} >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"
