#!/usr/bin/env bash
# Installs what the build needs (only what is missing), then configures and builds into build/.
#   scripts/setup.sh shows     what the two shows need: the programs and their assets
#   scripts/setup.sh capture   the shows and ffmpeg, to record them to video
#   scripts/setup.sh release   the shows, ffmpeg and zip, for ./make-release
#   scripts/setup.sh windows   the shows, then both built for 64-bit Windows into build/windows
#                              (scripts/build-windows.sh)
#   scripts/setup.sh all       also the tests, the fuzz target and the benchmark, and both shows
#                              built for WebAssembly with the page and for Windows (the default)
set -euo pipefail
cd "$(dirname "$0")/.."

what=${1:-all}
case "$what" in
  shows | capture | release | windows | all) ;;
  *) echo "usage: scripts/setup.sh [shows|capture|release|windows|all]" >&2; exit 2 ;;
esac

show_packages=(g++ cmake make pkg-config liballegro4-dev libopenmpt-dev libcairo2-dev libpng-dev
               fonts-league-spartan fonts-dejavu-core)
capture_packages=(ffmpeg)
# The release's archives (the static libraries' own packages: scripts/static-deps.sh).
release_packages=(zip unzip)
# The Windows build's compilers and DirectX headers; wine runs its tests.
windows_packages=(g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev)
windows_test_packages=(wine wine64)
test_packages=(libgtest-dev libbenchmark-dev xvfb xauth x11-utils libxtst-dev clang libebur128-dev
               openmpt123 chromium zip unzip)
# A node from elsewhere (nodesource's) brings its own npm, and Debian's npm package would
# conflict with it.
command -v npm > /dev/null || test_packages+=(npm)

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
updated=no
install_missing() {
  local missing=()
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$package")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "Installing: ${missing[*]}"
  if [ "$updated" = no ]; then
    "${sudo_cmd[@]}" apt-get update
    updated=yes
  fi
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y "${missing[@]}"
}

install_missing "${show_packages[@]}"
[ "$what" = shows ] || [ "$what" = windows ] || install_missing "${capture_packages[@]}"
[ "$what" != release ] || install_missing "${release_packages[@]}"
case "$what" in windows | all) install_missing "${windows_packages[@]}" ;; esac
if [ "$what" = all ]; then
  install_missing "${test_packages[@]}" "${windows_test_packages[@]}"
  # The fuzz target's sanitizer runtime must match the clang that builds it.
  clang_major=$(clang++ -dumpversion | cut -d. -f1)
  install_missing "libclang-rt-${clang_major}-dev"
fi

if [ "$what" != all ]; then
  # A build folder the test command configured keeps its settings; a new one gets only the shows.
  if [ ! -f build/CMakeCache.txt ]; then
    cmake -S . -B build -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" -DBUILD_TESTING=OFF \
      -DWAVLOR_BENCHMARK=OFF
  fi
  cmake --build build -j "$(nproc)" --target wavlor wavlor2 assets sound_probe
  if [ "$what" = windows ]; then
    # Allegro and libopenmpt for Windows are built once, into a cache (scripts/windows-deps.sh).
    cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/windows-toolchain.cmake \
      -DCMAKE_BUILD_TYPE=Release -DWAVLOR_ASSET_DIR="$PWD/build/bin" > /dev/null
    cmake --build build/windows -j "$(nproc)"
  fi
else
  # The web tests need Allegro and libopenmpt built for WebAssembly: the first run on a machine
  # builds them into a cache (scripts/web-deps.sh), later runs find them there.
  export EMSDK_PYTHON=/usr/bin/python3
  scripts/web-deps.sh
  # The Windows tests likewise (scripts/windows-deps.sh); the build of the tests builds both.
  scripts/windows-deps.sh
  cmake -S . -B build -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" -DBUILD_TESTING=ON \
    -DWAVLOR_BENCHMARK=ON -DWAVLOR_WEB_SHOWS=ON -DWAVLOR_WINDOWS_SHOWS=ON
  cmake --build build -j "$(nproc)"
fi
