#!/usr/bin/env bash
# The C++ sources follow .clang-format: any file that clang-format would
# change is named, and the check fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
echo "=== format"
mapfile -t files < <(.ci/tree_files.sh '*.cpp' '*.h')
clang-format --dry-run --Werror "${files[@]}"
echo "format: ${#files[@]} files follow .clang-format"
