#!/usr/bin/env bash
# Builds without the tests, as a machine without GoogleTest or a packager
# asking for none does: the default generator, no preset. Each configure
# must say in one line that the tests are off and how to have them, and have
# no CTest test; the build must make the programs of the file programs, they
# must run, and it must make nothing else: no test binary. The other two
# configures must offer the same targets (so their builds would make the
# same), and are not built again.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
echo "=== plain configure"
jobs=${KESTRYN_JOBS:-$(nproc)}
mapfile -t programs < programs
want_bin=$(printf '%s\n' "${programs[@]}" | LC_ALL=C sort)
failed=()

# The targets a configured build folder offers, one a line.
targets() { cmake --build "$1" --target help 2> /dev/null | sed -n 's/^\.\.\. \([^ ]*\).*/\1/p' | LC_ALL=C sort; }

# check NAME LINE CMAKE_ARGUMENT...: configure and build in build/plain-NAME;
# the configure's output must have LINE. After the first, a folder whose
# configure offers the very targets of the first one's is not built again:
# it would build the same programs.
first_dir=""
check() {
  local name=$1 line=$2
  shift 2
  local dir=build/plain-$name
  echo "--- $name: $*"
  rm -rf "$dir"
  if ! cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DKESTRYN_WERROR=ON "$@" > "$dir.log" 2>&1; then
    cat "$dir.log"; echo "FAIL: $name: the configure fails"; failed+=("$name"); return
  fi
  if ! grep -F -- "$line" "$dir.log"; then
    echo "FAIL: $name: the configure does not say \"$line\""; failed+=("$name")
  fi
  local tests
  tests=$(ctest --test-dir "$dir" -N 2>&1 | sed -n 's/^Total Tests: //p')
  if [ "${tests:-0}" != 0 ]; then
    echo "FAIL: $name: CTest finds tests"; failed+=("$name")
  fi
  if [ -n "$first_dir" ]; then
    if [ "$(targets "$dir")" = "$(targets "$first_dir")" ]; then
      echo "the same targets as $(basename "$first_dir"): built once"
    else
      echo "FAIL: $name: other targets than $(basename "$first_dir")"
      diff <(targets "$first_dir") <(targets "$dir") | sed 's/^/  /'
      failed+=("$name")
    fi
    return
  fi
  first_dir=$dir
  if ! cmake --build "$dir" -j "$jobs" > "$dir.build.log" 2>&1; then
    tail -n 40 "$dir.build.log"; echo "FAIL: $name: the build fails"; failed+=("$name"); return
  fi
  local got_bin
  got_bin=$(find "$dir/bin" -maxdepth 1 -type f -executable -printf '%f\n' | LC_ALL=C sort)
  if [ "$got_bin" != "$want_bin" ]; then
    echo "FAIL: $name: the build made"; diff <(echo "$want_bin") <(echo "$got_bin") | sed 's/^/  /'
    failed+=("$name")
  fi
  local prog
  for prog in "${programs[@]}"; do
    "$dir/bin/$prog" --version > /dev/null || { echo "FAIL: $name: $prog --version"; failed+=("$name"); }
  done
}

check no-gtest "Tests: off, GoogleTest and GoogleMock not found; install them (Debian: libgtest-dev libgmock-dev)" \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
check build-testing-off "Tests: off (BUILD_TESTING=OFF); -DBUILD_TESTING=ON builds them" -DBUILD_TESTING=OFF
check kestryn-tests-off "Tests: off (KESTRYN_TESTS=OFF); -DKESTRYN_TESTS=ON builds them" -DKESTRYN_TESTS=OFF

if ((${#failed[@]})); then
  echo "plain configure: FAILED ($(printf '%s\n' "${failed[@]}" | sort -u | paste -sd ' '))"
  exit 1
fi
echo "plain configure: passed (the programs alone, with the tests-off line, without GoogleTest and with the tests switched off)"
