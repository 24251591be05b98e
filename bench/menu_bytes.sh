#!/usr/bin/env bash
# Bytes sent for one highlight move: scrivo3's menu against dialog --menu.
# usage: bench/menu_bytes.sh [build dir]   (default build/default)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/default}
if [ ! -x "$build/bin/scrivo3" ]; then
  echo "menu_bytes: no $build/bin/scrivo3 to measure; build it first (cmake --preset default &&" \
    "cmake --build --preset default) or name the build folder" >&2
  exit 1
fi
exec python3 "$root/bench/menu_bytes.py" "$build/bin/scrivo3"
