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
# One after another in the pane, each noting when it is done: the wait for
# each program's note is the time limit, so a longer list of programs does
# not run out of time.
script="cd '$tmp'"
for t in "${tests[@]}"; do
  name=$(basename "$t")
  script+="; strace -f -e trace=ioctl -o '$tmp/$name.trace' '$t' > '$tmp/$name.out' 2>&1; echo done > '$tmp/$name.done'"
done
tmux_start "$script; sleep 60"
for t in "${tests[@]}"; do
  name=$(basename "$t")
  wait_for_file "$tmp/$name.done" || exit 1
  if grep -E 'ioctl\([012], [^)]*(TCSETS|TCSETSW|TCSETSF|TCFLSH)' "$tmp/$name.trace"; then
    echo "FAIL: $name changed the terminal it ran in"
    fail=1
  fi
done
[ $fail -eq 0 ] && echo "unit tests leave the terminal alone: all passed"
exit $fail
