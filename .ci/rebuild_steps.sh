#!/usr/bin/env bash
# How much of the edit loop a change to one header costs: a fresh configure
# of the default preset's settings in a folder of its own, one full build
# (so that ninja knows every header each object reads), then for each header
# given (or the usual ones) the steps `ninja -n` would run after touching it
# and whether that is within its limit.
#
# usage: .ci/rebuild_steps.sh [HEADER=LIMIT...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=${KESTRYN_JOBS:-$(nproc)}
if (($# == 0)); then
  set -- platform/posix/files.h=30 platform/text/byte_streams.h=60 platform/console/in_out.h=40
fi
dir=build/rebuild-steps
rm -rf "$dir"
mkdir -p "$(dirname "$dir")"
cmake --preset default -B "$dir" > "$dir.log"
cmake --build "$dir" -j "$jobs" >> "$dir.log"
total=$(ninja -C "$dir" -t targets all | grep -cE ': (CXX_COMPILER|CXX_EXECUTABLE_LINKER|CXX_STATIC_LIBRARY_LINKER)__')
failed=0
for pair in "$@"; do
  header=${pair%%=*}
  limit=${pair#*=}
  [ "$limit" != "$pair" ] || limit=""
  touch "$header"
  steps=$(ninja -C "$dir" -n | grep -c '^\[') || true
  ninja -C "$dir" > /dev/null
  verdict=""
  if [ -n "$limit" ]; then
    if ((steps <= limit)); then verdict=" (at most $limit: ok)"; else verdict=" (more than $limit)"; failed=1; fi
  fi
  echo "$header: $steps of $total steps$verdict"
done
exit $failed
