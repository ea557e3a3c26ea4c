#!/usr/bin/env bash
# Installs what the build and the tests need (Debian 12, as root) and builds three trees:
# build/ (normal; its stage/ folder is a runnable installation), build-asan/ (AddressSanitizer +
# UndefinedBehaviorSanitizer) and build-fuzz/ (clang, libFuzzer targets).
set -euo pipefail
cd "$(dirname "$0")"

packages=(build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  libsdl2-dev libsdl2-ttf-dev libfontconfig-dev fonts-nanum liblua5.4-dev libcurl4-openssl-dev libssl-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev arj curl python3 xvfb imagemagick locales
  libepoxy-dev libegl-dev libegl-mesa0 libgl1-mesa-dri libglx-mesa0 libassimp-dev libsdl2-image-dev libx11-dev xclip liblitehtml-dev)
missing=()
for p in "${packages[@]}"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" != 0 ]; then echo "run as root to install: ${missing[*]}" >&2; exit 1; fi
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# A decimal-comma locale, for the test that numbers in data files are read whatever the process locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  if [ "$(id -u)" != 0 ]; then echo "run as root to generate the de_DE.UTF-8 locale" >&2; exit 1; fi
  localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVD_SANITIZE=ON -DVD_BENCH=OFF
cmake --build build-asan -j "$jobs"
if ls fuzz/*/CMakeLists.txt >/dev/null 2>&1; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVD_SANITIZE=ON -DVD_FUZZ=ON -DVD_TESTS=OFF -DVD_BENCH=OFF
  cmake --build build-fuzz -j "$jobs"
fi
