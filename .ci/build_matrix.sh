#!/usr/bin/env bash
# The builds a packager makes: the default generator, no preset, with g++ and
# with clang++ (Release), and with the flags the distribution adds
# (dpkg-buildflags, CMAKE_BUILD_TYPE=None, every hardening option). Warnings
# are errors here, as in the presets. Every test runs in each build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)

build() {
  local name=$1
  shift
  echo "=== matrix: $name"
  rm -rf "build/matrix-$name"
  cmake -S . -B "build/matrix-$name" -DKESTRYN_WERROR=ON "$@" > "build/matrix-$name.log" ||
    { cat "build/matrix-$name.log"; exit 1; }
  cmake --build "build/matrix-$name" -j "$jobs"
  ctest --test-dir "build/matrix-$name" -j "$jobs" --output-on-failure
}

mkdir -p build
CXX=g++ build gcc -DCMAKE_BUILD_TYPE=Release
CXX=clang++ build clang -DCMAKE_BUILD_TYPE=Release

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXX=g++ build distflags -DCMAKE_BUILD_TYPE=None \
  "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)"
