#!/usr/bin/env bash
# The unit tests, run inside a terminal, never change its mode: no TCSETS*
# and no flush of its input on standard input, output or error.
# usage: unit_tests_terminal_test.sh BIN-DIR
set -u
. "$(dirname "$0")/e2e_lib.sh"
bindir=$(cd "$1" && pwd -P)
. "$(dirname "$0")/need_tools.sh" tmux strace
strace -o /dev/null true 2> /dev/null || { echo "strace cannot trace here: skipped"; exit 77; }
make_scratch
tests=()
for t in "$bindir"/*_tests; do [ -x "$t" ] && tests+=("$t"); done
[ ${#tests[@]} -gt 0 ] || { echo "no unit test programs in $bindir"; exit 1; }
# Each program in GoogleTest shards, every shard traced in a tmux window of
# its own (its own terminal), all at once; each notes when it is done. The
# first window only holds the session open until the end.
shards=4
tmux_start "cat"
runs=()
for t in "${tests[@]}"; do
  for ((i = 0; i < shards; i++)); do
    run="$(basename "$t").$i"
    runs+=("$run")
    # An index of its own: the default one may be a window that just closed.
    tm new-window -d -t "t:${#runs[@]}" "cd '$tmp'; GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i \
strace -f -e trace=ioctl -o '$tmp/$run.trace' '$t' > '$tmp/$run.out' 2>&1; echo done > '$tmp/$run.done'"
  done
done
for run in "${runs[@]}"; do
  wait_for_file "$tmp/$run.done" || exit 1
  if grep -E 'ioctl\([012], [^)]*(TCSETS|TCSETSW|TCSETSF|TCFLSH)' "$tmp/$run.trace"; then
    echo "FAIL: ${run%.*} (shard ${run##*.}) changed the terminal it ran in"
    fail=1
  fi
done
[ $fail -eq 0 ] && echo "unit tests leave the terminal alone: all passed"
exit $fail
