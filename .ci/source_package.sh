#!/usr/bin/env bash
# The Debian package from a clean export of HEAD (git archive): built with
# dpkg-buildpackage (source and binary, the tests run), no compiler or dpkg
# warning in the build, lintian --pedantic without an error or a warning,
# hardening-check on every program, the package's autopkgtest run on the
# unpacked package, and a second build (nocheck) in another folder giving
# byte-identical .deb files with no build folder inside.
# Ends with one summary line; the exit status is 1 when a check failed.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
echo "=== source package"

jobs=$(nproc)
((jobs > 4)) && jobs=4
version=$(sed -n '1s/^kestryn-suite (\([^)]*\)).*/\1/p' debian/changelog)
[ -n "$(git status --porcelain --untracked-files=no)" ] &&
  echo "note: the package is built from HEAD; uncommitted changes are not in it"

work=$(mktemp -d "${TMPDIR:-/tmp}/kestryn-package.XXXXXX")
failed=()
fail() { echo "FAIL: $*"; failed+=("$1"); }
finish() {
  if ((${#failed[@]})); then
    echo "source package: FAILED ($(printf '%s\n' "${failed[@]}" | sort -u | paste -sd ' ')); the builds are in $work"
    exit 1
  fi
  rm -rf "$work"
  echo "source package: passed (lintian clean, every program hardened, the same .deb from two folders)"
  exit 0
}

# build NAME FOLDER [dpkg-buildpackage options]: HEAD exported to
# FOLDER/kestryn-suite-VERSION and built there; the log is FOLDER/build.log.
build() {
  local name=$1 folder=$2
  shift 2
  local src=$folder/kestryn-suite-$version
  mkdir -p "$src"
  git archive HEAD | tar -x -C "$src"
  echo "--- build $name in $src"
  if ! (cd "$src" && dpkg-buildpackage -us -uc -j"$jobs" "$@") > "$folder/build.log" 2>&1; then
    tail -n 60 "$folder/build.log"
    fail "build $name" "dpkg-buildpackage failed (log: $folder/build.log)"
    finish
  fi
  # Compiler warnings ("file:line: warning:") and dpkg's own ("dpkg-x: warning:").
  if grep -E ': warning: ' "$folder/build.log"; then
    fail "warnings" "the $name build warns (above)"
  fi
}

first=$work/a
second=$work/elsewhere/b
build first "$first"

# lintian on the .changes: the source, the .deb, the debug symbols and the
# .buildinfo.
echo "--- lintian"
lintian --pedantic --display-info --tag-display-limit 0 --fail-on error,warning \
  "$first/kestryn-suite_${version}_"*.changes || fail lintian "lintian reports an error or a warning"

debs=("$first"/*.deb)
unpacked=$work/unpacked
for deb in "${debs[@]}"; do dpkg-deb -x "$deb" "$unpacked"; done

# Control-flow protection is left out: Debian 12's C start files (crt1.o,
# crti.o) carry no IBT/SHSTK marker, so no program linked there shows it.
echo "--- hardening-check"
mapfile -t programs < programs
for prog in "${programs[@]}"; do
  hardening-check --quiet --nocfprotection "$unpacked/usr/bin/$prog" || fail hardening "$prog is not hardened"
done

echo "--- autopkgtest on the unpacked package"
(cd "$first/kestryn-suite-$version" && KESTRYN_INSTALLED_ROOT=$unpacked AUTOPKGTEST_TMP=$(mktemp -d "$work/test.XXXXXX") \
  debian/tests/installed-programs) || fail autopkgtest "debian/tests/installed-programs fails on the package"

echo "--- a second build in another folder"
DEB_BUILD_OPTIONS="nocheck ${DEB_BUILD_OPTIONS:-}" build second "$second" -b -Pnocheck

# The same files, byte for byte; on a difference, the members that differ.
for deb in "${debs[@]}"; do
  name=$(basename "$deb")
  other=$second/$name
  if [ ! -f "$other" ]; then
    fail reproducible "the second build made no $name"
  elif cmp -s "$deb" "$other"; then
    echo "the same in both builds: $name"
  else
    fail reproducible "$name differs between the builds"
    for side in first second; do
      mkdir -p "$work/cmp/$side"
      [ "$side" = first ] && from=$deb || from=$other
      dpkg-deb -R "$from" "$work/cmp/$side/tree"
      dpkg-deb -c "$from" > "$work/cmp/$side/listing"
    done
    diff -rq "$work/cmp/first/tree" "$work/cmp/second/tree" | sed 's/^/  /'
    diff "$work/cmp/first/listing" "$work/cmp/second/listing" | sed 's/^/  /'
    rm -rf "$work/cmp"
  fi
done

# Neither build's folder is named in what it installs (debug symbols too).
for folder in "$first" "$second"; do
  tree=$work/check-$(basename "$folder")
  for deb in "$folder"/*.deb; do dpkg-deb -x "$deb" "$tree"; done
  if grep -rlaF "$folder" "$tree"; then
    fail "build paths" "the files above name the build folder $folder"
  fi
done

finish
