#!/usr/bin/env bash
# The newcomer's ./run, in a copy of the working tree (so that its build
# folder is a first build): without a program or with an unknown one it
# lists the programs and exits 2; ./run credits --version says what it
# builds, shows the build's progress and leaves standard output to the
# program; a build that fails shows the compiler's errors and exits non-zero.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
echo "=== ./run"
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-4}
mapfile -t programs < programs
work=$(mktemp -d "${TMPDIR:-/tmp}/kestryn-run.XXXXXX")
trap 'rm -rf "$work"' EXIT
copy=$work/tree
mkdir "$copy"
.ci/tree_files.sh -z | tar --null -T - -cf - | tar -x -C "$copy"
failed=()
fail() { echo "FAIL: $*"; failed+=("$1"); }

# ./run ARGUMENT...: status, standard output and standard error, from the
# copy, in a folder of its own.
run() {
  mkdir -p "$work/cwd"
  (cd "$work/cwd" && "$copy/run" "$@") > "$work/out" 2> "$work/err"
  status=$?
}

# Without a known program: the list, status 2, no shell error.
for args in "" "nosuch" "nosuch --version"; do
  # shellcheck disable=SC2086
  run $args
  ((status == 2)) || fail usage "./run $args exits $status, not 2"
  for prog in "${programs[@]}"; do
    grep -qw -- "$prog" "$work/err" || fail usage "./run $args does not list $prog"
  done
  if grep -E 'line [0-9]+:|unbound variable|No such file|command not found' "$work/err"; then
    fail usage "./run $args shows a shell error"
  fi
done

# A first build: what it builds, the progress, then the program.
run credits --version
want=$("$copy/build/release/bin/credits" --version 2> /dev/null)
if ((status != 0)); then
  cat "$work/err"
  fail build "./run credits --version exits $status"
else
  [ "$(cat "$work/out")" = "$want" ] || fail build "./run credits --version prints \"$(cat "$work/out")\""
  grep -q 'building credits' "$work/err" || fail build "./run does not say what it builds"
  grep -qE '^\[[0-9]+/[0-9]+\]' "$work/err" || fail build "./run does not show the build's progress"
fi

# A source of credits that does not compile (found through the compile
# commands): its error is shown and the status is not 0.
source=$(python3 - "$copy/build/release/compile_commands.json" << 'EOF'
import json, sys
for entry in json.load(open(sys.argv[1])):
    if "/credits.dir/" in entry.get("output", entry["command"]):
        print(entry["file"])
        break
EOF
)
if [ -z "$source" ]; then
  fail broken "no source of credits in the compile commands"
else
  echo '#error this source is broken on purpose' >> "$source"
  run credits --version
  ((status != 0)) || fail broken "./run exits 0 when credits does not compile"
  grep -q 'broken on purpose' "$work/err" || { cat "$work/err"; fail broken "./run does not show the compiler's error"; }
  [ -s "$work/out" ] && fail broken "./run started a program after a failed build"
fi

if ((${#failed[@]})); then
  echo "./run: FAILED ($(printf '%s\n' "${failed[@]}" | sort -u | paste -sd ' '))"
  exit 1
fi
echo "./run: passed (the list and status 2 without a known program, the build shown, a failed build's errors)"
