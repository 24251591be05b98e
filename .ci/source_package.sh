#!/usr/bin/env bash
# The Debian package from a clean export of HEAD (git archive; without .git,
# the tree as it is): built with dpkg-buildpackage (source and binary, the
# tests run) on a PATH that hides every test tool of .ci/optional_tools, as
# a build machine with only the build dependencies has it (the tests that
# need one are skipped, the build green); no compiler or dpkg warning in the
# build; lintian --pedantic without an error or a warning on the .changes
# (the source, the .deb, the debug symbols); hardening-check on every
# program; a size check of credits (unused code left out); the notices the
# programs show in debian/copyright; the package's autopkgtest run on the
# unpacked package; and a second build (nocheck) in another folder, from an
# export that holds what a used checkout holds (build folders, a Debian
# build's leftovers), giving the same source package and byte-identical
# .deb files with no build folder inside.
# Ends with one summary line; the exit status is 1 when a check failed.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
echo "=== source package"

jobs=${KESTRYN_JOBS:-$(nproc)}
version=$(dpkg-parsechangelog -S Version)
distribution=$(dpkg-parsechangelog -S Distribution)
in_git=""
if git rev-parse --is-inside-work-tree > /dev/null 2>&1 && [ "$(git rev-parse --show-toplevel)" = "$root" ]; then
  in_git=1
  [ -n "$(git status --porcelain --untracked-files=no)" ] &&
    echo "note: the package is built from HEAD; uncommitted changes are not in it"
else
  echo "note: no git checkout here; the package is built from the tree as it is"
fi

# The builds' folders stay the same from one run to the next (under build/,
# which the source package leaves out), so that a compiler cache that
# ./test sets up (ccache) serves the package's builds too.
work=$root/build/package
rm -rf "$work"
mkdir -p "$work"
failed=()
fail() { echo "FAIL: $*"; failed+=("$1"); }
finish() {
  if ((${#failed[@]})); then
    [ -z "${lintian_pid:-}" ] || wait "$lintian_pid" 2> /dev/null
    echo "source package: FAILED ($(printf '%s\n' "${failed[@]}" | sort -u | paste -sd ' ')); the builds are in $work"
    exit 1
  fi
  echo "source package: passed (built without the test tools, lintian clean, every program hardened," \
    "the same source and .deb from a clean export and from a used tree in another folder)"
  exit 0
}

# export FOLDER: the sources to FOLDER.
export_tree() {
  mkdir -p "$1"
  if [ -n "$in_git" ]; then
    git archive HEAD | tar -x -C "$1"
  else
    .ci/tree_files.sh -z | tar --null -T - -cf - | tar -x -C "$1"
  fi
}

# build NAME FOLDER [dpkg-buildpackage options]: the sources exported to
# FOLDER/kestryn-suite-VERSION (by now) built there; the log is
# FOLDER/build.log.
build() {
  local name=$1 folder=$2
  shift 2
  local src=$folder/kestryn-suite-$version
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

# The changelog tells the truth: every released entry's version was the
# suite's version in some commit, and only the newest may be UNRELEASED.
if [ -n "$in_git" ]; then
  while read -r v dist; do
    [ "$dist" = UNRELEASED ] && [ "$v" = "$version" ] && continue
    [ "$dist" = UNRELEASED ] && { fail changelog "$v is UNRELEASED but not the newest entry"; continue; }
    [ -n "$(git log --format=%h -S"project(kestryn_suite VERSION $v " -- CMakeLists.txt)" ] ||
      fail changelog "debian/changelog has a release $v, but CMakeLists.txt never had that version"
  done < <(dpkg-parsechangelog --all --format rfc822 | sed -n 's/^\(Version\|Distribution\): //p' | paste - -)
fi

first=$work/a
second=$work/elsewhere/b
export_tree "$first/kestryn-suite-$version"

# The first build, on a PATH without the test tools.
hidden=$(.ci/hide_tools.sh "$work/hidden")
PATH=$hidden build "first (the test tools hidden)" "$first"
if ! grep -qE '^[0-9]+% tests passed, 0 tests failed' "$first/build.log"; then
  fail "tests" "the first build's tests did not all pass or skip"
fi
skipped=$(grep -cE '\(Skipped\)$' "$first/build.log")
if grep -E '^[[:space:]]*[0-9]+ - e2e\.[a-z_]*terminal.*\(Skipped\)$' "$first/build.log" > /dev/null; then
  echo "the first build skipped $skipped tests whose tools were hidden"
else
  fail "tests" "the first build ran the terminal tests, though tmux was hidden"
fi

# lintian on the .changes: the source, the .deb, the debug symbols and the
# .buildinfo, while the checks below and the second build run (its report
# is read at the end). A newest entry still UNRELEASED is said, not failed.
suppress=()
[ "$distribution" = UNRELEASED ] && suppress=(--suppress-tags unreleased-changes)
lintian --pedantic --display-info --tag-display-limit 0 --fail-on error,warning "${suppress[@]}" \
  "$first/kestryn-suite_${version}_"*.changes > "$work/lintian.log" 2>&1 &
lintian_pid=$!

debs=("$first"/*.deb)
unpacked=$work/unpacked
for deb in "${debs[@]}"; do dpkg-deb -x "$deb" "$unpacked"; done
mapfile -t programs < programs

# Control-flow protection: checked in full where the C library's start files
# carry the IBT and SHSTK markers (a program compiled with -fcf-protection
# then has them). Where they do not (Debian 12's crt1.o, crti.o, crtn.o), no
# program linked there can show them, so instead every object compiled
# from the suite's sources must carry them, and hardening-check is told to
# leave that one check.
echo "--- hardening-check"
probe=$work/probe
printf 'int main() { return 0; }\n' > "$probe.cpp"
cf_check=()
if g++ -fcf-protection -x c++ "$probe.cpp" -o "$probe" 2> /dev/null &&
  readelf -n "$probe" | grep -q 'x86 feature: IBT, SHSTK'; then
  echo "the C library's start files carry IBT and SHSTK: control-flow protection checked on every program"
elif g++ -fcf-protection -x c++ -c "$probe.cpp" -o "$probe.o" 2> /dev/null &&
  readelf -n "$probe.o" | grep -q 'x86 feature: IBT, SHSTK'; then
  cf_check=(--nocfprotection)
  objects=0
  while IFS= read -r -d '' o; do
    objects=$((objects + 1))
    readelf -n "$o" | grep -q 'x86 feature: IBT, SHSTK' || fail hardening "$o has no IBT and SHSTK markers"
  done < <(find "$first/kestryn-suite-$version"/obj-* -name '*.o' -print0)
  ((objects > 0)) || fail hardening "no object files of the first build to check"
  echo "control-flow protection: the $objects objects of the suite carry IBT and SHSTK;" \
    "the C library's start files do not, so the programs cannot (hardening-check --nocfprotection)"
else
  cf_check=(--nocfprotection)
  echo "control-flow protection: not taken by this compiler and architecture"
fi
# Every compile and link line of the build has the distribution's hardening
# flags (blhc). A program whose code has no call the compiler could check is
# told apart from one built without _FORTIFY_SOURCE only that way:
# hardening-check finds "only unprotected functions" in both.
blhc --debian --all "$first/build.log" || fail hardening "blhc finds a compile or link without the hardening flags"
for prog in "${programs[@]}"; do
  report=$(hardening-check "${cf_check[@]}" "$unpacked/usr/bin/$prog")
  if hardening-check --quiet "${cf_check[@]}" "$unpacked/usr/bin/$prog" > /dev/null; then
    continue
  elif grep -q 'Fortify Source functions: no, only unprotected functions found' <<< "$report" &&
    hardening-check --quiet --nofortify "${cf_check[@]}" "$unpacked/usr/bin/$prog" > /dev/null; then
    echo "$prog: no call the compiler could check is left (every compile had _FORTIFY_SOURCE, blhc above)"
  else
    echo "$report"
    fail hardening "$prog is not hardened"
  fi
done

# Unused code left out (-ffunction-sections -fdata-sections -Wl,--gc-sections):
# credits, the smallest program, stays small. With every section kept it is
# several times the size.
credits_size=$(stat -c %s "$unpacked/usr/bin/credits")
limit=$((160 * 1024))
if ((credits_size > limit)); then
  fail size "credits is $credits_size bytes, more than $limit: is unused code kept?"
else
  echo "credits: $credits_size bytes (at most $limit)"
fi

echo "--- copyright notices"
.ci/copyright_notices.sh "$unpacked/usr/bin" || fail copyright "debian/copyright misses a notice the programs show"

echo "--- autopkgtest on the unpacked package"
(cd "$first/kestryn-suite-$version" && KESTRYN_INSTALLED_ROOT=$unpacked AUTOPKGTEST_TMP=$(mktemp -d "$work/test.XXXXXX") \
  debian/tests/installed-programs) || fail autopkgtest "debian/tests/installed-programs fails on the package"

# The second build: the same sources in another folder, with what a used
# checkout holds beside them.
src2=$second/kestryn-suite-$version
export_tree "$src2"
mkdir -p "$src2/build/default/bin" "$src2/build/release" "$src2/obj-x86_64-linux-gnu" "$src2/.cache/clangd"
echo "CMAKE_HOME_DIRECTORY:INTERNAL=$src2" > "$src2/build/default/CMakeCache.txt"
cp "$src2/build/default/CMakeCache.txt" "$src2/obj-x86_64-linux-gnu/CMakeCache.txt"
cp "$unpacked/usr/bin/credits" "$src2/build/default/bin/credits"
echo "kestryn-suite_${version}_source.buildinfo utils optional" > "$src2/debian/files"
DEB_BUILD_OPTIONS="nocheck ${DEB_BUILD_OPTIONS:-}" build "second (a used tree, nocheck)" "$second" -Pnocheck

# The same source package from both: the used tree's folders stay out.
same_source=1
for f in "kestryn-suite_${version}.tar.xz" "kestryn-suite_${version}.dsc"; do
  if ! cmp -s "$first/$f" "$second/$f"; then
    fail "source" "$f differs between the clean export and the used tree"
    diff <(tar -tJf "$first/kestryn-suite_${version}.tar.xz" | sort) \
      <(tar -tJf "$second/kestryn-suite_${version}.tar.xz" | sort) | sed 's/^/  /' | head -20
    same_source=""
  fi
done
[ -z "$same_source" ] || echo "the same source package from the clean export and from the used tree"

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

echo "--- lintian"
[ "$distribution" = UNRELEASED ] && echo "note: the newest changelog entry is UNRELEASED (lintian's unreleased-changes left out)"
wait "$lintian_pid" || lintian_status=$?
grep -v '^running with root privileges' "$work/lintian.log"
((${lintian_status:-0} == 0)) || fail lintian "lintian reports an error or a warning"

# Neither build's folder is named in what it installs (debug symbols too).
for folder in "$first" "$second"; do
  tree=$work/check-$(basename "$folder")
  for deb in "$folder"/*.deb; do dpkg-deb -x "$deb" "$tree"; done
  if grep -rlaF "$folder" "$tree"; then
    fail "build paths" "the files above name the build folder $folder"
  fi
done

finish
