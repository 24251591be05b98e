#!/usr/bin/env bash
# The unit tests, run inside a terminal, never change its mode: no TCSETS*
# and no flush of its input on standard input, output or error.
# usage: unit_tests_terminal_test.sh BIN-DIR
set -u
bindir=$(cd "$1" && pwd -P)
command -v tmux > /dev/null || { echo "tmux missing"; exit 1; }
command -v strace > /dev/null || { echo "strace missing"; exit 1; }
strace -o /dev/null true 2> /dev/null || { echo "strace cannot trace here: skipped"; exit 77; }
tmp=$(mktemp -d)
sock=kestryn_unit_$$
trap 'tmux -L $sock kill-server 2> /dev/null; rm -rf "$tmp"' EXIT
tests=()
for t in "$bindir"/*_tests; do [ -x "$t" ] && tests+=("$t"); done
[ ${#tests[@]} -gt 0 ] || { echo "no unit test programs in $bindir"; exit 1; }
script="cd '$tmp'"
for t in "${tests[@]}"; do
  name=$(basename "$t")
  script+="; strace -f -e trace=ioctl -o '$tmp/$name.trace' '$t' > '$tmp/$name.out' 2>&1"
done
tmux -L $sock -f /dev/null new-session -d -s t -x 80 -y 25 "$script; echo done > '$tmp/done'; sleep 60"
for _ in $(seq 3000); do [ -e "$tmp/done" ] && break; sleep 0.2; done
[ -e "$tmp/done" ] || { echo "FAIL: the unit tests did not finish"; exit 1; }
fail=0
for t in "${tests[@]}"; do
  name=$(basename "$t")
  if grep -E 'ioctl\([012], [^)]*(TCSETS|TCSETSW|TCSETSF|TCFLSH)' "$tmp/$name.trace"; then
    echo "FAIL: $name changed the terminal it ran in"
    fail=1
  fi
done
[ $fail -eq 0 ] && echo "unit tests leave the terminal alone: all passed"
exit $fail
