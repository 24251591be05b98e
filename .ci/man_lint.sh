#!/usr/bin/env bash
# The manual pages through groff's and mandoc's checks (also a CTest test).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
version=$(sed -n 's/^project(kestryn_suite VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
echo "=== manual pages ($version)"
bash "$root/man/check_pages.sh" "$version"
