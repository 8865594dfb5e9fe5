#!/usr/bin/env bash
# Cross-builds the engine, the data tool and the headless test programs for
# 64-bit ARM with Debian's cross compiler (g++-aarch64-linux-gnu), generates
# the game data with the ARM data tool, and runs the tests that need no X
# server under qemu-user; prints their results. The arm64 libraries come
# from Debian's archive into a private sysroot (build-aarch64/sysroot): the
# machine's own packages are left as they are.
#   scripts/check-aarch64.sh [BUILD_DIR]      (default: build-aarch64)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(mkdir -p "${1:-$root/build-aarch64}" && cd "${1:-$root/build-aarch64}" && pwd)"
sysroot="$build/sysroot"
for tool in aarch64-linux-gnu-g++ qemu-aarch64; do
  command -v "$tool" >/dev/null || { echo "needs $tool (Debian: g++-aarch64-linux-gnu, qemu-user; ./test.sh installs them)" >&2; exit 2; }
done

# The arm64 -dev packages the build links, with everything they depend on,
# unpacked into the sysroot (once).
arm_packages=(
  libstdc++-12-dev libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libgl-dev libegl-dev libx11-dev libxext-dev libgtest-dev
  libjpeg-dev libfreetype-dev libmp3lame-dev libpng-dev libmpg123-dev libinih-dev libenet-dev
)
# The marker holds the package list it was made from: a list that grew makes it again.
if [ "$(cat "$sysroot/.complete" 2>/dev/null)" != "${arm_packages[*]}" ]; then
  apt_dir="$build/apt"
  mkdir -p "$apt_dir/state/lists/partial" "$apt_dir/cache/archives/partial" "$sysroot"
  : >"$apt_dir/status"  # an empty system: the whole dependency closure is fetched
  cat >"$apt_dir/apt.conf" <<CONF
APT::Architecture "arm64";
APT::Architectures { "arm64"; };
APT::Install-Recommends "false";
Dir::State "$apt_dir/state";
Dir::State::status "$apt_dir/status";
Dir::Cache "$apt_dir/cache";
CONF
  export APT_CONFIG="$apt_dir/apt.conf"
  apt-get update -qq
  apt-get install -y -qq --download-only "${arm_packages[@]}" >/dev/null
  for deb in "$apt_dir"/cache/archives/*.deb; do dpkg-deb -x "$deb" "$sysroot"; done
  unset APT_CONFIG
  echo "${arm_packages[*]}" >"$sysroot/.complete"
fi

echo "== configuring and building for aarch64 in $build"
export FUSEWICK_ARM_SYSROOT="$sysroot"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/scripts/aarch64-toolchain.cmake" -DFUSEWICK_ARM_SYSROOT="$sysroot" \
  -DFUSEWICK_TESTS=ON -DFUSEWICK_BENCH=OFF >/dev/null
programs=(math_tests scene_tests model_tests effects_tests overlay_tests sound_tests game_tests screens_tests shell_tests datagen_tests)
# The data tool runs under qemu too (CMake puts the emulator before it): the
# game data is the ARM tool's.
cmake --build "$build" --parallel "${FUSEWICK_JOBS:-8}" --target gamedata fusewick "${programs[@]}"
file "$build/game/fusewick" | sed 's/, BuildID.*//'
# Compared with the x86-64 build's data, when there is one.
if [ -d "$root/build/game/models" ]; then
  differing="$(for folder in models textures sounds; do diff -rq "$root/build/game/$folder" "$build/game/$folder"; done || true)"
  if [ -z "$differing" ]; then
    echo "the game data is byte for byte the x86-64 build's"
  else
    echo "the game data differs from the x86-64 build's in:"
    echo "$differing"
  fi
fi

echo "== running the headless tests under qemu-aarch64"
# Tests that draw under Xvfb or start the whole game need an X server and
# Mesa for ARM: they stay with the native build, as do the programs that
# only start it (frameloop, robustness and e2e tests), which are not built here.
cd "$build"
SDL_AUDIODRIVER=dummy ctest --output-on-failure --parallel "${FUSEWICK_JOBS:-8}" --timeout 900 \
  -E 'Screenshot|Picture|PlatformDraw|PlatformWindow|RealWindow|OldOpenGL|InstalledGame|_NOT_BUILT'
