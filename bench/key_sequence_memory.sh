#!/usr/bin/env bash
# Memory of the key decoder for a key sequence that never ends: filewright's
# menu reads Esc [ and then MB megabytes of parameter digits from a pipe.
# Prints the largest resident set; it stays the program's own size whatever
# MB is.
# usage: bench/key_sequence_memory.sh [megabytes] [build dir]   (default 10, build/default)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mb=${1:-10}
build=${2:-$root/build/default}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
printf 'x\n' > f
{
  printf 'f\r\033['
  head -c $((mb * 1000000)) /dev/zero | tr '\0' '1'
  printf '~\033'
  sleep 0.2
  printf 'n'
} | /usr/bin/time -f "digits: ${mb} MB  largest resident set: %M KB  time: %e s" "$build/bin/filewright" > /dev/null
