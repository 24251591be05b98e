#!/usr/bin/env bash
# The builds a packager makes: the default generator, no preset, with g++ and
# with clang++ (Release). (The build with the distribution's flags is the
# package's, .ci/source_package.sh: everything compiled, no warning.) Warnings
# are errors here, as in the presets. Everything is compiled, the tests
# too, and the benchmarks in the g++ build; the suite itself runs in the
# default and asan builds, so each build here gets a smoke test instead:
# every program answers --version, scrivo2 converts a line to C (the same
# bytes in every build), and a benchmark program runs each case briefly.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=${KESTRYN_JOBS:-$(nproc)}
mapfile -t programs < programs

smoke() {  # build dir
  local bin=$1/bin prog out
  for prog in "${programs[@]}"; do
    out=$("$bin/$prog" --version < /dev/null) || { echo "FAIL: $prog --version ends with $?"; return 1; }
    case $out in
      "$prog "*) ;;
      *) echo "FAIL: $prog --version says '$out'"; return 1 ;;
    esac
  done
  # The line's statement in the generated C, and the same bytes from every
  # build (the first one's output is kept as the reference).
  printf 'Dear Sir\r\n' | "$bin/scrivo2" -l c - - > "$1/smoke.c"
  grep -qF 'printf("Dear Sir\n");' "$1/smoke.c" || { echo "FAIL: scrivo2 -l c lost the line"; return 1; }
  [ -e "$reference" ] || cp "$1/smoke.c" "$reference"
  cmp "$reference" "$1/smoke.c" || { echo "FAIL: scrivo2 -l c differs from the first build's"; return 1; }
  for prog in "$bin"/*_bench; do
    [ -x "$prog" ] || continue
    "$prog" --benchmark_min_time=0.001 > "$1/$(basename "$prog").txt" ||
      { cat "$1/$(basename "$prog").txt"; echo "FAIL: $(basename "$prog") ends with an error"; return 1; }
  done
}

# One build in a subshell that stops at its first failed step; the next
# build runs all the same, and each one's outcome is listed at the end.
outcomes=()
failed=0
build() {
  local name=$1 status
  shift
  echo "=== matrix: $name"
  set +e
  (
    set -e
    rm -rf "build/matrix-$name"
    cmake -S . -B "build/matrix-$name" -DKESTRYN_WERROR=ON "$@" > "build/matrix-$name.log" ||
      { cat "build/matrix-$name.log"; exit 1; }
    cmake --build "build/matrix-$name" -j "$jobs"
    smoke "build/matrix-$name"
  )
  status=$?
  set -e
  if ((status == 0)); then
    outcomes+=("matrix $name: built, smoke test passed")
  else
    outcomes+=("matrix $name: FAILED")
    failed=1
  fi
}

mkdir -p build
reference=build/matrix-smoke.c
rm -f "$reference"
CXX=g++ build gcc -DCMAKE_BUILD_TYPE=Release -DKESTRYN_BENCH=ON
CXX=clang++ build clang -DCMAKE_BUILD_TYPE=Release

printf '%s\n' "${outcomes[@]}"
exit $failed
