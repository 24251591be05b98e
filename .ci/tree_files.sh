#!/usr/bin/env bash
# Lists the files of the source tree, one a line, relative to its top (NUL
# after each with -z): in a git checkout the files git knows (committed or
# added, and new ones it does not ignore); in an unpacked tarball, where
# there is no .git, every file but the build folders and what a Debian build
# leaves (the same ignores as debian/source/options).
#
# usage: .ci/tree_files.sh [-z] [PATTERN...]   (PATTERN: a shell glob such as '*.cpp')
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
sep='\n'
if [ "${1:-}" = -z ]; then
  sep='\0'
  shift
fi
if git rev-parse --is-inside-work-tree > /dev/null 2>&1 &&
  [ "$(git rev-parse --show-toplevel)" = "$root" ]; then
  git ls-files -z --cached --others --exclude-standard -- "$@" |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf "%s$sep" "$f"; done
  exit 0
fi
names=()
for pattern in "$@"; do
  ((${#names[@]} == 0)) || names+=(-o)
  names+=(-name "$pattern")
done
find . \( -path ./build -o -path './obj-*' -o -path ./.git -o -path ./.cache -o -path ./debian/.debhelper \
  -o -path ./debian/kestryn-suite -o -path ./debian/tmp \) -prune -o \
  \( -path ./debian/files -o -path ./debian/debhelper-build-stamp -o -name '*.substvars' \
  -o -path './debian/*.debhelper' \) -prune -o \
  -type f ${names[@]+\( "${names[@]}" \)} -printf "%P$sep" | LC_ALL=C sort ${sep:+$([ "$sep" = '\0' ] && echo -z)}
