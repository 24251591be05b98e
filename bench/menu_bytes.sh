#!/usr/bin/env bash
# Bytes sent for one highlight move: scrivo3's menu against dialog --menu.
# usage: bench/menu_bytes.sh [build dir]   (default build/default)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/default}
exec python3 "$root/bench/menu_bytes.py" "$build/bin/scrivo3"
